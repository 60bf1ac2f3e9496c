// The runtime's Gregorian calendar: fields set in order, range checks, and
// local time across daylight-saving changes.
#include <gtest/gtest.h>

#include <functional>

#include "xaml_fixture.hpp"
#include "yat/platform/xaml/globalization.hpp"
#include "yat/testing/env_guard.hpp"

namespace xaml_tests {
namespace {

namespace glob = ::xaml::Windows::Globalization;

glob::Calendar calendar() {
    // With the 24-hour clock the hours run from 0 to 23 and there is a single period, which the
    // range checks below depend on.
    return glob::Calendar({u"en-US"}, glob::CalendarIdentifiers::Gregorian(), glob::ClockIdentifiers::TwentyFourHour());
}

::xaml::Windows::Foundation::DateTime noon(int year, int month, int day) {
    glob::Calendar c = calendar();
    // Year and month come before the day because they decide which days are valid: 29 February can
    // be set only once the year is 2024 and the month is 2.
    c.Year(year);
    c.Month(month);
    c.Day(day);
    c.Period(1);
    c.Hour(12);
    c.Minute(0);
    c.Second(0);
    // Clearing the smallest field too makes two noons differ by an exact number of ticks, as the
    // comparison of two zones needs.
    c.Nanosecond(0);
    return c.GetDateTime();
}

// Zones given as rules, so no time-zone database is needed: the EU rule changes
// at 02:00 on 2026-03-29, the other at local midnight of that day.
const char* const zones[] = {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "<-03>3<-02>,M3.5.0/0,M10.5.0/0",
                             "<+13>-13"};

TEST(Globalization, NoonOfADayReadsBackAsThatDayInEveryZone) {
    run([] {
        for (const char* zone : zones) {
            SCOPED_TRACE(zone);
            // The guard lasts for one pass of the loop, so the noon is made and read back under
            // the same zone.
            yat::testing::EnvGuard tz("TZ", zone);
            for (auto [y, m, d] :
                 {std::tuple{2026, 3, 29}, {2026, 3, 28}, {2026, 10, 25}, {2024, 2, 29}, {1970, 1, 1}}) {
                // A second calendar is used so that its fields can come only from the moment
                // passed in, not from values set earlier.
                glob::Calendar back = calendar();
                back.SetDateTime(noon(y, m, d));
                EXPECT_EQ(back.Year(), y);
                EXPECT_EQ(back.Month(), m);
                EXPECT_EQ(back.Day(), d);
                EXPECT_EQ(back.Hour(), 12) << y << "-" << m << "-" << d;
            }
        }
        // The same civil noon is a different moment in two zones.
        yat::testing::EnvGuard utc("TZ", "UTC0");
        // Taken while TZ is still UTC0; the next guard changes the zone for the second noon.
        auto in_utc = noon(2026, 3, 29);
        yat::testing::EnvGuard eu("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        // Noon at UTC+2 is 10:00 UTC, two hours before noon UTC. With ticks of 100 ns that is 7200
        // * 10,000,000.
        EXPECT_EQ((in_utc - noon(2026, 3, 29)).count(), 2LL * 3600 * 10'000'000) << "noon is after the change: UTC+2";
    });
}

TEST(Globalization, FieldsOutsideTheirRangeAreRefusedNotNormalised) {
    run([] {
        yat::testing::EnvGuard tz("TZ", "UTC0");
        glob::Calendar c = calendar();
        c.Year(2023);
        c.Month(1);
        // The 31st is chosen because February 2023 lacks it: setting the month cuts the day to 28,
        // although setting a day out of range directly is refused.
        c.Day(31);
        c.Month(2);
        EXPECT_EQ(c.Day(), 28) << "a shorter month shortens the day";
        // The setters share one calendar by reference, standing at 2023-02-28, so a refused value
        // that was partly stored would show in the checks after the loop. Day 29 is refused only
        // because 2023 is not a leap year.
        const std::pair<const char*, std::function<void()>> refused[] = {
            {"month 13", [&] { c.Month(13); }},     {"month 0", [&] { c.Month(0); }},
            {"2023-02-29", [&] { c.Day(29); }},      {"hour 24", [&] { c.Hour(24); }},
            {"period 2 on 24 h", [&] { c.Period(2); }}, {"minute 60", [&] { c.Minute(60); }},
            {"year 10000", [&] { c.Year(10000); }},
        };
        for (const auto& [name, set] : refused) {
            SCOPED_TRACE(name);
            try {
                set();
                // Reached only if the setter returned without throwing.
                ADD_FAILURE() << "accepted";
            } catch (const hresult_error& e) {
                EXPECT_EQ(e.code(), E_INVALIDARG);
            }
        }
        EXPECT_EQ(c.Month(), 2);
        EXPECT_EQ(c.Day(), 28) << "a refused field changes nothing";
        EXPECT_THROW(glob::Calendar({}, u"JapaneseCalendar", glob::ClockIdentifiers::TwentyFourHour()), hresult_error);
    });
}

TEST(Globalization, TicksBelowASecondSurviveBothWays) {
    run([] {
        yat::testing::EnvGuard tz("TZ", "UTC0");
        glob::Calendar c = calendar();
        ::xaml::Windows::Foundation::DateTime at(::xaml::Windows::Foundation::TimeSpan(
            (11'644'473'600LL + 45'296) * 10'000'000 + 9'000'000));  // 1970-01-01 12:34:56.9 UTC
        // Ticks count from 1601, which is 11,644,473,600 seconds before 1970. The 45,296 seconds
        // are 12 * 3600 + 34 * 60 + 56, and 9,000,000 ticks of 100 ns make 0.9 s.
        c.SetDateTime(at);
        EXPECT_EQ(c.Hour(), 12);
        EXPECT_EQ(c.Minute(), 34);
        EXPECT_EQ(c.Second(), 56);
        EXPECT_EQ(c.Nanosecond(), 900'000'000);
        // The calendar must keep the fraction beside its whole seconds; dropping it would give a
        // moment 0.9 s too early.
        EXPECT_EQ(c.GetDateTime(), at);
    });
}

}  // namespace
}  // namespace xaml_tests
