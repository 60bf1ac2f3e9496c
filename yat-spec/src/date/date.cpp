/*
 * Converts Unix seconds and text to calendar dates, writes dates as text, and supplies the current
 * time from the system clock or an installed source. today goes through now_unix_seconds and
 * local_date_time, which falls back to UTC when the C library gives no usable local time. Dates
 * built here pass through Date::make, which refuses an impossible month or day.
 */
#include "yat/spec/date.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>

#include <fmt/format.h>

namespace yat::spec {

namespace {

// A month outside 1 to 12 would also get 31, so the caller must check the month first, as
// Date::make does.
unsigned month_length(std::int64_t year, unsigned month) noexcept {
    switch (month) {
        case 4: case 6: case 9: case 11: return 30;
        case 2: return is_leap_year(year) ? 29 : 28;
        default: return 31;
    }
}

std::atomic<WallClockSource> wall_clock{nullptr};

// Accepts ASCII digits only, so a sign or a space fails. Overflow is not checked; parse_date
// passes at most four digits.
std::optional<unsigned> digits(std::string_view part) noexcept {
    unsigned value = 0;
    for (char c : part) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

// The Unix times whose UTC year fits the 32 bits of `Date::year`. Local times
// near either end may still leave that range; they fall back to UTC.
constexpr std::int64_t kFirstSecond = days_from_civil(INT32_MIN, 1, 1) * 86400;
constexpr std::int64_t kLastSecond = days_from_civil(INT32_MAX, 12, 31) * 86400 + 86399;

std::int64_t clamp_seconds(std::int64_t seconds) noexcept {
    return seconds < kFirstSecond ? kFirstSecond : seconds > kLastSecond ? kLastSecond : seconds;
}

}  // namespace

bool is_leap_year(std::int64_t year) noexcept { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

CivilDay civil_from_days(std::int64_t days) noexcept {
    // Eras of 400 years counted from 0000-03-01, so the leap day ends each year.
    const std::int64_t z = days + 719468;
    // Integer division rounds towards zero, so negative values are shifted to get the floor: z =
    // -1 lands in era -1 with doe 146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days so far, so that dividing by 365 gives the year within the era. For
    // 1970-01-01, z is 719468, era 4, doe 135080, yoe 369 and doy 306.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March, and the five from March to July span 153 days. In the same example
    // doy 306 gives mp 10 and day 1, so January; January and February belong to the next calendar
    // year, hence 1970.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const auto day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    const auto month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

LocalDateTime utc_date_time(std::int64_t seconds) noexcept {
    seconds = clamp_seconds(seconds);
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {  // floor division: the second before the epoch is 1969-12-31 23:59:59
        rest += 86400;
        days -= 1;
    }
    const CivilDay civil = civil_from_days(days);
    // The clamp above keeps the year within 32 bits, so the cast loses nothing and the optional
    // holds a date.
    return {*Date::make(static_cast<std::int32_t>(civil.year), civil.month, civil.day), static_cast<std::uint8_t>(rest / 3600),
            static_cast<std::uint8_t>(rest % 3600 / 60), static_cast<std::uint8_t>(rest % 60)};
}

std::optional<Date> Date::make(std::int32_t year, unsigned month, unsigned day) noexcept {
    if (month < 1 || month > 12 || day < 1 || day > month_length(year, month)) return std::nullopt;
    return Date(year, static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day));
}

std::string Date::fmt() const {
    // Widened first because negating INT32_MIN would overflow 32 bits. Year -5 is written -005.
    if (year_ < 0) return fmt::format("-{:03}-{:02}-{:02}", -static_cast<std::int64_t>(year_), month_, day_);
    return fmt::format("{:04}-{:02}-{:02}", year_, month_, day_);
}

std::optional<Date> parse_date(std::string_view text) noexcept {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto year = digits(text.substr(0, 4));
    auto month = digits(text.substr(5, 2));
    auto day = digits(text.substr(8, 2));
    if (!year || !month || !day) return std::nullopt;
    return Date::make(static_cast<std::int32_t>(*year), *month, *day);
}

void set_wall_clock_source(WallClockSource source) noexcept { wall_clock.store(source); }

std::int64_t now_unix_millis() noexcept {
    // Loaded once into a local, so a source cleared by another thread between the test and the
    // call cannot leave a null pointer to call.
    if (auto source = wall_clock.load()) {
        const std::int64_t millis = source();
        return millis < 0 ? 0 : millis;
    }
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return millis < 0 ? 0 : millis;
}

std::int64_t now_unix_seconds() noexcept { return now_unix_millis() / 1000; }

LocalDateTime local_date_time(std::int64_t seconds) noexcept {
    seconds = clamp_seconds(seconds);
    // localtime_r, unlike localtime, need not look at TZ again; a user who changes
    // the time zone while the planner runs expects today's date to follow.
    tzset();
    std::tm tm{};
    const auto t = static_cast<std::time_t>(seconds);
    if (localtime_r(&t, &tm) != nullptr) {
        const std::int64_t year = static_cast<std::int64_t>(tm.tm_year) + 1900;
        if (year < INT32_MIN || year > INT32_MAX) return utc_date_time(seconds);
        // tm_mon starts at 0, hence the + 1. A leap second, reported as 60, is stored as 59.
        if (auto date = Date::make(static_cast<std::int32_t>(year), static_cast<unsigned>(tm.tm_mon + 1),
                                   static_cast<unsigned>(tm.tm_mday)))
            return {*date, static_cast<std::uint8_t>(tm.tm_hour), static_cast<std::uint8_t>(tm.tm_min),
                    static_cast<std::uint8_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec)};
    }
    return utc_date_time(seconds);
}

Date today() noexcept { return local_date_time(now_unix_seconds()).date; }

}  // namespace yat::spec
