/*
 * Carries layout results and accessibility records from the core to the XAML elements. Coordinates
 * arrive as doubles and cross rounded to whole numbers: as 32-bit integers for plain frames,
 * scrolling and content sizes, still as doubles for animated frames. Setting a frame can also
 * refit a label's text, because that fit depends on the width. The remaining functions answer
 * queries about the native control behind a node and whether the UI has settled.
 */
#include <cmath>

#include "views/view_records.hpp"
#include "yat/base/convert.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/spec/native_registries.hpp"
#include "yat/winui/styles/animation.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/styles/labels.hpp"
#include "yat/winui/views/views.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {

// std::round takes halves away from zero, so 10.5 becomes 11 and -10.5 becomes -11; a value beyond
// the 32-bit range stops at the nearest end instead of overflowing.
std::int32_t rounded_coordinate(double value) noexcept {
    return saturating_cast<std::int32_t>(std::round(value));
}

namespace {

// An animated frame crosses as whole numbers in f64; NaN goes to 0 as it does
// for the plain frame.
double rounded_position(double value) noexcept { return std::isnan(value) ? 0.0 : std::round(value); }

}  // namespace

void winui_set_frame(NativeHandle view, const core::Rect& frame, const std::optional<core::Transition>& transition) {
    void* el = reinterpret_cast<void*>(view);
    // A split view's pane host keeps a fixed strip, whatever its node was given.
    if (is_attached_pane(view)) {
        // Only the width follows the layout here, and the early return also skips animation and
        // label fitting.
        yat_xaml_set_geometry(el, 0, 0, rounded_coordinate(frame.width), 60);
        return;
    }
    if (const std::optional<ShimAnimation> animation = animation_for(transition))
        yat_xaml_set_geometry_animated(el, rounded_position(frame.x), rounded_position(frame.y),
                                       rounded_position(frame.width), rounded_position(frame.height), animation->get());
    else
        yat_xaml_set_geometry(el, rounded_coordinate(frame.x), rounded_coordinate(frame.y),
                              rounded_coordinate(frame.width), rounded_coordinate(frame.height));
    // Small width changes (layout rounding) do not refit a truncated label.
    if (has_label_fit(view) && std::abs(label_fit_width(view) - frame.width) > 0.25)
        fit_label_text(view, frame.width);
}

void winui_scroll_to(NativeHandle scroll, const core::Rect& rect, bool animated) {
    // The shim takes one span, on the axis the view moves along.
    const bool across = scrolls_across(scroll);
    // On a view that scrolls down, a rect with y 120.4 and height 40 sends 120 and 40; its x and
    // width are dropped.
    yat_xaml_scroll_to(reinterpret_cast<void*>(scroll), rounded_coordinate(across ? rect.x : rect.y),
                       rounded_coordinate(across ? rect.width : rect.height), animated ? 1 : 0);
}

void winui_set_content_size(NativeHandle scroll, double width, double height) {
    // A scroll view with no known content element ignores the size.
    if (const std::optional<NativeHandle> content = scroll_content(scroll))
        yat_xaml_scroll_set_content_size(reinterpret_cast<void*>(*content), rounded_coordinate(width),
                                         rounded_coordinate(height));
}

void winui_apply_accessibility(NativeHandle view, const spec::AccessibilityPatch& record) {
    // An absent text crosses as an empty string. The named locals keep the three pointers valid
    // until the shim call returns.
    const ShimText label = to_c_string(record.label.value_or(""));
    const ShimText hint = to_c_string(record.hint.value_or(""));
    const ShimText value = to_c_string(record.value.value_or(""));
    // Only headings carry a level.
    const std::int32_t level = record.role == 5 ? record.heading_level : 0;
    yat_xaml_set_accessibility(reinterpret_cast<void*>(view), label.c_str(), hint.c_str(), value.c_str(), record.role,
                               level, record.hidden || record.hidden_with_children ? 1 : 0);
}

std::optional<NativeControlClass> native_control_class(core::NodeId node) {
    // Handle and kind are read in one visit to the tree, so both describe the same state of the
    // node.
    const auto [handle, kind] = core::with_tree([&](core::TreeHost& tree) {
        return std::pair{tree.native_handle(node), tree.kind(node)};
    });
    // An absent or zero handle means no control; a missing kind still gives a result, with an
    // empty class name.
    if (!handle || *handle == 0) return std::nullopt;
    return NativeControlClass{*handle, native_class_name(*handle, kind.value_or(std::string()))};
}

bool winui_ui_idle() { return spec::all_idle_probes_settled(); }

// A text field is the one kind whose class depends on the live element, so the handle must be
// valid for it. The views returned point at literals and never dangle.
std::string_view native_class_name(NativeHandle view, std::string_view kind) {
    if (kind == "yat.text_field")
        return yat_xaml_field_is_secure(reinterpret_cast<void*>(view)) != 0 ? "PasswordBox" : "TextBox";
    if (kind == "yat.label") return "TextBlock";
    if (kind == "yat.button") return "Button";
    if (kind == "yat.toggle") return "ToggleSwitch";
    if (kind == "yat.slider") return "Slider";
    if (kind == "yat.progress") return "ProgressBar";
    return "";
}

}  // namespace yat::winui
