// The tree's requests on one view that the shim carries out as they come:
// gestures (each once per element), layout direction by kind, hit slop.
#include <set>
#include <utility>

#include "yat/base/guarded.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/winui/callbacks/callbacks.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/viewops/view_operations.hpp"
#include "yat/winui/views/views.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {

namespace {

struct ViewOperationRecords {
    // (element, shim gesture code) pairs already handed to the shim.
    Guarded<std::set<std::pair<NativeHandle, std::int32_t>>> enabled_gestures;
};

ViewOperationRecords& view_operation_records() { return ThreadRecord<ViewOperationRecords>::get(); }

}  // namespace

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
    const std::int32_t code = gesture_code(kind, is_canvas(view));
    if (!view_operation_records().enabled_gestures.write()->emplace(view, code).second) return;
    yat_xaml_enable_gesture(shim_element(view), node, code, &callbacks::on_gesture);
}

void winui_set_flow_direction(NativeHandle view, std::string_view kind, bool right_to_left) {
    // Containers, lists and navigation follow the window's direction by themselves.
    if (kind == "yat.nav" || kind == "yat.list" || kind == "yat.scroll" || kind == "yat.nav_page" ||
        kind == "yat.container")
        return;
    if (kind == "yat.label") {
        const std::uint8_t alignment = label_alignment_of(view).value_or(0);
        yat_xaml_label_set_direction(shim_element(view), right_to_left ? 1 : 0,
                                     label_alignment_code(alignment, right_to_left));
        return;
    }
    yat_xaml_set_flow_direction(shim_element(view), right_to_left ? 1 : 0);
}

void forget_view_operations(NativeHandle view) {
    auto gestures = view_operation_records().enabled_gestures.write();
    std::erase_if(*gestures, [view](const auto& pair) { return pair.first == view; });
}

}  // namespace yat::winui
