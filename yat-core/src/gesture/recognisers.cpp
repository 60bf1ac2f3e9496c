// The recognisers of the gesture stage. Each is a pure step: the node's record in,
// the events to deliver and the timers to start appended to the output list.
//
// With the options the tree registers (all off), taps pass unless a long press
// just fired, presses pair down with up, and a drag on a node with an axis is held
// back until it has moved 3 units and then accepted or rejected for the rest of
// the gesture. The options turned on add press reports for taps and drags,
// long-press timers, double taps (held back or paired with the previous tap) and
// touch reports.
#include <cmath>
#include <utility>

#include "yat/core/gesture/gesture.hpp"

namespace yat::core {

namespace {
constexpr double drag_slop = 3.0;
// A tap this soon after a long press ended belongs to it and is swallowed.
constexpr double tap_suppression = 0.3;
// Two taps pair into a double tap within this time and distance.
constexpr double double_tap_interval = 0.3;
constexpr double double_tap_distance = 40.0;
// A tap reports a press of its own only when no real press ended this recently.
constexpr double press_report_gap = 0.3;
// A drag that starts farther out never arms a long press; one that moves farther
// cancels it.
constexpr double long_press_start_slop = 5.0;
constexpr double long_press_slop = 10.0;

// Ends the press in progress; false when there is none.
bool release(GestureState& state, double time) {
    if (!state.pressed) return false;
    state.pressed = false;
    state.long_press_token = 0;
    state.last_release_time = time;
    if (state.long_press_fired) state.suppress_tap_until = time + tap_suppression;
    return true;
}

void arm_long_press(GestureState& state, std::vector<GestureOutput>& out) {
    state.long_press_token = state.next_token();
    out.emplace_back(GestureTimerRequest{GestureTimerRequest::Kind::LongPress, state.long_press_token});
}

bool pairs_with(Point earlier, double earlier_time, Point point, double time) {
    return time - earlier_time <= double_tap_interval &&
           std::hypot(point.x - earlier.x, point.y - earlier.y) <= double_tap_distance;
}

bool follows_axis(std::uint8_t axis, Point translation) {
    double dx = std::fabs(translation.x);
    double dy = std::fabs(translation.y);
    if (axis == 1) return dy >= dx;
    if (axis == 0) return dy <= dx;
    return true;
}

// A drag's phase as a touch's: began 0, moved 1, ended 3.
std::uint8_t touch_phase(std::uint8_t drag_phase) {
    if (drag_phase == 0) return 0;
    return drag_phase == 2 ? 3 : 1;
}

// The press side of a drag on a node that asked for press reports or long presses.
void track_drag_press(GestureState& state, const ev::Drag& drag, double distance, double time,
                      std::vector<GestureOutput>& out) {
    switch (drag.phase) {
        case 0:
            state.pressed = true;
            state.press_position = {drag.location.x - drag.translation.x, drag.location.y - drag.translation.y};
            state.moved = distance > long_press_start_slop;
            state.long_press_fired = false;
            if (state.press) out.emplace_back(NativeEvent(ev::Press{state.press_position, true}));
            if (!state.moved && state.long_press) arm_long_press(state, out);
            return;
        case 2:
            // Only a node that reported the press down hears it end.
            if (release(state, time) && state.press) out.emplace_back(NativeEvent(ev::Press{drag.location, false}));
            return;
        default:
            if (distance > long_press_slop) {
                state.moved = true;
                state.long_press_token = 0;
            }
            return;
    }
}
}  // namespace

void tap_step(GestureState& state, Point point, double time, std::vector<GestureOutput>& out) {
    if (time < state.suppress_tap_until) {
        state.suppress_tap_until = 0.0;
        return;
    }
    // A tap the platform reported without its press still shows as one. A record
    // that never saw a release has no gap to wait for: its clock may have started
    // with this very tap.
    bool released_lately = state.last_release_time != 0.0 && time - state.last_release_time <= press_report_gap;
    if (state.press && !state.pressed && !released_lately) {
        out.emplace_back(NativeEvent(ev::Press{point, true}));
        out.emplace_back(NativeEvent(ev::Press{point, false}));
        state.last_release_time = time;
    }
    if (!(state.double_tap_waits && state.double_tap)) {
        out.emplace_back(NativeEvent(ev::Tap{point}));
        return;
    }
    if (state.tap) {
        // The single tap waits until no second tap can follow.
        if (state.pending_tap && pairs_with(state.pending_tap->position, state.pending_tap->time, point, time)) {
            state.pending_tap.reset();
            out.emplace_back(NativeEvent(ev::DoubleTap{point}));
            return;
        }
        if (state.pending_tap) out.emplace_back(NativeEvent(ev::Tap{state.pending_tap->position}));
        state.pending_tap = GestureState::PendingTap{point, time, state.next_token()};
        out.emplace_back(GestureTimerRequest{GestureTimerRequest::Kind::Tap, state.pending_tap->token});
        return;
    }
    // Without a single-tap handler nothing waits: the second tap of a pair also
    // reports the double tap.
    if (state.previous_tap && pairs_with(state.previous_tap->position, state.previous_tap->time, point, time)) {
        state.previous_tap.reset();
        out.emplace_back(NativeEvent(ev::DoubleTap{point}));
    } else {
        state.previous_tap = GestureState::PreviousTap{point, time};
    }
    out.emplace_back(NativeEvent(ev::Tap{point}));
}

void press_step(GestureState& state, Point point, bool pressed, double time, std::vector<GestureOutput>& out) {
    if (pressed) {
        state.pressed = true;
        state.press_position = point;
        state.moved = false;
        state.long_press_fired = false;
        if (state.long_press) arm_long_press(state, out);
        out.emplace_back(NativeEvent(ev::Press{point, true}));
        return;
    }
    // A release without the press it belongs to is not passed on.
    if (release(state, time)) out.emplace_back(NativeEvent(ev::Press{point, false}));
}

void drag_step(GestureState& state, const ev::Drag& drag, double time, std::vector<GestureOutput>& out) {
    double distance = std::hypot(drag.translation.x, drag.translation.y);
    if (state.press || state.long_press) track_drag_press(state, drag, distance, time, out);
    if (state.touches)
        out.emplace_back(NativeEvent(ev::Touches{{Touch{drag.location.x, drag.location.y, 0, 0.0,
                                                        touch_phase(drag.phase), 0}}}));
    if (state.drag_axis == 2) {
        out.emplace_back(NativeEvent(drag));
        return;
    }
    bool follows = follows_axis(state.drag_axis, drag.translation);
    auto held_back_begin = [&] {
        return NativeEvent(ev::Drag{state.drag_start, state.drag_start_translation, 0});
    };
    switch (drag.phase) {
        case 0:
            if (distance < drag_slop) {
                state.drag_phase = DragPhase::Pending;
                state.drag_start = drag.location;
                state.drag_start_translation = drag.translation;
            } else if (follows) {
                state.drag_phase = DragPhase::Active;
                out.emplace_back(NativeEvent(drag));
            } else {
                state.drag_phase = DragPhase::Rejected;
            }
            return;
        case 2: {
            DragPhase was = std::exchange(state.drag_phase, DragPhase::Idle);
            if (was == DragPhase::Active) {
                out.emplace_back(NativeEvent(drag));
            } else if (was == DragPhase::Pending && distance >= drag_slop && follows) {
                out.emplace_back(held_back_begin());
                out.emplace_back(NativeEvent(drag));
            }
            return;
        }
        default:
            if (state.drag_phase == DragPhase::Active) {
                out.emplace_back(NativeEvent(drag));
            } else if (state.drag_phase == DragPhase::Pending && distance >= drag_slop) {
                if (follows) {
                    state.drag_phase = DragPhase::Active;
                    out.emplace_back(held_back_begin());
                    out.emplace_back(NativeEvent(drag));
                } else {
                    state.drag_phase = DragPhase::Rejected;
                }
            }
            return;
    }
}

void cancel_step(GestureState& state, double time, std::vector<GestureOutput>& out) {
    if (release(state, time)) out.emplace_back(NativeEvent(ev::Press{state.press_position, false}));
    state.pending_tap.reset();
    state.drag_phase = DragPhase::Idle;
}

void timer_step(GestureState& state, GestureTimerRequest timer, std::vector<GestureOutput>& out) {
    if (timer.kind == GestureTimerRequest::Kind::Tap) {
        if (state.pending_tap && state.pending_tap->token == timer.token) {
            Point at = state.pending_tap->position;
            state.pending_tap.reset();
            out.emplace_back(NativeEvent(ev::Tap{at}));
        }
        return;
    }
    if (timer.token != 0 && timer.token == state.long_press_token && !state.moved && state.pressed) {
        state.long_press_token = 0;
        state.long_press_fired = true;
        out.emplace_back(NativeEvent(ev::LongPress{state.press_position}));
    }
}

}  // namespace yat::core
