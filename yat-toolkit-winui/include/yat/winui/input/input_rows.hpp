// The backend's input operations over the shim: keyboard focus, the kind of
// pointer in use, pan axes and cursors (gestures and hit slop are view
// operations).
//
// UI thread only. The shim's process-wide input receivers (pointer traces,
// pointer-kind changes, text-field keys) are installed once by
// `install_input_handlers`; start-up calls it, and so does each operation
// here, so no report is lost to an order of calls.
#pragma once

#include <cstdint>

#include "yat/core/lifecycle/lifecycle_phase.hpp"
#include "yat/core/tree/tree_types.hpp"

namespace yat::winui {

void install_input_handlers();

// Non-zero focuses the view; 0 moves focus away when the view holds it.
void winui_focus(core::NativeHandle view, std::uint8_t flag);
void winui_set_focusable(core::NativeHandle view, std::uint64_t node, bool focusable);
core::InputKind winui_input_kind();
void winui_set_pan_axis(core::NativeHandle view, core::PanAxis axis);
void winui_set_cursor(core::NativeHandle view, const core::Cursor& cursor);

}  // namespace yat::winui
