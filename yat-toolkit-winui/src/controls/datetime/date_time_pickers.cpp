// "yat.piece.datepicker" and "yat.piece.timepicker": a calendar date picker
// (inline or drop-down) and a time-of-day picker.
#include <algorithm>

#include "controls/value_control_support.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/spec/date.hpp"
#include "yat/spec/ffi_guard.hpp"
#include "yat/winui/callbacks/emit.hpp"
#include "yat/winui/controls/value_controls.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

constexpr std::string_view date_picker_kind = "yat.piece.datepicker";
constexpr std::string_view time_picker_kind = "yat.piece.timepicker";

YatCivilDate civil_date(const spec::Date& date) { return {date.year(), date.month(), date.day_of_month()}; }

core::NativeHandle create_date_picker(WinuiBackend&, core::PropsRef props, std::uint64_t node) {
    return create_from<core::DateProps>(date_picker_kind, props, [&](const core::DateProps& date) {
        // An absent bound crosses as not present with a zero date.
        const YatCivilDate none{0, 0, 0};
        void* picker = yat_datetime_xaml_date_new(date.style == 2 ? 1 : 0, civil_date(date.value), date.min ? 1 : 0,
                                                  date.min ? civil_date(*date.min) : none, date.max ? 1 : 0,
                                                  date.max ? civil_date(*date.max) : none, node,
                                                  &callbacks::on_date_value);
        // The calendar's words and the field's date in the application's language, as its
        // own texts are, not in the system's.
        yat_xaml_set_language(picker, localization::current_locale_signal().get_untracked().c_str());
        return picker;
    });
}

void update_date_picker(WinuiBackend&, core::NativeHandle element, const core::BoxedProps& patch) {
    if (const auto* date = patch.get<spec::Date>())
        yat_datetime_xaml_date_set(reinterpret_cast<void*>(element), civil_date(*date));
}

core::NativeHandle create_time_picker(WinuiBackend&, core::PropsRef props, std::uint64_t node) {
    return create_from<core::TimeProps>(time_picker_kind, props, [&](const core::TimeProps& time) {
        return yat_datetime_xaml_time_new(clock_seconds(time.time), node, &callbacks::on_time_value);
    });
}

void update_time_picker(WinuiBackend&, core::NativeHandle element, const core::BoxedProps& patch) {
    if (const auto* time = patch.get<core::ClockTime>())
        yat_datetime_xaml_time_set(reinterpret_cast<void*>(element), clock_seconds(*time));
}

core::Size measure_date_or_time(WinuiBackend&, core::NativeHandle element, core::Proposal) {
    const core::Size natural = natural_size(element);
    return {std::max(natural.width, 120.0), std::max(natural.height, 32.0)};
}

}  // namespace

std::int64_t clock_seconds(const core::ClockTime& time) noexcept {
    return std::int64_t{time.hour} * 3600 + std::int64_t{time.minute} * 60 + time.second;
}

PieceRenderer date_picker_renderer() {
    return {date_picker_kind, &create_date_picker, &update_date_picker, &measure_date_or_time};
}
PieceRenderer time_picker_renderer() {
    return {time_picker_kind, &create_time_picker, &update_time_picker, &measure_date_or_time};
}

void callbacks::on_date_value(std::uint64_t context, std::int32_t year, std::int32_t month, std::int32_t day) noexcept {
    spec::ffi_guard_void([&] {
        if (month < 1 || day < 1) return;
        const std::optional<spec::Date> date =
            spec::Date::make(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
        if (!date) return;  // a day the calendar does not have
        // Day numbers of any 32-bit year are far inside a double's exact range.
        const auto days = static_cast<double>(spec::days_from_civil(year, month, day));
        emit_native_event(context, core::ev::Custom{std::string(), "datepicker:value", days});
    });
}

void callbacks::on_time_value(std::uint64_t context, std::int64_t seconds) noexcept {
    spec::ffi_guard_void([&] {
        emit_native_event(context, core::ev::Custom{std::string(), "timepicker:value", static_cast<double>(seconds)});
    });
}

}  // namespace yat::winui
