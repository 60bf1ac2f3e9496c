// Input: the pointer kind in use, enlarged input areas, the pan axis a native view
// keeps for itself, the drop-target registration, the nearest ancestor handling a
// gesture and positions relative to an ancestor.
#include <algorithm>

#include "tree/core_services.hpp"
#include "tree/tree.hpp"
#include "yat/base/log.hpp"
#include "yat/core/gesture/gesture.hpp"

namespace yat::core {

InputKind Tree::primary_input_kind() { return backend_->input_kind(); }

void Tree::hit_slop(NodeId id, EdgeInsets insets) {
    hit_slop_[id] = insets;
    auto found = representative_native(id);
    if (!found) {
        YAT_LOG(warn, "yat_core::tree",
                "hit_slop found no native view under the target node \u2014 the piece keeps its own bounds as its "
                "input area");
        return;
    }
    // Leading and trailing follow the locale's default direction; the backend
    // takes physical sides.
    const bool rtl = services::locale_is_rtl();
    const double left = rtl ? insets.trailing : insets.leading;
    const double right = rtl ? insets.leading : insets.trailing;
    backend_->set_hit_slop(found->view, left, insets.top, right, insets.bottom);
}

EdgeInsets Tree::hit_slop_of(NodeId id) {
    auto it = hit_slop_.find(id);
    return it == hit_slop_.end() ? EdgeInsets{} : it->second;
}

void Tree::set_pan_axis(NodeId id, PanAxis axis) {
    set_drag_axis(id, static_cast<std::uint8_t>(axis));
    if (auto found = representative_native(id)) backend_->set_pan_axis(found->view, id.bits(), axis);
}

std::optional<DropTargetConfig> Tree::drop_target_of(NodeId id) {
    auto it = drop_targets_.find(id);
    if (it == drop_targets_.end()) return std::nullopt;
    return it->second;
}

namespace {

// A tap is also heard by long-press, double-tap and press recognisers; a drag by
// long-press, press, touches and drag recognisers.
bool gesture_matches(GestureKind asked, GestureKind registered) {
    const auto code = static_cast<std::uint8_t>(registered);
    if (asked == GestureKind::Tap) return code <= 3;
    if (asked == GestureKind::Drag) return code == 1 || code == 3 || code == 4 || code == 5;
    return asked == registered;
}

}  // namespace

std::optional<NodeId> Tree::ancestor_gesture(NodeId id, GestureKind kind) {
    const Node* n = node(id);
    if (!n || gestures_.empty()) return std::nullopt;
    for (NodeId current = n->parent; const Node* a = node(current); current = a->parent) {
        if (auto it = gestures_.find(current); it != gestures_.end())
            if (std::ranges::any_of(it->second, [&](GestureKind k) { return gesture_matches(kind, k); }))
                return current;
        if (a->parent == current) break;
    }
    return std::nullopt;
}

std::optional<Point> Tree::frame_in_ancestor(NodeId id, NodeId ancestor) {
    // Frames are relative to the nearest native ancestor: an absolute origin adds
    // the origins of the native ancestors above.
    auto absolute = [this](NodeId start) -> std::optional<Point> {
        const Node* n = node(start);
        if (!n || !n->frame) return std::nullopt;
        Point origin{n->frame->x, n->frame->y};
        for (NodeId current = n->parent; const Node* a = node(current); current = a->parent) {
            if (a->native_view && a->frame) {
                origin.x += a->frame->x;
                origin.y += a->frame->y;
            }
            if (a->parent == current) break;
        }
        return origin;
    };
    const auto own = absolute(id);
    if (!own) return std::nullopt;
    bool on_chain = false;
    for (NodeId current = node(id)->parent; const Node* a = node(current); current = a->parent) {
        if (current == ancestor) {
            on_chain = true;
            break;
        }
        if (a->parent == current) break;
    }
    if (!on_chain) return std::nullopt;
    const auto base = absolute(ancestor);
    if (!base) return std::nullopt;
    return Point{own->x - base->x, own->y - base->y};
}

}  // namespace yat::core
