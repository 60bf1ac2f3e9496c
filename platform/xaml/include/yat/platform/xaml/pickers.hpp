// The pickers of a colour, a date and a time: ColorPicker, CalendarView,
// CalendarDatePicker and TimePicker, with the runtime's DateTime.
//
// As with every value control, a change from code raises its event at once
// (ColorChanged, SelectedDatesChanged, DateChanged, TimeChanged) and writing
// the value in effect raises nothing. Days are local calendar days (the
// process's time zone): two DateTimes of one day are the same day.
// The user's side: a ColorPicker takes a colour typed into its hex box
// ("#RRGGBB", or "#AARRGGBB" with alpha) on Enter; a CalendarView shows the
// month of its display date under a header with the month's name and previous
// and next buttons and a row of weekday names, the week starting on the
// locale's first day (all in its Language, inherited), as day buttons with
// today's filled and the selected ones ringed; a click selects a day (in Single
// mode a click on the selected day deselects it), the arrows move the focused
// day by day and week, Page Up and Down by month, Home and End to the month's
// ends, Enter and Space select it, and the wheel turns the month; the keys act
// on the day whatever part of the calendar was clicked (the header's buttons
// leave them on it). A picker is one tab stop, its field. A
// CalendarDatePicker opens a CalendarView under its field on a click (over it
// where there is no room below) with the keys on its date, and takes the day
// picked there; Escape or a press outside closes it without a change. A
// TimePicker opens hour and minute buttons under it on a click, and its
// accept button takes the hour and minute picked.
// The trap: the day buttons are made again whenever the display month changes,
// so a handle to one is good until then.
#pragma once

#include <ctime>

#include "yat/platform/xaml/controls.hpp"

namespace xaml::Windows::Foundation {
// The runtime's clock: 100 ns ticks since 1601-01-01 UTC.
struct clock {
    using rep = std::int64_t;
    using period = std::ratio<1, 10'000'000>;
    using duration = TimeSpan;
    using time_point = std::chrono::time_point<clock, duration>;
    static constexpr bool is_steady = false;
    static time_point now() noexcept;
    static std::time_t to_time_t(const time_point& time) noexcept;
    static time_point from_time_t(std::time_t time) noexcept;
};
using DateTime = clock::time_point;
}  // namespace xaml::Windows::Foundation

namespace xaml::Windows::UI {
struct ColorHelper {
    static Color FromArgb(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {a, r, g, b}; }
};
struct Colors {
    static Color White() { return {0xFF, 0xFF, 0xFF, 0xFF}; }
    static Color Black() { return {0xFF, 0x00, 0x00, 0x00}; }
};
}  // namespace xaml::Windows::UI

namespace xaml::Microsoft::UI::Xaml::Controls {

enum class CalendarViewSelectionMode : std::int32_t { None = 0, Single = 1, Multiple = 2 };

class ColorChangedEventArgs : public IInspectable {
    YAT_XAML_HANDLE(ColorChangedEventArgs, IInspectable)
    Windows::UI::Color OldColor() const;
    Windows::UI::Color NewColor() const;
};

// A preview of its colour over a hex box.
class ColorPicker : public Control {
    YAT_XAML_HANDLE(ColorPicker, Control)
    ColorPicker();
    YAT_XAML_PROPERTY(Windows::UI::Color, Color)
    YAT_XAML_PROPERTY(bool, IsAlphaEnabled)
    YAT_XAML_PROPERTY(bool, IsHexInputVisible)
    using ColorChangedHandler = std::function<void(const ColorPicker&, const ColorChangedEventArgs&)>;
    YAT_XAML_EVENT(ColorChangedHandler, ColorChanged)
};

class CalendarViewSelectedDatesChangedEventArgs : public IInspectable {
    YAT_XAML_HANDLE(CalendarViewSelectedDatesChangedEventArgs, IInspectable)
    Windows::Foundation::Collections::IVector<Windows::Foundation::DateTime> AddedDates() const;
    Windows::Foundation::Collections::IVector<Windows::Foundation::DateTime> RemovedDates() const;
};

// A month of day buttons. Days outside [MinDate, MaxDate] cannot be clicked.
// SelectedDates raises SelectedDatesChanged for each change made to it;
// in Single mode an added day replaces the one selected, in one change.
class CalendarView : public Control {
    YAT_XAML_HANDLE(CalendarView, Control)
    CalendarView();
    YAT_XAML_PROPERTY(CalendarViewSelectionMode, SelectionMode)
    Windows::Foundation::DateTime MinDate() const;
    void MinDate(const Windows::Foundation::DateTime& date) const;
    Windows::Foundation::DateTime MaxDate() const;
    void MaxDate(const Windows::Foundation::DateTime& date) const;
    Windows::Foundation::Collections::IVector<Windows::Foundation::DateTime> SelectedDates() const;
    // Shows the month of `date`.
    void SetDisplayDate(const Windows::Foundation::DateTime& date) const;
    using SelectedDatesChangedHandler =
        std::function<void(const CalendarView&, const CalendarViewSelectedDatesChangedEventArgs&)>;
    YAT_XAML_EVENT(SelectedDatesChangedHandler, SelectedDatesChanged)
};

class CalendarDatePickerDateChangedEventArgs : public IInspectable {
    YAT_XAML_HANDLE(CalendarDatePickerDateChangedEventArgs, IInspectable)
    Windows::Foundation::IReference<Windows::Foundation::DateTime> OldDate() const;
    Windows::Foundation::IReference<Windows::Foundation::DateTime> NewDate() const;
};

// A field showing its Date as M/d/yyyy (or PlaceholderText without one).
class CalendarDatePicker : public Control {
    YAT_XAML_HANDLE(CalendarDatePicker, Control)
    CalendarDatePicker();
    Windows::Foundation::IReference<Windows::Foundation::DateTime> Date() const;
    void Date(const Windows::Foundation::IReference<Windows::Foundation::DateTime>& date) const;
    Windows::Foundation::DateTime MinDate() const;
    void MinDate(const Windows::Foundation::DateTime& date) const;
    Windows::Foundation::DateTime MaxDate() const;
    void MaxDate(const Windows::Foundation::DateTime& date) const;
    YAT_XAML_PROPERTY(hstring, PlaceholderText)
    YAT_XAML_PROPERTY(bool, IsCalendarOpen)
    using DateChangedHandler =
        std::function<void(const CalendarDatePicker&, const CalendarDatePickerDateChangedEventArgs&)>;
    YAT_XAML_EVENT(DateChangedHandler, DateChanged)
};

class TimePickerValueChangedEventArgs : public IInspectable {
    YAT_XAML_HANDLE(TimePickerValueChangedEventArgs, IInspectable)
    Windows::Foundation::TimeSpan OldTime() const;
    Windows::Foundation::TimeSpan NewTime() const;
};

// A field showing its Time as HH:MM on a 24-hour clock.
class TimePicker : public Control {
    YAT_XAML_HANDLE(TimePicker, Control)
    TimePicker();
    Windows::Foundation::TimeSpan Time() const;
    void Time(const Windows::Foundation::TimeSpan& time) const;
    // The minute buttons step by it (1 to 30).
    YAT_XAML_PROPERTY(std::int32_t, MinuteIncrement)
    YAT_XAML_PROPERTY(hstring, ClockIdentifier)
    YAT_XAML_PROPERTY(bool, IsDropDownOpen)
    using TimeChangedHandler = std::function<void(const IInspectable&, const TimePickerValueChangedEventArgs&)>;
    YAT_XAML_EVENT(TimeChangedHandler, TimeChanged)
};

}  // namespace xaml::Microsoft::UI::Xaml::Controls
