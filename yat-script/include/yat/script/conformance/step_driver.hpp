// `StepDriver`: how a conformance test performs its steps.
//
// One driver is made per test and handed to its body; copies share two lists that
// the run reads once the test is over: the screenshots taken (name and PNG bytes,
// in capture order) and the native properties the executor could not read ("<id>
// <property>", in the order reported). `perform` answers a task that runs the step
// through the step executor as a client's step would be run: a retryable failure
// is tried again after 100 ms (16 ms when the executor waits for a frame) until
// 5 s have passed or been waited, then the step fails with its display text and
// the last error. A successful assert_text, assert_value on a number or on a flag
// is read back from the native control by an `assert_native` of its own.
//
// Trap: every wait is a timer of the UI thread; the task must be polled by that
// thread's executor (inside the test's own task), never blocked on.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/core/task/task.hpp"
#include "yat/script/conformance/test_step.hpp"

namespace yat::script {

// Success, or the failure text a test's result reports.
using TestOutcome = std::expected<void, std::string>;

struct CapturedShot {
    std::string name;
    std::vector<std::uint8_t> png;
    friend bool operator==(const CapturedShot&, const CapturedShot&) = default;
};

class StepDriver {
public:
    struct Lists {
        Guarded<std::vector<CapturedShot>> shots;
        Guarded<std::vector<std::string>> unread;
    };

    StepDriver() : lists_(std::make_shared<Lists>()) {}

    // The task keeps the lists alive: it may outlive this driver.
    core::Task<TestOutcome> perform(TestStep step) const;

    std::vector<CapturedShot> shots() const { return *lists_->shots.read(); }
    std::vector<std::string> unread() const { return *lists_->unread.read(); }

private:
    std::shared_ptr<Lists> lists_;
};

}  // namespace yat::script
