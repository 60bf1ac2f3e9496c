// The runtime's calendar: Windows.Globalization.Calendar, Gregorian only, in
// the process's time zone (`TZ` as it stands at each conversion).
//
// A calendar holds one local date and time in fields. Each field setter checks
// its own range against the fields set so far and raises E_INVALIDARG outside
// it (month 13, or day 29 of February 2023): nothing is normalised into the
// next month. A new year or month shortens the day to that month's last when
// it would not fit, so setting year, month and day in that order always works.
// GetDateTime reads the fields as local time (`mktime`, the zone deciding
// daylight saving time); SetDateTime fills them from a moment.
// For tests: "Calendar.GetDateTime" and "Calendar.SetDateTime" can be made to fail
// (driver.hpp's `fail_next`).
// The trap: a local time that a daylight-saving change skips or repeats moves
// by the change; conversions of whole days use noon for that reason.
#pragma once

#include <vector>

#include "yat/platform/xaml/pickers.hpp"

namespace xaml::Windows::Globalization {

struct CalendarIdentifiers {
    static hstring Gregorian() { return u"GregorianCalendar"; }
};
struct ClockIdentifiers {
    static hstring TwelveHour() { return u"12HourClock"; }
    static hstring TwentyFourHour() { return u"24HourClock"; }
};

class Calendar : public IInspectable {
    YAT_XAML_HANDLE(Calendar, IInspectable)
    // Now, in the given languages (kept, not used), calendar and clock; E_INVALIDARG
    // for a calendar other than the Gregorian one or an unknown clock.
    Calendar(const std::vector<hstring>& languages, const hstring& calendar, const hstring& clock);

    std::int32_t Year() const;
    void Year(std::int32_t value) const;    // 1601 to 9999
    std::int32_t Month() const;
    void Month(std::int32_t value) const;   // 1 to 12
    std::int32_t Day() const;
    void Day(std::int32_t value) const;     // 1 to the month's last day
    // 1 on a 24-hour clock; 1 (AM) or 2 (PM) on a 12-hour one.
    std::int32_t Period() const;
    void Period(std::int32_t value) const;
    // 0 to 23 on a 24-hour clock, 1 to 12 on a 12-hour one.
    std::int32_t Hour() const;
    void Hour(std::int32_t value) const;
    std::int32_t Minute() const;
    void Minute(std::int32_t value) const;
    std::int32_t Second() const;
    void Second(std::int32_t value) const;
    std::int32_t Nanosecond() const;
    void Nanosecond(std::int32_t value) const;  // 0 to 999,999,999, kept to 100 ns

    Foundation::DateTime GetDateTime() const;
    void SetDateTime(const Foundation::DateTime& value) const;
};

}  // namespace xaml::Windows::Globalization
