// The per-node gesture records of a UI thread.
//
// Every node that takes part in gesture recognition has one `GestureState`: the
// kinds it registered, the press in progress, the drag's acceptance state, timer
// tokens and two velocity trackers (drag and pan). The table lives in the thread's
// `CoreRuntime` behind a borrow flag; a recogniser step gets the whole record while
// the flag is held exclusively, so a step must never call back into the table.
// Times are `seconds_since_start`; positions and velocities are in the node's
// device-independent units.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

#include "yat/base/keys.hpp"
#include "yat/core/gesture/gesture_kind.hpp"
#include "yat/core/layout/geometry.hpp"

namespace yat::core {

// Recent samples of one gesture and the velocity estimated from them.
struct VelocityTracker {
    struct Sample {
        double time;
        double x;
        double y;
    };
    std::deque<Sample> samples;
    // A velocity the platform reported for the current gesture; used at most once.
    std::optional<Point> native_velocity;
    Point velocity;

    void restart() noexcept {
        samples.clear();
        native_velocity.reset();
    }
    // Adds the sample, drops those older than the window, and stores the estimate:
    // the native velocity at the end phase when one was reported, else the slope
    // over the last 0.1 s.
    void add(std::uint8_t phase, double time, Point position);
};

enum class DragPhase : std::uint8_t { Idle, Pending, Active, Rejected };

struct GestureState {
    bool pressed = false;
    Point press_position;
    struct PendingTap {
        Point position;
        double time;
        std::uint64_t token;
    };
    std::optional<PendingTap> pending_tap;
    struct PreviousTap {
        Point position;
        double time;
    };
    std::optional<PreviousTap> previous_tap;
    DragPhase drag_phase = DragPhase::Idle;
    Point drag_start;              // while Pending: where the drag began
    Point drag_start_translation;  // while Pending: its first translation
    double last_release_time = 0.0;
    double suppress_tap_until = 0.0;  // 0: none
    std::uint64_t long_press_token = 0;  // 0: no long-press timer armed
    std::uint64_t token_counter = 0;
    // Registration flags.
    bool press = false;
    bool long_press = false;
    bool double_tap_waits = false;
    bool touches = false;
    bool tap = false;
    bool double_tap = false;
    bool drag = false;
    bool moved = false;
    bool long_press_fired = false;
    std::uint8_t drag_axis = 2;  // 0 horizontal, 1 vertical, 2 both
    // Where a drag or a pan began on the node, when the platform reports it apart
    // from the gesture's own events.
    std::optional<Point> drag_anchor;
    std::optional<Point> pan_anchor;
    VelocityTracker drag_tracker;
    VelocityTracker pan_tracker;
    Point pan_translation;

    std::uint64_t next_token() noexcept { return ++token_counter; }
};

// The table of one thread. Plain data; the borrow flag is the runtime's.
class GestureStates {
public:
    GestureState& get_or_create(NodeId node) { return states_[node]; }
    GestureState* find(NodeId node) noexcept;
    const GestureState* find(NodeId node) const noexcept;

    void register_gesture(NodeId node, GestureKind kind, bool value);
    void set_native_velocity(GestureKind kind, Point velocity, NodeId node);
    void track_pan(std::uint8_t phase, Point delta, double time, NodeId node);
    void track_drag(std::uint8_t phase, std::optional<Point> native_velocity, double time, Point position,
                    NodeId node);
    void set_drag_axis(NodeId node, std::uint8_t axis) { states_[node].drag_axis = axis; }
    // `Pan` stores the pan anchor, any other kind the drag anchor.
    void record_anchor(NodeId node, GestureKind kind, Point point);

    bool has_gesture_state(NodeId node) const noexcept { return states_.contains(node); }
    Point gesture_velocity(NodeId node, GestureKind kind) const noexcept;
    bool keeps_gesture(NodeId node, GestureKind kind) const noexcept;
    std::vector<NodeId> pressed_nodes() const;
    std::vector<NodeId> nodes() const;

    // Drops the node's record with its samples; nothing when it has none.
    void forget(NodeId node) noexcept { states_.erase(node); }
    std::size_t size() const noexcept { return states_.size(); }

private:
    std::unordered_map<NodeId, GestureState> states_;
};

}  // namespace yat::core
