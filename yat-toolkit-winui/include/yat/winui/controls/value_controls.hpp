// The value controls the backend contributes as renderers: a colour picker, a
// date picker, a time picker, a search field and an editable combo box.
//
// Each kind takes one props record at creation and one patch type afterwards
// (a patch of another type is ignored); props of another type give the
// placeholder label with the once-per-kind warning. Each control reports its
// value through a C callback whose body runs inside the FFI guard: colours,
// dates and times as a named value event ("colorpicker:value" with the colour's
// text, "datepicker:value" with the date's day number, "timepicker:value" with
// the seconds since midnight), texts as a text-changed event. A colour with a
// component that is not finite and a date that does not exist report nothing.
// Texts crossing to these controls are handed over empty when they hold a NUL
// byte. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "yat/core/tree/native_props.hpp"
#include "yat/winui/renderers/renderers.hpp"

namespace yat::winui {

// The five renderers, in the order the application gathers its tables.
RendererTable value_control_renderers();

PieceRenderer color_picker_renderer();
PieceRenderer date_picker_renderer();
PieceRenderer time_picker_renderer();
PieceRenderer search_field_renderer();
PieceRenderer combo_box_renderer();

// A text as these controls take it: unchanged, or empty when it holds a NUL byte.
std::string value_control_text(std::string_view text);
// Forgets a released element that was a date picker: its handle may come back for
// another element, which must not be handed the next language.
void forget_date_picker(core::NativeHandle view);
// Seconds since midnight.
std::int64_t clock_seconds(const core::ClockTime& time) noexcept;

namespace callbacks {
void on_color_value(std::uint64_t context, double red, double green, double blue, double alpha) noexcept;
void on_date_value(std::uint64_t context, std::int32_t year, std::int32_t month, std::int32_t day) noexcept;
void on_time_value(std::uint64_t context, std::int64_t seconds) noexcept;
// Shared by the search field and the combo box.
void on_value_text(std::uint64_t context, const char* text) noexcept;
}  // namespace callbacks

}  // namespace yat::winui
