#include "yat/spec/date.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

using yat::spec::Date;
using yat::spec::parse_date;

TEST(Dates, ParseAcceptsExactlyRealDaysInTheTextForm) {
    const char* accepted[] = {"2024-02-29", "0000-02-29", "2000-02-29", "9999-12-31", "1970-01-01"};
    for (const char* text : accepted) {
        auto date = parse_date(text);
        ASSERT_TRUE(date) << text;
        EXPECT_EQ(date->fmt(), text);
    }
    const char* refused[] = {"2023-02-29", "1900-02-29", "2024-04-31", "2024-00-10", "2024-01-00", "2024-13-01",
                             "24-01-01",   "2024-1-01",  "2024-01-1",  "2024/01/01", "2024-01-01-05", " 2024-01-01",
                             "2024-01-01 ", "+024-01-01", "2024-01-01T10:00", ""};
    for (const char* text : refused) EXPECT_FALSE(parse_date(text)) << text;
}

TEST(Dates, FormatPadsAndSigns) {
    EXPECT_EQ(Date::make(2025, 3, 7)->fmt(), "2025-03-07");
    EXPECT_EQ(Date::make(12345, 1, 2)->fmt(), "12345-01-02");
    EXPECT_EQ(Date::make(-5, 1, 2)->fmt(), "-005-01-02");
    EXPECT_FALSE(Date::make(2023, 2, 29));
}

TEST(Dates, LocalDateOfUnixTimes) {
    setenv("TZ", "UTC", 1);
    tzset();
    auto before_epoch = yat::spec::local_date_time(-1);
    EXPECT_EQ(before_epoch.date.fmt(), "1969-12-31");
    EXPECT_EQ(before_epoch.hour, 23);
    EXPECT_EQ(before_epoch.second, 59);
    EXPECT_EQ(yat::spec::local_date_time(951782400).date.fmt(), "2000-02-29");
    yat::spec::set_wall_clock_source([]() noexcept -> std::int64_t { return -5000; });
    EXPECT_EQ(yat::spec::now_unix_millis(), 0);
    EXPECT_EQ(yat::spec::today().fmt(), "1970-01-01");
    yat::spec::set_wall_clock_source([]() noexcept -> std::int64_t { return 1700000000123; });
    EXPECT_EQ(yat::spec::now_unix_seconds(), 1700000000);
    yat::spec::set_wall_clock_source(nullptr);
    unsetenv("TZ");
    tzset();
}

}  // namespace
