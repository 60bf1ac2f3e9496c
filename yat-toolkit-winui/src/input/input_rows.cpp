// The backend's input operations (input/input_rows.hpp).
#include "yat/winui/input/input_rows.hpp"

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

void winui_set_cursor(core::NativeHandle view, const core::Cursor& cursor) {
    // Named cursors only: an image cursor shows the arrow.
    yat_xaml_set_cursor(shim_element(view), cursor.named != 0 || cursor.custom.empty() ? cursor.named : 1);
}

}  // namespace yat::winui
