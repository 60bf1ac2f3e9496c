// The thread's gesture records and the operations on them. Each operation holds
// the table's borrow flag for exactly its own duration.
#include "gesture/gesture_group.hpp"
#include "yat/core/gesture/gesture.hpp"

namespace yat::core {

namespace {
Guarded<GestureStates>& table() { return gesture_group().gesture_states; }
}  // namespace

void register_gesture(NodeId node, GestureKind kind, bool value) {
    table().write()->register_gesture(node, kind, value);
}

// The write borrow stays held until the step returns, so a step must not call back into the
// functions of this table. It appends its results to the list instead, which outlives the borrow.
// A node without a record is given one first.
void with_gesture_state(NodeId node, const GestureStep& step, std::vector<GestureOutput>& out) {
    auto states = table().write();
    step(states->get_or_create(node), out);
}

void set_native_velocity(GestureKind kind, Point velocity, NodeId node) {
    table().write()->set_native_velocity(kind, velocity, node);
}

void track_pan(std::uint8_t phase, Point delta, double time, NodeId node) {
    table().write()->track_pan(phase, delta, time, node);
}

void track_drag(std::uint8_t phase, std::optional<Point> native_velocity, double time, Point position, NodeId node) {
    table().write()->track_drag(phase, native_velocity, time, position, node);
}

void set_drag_axis(NodeId node, std::uint8_t axis) { table().write()->set_drag_axis(node, axis); }

void record_anchor(NodeId node, GestureKind kind, Point point) {
    table().write()->record_anchor(node, kind, point);
}

bool has_gesture_state(NodeId node) { return table().read()->has_gesture_state(node); }

// The point comes back by value, so nothing refers into the table once the read borrow ends.
Point gesture_velocity(NodeId node, GestureKind kind) { return table().read()->gesture_velocity(node, kind); }

bool keeps_gesture(NodeId node, GestureKind kind) { return table().read()->keeps_gesture(node, kind); }

// The list belongs to the caller and the borrow is over on return, so records can be changed or
// forgotten while walking it.
std::vector<NodeId> pressed_nodes() { return table().read()->pressed_nodes(); }

void forget_gesture_state(NodeId node) { table().write()->forget(node); }

}  // namespace yat::core
