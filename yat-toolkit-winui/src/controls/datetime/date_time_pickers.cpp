// "yat.piece.datepicker" and "yat.piece.timepicker": a calendar date picker
// (inline or drop-down) and a time-of-day picker.
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "controls/value_control_support.hpp"
#include "yat/base/guarded.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/scope.hpp"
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

// The thread's date pickers, which write their dates and calendar words in the
// application's language: one effect hands each a new language as the locale
// changes, so an open editor's date follows at once, as the rows' dates do.
struct DatePickerLanguages {
    Guarded<std::unordered_set<core::NativeHandle>> pickers;
    bool following = false;
};
DatePickerLanguages& date_picker_languages() { return ThreadRecord<DatePickerLanguages>::get(); }

void write_language(const std::vector<core::NativeHandle>& pickers, const std::string& locale) {
    for (core::NativeHandle picker : pickers) yat_xaml_set_language(reinterpret_cast<void*>(picker), locale.c_str());
}

void follow_locale(core::NativeHandle picker) {
    DatePickerLanguages& record = date_picker_languages();
    record.pickers.write()->insert(picker);
    if (record.following) {
        write_language({picker}, localization::current_locale_signal().get_untracked());
        return;
    }
    record.following = true;
    // Under the root: the effect outlives the piece that happened to make the first
    // picker. Its first run writes the language of that one.
    reactive::with_owner(reactive::root_scope(), [] {
        reactive::create_effect([] {
            const std::string locale = localization::current_locale_signal().get();
            std::vector<core::NativeHandle> pickers;
            {
                auto held = date_picker_languages().pickers.read();
                pickers.assign(held->begin(), held->end());
            }
            write_language(pickers, locale);
        });
    });
}

core::NativeHandle create_date_picker(WinuiBackend&, core::PropsRef props, std::uint64_t node) {
    return create_from<core::DateProps>(date_picker_kind, props, [&](const core::DateProps& date) {
        // An absent bound crosses as not present with a zero date.
        const YatCivilDate none{0, 0, 0};
        void* picker = yat_datetime_xaml_date_new(date.style == 2 ? 1 : 0, civil_date(date.value), date.min ? 1 : 0,
                                                  date.min ? civil_date(*date.min) : none, date.max ? 1 : 0,
                                                  date.max ? civil_date(*date.max) : none, node,
                                                  &callbacks::on_date_value);
        // The calendar's words and the field's date in the application's language, as its
        // own texts are, not in the system's. A picker the shim could not make is not
        // followed: handle 0 stands for every failure.
        if (picker) follow_locale(reinterpret_cast<core::NativeHandle>(picker));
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

void forget_date_picker(core::NativeHandle view) {
    // Released in the thread's teardown, after the record went: there is nothing to forget.
    if (DatePickerLanguages* record = ThreadRecord<DatePickerLanguages>::get_or_null())
        record->pickers.write()->erase(view);
}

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
