// Continuous gestures: a began event, n moves and an ended event, each drained
// before the next, so that every intermediate state reaches the tree. The maths
// keeps one order of operations, so that a handler sees the same numbers every
// run. Once the element is resolved the gesture always completes.
#include <cstdint>

#include "executor/element_operations.hpp"
#include "executor/step_families.hpp"
#include "yat/core/dispatch/dispatch.hpp"

namespace yat::script::executor {

namespace {

constexpr std::uint8_t began = 0;
constexpr std::uint8_t changed = 1;
constexpr std::uint8_t ended = 2;
// The gesture class a release velocity belongs to.
constexpr std::uint8_t drag_gesture = 5;

// A pinch or a rotation at the centre of the node's frame: `first` as it begins, `so_far` (i, n) for
// move i of n, `last` as it ends.
template <class Event, class SoFar>
sp::Response centred_gesture(std::string_view id, std::optional<std::uint32_t> steps, double first, double last,
                             SoFar so_far) {
    const auto target = resolve_with_point(id, std::nullopt);
    if (!target) return target.error();
    const auto [node, centre] = *target;
    const std::uint64_t n = gesture_moves(steps);
    post_and_drain(node, Event{first, centre, began});
    for (std::uint64_t i = 1; i <= n; ++i)
        post_and_drain(node, Event{so_far(static_cast<double>(i), static_cast<double>(n)), centre, changed});
    post_and_drain(node, Event{last, centre, ended});
    return sp::Response::success();
}

}  // namespace

sp::Response drag(const sp::steps::Drag& step) {
    const Outcome<NodeId> node = resolve_element(step.id);
    if (!node) return node.error();
    const std::uint64_t n = gesture_moves(step.steps);
    const ScriptedModifiers held(step.modifiers);
    const core::Point from{step.from.x, step.from.y};
    const core::Point to{step.to.x, step.to.y};
    post_and_drain(*node, core::ev::Drag{from, core::Point{0.0, 0.0}, began});
    for (std::uint64_t i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n);
        const core::Point p{(to.x - from.x) * t + from.x, (to.y - from.y) * t + from.y};
        post_and_drain(*node, core::ev::Drag{p, core::Point{p.x - from.x, p.y - from.y}, changed});
    }
    // Stored on the gesture for its end, not handled on its own: no drain.
    if (step.velocity)
        core::post_event(*node,
                         core::ev::GestureVelocity{core::Point{step.velocity->x, step.velocity->y}, drag_gesture});
    post_and_drain(*node, core::ev::Drag{to, core::Point{to.x - from.x, to.y - from.y}, ended});
    return sp::Response::success();
}

// Each move carries its own share of the distance, not the running total.
sp::Response pan(const sp::steps::Pan& step) {
    const auto target = resolve_with_point(step.id, std::nullopt);
    if (!target) return target.error();
    const auto [node, centre] = *target;
    const std::uint64_t n = gesture_moves(step.steps);
    const core::Point share{step.by.x / static_cast<double>(n), step.by.y / static_cast<double>(n)};
    post_and_drain(node, core::ev::Pan{core::Point{0.0, 0.0}, centre, began});
    for (std::uint64_t i = 1; i <= n; ++i) post_and_drain(node, core::ev::Pan{share, centre, changed});
    post_and_drain(node, core::ev::Pan{core::Point{0.0, 0.0}, centre, ended});
    return sp::Response::success();
}

// The scale so far, from 1 at the start to `scale` at the last move.
sp::Response pinch(const sp::steps::Pinch& step) {
    return centred_gesture<core::ev::Pinch>(step.id, step.steps, 1.0, step.scale, [&](double i, double n) {
        return ((step.scale - 1.0) * i) / n + 1.0;
    });
}

// The angle so far, in radians as the native events carry it.
sp::Response rotate(const sp::steps::Rotate& step) {
    return centred_gesture<core::ev::Rotate>(step.id, step.steps, 0.0, step.rotation,
                                             [&](double i, double n) { return (i * step.rotation) / n; });
}

}  // namespace yat::script::executor
