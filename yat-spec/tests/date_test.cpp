/*
 * Checks calendar dates against text, Unix seconds and the wall clock. Date::make and parse_date
 * both yield nothing for a day that does not exist, so the tests use them as validity checks as
 * well as constructors. Local conversions depend on TZ, which each test sets through a guard
 * before it converts. The clock test replaces a shared time source and must put it back before it
 * ends.
 */
#include "yat/spec/date.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "yat/testing/env_guard.hpp"

namespace {

using yat::spec::Date;
using yat::spec::parse_date;

TEST(Dates, ParseAcceptsExactlyRealDaysInTheTextForm) {
    // The leap days cover the rules: 2024 divides by 4, and 2000 and 0000 divide by 400. 1900
    // divides by 100 but not by 400, so its February 29 is among the refused.
    const char* accepted[] = {"2024-02-29", "0000-02-29", "2000-02-29", "9999-12-31", "1970-01-01"};
    for (const char* text : accepted) {
        auto date = parse_date(text);
        // ASSERT, not EXPECT, since the next line dereferences the result.
        ASSERT_TRUE(date) << text;
        EXPECT_EQ(date->fmt(), text);
    }
    // Besides impossible days, these break the fixed form of four, two and two digits.
    // "+024-01-01" has the right length, so counting characters is not enough: a sign must not
    // pass for a digit.
    const char* refused[] = {"2023-02-29", "1900-02-29", "2024-04-31", "2024-00-10", "2024-01-00", "2024-13-01",
                             "24-01-01",   "2024-1-01",  "2024-01-1",  "2024/01/01", "2024-01-01-05", " 2024-01-01",
                             "2024-01-01 ", "+024-01-01", "2024-01-01T10:00", ""};
    for (const char* text : refused) EXPECT_FALSE(parse_date(text)) << text;
}

TEST(Dates, FormatPadsAndSigns) {
    EXPECT_EQ(Date::make(2025, 3, 7)->fmt(), "2025-03-07");
    EXPECT_EQ(Date::make(12345, 1, 2)->fmt(), "12345-01-02");
    // The minus sign takes one of the four places, so -5 prints as "-005". A year wider than four
    // digits is printed whole, as in the line above.
    EXPECT_EQ(Date::make(-5, 1, 2)->fmt(), "-005-01-02");
    EXPECT_FALSE(Date::make(2023, 2, 29));
}

TEST(Dates, LocalDateFollowsTheTimeZoneOfEachCall) {
    struct Case {
        const char* tz;
        std::int64_t seconds;
        const char* date;
        unsigned hour, minute, second;
    };
    // TZ strings count hours west of Greenwich as positive: EST5 is five hours behind UTC and
    // JST-9 nine ahead. So 18000 seconds, 5 * 3600, is midnight in EST5, and -1 in JST-9 is 32400
    // - 1 seconds into the day, 08:59:59. Zones change between rows, so a zone remembered from an
    // earlier call would fail.
    const Case cases[] = {
        {"UTC0", -1, "1969-12-31", 23, 59, 59},  // floor, not truncation
        {"UTC0", 0, "1970-01-01", 0, 0, 0},
        {"UTC0", 951782400, "2000-02-29", 0, 0, 0},
        {"EST5", 0, "1969-12-31", 19, 0, 0},
        {"EST5", 18000, "1970-01-01", 0, 0, 0},
        {"JST-9", -1, "1970-01-01", 8, 59, 59},
        {"JST-9", 1709218800, "2024-03-01", 0, 0, 0},  // midnight in Tokyo, 15:00 UTC the day before
    };
    for (const Case& c : cases) {
        yat::testing::EnvGuard tz("TZ", c.tz);
        const auto local = yat::spec::local_date_time(c.seconds);
        EXPECT_EQ(local.date.fmt(), c.date) << c.tz << " " << c.seconds;
        EXPECT_EQ(local.hour, c.hour) << c.tz << " " << c.seconds;
        EXPECT_EQ(local.minute, c.minute) << c.tz << " " << c.seconds;
        EXPECT_EQ(local.second, c.second) << c.tz << " " << c.seconds;
    }
}

TEST(Dates, UtcDatesWalkEveryDayOfWholeYears) {
    // Day by day from the first day of each span, next to a calendar counted by hand.
    const std::pair<int, int> spans[] = {{-401, -399}, {-1, 1}, {1899, 1901}, {1968, 1972}, {1999, 2001}, {2099, 2101},
                                         {9998, 9999}};
    for (const auto& [first_year, last_year] : spans) {
        std::int64_t days = 0;
        {
            // Days since the epoch of the span's first day, counted year by year.
            for (int year = 1970; year > first_year;) {
                // Steps back before counting, so the year crossed is the one measured. For 1968
                // this takes off 365 for 1969 and 366 for 1968, giving -731.
                --year;
                days -= Date::make(year, 2, 29) ? 366 : 365;
            }
            // At most one of the two loops runs, depending on which side of 1970 the span starts.
            // The start year itself is not counted, since days must point at its January 1.
            for (int year = 1970; year < first_year; ++year) days += Date::make(year, 2, 29) ? 366 : 365;
        }
        for (int year = first_year; year <= last_year; ++year) {
            for (unsigned month = 1; month <= 12; ++month) {
                // The day loop ends at the first day Date::make refuses, such as February 30. The
                // day count advances only with real days, so it carries on across months and years
                // without a reset.
                for (unsigned day = 1; Date::make(year, month, day); ++day, ++days) {
                    const auto expected = *Date::make(year, month, day);
                    const auto noon = yat::spec::utc_date_time(days * 86400 + 43200);
                    ASSERT_EQ(noon.date, expected) << expected.fmt();
                    ASSERT_EQ(noon.hour, 12);
                    // One second before midnight must fall on an earlier date. Together with the
                    // noon check this catches a day boundary that is off, also before 1970, where
                    // the seconds are negative.
                    ASSERT_EQ(yat::spec::utc_date_time(days * 86400 - 1).date < expected, true) << expected.fmt();
                    // Years outside this range print with a sign or a fifth digit, so the round
                    // trip is asked only of four-digit years.
                    if (year >= 0 && year <= 9999) {
                        ASSERT_EQ(parse_date(expected.fmt()), expected);
                    }
                }
            }
        }
    }
}

TEST(Dates, TimesBeyondThirtyTwoBitYearsAreClamped) {
    yat::testing::EnvGuard tz("TZ", "UTC0");
    // The largest 64-bit second count lies far beyond year 2147483647, so the result stops at the
    // last second of that year, hence the 59 below.
    const auto last = yat::spec::utc_date_time(INT64_MAX);
    EXPECT_EQ(last.date.fmt(), "2147483647-12-31");
    EXPECT_EQ(last.second, 59);
    EXPECT_EQ(yat::spec::utc_date_time(INT64_MIN).date.fmt(), "-2147483648-01-01");
    EXPECT_EQ(yat::spec::local_date_time(INT64_MAX).date.fmt(), "2147483647-12-31");
    EXPECT_EQ(yat::spec::local_date_time(INT64_MIN).date.year(), INT32_MIN);
    yat::testing::EnvGuard east("TZ", "JST-9");  // the local year would be one too many: UTC instead
    EXPECT_EQ(yat::spec::local_date_time(INT64_MAX).date.fmt(), "2147483647-12-31");
}

TEST(Dates, NowAndTodayReadTheWallClock) {
    yat::testing::EnvGuard tz("TZ", "EST5");
    // The source reports milliseconds. A time before the epoch reads as 0, which in EST5 is still
    // the evening before.
    yat::spec::set_wall_clock_source([]() noexcept -> std::int64_t { return -5000; });
    EXPECT_EQ(yat::spec::now_unix_millis(), 0);
    EXPECT_EQ(yat::spec::now_unix_seconds(), 0);
    EXPECT_EQ(yat::spec::today().fmt(), "1969-12-31");  // the epoch, west of Greenwich
    // The 999 extra milliseconds show that seconds are cut off, not rounded up to 1700000001.
    yat::spec::set_wall_clock_source([]() noexcept -> std::int64_t { return 1700000000999; });
    EXPECT_EQ(yat::spec::now_unix_millis(), 1700000000999);
    EXPECT_EQ(yat::spec::now_unix_seconds(), 1700000000);
    EXPECT_EQ(yat::spec::today().fmt(), "2023-11-14");
    // Null brings back the real clock. The checks above are EXPECTs, which do not leave the test
    // on failure, so this line is still reached.
    yat::spec::set_wall_clock_source(nullptr);
    EXPECT_GT(yat::spec::now_unix_seconds(), 1700000000);
}

}  // namespace
