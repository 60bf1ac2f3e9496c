// Pointer steps: taps, presses, touches, the input kind and hovering, injected as
// the events the backend's gesture recognisers report.
#include <fmt/core.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "executor/element_operations.hpp"
#include "executor/step_families.hpp"
#include "yat/base/debug_text.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/script/executor/step_executor.hpp"

namespace yat::script::executor {

namespace {

// Turns the script's phase word into the number the event carries. An absent phase counts as
// "began" and gives 0; nullopt means the word is unknown, which `touches` reports as a final
// failure. The match is exact, so "Moved" is unknown.
std::optional<std::uint8_t> touch_phase(const std::optional<std::string>& phase) {
    if (!phase) return 0;
    // 2 (stationary) is the backend's alone: a script states what moved.
    if (*phase == "began") return 0;
    if (*phase == "moved") return 1;
    if (*phase == "ended") return 3;
    if (*phase == "cancelled") return 4;
    return std::nullopt;
}

}  // namespace

// Only the tap checks quiet, visibility and enablement: it stands for a user
// aiming at a control they can see and use.
sp::Response tap(const sp::steps::Tap& step) {
    if (Outcome<void> settled = settle_check(); !settled) return settled.error();
    // Absence is judged only once the settle check has passed. An optional tap on a missing
    // element then succeeds without posting anything; one that is mounted must still pass the
    // checks below.
    if (step.if_present && !element_mounted(step.id)) return sp::Response::success();
    if (Outcome<void> visible = require_visible_frame(step.id); !visible) return visible.error();
    const Outcome<core::AutomationSnapshot> snapshot = element_snapshot(step.id);
    if (!snapshot) return snapshot.error();
    if (!snapshot->enabled) return retryable(fmt::format("{} is disabled", debug_quoted(step.id)));
    const auto target = resolve_with_point(step.id, step.at);
    if (!target) return target.error();
    const auto [node, point] = *target;
    {
        // Lives to the end of the block, so it spans the posted events and also the drain that
        // runs the effects they trigger.
        const ScriptedModifiers held(step.modifiers);
        // Uncapped, and counted in 64 bits so that the largest count ends.
        const std::uint64_t taps = step.repeat && *step.repeat > 0 ? *step.repeat : 1;
        // A repeat that is absent or not above zero gives one tap. A repeat of 3 posts Pressed,
        // Tap three times over, six events, before the single drain below.
        for (std::uint64_t i = 0; i < taps; ++i) {
            core::post_event(node, core::ev::Pressed{});
            core::post_event(node, core::ev::Tap{point});
        }
        reactive::drain_effects();
    }
    return sp::Response::success();
}

// Sends one event whose flag is the inverse of `release`: true for pressing, false for letting go.
// No matching release follows by itself, so a script that wants both writes two steps.
sp::Response press(const sp::steps::Press& step) {
    const auto target = resolve_with_point(step.id, step.at);
    if (!target) return target.error();
    post_and_drain(target->first, core::ev::Press{target->second, !step.release});
    return sp::Response::success();
}

// Posts the finished gesture as a single event, so no holding time passes here.
sp::Response long_press(const sp::steps::LongPress& step) {
    const auto target = resolve_with_point(step.id, step.at);
    if (!target) return target.error();
    post_and_drain(target->first, core::ev::LongPress{target->second});
    return sp::Response::success();
}

// Posts one DoubleTap and no Pressed or Tap events, unlike a `tap` with a repeat of 2.
sp::Response double_tap(const sp::steps::DoubleTap& step) {
    const auto target = resolve_with_point(step.id, step.at);
    if (!target) return target.error();
    post_and_drain(target->first, core::ev::DoubleTap{target->second});
    return sp::Response::success();
}

// The element is resolved before the phase is read, so a bad phase on a missing element reports
// the element first.
sp::Response touches(const sp::steps::Touches& step) {
    const Outcome<NodeId> node = resolve_element(step.id);
    if (!node) return node.error();
    const std::optional<std::uint8_t> phase = touch_phase(step.phase);
    if (!phase)
        return final_failure(fmt::format("unknown touch phase {} (began, moved, ended or cancelled)",
                                         debug_quoted(*step.phase)));
    // A touch's id is its index in `points`, and all points share the step's phase. Steps that
    // follow the same fingers from began to ended must therefore list them in the same order.
    core::ev::Touches trace;
    trace.touches.reserve(step.points.size());
    for (std::size_t i = 0; i < step.points.size(); ++i)
        trace.touches.push_back(core::Touch{.x = step.points[i].x,
                                            .y = step.points[i].y,
                                            .id = i,
                                            .force = 1.0,
                                            .phase = *phase,
                                            .flag = 0});  // pointer kind: touch
    post_and_drain(*node, std::move(trace));
    return sp::Response::success();
}

sp::Response pointer(const sp::steps::Pointer& step) {
    const std::optional<std::uint8_t> kind = parse_pointer_kind(step.kind);
    if (!kind)
        return final_failure(fmt::format("unknown pointer kind {} (touch, mouse or stylus)", debug_quoted(step.kind)));
    // The input kind belongs to no element, so the event goes out untargeted and the step resolves
    // nothing.
    core::post_event(core::CoreEvent::untargeted, core::ev::InputKindChanged{*kind});
    reactive::drain_effects();
    return sp::Response::success();
}

// Enters or leaves only: the moved phase is the backend's.
sp::Response hover(const sp::steps::Hover& step) {
    // Leaving needs a resolvable element and point just as entering does, because the event
    // carries both; only the phase differs, 2 for leaving and 0 for entering.
    const auto target = resolve_with_point(step.id, step.at);
    if (!target) return target.error();
    post_and_drain(target->first, core::ev::Hover{target->second, static_cast<std::uint8_t>(step.leave ? 2 : 0)});
    return sp::Response::success();
}

}  // namespace yat::script::executor
