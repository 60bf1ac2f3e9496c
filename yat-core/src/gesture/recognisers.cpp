// The recognisers of the gesture stage, as they behave with the options the tree
// registers: taps pass unless suppressed, presses pair down with up, and a drag on
// a node with an axis is held back until it has moved 3 units and then accepted or
// rejected for the rest of the gesture.
#include <cmath>
#include <utility>

#include "yat/core/gesture.hpp"

namespace yat::core {

namespace {
constexpr double drag_slop = 3.0;
constexpr double tap_suppression = 0.3;

// Ends the press in progress; false when there is none.
bool release(GestureState& state, double time) {
    if (!state.pressed) return false;
    state.pressed = false;
    state.long_press_token = 0;
    state.last_release_time = time;
    if (state.long_press_fired) state.suppress_tap_until = time + tap_suppression;
    return true;
}

bool follows_axis(std::uint8_t axis, Point translation) {
    double dx = std::fabs(translation.x);
    double dy = std::fabs(translation.y);
    if (axis == 1) return dy >= dx;
    if (axis == 0) return dy <= dx;
    return true;
}
}  // namespace

void tap_step(GestureState& state, Point point, double time, std::vector<GestureOutput>& out) {
    if (time < state.suppress_tap_until) {
        state.suppress_tap_until = 0.0;
        return;
    }
    out.emplace_back(NativeEvent(ev::Tap{point}));
}

void press_step(GestureState& state, Point point, bool pressed, double time, std::vector<GestureOutput>& out) {
    if (pressed) {
        state.pressed = true;
        state.press_position = point;
        state.moved = false;
        state.long_press_fired = false;
        out.emplace_back(NativeEvent(ev::Press{point, true}));
        return;
    }
    // A release without the press it belongs to is not passed on.
    if (release(state, time)) out.emplace_back(NativeEvent(ev::Press{point, false}));
}

void drag_step(GestureState& state, const ev::Drag& drag, std::vector<GestureOutput>& out) {
    if (state.drag_axis == 2) {
        out.emplace_back(NativeEvent(drag));
        return;
    }
    double distance = std::hypot(drag.translation.x, drag.translation.y);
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
