/*
 * Keeps one record per node with the gestures it registered, its trackers and its anchors.
 * Movement samples feed a tracker for drags and another for pans, and the velocity worked out at
 * each sample is stored for later reading. Functions that write create a missing record, while the
 * const queries leave the table as it is and give a default answer. The registered flags also
 * decide whether a node keeps a gesture or lets it go to an ancestor.
 */
#include "yat/core/gesture/gesture_state.hpp"

#include <utility>

namespace yat::core {

namespace {
// All three are in seconds: how long samples are kept, how far back the velocity looks, and the
// span below which it counts as zero.
constexpr double sample_window = 0.2;
constexpr double velocity_span = 0.1;
constexpr double shortest_span = 0.001;
}  // namespace

void VelocityTracker::add(std::uint8_t phase, double time, Point position) {
    samples.push_back({time, position.x, position.y});
    // The sample just added is never older than itself, so the loop keeps it.
    while (time - samples.front().time > sample_window) samples.pop_front();

    // Taken out on every sample, so a native velocity counts only if it was set since the previous
    // sample and this one has phase 2.
    auto native = std::exchange(native_velocity, std::nullopt);
    if (phase == 2 && native) {
        velocity = *native;
        return;
    }
    // Finds the oldest sample within the last 0.1 s. With x = 0 at 0.00, 10 at 0.06 and 34 at
    // 0.14, the first is too old and the result is 24 / 0.08 = 300 per second.
    const Sample* first = nullptr;
    for (const auto& sample : samples) {
        if (time - sample.time <= velocity_span) {
            first = &sample;
            break;
        }
    }
    const Sample& last = samples.back();
    double span = first ? last.time - first->time : 0.0;
    // Also covers a lone sample, whose span is 0, and avoids dividing by it.
    if (!first || span < shortest_span) {
        velocity = {};
        return;
    }
    velocity = {(last.x - first->x) / span, (last.y - first->y) / span};
}

GestureState* GestureStates::find(NodeId node) noexcept {
    auto it = states_.find(node);
    return it == states_.end() ? nullptr : &it->second;
}

const GestureState* GestureStates::find(NodeId node) const noexcept {
    auto it = states_.find(node);
    return it == states_.end() ? nullptr : &it->second;
}

// The value means different things: for a double tap it says whether to wait, for tap and drag it
// is ignored, and for the others it switches the flag. The last four kinds set no flag but still
// get a record.
void GestureStates::register_gesture(NodeId node, GestureKind kind, bool value) {
    auto& state = states_[node];
    switch (kind) {
        case GestureKind::Tap: state.tap = true; break;
        case GestureKind::LongPress: state.long_press = value; break;
        case GestureKind::DoubleTap:
            state.double_tap = true;
            state.double_tap_waits = value;
            break;
        case GestureKind::Press: state.press = value; break;
        case GestureKind::Touches: state.touches = value; break;
        case GestureKind::Drag: state.drag = true; break;
        case GestureKind::Hover:
        case GestureKind::Pinch:
        case GestureKind::Rotate:
        case GestureKind::Pan: break;
    }
}

void GestureStates::set_native_velocity(GestureKind kind, Point velocity, NodeId node) {
    auto& state = states_[node];
    (kind == GestureKind::Pan ? state.pan_tracker : state.drag_tracker).native_velocity = velocity;
}

void GestureStates::track_pan(std::uint8_t phase, Point delta, double time, NodeId node) {
    auto& state = states_[node];
    if (phase == 0) {
        state.pan_tracker.restart();
        state.pan_translation = {};
    }
    // A pan reports per-step deltas; the samples are the running position.
    state.pan_translation.x += delta.x;
    // Deltas of 3 and then 4 are sampled as positions 3 and 7.
    state.pan_translation.y += delta.y;
    state.pan_tracker.add(phase, time, state.pan_translation);
}

void GestureStates::track_drag(std::uint8_t phase, std::optional<Point> native_velocity, double time,
                               Point position, NodeId node) {
    auto& state = states_[node];
    if (phase == 0) state.drag_tracker.restart();
    // An absent velocity must not overwrite one that set_native_velocity stored before this
    // sample.
    if (native_velocity) state.drag_tracker.native_velocity = native_velocity;
    state.drag_tracker.add(phase, time, position);
}

void GestureStates::record_anchor(NodeId node, GestureKind kind, Point point) {
    auto& state = states_[node];
    (kind == GestureKind::Pan ? state.pan_anchor : state.drag_anchor) = point;
}

Point GestureStates::gesture_velocity(NodeId node, GestureKind kind) const noexcept {
    const auto* state = find(node);
    if (!state) return {};
    return kind == GestureKind::Pan ? state->pan_tracker.velocity : state->drag_tracker.velocity;
}

// A node lets a gesture go only if it listens for related ones but not for this: with just a press
// registered it gives up taps and drags, and with a tap added it keeps taps. A node with no record
// or no such flags keeps everything.
bool GestureStates::keeps_gesture(NodeId node, GestureKind kind) const noexcept {
    const auto* state = find(node);
    if (!state) return true;
    if (kind == GestureKind::Tap) {
        if (state->press || state->long_press) return state->tap || state->double_tap;
        return true;
    }
    if (state->press || state->long_press || state->touches) return state->drag;
    return true;
}

std::vector<NodeId> GestureStates::pressed_nodes() const {
    std::vector<NodeId> out;
    for (const auto& [node, state] : states_)
        if (state.pressed) out.push_back(node);
    return out;
}

// Returns a copy, so callers can change the table while going through the nodes.
std::vector<NodeId> GestureStates::nodes() const {
    std::vector<NodeId> out;
    out.reserve(states_.size());
    for (const auto& [node, state] : states_) out.push_back(node);
    return out;
}

}  // namespace yat::core
