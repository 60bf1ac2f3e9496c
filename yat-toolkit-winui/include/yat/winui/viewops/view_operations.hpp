// Operations on single native views: attaching and detaching children, and the
// thin translations of the tree's per-view requests (visibility, hit slop,
// gestures, layout direction) into shim calls.
//
// Attaching a page to a split view is the only deferred work here: its size
// report is posted so the page has had a layout pass, and the posted closure
// looks the split view up again, since it may be gone by then. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "yat/core/tree/native_backend.hpp"

namespace yat::winui {

using core::NativeHandle;

void winui_attach_child(NativeHandle parent, NativeHandle child, std::size_t index);
void winui_detach_child(NativeHandle parent, NativeHandle child);

// The shim's gesture code for the core's gesture kind; kind 9 (hover) differs on canvases.
std::int32_t gesture_code(core::GestureKind kind, bool on_canvas) noexcept;
// Adds the gesture once per (element, code).
void winui_enable_gesture(NativeHandle view, std::uint64_t node, core::GestureKind kind);

void winui_set_flow_direction(NativeHandle view, std::string_view kind, bool right_to_left);

// Forgets what these operations remember of an element.
void forget_view_operations(NativeHandle view);

}  // namespace yat::winui
