// The gesture stage of the dispatcher and the thread's gesture records.
//
// Native pointer gestures reach the core already classified (tap, press, drag,
// pan ...). Before delivery the dispatcher passes them through this stage: it
// retargets each to the node that registered the gesture (`TreeHost::
// gesture_target`), pairs press-down with press-up, holds a drag back until it
// shows its direction, feeds the velocity trackers and lets the core cancel a
// press when its node is disabled. A node that registered only press reports
// lets taps and drags go on to the nearest ancestor that handles them.
//
// Everything here runs on the UI thread. The records live in the thread's
// `CoreRuntime` behind one borrow flag, held only for one operation: a step run by
// `with_gesture_state` must not call any other operation of this header.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "yat/core/events/native_event.hpp"
#include "yat/core/gesture/gesture_state.hpp"

namespace yat::core {

// A timer a recogniser step asks for: the long-press timer (500 ms) or the timer
// of a held-back tap (300 ms), with the token that keeps it current.
struct GestureTimerRequest {
    enum class Kind : std::uint8_t { LongPress, Tap };
    Kind kind = Kind::Tap;
    std::uint64_t token = 0;
    friend bool operator==(const GestureTimerRequest&, const GestureTimerRequest&) = default;
};

using GestureOutput = std::variant<NativeEvent, GestureTimerRequest>;
using GestureStep = std::function<void(GestureState&, std::vector<GestureOutput>&)>;

// ---- The thread's records --------------------------------------------------------

void register_gesture(NodeId node, GestureKind kind, bool value);
// Runs `step` on the node's record (created when absent) with the table held.
void with_gesture_state(NodeId node, const GestureStep& step, std::vector<GestureOutput>& out);
void set_native_velocity(GestureKind kind, Point velocity, NodeId node);
void track_pan(std::uint8_t phase, Point delta, double time, NodeId node);
void track_drag(std::uint8_t phase, std::optional<Point> native_velocity, double time, Point position, NodeId node);
void set_drag_axis(NodeId node, std::uint8_t axis);
void record_anchor(NodeId node, GestureKind kind, Point point);
bool has_gesture_state(NodeId node);
Point gesture_velocity(NodeId node, GestureKind kind);
bool keeps_gesture(NodeId node, GestureKind kind);
std::vector<NodeId> pressed_nodes();
void forget_gesture_state(NodeId node);

// ---- Recognisers (pure: a record in, outputs appended) ------------------------------

void tap_step(GestureState& state, Point point, double time, std::vector<GestureOutput>& out);
void press_step(GestureState& state, Point point, bool pressed, double time, std::vector<GestureOutput>& out);
void drag_step(GestureState& state, const ev::Drag& drag, double time, std::vector<GestureOutput>& out);
// Ends a press as a release does and forgets the held-back tap and the drag.
void cancel_step(GestureState& state, double time, std::vector<GestureOutput>& out);
// A timer that fired: outputs the held-back tap or the long press when its token
// is still current, else nothing.
void timer_step(GestureState& state, GestureTimerRequest timer, std::vector<GestureOutput>& out);

// ---- The dispatcher's stage ------------------------------------------------------------

// Runs the step on the node's record and answers its events in order; timer
// requests are started after the step, with no borrow held.
std::vector<NativeEvent> run_recognisers(NodeId node, const GestureStep& step);

// The events a tap or drag step produced on `node`, addressed: when the node does
// not keep gestures of `kind`, its taps or drags move on to the ancestor that
// handles them (in the ancestor's coordinates, through the ancestor's own step; a
// drag's end carries the node's drag velocity as the ancestor's native velocity),
// while the node's own press and touch reports stay with it.
std::vector<CoreEvent> propagate_gesture(NodeId node, GestureKind kind, std::vector<NativeEvent> events,
                                         double time);

// The last stage of handling a node's event, after the disabled filter and before
// delivery: `Tap`, `Press`, `Drag` and `Pan` pass the recognisers and come back as
// the events to deliver, each with its target; any other event comes back alone.
// `time` is `seconds_since_start`.
std::vector<CoreEvent> run_gesture_stage(CoreEvent event, double time);

// A native velocity report (kind 19), already resolved to the gesture target of
// its class: stored for the tracker of that class; nothing is delivered.
void record_gesture_velocity(NodeId target, Point velocity, std::uint8_t gesture_class);

// After a subtree was disabled: ends the press and forgets the held-back tap and
// the drag of every node with a record that the tree now reports disabled,
// delivering each press-up at once and draining effects after each.
void cancel_gestures_on_disabled(double time);

// The timer task, a UI-thread task: after the delay, runs `timer_step` on the node's record (when it
// still has one) and delivers each event at once, draining effects after each.
void spawn_gesture_timer(NodeId node, GestureTimerRequest timer);

}  // namespace yat::core
