/*
 * Checks sums and chrono conversions of a duration kept as seconds and nanoseconds, above all that
 * they stop at a limit instead of wrapping round.
 */
#include <gtest/gtest.h>

#include "yat/base/duration.hpp"

namespace {

using yat::Duration;
using yat::saturating_add;

TEST(Duration, SumsCarryAndSaturate) {
    EXPECT_EQ(saturating_add({1, 600'000'000}, {2, 500'000'000}), (Duration{4, 100'000'000}));
    EXPECT_EQ(saturating_add(Duration::max(), {0, 1}), Duration::max());
    EXPECT_EQ(saturating_add({UINT64_MAX, 999'999'999}, {0, 0}), Duration::max());
    // The two halves carry one second into a full seconds field, so the sum saturates; one second
    // lower, the same carry still fits.
    EXPECT_EQ(saturating_add({UINT64_MAX, 500'000'000}, {0, 500'000'000}), Duration::max());
    EXPECT_EQ(saturating_add({UINT64_MAX - 1, 500'000'000}, {0, 500'000'000}), (Duration{UINT64_MAX, 0}));
}

TEST(Duration, ConvertsToChronoSaturating) {
    EXPECT_EQ(Duration::from_millis(1500).to_nanoseconds(), std::chrono::milliseconds(1500));
    EXPECT_EQ(Duration::max().to_nanoseconds(), std::chrono::nanoseconds::max());
    // This is exactly INT64_MAX nanoseconds; the next line, one more, must saturate to the same
    // value.
    EXPECT_EQ((Duration{9'223'372'036, 854'775'807}).to_nanoseconds(), std::chrono::nanoseconds::max());
    EXPECT_EQ((Duration{9'223'372'036, 854'775'808}).to_nanoseconds(), std::chrono::nanoseconds::max());
    EXPECT_EQ((Duration{9'223'372'036, 854'775'806}).to_nanoseconds().count(), INT64_MAX - 1);
    EXPECT_EQ(Duration::from_chrono(std::chrono::seconds(-3)), Duration{});
    EXPECT_EQ(Duration::from_chrono(std::chrono::microseconds(2'000'001)), (Duration{2, 1000}));
    EXPECT_LT((Duration{1, 999'999'999}), (Duration{2, 0}));
}

}  // namespace
