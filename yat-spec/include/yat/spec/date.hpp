// Local calendar dates: the current time, today's date in the user's time zone, a
// `Date` that always names a real day, and its one text form "YYYY-MM-DD".
//
// Planner dates are stored in that text form and compared as byte strings, which
// orders them by date for the years 0000 to 9999. There is no time-zone database
// here: local time comes from the C runtime, and when that fails the date is UTC.
// Every function is free of shared state and may run on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace yat::spec {

class Date {
public:
    // Present exactly when the month is 1..12 and the day lies within that month.
    static std::optional<Date> make(std::int32_t year, unsigned month, unsigned day) noexcept;

    std::int32_t year() const noexcept { return year_; }
    std::uint8_t month() const noexcept { return month_; }
    std::uint8_t day_of_month() const noexcept { return day_; }

    // "2025-03-07"; a year above 9999 prints all its digits, a negative year its
    // sign and digits four characters wide ("-005").
    std::string fmt() const;

    bool operator==(const Date&) const = default;
    auto operator<=>(const Date&) const = default;

private:
    Date(std::int32_t year, std::uint8_t month, std::uint8_t day) noexcept : year_(year), month_(month), day_(day) {}
    std::int32_t year_;
    std::uint8_t month_;
    std::uint8_t day_;
};

struct LocalDateTime {
    Date date;
    std::uint8_t hour;
    std::uint8_t minute;
    std::uint8_t second;
};

// The proleptic Gregorian day `days` after 1970-01-01 (before it when negative), for
// any 64-bit count; the year is 64-bit because it can leave `Date`'s range.
struct CivilDay {
    std::int64_t year;
    unsigned month;  // 1..12
    unsigned day;    // 1..31
};
CivilDay civil_from_days(std::int64_t days) noexcept;

// The inverse: days since 1970-01-01 of a proleptic Gregorian date (month 1..12,
// day as given, so day 0 is the last day of the month before). Counted on 400-year
// eras from 0000-03-01, which puts the leap day at the end of each year.
constexpr std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) noexcept {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yoe = year - era * 400;
    const std::int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool is_leap_year(std::int64_t year) noexcept;

// Exactly "DDDD-DD-DD" of ASCII digits naming a real Gregorian day; else none.
std::optional<Date> parse_date(std::string_view text) noexcept;

// Milliseconds and seconds since the Unix epoch; 0 when the clock reads earlier.
std::int64_t now_unix_millis() noexcept;
std::int64_t now_unix_seconds() noexcept;

// The local date and time of a Unix time, in the time zone `TZ` names at the moment
// of the call; the UTC one when the local conversion fails. Times whose year does
// not fit in 32 bits are clamped to the first or last second of those years.
LocalDateTime local_date_time(std::int64_t seconds) noexcept;

// The UTC date and time of a Unix time, clamped as above.
LocalDateTime utc_date_time(std::int64_t seconds) noexcept;

// Today's local date.
Date today() noexcept;

// Tests replace the wall clock with their own (milliseconds since the epoch);
// nullptr restores the system clock.
using WallClockSource = std::int64_t (*)() noexcept;
void set_wall_clock_source(WallClockSource source) noexcept;

}  // namespace yat::spec
