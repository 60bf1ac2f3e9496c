// The Gregorian calendar of the runtime over the C library's local time.
#include "yat/platform/xaml/globalization.hpp"

#include <algorithm>
#include <ctime>

#include "model/node.hpp"
#include "yat/spec/date.hpp"

namespace xaml::Windows::Globalization {

namespace {

// Local date and time in parts. The hour is kept as 0 to 23 on either clock, and only Hour and
// Period translate it; the nanoseconds are whole ticks, so multiples of 100.
struct Fields {
    bool twelve_hour = false;
    std::vector<hstring> languages;
    std::int32_t year = 1601, month = 1, day = 1, hour = 0, minute = 0, second = 0, nanosecond = 0;
};

Fields& fields(const Calendar& calendar) { return impl::state_of<Fields>(impl::self(calendar)); }

// The month must already be 1 to 12, since it indexes the table. February 2024 gives 29, February
// 2023 gives 28.
std::int32_t days_in_month(std::int32_t year, std::int32_t month) {
    static constexpr std::int32_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && yat::spec::is_leap_year(year) ? 29 : days[month - 1];
}

// Both bounds are allowed. Setters call it before they write, so a refused value leaves the
// calendar unchanged.
void check(std::int32_t value, std::int32_t low, std::int32_t high) {
    if (value < low || value > high) throw hresult_error(E_INVALIDARG);
}

// Called after a change of year or month: 31 January moved to February 2023 becomes the 28th, and
// stays the 28th if the month then moves on to March.
void fit_day(Fields& f) { f.day = std::min(f.day, days_in_month(f.year, f.month)); }

// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpoch = 11'644'473'600;
// A tick is 100 nanoseconds, hence the factor of 100 between ticks and the nanosecond field.
constexpr std::int64_t kTicksPerSecond = 10'000'000;

}  // namespace

YAT_XAML_CLASS_RECORD(Calendar, IInspectable, "Calendar")

Calendar::Calendar(const std::vector<hstring>& languages, const hstring& calendar, const hstring& clock)
    : IInspectable(impl::take_node, impl::make_node(class_info())) {
    if (calendar != CalendarIdentifiers::Gregorian() ||
        (clock != ClockIdentifiers::TwentyFourHour() && clock != ClockIdentifiers::TwelveHour()))
        throw hresult_error(E_INVALIDARG);
    Fields& f = fields(*this);
    f.languages = languages;
    f.twelve_hour = clock == ClockIdentifiers::TwelveHour();
    // Replaces the default fields, so a new calendar stands at the current local time.
    SetDateTime(Foundation::clock::now());
}

std::int32_t Calendar::Year() const { return fields(*this).year; }
void Calendar::Year(std::int32_t value) const {
    check(value, 1601, 9999);
    Fields& f = fields(*this);
    f.year = value;
    fit_day(f);
}
std::int32_t Calendar::Month() const { return fields(*this).month; }
void Calendar::Month(std::int32_t value) const {
    check(value, 1, 12);
    Fields& f = fields(*this);
    f.month = value;
    fit_day(f);
}
std::int32_t Calendar::Day() const { return fields(*this).day; }
// The upper limit comes from the current year and month, so set those first: day 31 is refused
// while the calendar is still in April.
void Calendar::Day(std::int32_t value) const {
    Fields& f = fields(*this);
    check(value, 1, days_in_month(f.year, f.month));
    f.day = value;
}
// 1 is the first half of the day and 2 the second; the 24-hour clock has the single period 1.
std::int32_t Calendar::Period() const {
    const Fields& f = fields(*this);
    return f.twelve_hour && f.hour >= 12 ? 2 : 1;
}
void Calendar::Period(std::int32_t value) const {
    Fields& f = fields(*this);
    check(value, 1, f.twelve_hour ? 2 : 1);
    // Keeps the hour within its half: 9 becomes 21 for period 2, and 21 becomes 9 for period 1.
    if (f.twelve_hour) f.hour = f.hour % 12 + (value == 2 ? 12 : 0);
}
std::int32_t Calendar::Hour() const {
    const Fields& f = fields(*this);
    if (!f.twelve_hour) return f.hour;
    // Midnight and noon both read 12, and 15 reads 3.
    return f.hour % 12 == 0 ? 12 : f.hour % 12;
}
void Calendar::Hour(std::int32_t value) const {
    Fields& f = fields(*this);
    if (!f.twelve_hour) {
        check(value, 0, 23);
        f.hour = value;
        return;
    }
    check(value, 1, 12);
    // Stays in the current half of the day: at 15:00, 5 gives 17 and 12 gives 12, while in the
    // morning 12 gives 0.
    f.hour = value % 12 + (f.hour >= 12 ? 12 : 0);
}
std::int32_t Calendar::Minute() const { return fields(*this).minute; }
void Calendar::Minute(std::int32_t value) const {
    check(value, 0, 59);
    fields(*this).minute = value;
}
std::int32_t Calendar::Second() const { return fields(*this).second; }
void Calendar::Second(std::int32_t value) const {
    check(value, 0, 59);
    fields(*this).second = value;
}
std::int32_t Calendar::Nanosecond() const { return fields(*this).nanosecond; }
void Calendar::Nanosecond(std::int32_t value) const {
    check(value, 0, 999'999'999);
    // Rounds down to a whole tick, so 150 is stored as 100.
    fields(*this).nanosecond = value / 100 * 100;
}

Foundation::DateTime Calendar::GetDateTime() const {
    impl::take_fault("Calendar.GetDateTime");
    const Fields& f = fields(*this);
    std::tm local{};
    local.tm_year = f.year - 1900;
    local.tm_mon = f.month - 1;
    local.tm_mday = f.day;
    local.tm_hour = f.hour;
    local.tm_min = f.minute;
    local.tm_sec = f.second;
    local.tm_isdst = -1;  // the zone's rule decides
    // Reads the parts as local time. It may normalise the structure passed in, which is a copy, so
    // the calendar's own fields stay put.
    std::time_t seconds = std::mktime(&local);
    auto ticks = (static_cast<std::int64_t>(seconds) + kUnixEpoch) * kTicksPerSecond + f.nanosecond / 100;
    return Foundation::DateTime(Foundation::TimeSpan(ticks));
}

void Calendar::SetDateTime(const Foundation::DateTime& value) const {
    impl::take_fault("Calendar.SetDateTime");
    std::int64_t ticks = value.time_since_epoch().count();
    // Rounds down for moments before 1601 as well, so the remainder is never negative: -1 tick
    // gives second -1 and 999,999,900 nanoseconds, where plain division would give second 0 and
    // -100.
    std::int64_t whole = ticks >= 0 ? ticks / kTicksPerSecond : -((-ticks + kTicksPerSecond - 1) / kTicksPerSecond);
    yat::spec::LocalDateTime local = yat::spec::local_date_time(whole - kUnixEpoch);
    Fields& f = fields(*this);
    f.year = local.date.year();
    f.month = local.date.month();
    f.day = local.date.day_of_month();
    f.hour = local.hour;
    f.minute = local.minute;
    f.second = local.second;
    f.nanosecond = static_cast<std::int32_t>((ticks - whole * kTicksPerSecond) * 100);
}

}  // namespace xaml::Windows::Globalization
