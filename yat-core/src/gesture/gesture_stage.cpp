// The dispatcher's gesture stage: taps, presses, drags and pans are retargeted to
// the node that registered the gesture and passed through its recognisers before
// delivery, and handed on to an ancestor when the node lets the gesture go;
// velocity reports and disabling reach the records here too.
#include <utility>

#include "gesture/gesture_group.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/dispatch/dispatch_handoffs.hpp"
#include "yat/core/gesture/gesture.hpp"
#include "yat/core/task/executor.hpp"
#include "yat/core/task/task.hpp"
#include "yat/core/task/ui_sleep.hpp"
#include "yat/core/tree_access/tree_sequences.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/spec/animation.hpp"

namespace yat::core {

namespace {

// Milliseconds from the recogniser step that asked for the timer until timer_step runs.
constexpr std::uint32_t long_press_delay_ms = 500;
constexpr std::uint32_t tap_delay_ms = 300;

// Falls back to the node that was hit when the tree gives no answer.
NodeId target_for(NodeId node, GestureKind kind) {
    return with_tree([&](TreeHost& tree) { return tree.gesture_target(node, kind); }).value_or(node);
}

std::vector<CoreEvent> addressed(NodeId node, std::vector<NativeEvent> events) {
    std::vector<CoreEvent> out;
    out.reserve(events.size());
    for (auto& event : events) out.push_back(CoreEvent{node.bits(), std::move(event)});
    return out;
}

// Draining after each event lets the effects of one run before the next is delivered.
void deliver_draining(NodeId node, std::vector<NativeEvent> events) {
    for (auto& event : events) {
        deliver_event(node.bits(), std::move(event));
        reactive::drain_effects();
    }
}

}  // namespace

// Runs one recogniser step on the node's record and splits its output: events are returned in the
// order they were produced, timer requests are started here. Delivery is left to the caller.
std::vector<NativeEvent> run_recognisers(NodeId node, const GestureStep& step) {
    std::vector<GestureOutput> out;
    with_gesture_state(node, step, out);
    // Timers start after the step, with the table released.
    std::vector<NativeEvent> events;
    for (auto& output : out) {
        if (auto* event = std::get_if<NativeEvent>(&output)) events.push_back(std::move(*event));
        else spawn_gesture_timer(node, std::get<GestureTimerRequest>(output));
    }
    return events;
}

namespace {

// A hand-over climbs at most as far as the tree's own walks do.
constexpr int handover_limit = 16;

Point moved_by(Point point, Point offset) { return {point.x + offset.x, point.y + offset.y}; }

// Declared ahead because the hand-over is mutually recursive: tap_on and drag_on pass their
// results to propagate, which calls them again for the ancestor, one level deeper.
std::vector<CoreEvent> propagate(NodeId node, GestureKind kind, std::vector<NativeEvent> events, double time,
                                 int depth);

std::vector<CoreEvent> tap_on(NodeId target, Point point, double time, int depth) {
    auto events = run_recognisers(target, [&](GestureState& state, std::vector<GestureOutput>& out) {
        tap_step(state, point, time, out);
    });
    return propagate(target, GestureKind::Tap, std::move(events), time, depth);
}

// The sample is recorded before the recognisers run, so when propagate reads this node's velocity
// at the end of the drag, the last movement is already counted.
std::vector<CoreEvent> drag_on(NodeId target, const ev::Drag& drag, std::optional<Point> native_velocity,
                               double time, int depth) {
    track_drag(drag.phase, native_velocity, time, drag.location, target);
    auto events = run_recognisers(target, [&](GestureState& state, std::vector<GestureOutput>& out) {
        drag_step(state, drag, time, out);
    });
    return propagate(target, GestureKind::Drag, std::move(events), time, depth);
}

// Decides who gets a node's recognised events. They stay with the node if it keeps the gesture, if
// no ancestor takes this kind or if the depth limit is reached; otherwise taps and drags run
// through the ancestor's own recognisers, which may hand them on again.
std::vector<CoreEvent> propagate(NodeId node, GestureKind kind, std::vector<NativeEvent> events, double time,
                                 int depth) {
    if (events.empty() || depth >= handover_limit || keeps_gesture(node, kind))
        return addressed(node, std::move(events));
    // The offset turns the node's coordinates into the ancestor's: a tap at (10, 5) with offset
    // (100, 40) arrives at (110, 45). Drag translations are relative and are passed on unchanged.
    const auto [found, offset] = gesture_ancestor_offset(node.bits(), kind);
    if (!found) return addressed(node, std::move(events));
    const NodeId ancestor = *found;
    std::vector<CoreEvent> out;
    auto append = [&](std::vector<CoreEvent> more) {
        for (auto& event : more) out.push_back(std::move(event));
    };
    for (auto& event : events) {
        if (auto* tap = std::get_if<ev::Tap>(&event)) {
            Point at = moved_by(tap->point, offset);
            // Without a record there is nothing to recognise or to let go, so the ancestor gets
            // the plain tap and the climb ends.
            if (has_gesture_state(ancestor)) append(tap_on(ancestor, at, time, depth + 1));
            else out.push_back(CoreEvent{ancestor.bits(), ev::Tap{at}});
        } else if (auto* drag = std::get_if<ev::Drag>(&event)) {
            // The drag ends on the ancestor as fast as it ended here.
            std::optional<Point> velocity;
            // Phase 2 is the one in which VelocityTracker::add uses a velocity given from outside;
            // in other phases it would be thrown away.
            if (drag->phase == 2) velocity = gesture_velocity(node, GestureKind::Drag);
            append(drag_on(ancestor, ev::Drag{moved_by(drag->location, offset), drag->translation, drag->phase},
                           velocity, time, depth + 1));
        } else {
            // Only taps and drags climb; whatever else the step produced stays with this node.
            out.push_back(CoreEvent{node.bits(), std::move(event)});
        }
    }
    return out;
}

}  // namespace

std::vector<CoreEvent> propagate_gesture(NodeId node, GestureKind kind, std::vector<NativeEvent> events,
                                         double time) {
    return propagate(node, kind, std::move(events), time, 0);
}

// Takes one event and returns the events to deliver in its place, possibly none or several,
// possibly for other nodes. Untargeted events and kinds not handled here come back unchanged.
std::vector<CoreEvent> run_gesture_stage(CoreEvent event, double time) {
    if (!event.is_targeted()) {
        std::vector<CoreEvent> out;
        out.push_back(std::move(event));
        return out;
    }
    const NodeId node = event.target_node();
    if (auto* tap = std::get_if<ev::Tap>(&event.kind)) {
        NodeId target = target_for(node, GestureKind::Tap);
        // A node without a record takes the tap as it is; no record is made for it.
        if (!has_gesture_state(target)) return addressed(target, {NativeEvent(*tap)});
        return tap_on(target, tap->point, time, 0);
    }
    if (auto* press = std::get_if<ev::Press>(&event.kind)) {
        NodeId target = target_for(node, GestureKind::Press);
        ev::Press input = *press;
        // Press results go straight to the target; unlike taps and drags they are not offered to
        // an ancestor.
        return addressed(target, run_recognisers(target, [&](GestureState& state, std::vector<GestureOutput>& out) {
                             press_step(state, input.point, input.pressed, time, out);
                         }));
    }
    if (auto* drag = std::get_if<ev::Drag>(&event.kind)) {
        // No velocity is passed here, so one reported earlier through record_gesture_velocity is
        // left for the tracker to use.
        return drag_on(target_for(node, GestureKind::Drag), *drag, std::nullopt, time, 0);
    }
    if (auto* pan = std::get_if<ev::Pan>(&event.kind)) {
        NodeId target = target_for(node, GestureKind::Pan);
        // A pan goes through no recogniser: it is only sampled for its velocity and then delivered
        // as it came.
        track_pan(pan->phase, pan->translation, time, target);
        return addressed(target, {NativeEvent(*pan)});
    }
    std::vector<CoreEvent> out;
    out.push_back(std::move(event));
    return out;
}

void record_gesture_velocity(NodeId target, Point velocity, std::uint8_t gesture_class) {
    set_native_velocity(static_cast<GestureKind>(gesture_class), velocity, target);
}

void cancel_gestures_on_disabled(double time) {
    // Takes a copy of the node list and lets go of the table at the end of this statement; the
    // steps and event handlers in the loop need access to it, and may add or remove records.
    auto nodes = gesture_group().gesture_states.read()->nodes();
    for (NodeId node : nodes) {
        if (!with_tree([&](TreeHost& tree) { return tree.is_disabled(node); })) continue;
        deliver_draining(node, run_recognisers(node, [&](GestureState& state, std::vector<GestureOutput>& out) {
                             cancel_step(state, time, out);
                         }));
    }
}

namespace {

// The parameters are taken by value because they must live in the coroutine across the sleep.
Task<> gesture_timer_task(NodeId node, GestureTimerRequest timer, std::uint32_t delay_ms) {
    co_await ui_sleep(delay_ms);
    // A node destroyed meanwhile took its record with it.
    if (!has_gesture_state(node)) co_return;
    // The dispatcher call that started the timer has long returned, so the events are delivered
    // from here and not handed back. They also skip the hand-over to an ancestor.
    deliver_draining(node, run_recognisers(node, [&](GestureState& state, std::vector<GestureOutput>& out) {
                         timer_step(state, timer, out);
                     }));
}

}  // namespace

// Returns at once; the task sleeps 500 ms for a long press and 300 ms for any other timer kind.
void spawn_gesture_timer(NodeId node, GestureTimerRequest timer) {
    auto delay = timer.kind == GestureTimerRequest::Kind::LongPress ? long_press_delay_ms : tap_delay_ms;
    (void)spawn_local(gesture_timer_task(node, timer, delay));
}

namespace handoff {

std::vector<CoreEvent> gesture_stage(CoreEvent event, double now_seconds) {
    return run_gesture_stage(std::move(event), now_seconds);
}

void record_gesture_velocity(NodeId node, Point velocity, std::uint8_t gesture) {
    // The qualification is needed: unqualified, the name would find this very function and recurse
    // without end.
    core::record_gesture_velocity(node, velocity, gesture);
}

void cancel_presses_on_disabled() { cancel_gestures_on_disabled(spec::seconds_since_start()); }

}  // namespace handoff

}  // namespace yat::core
