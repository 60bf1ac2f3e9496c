// Window snapshots, each scenario in a child process of its own (the main
// window is once per process), on the window layer's manual clock.
#include <gtest/gtest.h>

#include "capture/capture_steps.hpp"
#include "child_test_support.hpp"

namespace shim_tests {
namespace {

TEST(Capture, StartTimesNeverOverflow) {
    struct Case {
        std::int64_t count, frequency, expected;
    };
    const std::int64_t day = 86'400;
    const Case cases[] = {
        {0, 10'000'000, 0},
        {123, 0, 0},
        {15, 10, 15'000'000},
        // 30 days at 10 MHz: count * 10^7 would be far past 2^63.
        {30 * day * 10'000'000, 10'000'000, 30 * day * 10'000'000},
        {30 * day * 1'000'000'000 + 999, 1'000'000'000, 30 * day * 10'000'000 + 9},
        {3, 3'000'000, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(yat::xaml::performance_time_100ns(c.count, c.frequency), c.expected);
    }
}

}  // namespace
}  // namespace shim_tests
