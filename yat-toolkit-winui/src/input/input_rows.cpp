// The backend's input operations (input/input_rows.hpp).
#include "yat/winui/input/input_rows.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "yat/winui/callbacks/callbacks.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {

namespace cb = callbacks;

void install_input_handlers() {
    // Once per thread that runs the backend: the shim keeps one receiver of each.
    thread_local bool installed = false;
    if (installed) return;
    installed = true;
    yat_xaml_set_trace_handler(&cb::on_trace);
    yat_xaml_set_pointer_kind_handler(&cb::on_pointer_kind);
    yat_xaml_set_key_preview_handler(&cb::on_key_preview);
}

void winui_focus(core::NativeHandle view, std::uint8_t flag) {
    install_input_handlers();
    yat_xaml_set_focused(shim_element(view), flag != 0 ? 1 : 0);
}

void winui_set_focusable(core::NativeHandle view, std::uint64_t node, bool focusable) {
    install_input_handlers();
    // There is no way back: a view made focusable stays so while it lives.
    if (!focusable) return;
    yat_xaml_set_focusable(shim_element(view), node, &cb::on_keys_wanted, &cb::on_keys_handled, &cb::on_key,
                           &cb::on_focus);
}

core::InputKind winui_input_kind() {
    install_input_handlers();
    switch (yat_xaml_probe_pointer_kind()) {
        case 0: return core::InputKind::Touch;
        case 2: return core::InputKind::Pen;
        default: return core::InputKind::Mouse;
    }
}

void winui_set_pan_axis(core::NativeHandle view, core::PanAxis axis) {
    const std::int32_t shim_axis = axis == core::PanAxis::Horizontal ? 1 : axis == core::PanAxis::Vertical ? 2 : 0;
    yat_xaml_set_manipulation_mode(shim_element(view), shim_axis);
}

namespace {

// The shim's kind of one of the core's 25 standard cursors, or of a system
// cursor by name; 0 (no cursor of the element's own) for any other. The shim's
// kinds: 1 arrow, 2 I-beam, 3 wait, 4 cross, 5 up arrow, 6-10 the sizing arrows,
// 11 no, 12 hand, 13 app starting, 14 help, 15 pin, 16 person, 17 hidden.
std::int32_t shim_cursor_code(const core::Cursor& cursor) noexcept {
    static constexpr std::array<std::int32_t, 25> standard = {0,  12, 2, 2, 4, 10, 12, 12, 11, 3, 13, 14, 1,
                                                              1,  1,  4, 1, 1, 17, 9,  8,  7,  6, 8,  9};
    if (!cursor.custom.empty()) {
        static constexpr std::pair<std::string_view, std::int32_t> system[] = {
            {"pin", 15}, {"person", 16}, {"uparrow", 5}, {"appstarting", 13}};
        for (const auto& [name, code] : system)
            if (cursor.custom == name) return code;
        return 0;
    }
    return cursor.named < standard.size() ? standard[cursor.named] : 0;
}

}  // namespace

void winui_set_cursor(core::NativeHandle view, const core::Cursor& cursor) {
    yat_xaml_set_cursor(shim_element(view), shim_cursor_code(cursor));
}

}  // namespace yat::winui
