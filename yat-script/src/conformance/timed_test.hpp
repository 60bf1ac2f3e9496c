// A test's pending run under its time limit, with its panics turned into failures.
//
// The test is polled before its timer, so a test that finishes in the poll in which
// its limit runs out keeps its own outcome. The timer counts from its first poll,
// which happens the first time the test is found pending. A panic anywhere in the
// test's poll (its body, its steps, the executor) ends it with "panicked: {}"; a
// limit that passes ends it with "timed out after {} s". Either way the test's
// pending state is dropped at once, its step operations with it.
#pragma once

#include <optional>

#include "yat/core/task/task.hpp"
#include "yat/core/task/ui_sleep.hpp"
#include "yat/script/conformance/step_driver.hpp"

namespace yat::script::conformance {

class TimedTest {
public:
    TimedTest(core::Task<TestOutcome> test, std::optional<double> limit_secs);

    std::optional<TestOutcome> poll(core::Context& cx);

private:
    std::optional<core::Task<TestOutcome>> test_;
    std::optional<double> limit_secs_;
    std::optional<core::Sleep> timer_;
};

// The limit of a test: none when the run's `case_timeout_secs` is given and not
// above 0; else the test's own, else the run's, else 30 seconds.
std::optional<double> test_time_limit(std::optional<double> case_timeout_secs, std::optional<double> own_timeout);

}  // namespace yat::script::conformance
