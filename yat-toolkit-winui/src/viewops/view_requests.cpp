// The tree's requests on one view that the shim carries out as they come:
// gestures (each once per element), layout direction by kind, hit slop.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>
#include <utility>

#include "yat/base/guarded.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/winui/callbacks/callbacks.hpp"
#include "yat/winui/input/input_rows.hpp"
#include "yat/winui/styles/animation.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/viewops/view_operations.hpp"
#include "yat/winui/views/views.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {

namespace {

struct ViewOperationRecords {
    // (element, shim gesture code) pairs already handed to the shim.
    Guarded<std::set<std::pair<NativeHandle, std::int32_t>>> enabled_gestures;
    // Elements that move their window like a caption: the shim holds on to them
    // until told otherwise.
    Guarded<std::set<NativeHandle>> drag_region_elements;
    // What a web view or another hosted object registered for its element.
    Guarded<std::unordered_map<NativeHandle, core::NativeViewRecord>> attached_objects;
};

// The state shared by the functions below. Entries outlive the call that made them, so an element
// that goes away has to be cleared through forget_drag_region and forget_view_operations.
ViewOperationRecords& view_operation_records() { return ThreadRecord<ViewOperationRecords>::get(); }

// The background as the platform reports a brush colour: "#AARRGGBB", each channel 0..1 scaled and rounded.
std::string colour_text(double red, double green, double blue, double alpha) {
    // NaN is caught first because std::clamp would pass it through and std::lround has no defined
    // result for it. A channel of 0.5 gives 127.5, which rounds to 128 and prints as 80.
    auto byte = [](double channel) {
        const double clamped = std::isnan(channel) ? 0.0 : std::clamp(channel, 0.0, 1.0);
        return static_cast<unsigned>(std::lround(clamped * 255.0));
    };
    // Room for exactly the hash sign, eight hex digits and the terminator; the clamp keeps each
    // channel at two digits.
    char text[10];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", byte(alpha), byte(red), byte(green), byte(blue));
    return text;
}

}  // namespace

// Pan is the one kind whose code depends on the element: 5 on a canvas, 6 elsewhere. The code is
// also half of the key in enabled_gestures, so two kinds must not share one. A value outside the
// enumeration falls through to 0, the code of Tap.
std::int32_t gesture_code(core::GestureKind kind, bool on_canvas) noexcept {
    using K = core::GestureKind;
    switch (kind) {
        case K::Tap: return 0;
        case K::LongPress: return 1;
        case K::DoubleTap: return 8;
        case K::Press: return 9;
        case K::Touches: return 10;
        case K::Drag: return 2;
        case K::Hover: return 3;
        case K::Pinch: return 4;
        case K::Rotate: return 7;
        case K::Pan: return on_canvas ? 5 : 6;
    }
    return 0;
}

void winui_enable_gesture(NativeHandle view, std::uint64_t node, core::GestureKind kind) {
    install_input_handlers();  // traces and pointer kinds reach the backend from the first gesture on
    const std::int32_t code = gesture_code(kind, is_canvas(view));
    // A pair that is already in the set ends the call here, so the shim does not get a second
    // handler and the node of the first request stays in force.
    if (!view_operation_records().enabled_gestures.write()->emplace(view, code).second) return;
    yat_xaml_enable_gesture(shim_element(view), node, code, &callbacks::on_gesture);
}

void winui_set_flow_direction(NativeHandle view, std::string_view kind, bool right_to_left) {
    // Containers, lists and navigation follow the window's direction by themselves.
    if (kind == "yat.nav" || kind == "yat.list" || kind == "yat.scroll" || kind == "yat.nav_page" ||
        kind == "yat.container")
        return;
    if (kind == "yat.label") {
        // The recorded alignment is the one from the props, not the shim's code, so it can be
        // turned into a code again for either direction: 0 becomes 2 for right to left and 0 for
        // left to right. A label without a record counts as 0.
        const std::uint8_t alignment = label_alignment_of(view).value_or(0);
        yat_xaml_label_set_direction(shim_element(view), right_to_left ? 1 : 0,
                                     label_alignment_code(alignment, right_to_left));
        return;
    }
    yat_xaml_set_flow_direction(shim_element(view), right_to_left ? 1 : 0);
}

// Used when an element is replaced by another for the same node, as in winui_set_secure. The codes
// are collected first, so the set does not grow while it is walked, and the shim is called after
// the lock is released. The old element's pairs stay until forget_view_operations clears them.
void move_enabled_gestures(NativeHandle from, NativeHandle to, std::uint64_t node) {
    std::vector<std::int32_t> codes;
    {
        auto gestures = view_operation_records().enabled_gestures.write();
        for (const auto& [element, code] : *gestures)
            if (element == from) codes.push_back(code);
        for (std::int32_t code : codes) gestures->emplace(to, code);
    }
    for (std::int32_t code : codes) yat_xaml_enable_gesture(shim_element(to), node, code, &callbacks::on_gesture);
}

void winui_set_opacity(NativeHandle view, double opacity, const std::optional<core::Transition>& transition) {
    // The optional owns the animation and the shim only borrows its pointer, so it must stay a
    // local until the call returns. Without an animation the shim gets null.
    const std::optional<ShimAnimation> animation = animation_for(transition);
    yat_xaml_set_opacity(shim_element(view), opacity, animation ? animation->get() : nullptr);
}

void winui_set_transform(NativeHandle view, const core::Transform2D& transform,
                         const std::optional<core::Transition>& transition) {
    const std::optional<ShimAnimation> animation = animation_for(transition);
    yat_xaml_set_transform(shim_element(view), transform.translate_x, transform.translate_y, transform.scale_x,
                           transform.scale_y, transform.rotation, animation ? animation->get() : nullptr);
}

core::DisplayedState winui_displayed_properties(NativeHandle view) {
    YatXamlPresentation record{};
    // Each bit says which part of the record the shim filled in, and parts without their bit stay
    // unset in the result. A value of 5, for example, gives opacity and bounds but neither
    // translation nor background.
    const std::int32_t parts = yat_xaml_read_presentation(shim_element(view), &record);
    core::DisplayedState state;
    if (parts & 1) state.opacity = record.opacity;
    if (parts & 2) state.translation = core::Point{record.translate_x, record.translate_y};
    if (parts & 4) state.bounds = core::Rect{record.x, record.y, record.width, record.height};
    if (parts & 8) state.background = colour_text(record.red, record.green, record.blue, record.alpha);
    return state;
}

void winui_set_drag_region(NativeHandle view, bool enabled) {
    {
        // The inner block ends the lock before the shim is called.
        auto elements = view_operation_records().drag_region_elements.write();
        if (enabled) elements->insert(view);
        else elements->erase(view);
    }
    yat_xaml_set_drag_region(shim_element(view), enabled ? 1 : 0);
}

// An element has one record at most: a new one takes the place of the old, and a first one swaps
// with an empty record. Locals are destroyed in reverse order, so declaring the replaced record
// before the lock is what lets its destructor run unlocked.
void winui_attach_object(NativeHandle view, core::NativeViewRecord record) {
    core::NativeViewRecord replaced;  // released after the field is let go
    auto objects = view_operation_records().attached_objects.write();
    replaced = std::exchange((*objects)[view], std::move(record));
}

std::optional<core::NativeViewRecord> winui_native_record(NativeHandle view) {
    auto objects = view_operation_records().attached_objects.read();
    if (auto found = objects->find(view); found != objects->end()) return found->second;
    return std::nullopt;
}

void winui_set_view_disabled(NativeHandle view, std::uint64_t node, bool enabled) {
    yat_xaml_request_focus(shim_element(view), enabled ? 0 : 1, node);
}

void forget_drag_region(NativeHandle view) {
    // Only an element still in the set needs the shim told, so repeated calls do nothing. Erasing
    // it first also makes the shim call happen once.
    if (view_operation_records().drag_region_elements.write()->erase(view) > 0)
        yat_xaml_set_drag_region(shim_element(view), 0);
}

// Clears the gesture pairs, the attached object and the blanked mark of an element. Without this,
// a new element with the same handle value would find its gestures already enabled and never get
// them. The drag region is not covered here; forget_drag_region handles it.
void forget_view_operations(NativeHandle view) {
    std::erase_if(*view_operation_records().enabled_gestures.write(),
                  [view](const auto& pair) { return pair.first == view; });
    core::NativeViewRecord dropped;  // released after the field is let go
    if (auto objects = view_operation_records().attached_objects.write(); objects->contains(view)) {
        auto found = objects->find(view);
        dropped = std::move(found->second);
        objects->erase(found);
    }
    forget_secure_field(view);
}

}  // namespace yat::winui
