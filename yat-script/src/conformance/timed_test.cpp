#include "conformance/timed_test.hpp"

#include <exception>
#include <new>

#include "yat/base/convert.hpp"
#include "yat/base/float_text.hpp"
#include "yat/core/conformance/registry.hpp"

namespace yat::script::conformance {

TimedTest::TimedTest(core::Task<TestOutcome> test, std::optional<double> limit_secs)
    : test_(std::move(test)), limit_secs_(limit_secs) {
    if (limit_secs_) timer_.emplace(saturating_cast<std::uint32_t>(*limit_secs_ * 1000.0));
}

std::optional<TestOutcome> TimedTest::poll(core::Context& cx) {
    if (!test_) panic("a timed test was polled after its outcome");
    std::optional<TestOutcome> outcome;
    try {
        outcome = test_->poll(cx);
    } catch (const std::bad_alloc&) {
        throw;  // out of memory is not the test's failure
    } catch (...) {
        outcome = std::unexpected("panicked: " + core::panic_message(std::current_exception()));
    }
    if (!outcome && timer_ && timer_->poll(cx))
        outcome = std::unexpected("timed out after " + shortest_text(*limit_secs_) + " s");
    if (outcome) test_.reset();
    return outcome;
}

std::optional<double> test_time_limit(std::optional<double> case_timeout_secs, std::optional<double> own_timeout) {
    if (case_timeout_secs && !(*case_timeout_secs > 0)) return std::nullopt;  // NaN too: no limit
    if (own_timeout) return own_timeout;
    if (case_timeout_secs) return case_timeout_secs;
    return 30.0;
}

}  // namespace yat::script::conformance
