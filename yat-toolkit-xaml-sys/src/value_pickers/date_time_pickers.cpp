// The date picker (a compact field or an inline calendar) and the time picker.
// Their setters do not mute the controls' events: a day or minute the backend
// changes is reported back as the user's would be, and the backend drops it.
#include <vector>

#include "host/contained_handler.hpp"
#include "host/guard.hpp"
#include "value_pickers/civil_dates.hpp"
#include "yat/platform/xaml/globalization.hpp"

namespace yat::xaml {

namespace {

namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace glob = ::xaml::Windows::Globalization;
using ::xaml::Windows::Foundation::DateTime;
using ::xaml::Windows::Foundation::TimeSpan;

constexpr std::int64_t ticks_per_second = 10'000'000;

glob::Calendar make_date_calendar() {
    // Built once, by whichever thread converts first, and kept for the process.
    static const std::vector<::xaml::hstring> languages{u"en-US"};
    return glob::Calendar(languages, glob::CalendarIdentifiers::Gregorian(), glob::ClockIdentifiers::TwentyFourHour());
}

bool same_day(const YatCivilDate& a, const YatCivilDate& b) {
    return a.year == b.year && a.month == b.month && a.day_of_month == b.day_of_month;
}

void report_day(std::uint64_t context, YatXamlDateFn callback, const DateTime& value) {
    YatCivilDate day = datetime_to_civil(value);
    if (callback != nullptr) callback(context, day.year, day.month, day.day_of_month);
}

std::int64_t whole_seconds(TimeSpan time) { return time.count() / ticks_per_second; }

}  // namespace

DateTime civil_to_datetime(const YatCivilDate& date) {
    glob::Calendar calendar = make_date_calendar();
    calendar.Year(date.year);
    calendar.Month(date.month);
    calendar.Day(date.day_of_month);
    calendar.Period(1);
    calendar.Hour(12);
    calendar.Minute(0);
    calendar.Second(0);
    calendar.Nanosecond(0);
    return calendar.GetDateTime();
}

YatCivilDate datetime_to_civil(const DateTime& value) {
    glob::Calendar calendar = make_date_calendar();
    calendar.SetDateTime(value);
    return YatCivilDate{calendar.Year(), calendar.Month(), calendar.Day()};
}

namespace body {

void* yat_datetime_xaml_date_new(int32_t inline_calendar, YatCivilDate value, int32_t has_min, YatCivilDate min,
                                 int32_t has_max, YatCivilDate max, uint64_t context, YatXamlDateFn callback) {
    DateTime date = civil_to_datetime(value);
    // The value goes in before the handler exists, unclamped: creation reports nothing.
    if (inline_calendar == 0) {
        muxc::CalendarDatePicker picker;
        if (has_min != 0) picker.MinDate(civil_to_datetime(min));
        if (has_max != 0) picker.MaxDate(civil_to_datetime(max));
        picker.Date(date);
        picker.DateChanged([context, callback](const muxc::CalendarDatePicker&,
                                               const muxc::CalendarDatePickerDateChangedEventArgs& args) {
            run_contained([&] {
                auto chosen = args.NewDate();
                if (chosen) report_day(context, callback, chosen.Value());  // a cleared date reports nothing
            });
        });
        return box_element(picker);
    }
    muxc::CalendarView view;
    view.SelectionMode(muxc::CalendarViewSelectionMode::Single);
    if (has_min != 0) view.MinDate(civil_to_datetime(min));
    if (has_max != 0) view.MaxDate(civil_to_datetime(max));
    view.SelectedDates().Append(date);
    view.SetDisplayDate(date);
    view.SelectedDatesChanged([context, callback](const muxc::CalendarView&,
                                                  const muxc::CalendarViewSelectedDatesChangedEventArgs& args) {
        run_contained([&] {
            auto added = args.AddedDates();
            if (added.Size() > 0) report_day(context, callback, added.GetAt(0));  // only deselected: nothing
        });
    });
    return box_element(view);
}

void yat_datetime_xaml_date_set(void* element, YatCivilDate value) {
    auto control = element_of(element);
    DateTime date = civil_to_datetime(value);
    if (auto picker = control.try_as<muxc::CalendarDatePicker>()) {
        auto shown = picker.Date();
        if (shown && same_day(datetime_to_civil(shown.Value()), value)) return;
        picker.Date(date);
    } else if (auto view = control.try_as<muxc::CalendarView>()) {
        auto selected = view.SelectedDates();
        if (selected.Size() == 1 && same_day(datetime_to_civil(selected.GetAt(0)), value)) return;
        selected.Clear();
        selected.Append(date);
        view.SetDisplayDate(date);
    }
}

void* yat_datetime_xaml_time_new(int64_t seconds, uint64_t context, YatXamlTimeFn callback) {
    muxc::TimePicker picker;
    picker.Time(TimeSpan(seconds * ticks_per_second));  // before the handler: creation reports nothing
    picker.TimeChanged([context, callback](const ::xaml::IInspectable&,
                                           const muxc::TimePickerValueChangedEventArgs& args) {
        run_contained([&] {
            if (callback != nullptr) callback(context, whole_seconds(args.NewTime()));
        });
    });
    return box_element(picker);
}

void yat_datetime_xaml_time_set(void* element, int64_t seconds) {
    auto picker = element_of(element).try_as<muxc::TimePicker>();
    if (!picker) return;
    // Compared to the minute, the precision the picker shows.
    if (whole_seconds(picker.Time()) / 60 == seconds / 60) return;
    picker.Time(TimeSpan(seconds * ticks_per_second));
}

}  // namespace body

}  // namespace yat::xaml
