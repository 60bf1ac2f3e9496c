// Operations on single native views: attaching and detaching children, and the
// thin translations of the tree's per-view requests (gestures, layout
// direction, opacity and transforms, the secure field rebuild, presentation
// and accessibility reads) into shim calls.
//
// Attaching a page to a split view is the only deferred work here: its size
// report is posted so the page has had a layout pass, and the posted closure
// looks the split view up again, since it may be gone by then. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "yat/core/tree/native_backend.hpp"

namespace yat::winui {

using core::NativeHandle;

void winui_attach_child(NativeHandle parent, NativeHandle child, std::size_t index);
void winui_detach_child(NativeHandle parent, NativeHandle child);
// The content area of the split view of `split_node` changed size: each of its
// pages is told the area's size now (nothing once the split view is gone).
void resize_split_view_pages(std::uint64_t split_node);

// The shim's gesture code for the core's gesture kind; kind 9 (hover) differs on canvases.
std::int32_t gesture_code(core::GestureKind kind, bool on_canvas) noexcept;
// Adds the gesture once per (element, code).
void winui_enable_gesture(NativeHandle view, std::uint64_t node, core::GestureKind kind);

void winui_set_flow_direction(NativeHandle view, std::string_view kind, bool right_to_left);

// Re-attaches every gesture `from` had to `to`, for the same node.
void move_enabled_gestures(NativeHandle from, NativeHandle to, std::uint64_t node);

// Opacity and transform, animated by the node's transition when it has one.
void winui_set_opacity(NativeHandle view, double opacity, const std::optional<core::Transition>& transition);
void winui_set_transform(NativeHandle view, const core::Transform2D& transform,
                         const std::optional<core::Transition>& transition);

// Input scope and plain flag of the core's keyboard kind 0-11 (others: default scope, checked).
struct InputScope {
    std::int32_t scope = 0;
    bool plain = false;
    friend bool operator==(const InputScope&, const InputScope&) = default;
};
InputScope input_scope_of(std::uint8_t keyboard_kind) noexcept;
// Rebuilds a field as a password box or back. A rebuild that leaves a secure
// field plain logs the error and blanks and disables the field: a password is
// never shown. Its text and enabled patches are then held back
// (`secure_field_blanked`) until a later request succeeds. `release` lets an
// old element go.
core::RebuiltView winui_set_secure(NativeHandle field, const core::TextInputTraits& options,
                                   const std::function<void(NativeHandle)>& release);
bool secure_field_blanked(NativeHandle field);
void forget_secure_field(NativeHandle field);

// What the screen shows of a view, and what assistive technology reads of it.
core::DisplayedState winui_displayed_properties(NativeHandle view);

// An element that moves its window like a caption, or no longer does.
void winui_set_drag_region(NativeHandle view, bool enabled);
// The object a hosted view (a web view) registers for its element, replacing an
// earlier one, and the copy native callbacks read; none for any other element.
void winui_attach_object(NativeHandle view, core::NativeViewRecord record);
std::optional<core::NativeViewRecord> winui_native_record(NativeHandle view);
// A disabled subtree turns inert and gives up the focus; enabling undoes one
// disable (nested disables need as many enables).
void winui_set_view_disabled(NativeHandle view, std::uint64_t node, bool enabled);

// Clears a released element's drag region in the shim, when it had one.
void forget_drag_region(NativeHandle view);
// Forgets what these operations remember of an element (gestures, attached
// object, a blanked secure field).
void forget_view_operations(NativeHandle view);

}  // namespace yat::winui
