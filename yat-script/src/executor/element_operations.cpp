/*
 * Turns element ids into nodes and performs the lookups, event posts and checks that step
 * functions are built from, with each expected failure already shaped as the reply to return.
 * Id-based operations go through resolve_element, so a missing element is reported the same way by
 * all of them. Tree callbacks stay short: events are posted and effects drained outside them, and
 * a node found by one access may be gone at the next. The rest converts step fields into masks,
 * counts and localized text, and holds scripted modifiers for a scope.
 */
#include "executor/element_operations.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <utility>
#include <variant>

#include "yat/base/debug_text.hpp"
#include "yat/base/overloaded.hpp"
#include "yat/base/text_case.hpp"
#include "yat/core/appearance/held_modifiers.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/localization/translate.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/script/executor/step_executor.hpp"

namespace yat::script {

// A plain yes or no: it neither drains effects nor builds a reply, so if_present_check settles the
// UI before relying on it.
bool element_mounted(std::string_view id) {
    return core::with_tree([&](core::TreeHost& tree) { return tree.find_by_element_id(std::string(id)); }).has_value();
}

}  // namespace yat::script

namespace yat::script::executor {

// The flag marks a condition that may come right by itself, such as an element not mounted yet or
// a disabled menu item.
sp::Response retryable(std::string_view message) { return sp::Response::failure(message, true); }

// For requests that waiting cannot mend, such as an unknown phase word or an ambiguous menu item.
sp::Response final_failure(std::string_view message) { return sp::Response::failure(message, false); }

Outcome<NodeId> resolve_element(std::string_view id) {
    const std::optional<NodeId> node =
        core::with_tree([&](core::TreeHost& tree) { return tree.find_by_element_id(std::string(id)); });
    if (!node) return std::unexpected(retryable(fmt::format("no element {}", debug_quoted(id))));
    return *node;
}

Outcome<void> post_element_event(std::string_view id, core::NativeEvent event) {
    const Outcome<NodeId> node = resolve_element(id);
    if (!node) return std::unexpected(node.error());
    // Success means only that the event was posted; whether a handler took it is not reported
    // back.
    post_and_drain(*node, std::move(event));
    return {};
}

Outcome<core::AutomationSnapshot> element_snapshot(std::string_view id) {
    const Outcome<NodeId> node = resolve_element(id);
    if (!node) return std::unexpected(node.error());
    std::optional<core::AutomationSnapshot> snapshot =
        core::with_tree([&](core::TreeHost& tree) { return tree.automation_snapshot(*node); });
    // The lookup and the snapshot are separate tree accesses, so the node can disappear in
    // between. A retry resolves the id afresh.
    if (!snapshot) return std::unexpected(retryable("element vanished"));
    return std::move(*snapshot);
}

// Only the size is tested, not the position: a frame of 0 by 20 fails, while one scrolled out of
// sight passes.
Outcome<void> require_visible_frame(std::string_view id) {
    const Outcome<NodeId> node = resolve_element(id);
    if (!node) return std::unexpected(node.error());
    const std::optional<core::Rect> frame = core::with_tree([&](core::TreeHost& tree) { return tree.frame(*node); });
    // Written so that a NaN size counts as not visible.
    if (!frame || !(frame->width > 0) || !(frame->height > 0))
        return std::unexpected(retryable(fmt::format("{} has no visible frame", debug_quoted(id))));
    return {};
}

core::Point gesture_point(NodeId node, const std::optional<sp::Point>& at) {
    // A given point is used as it stands, without checking it against the frame.
    if (at) return core::Point{at->x, at->y};
    const std::optional<core::Rect> frame = core::with_tree([&](core::TreeHost& tree) { return tree.frame(node); });
    if (!frame) return core::Point{0.0, 0.0};
    // The frame's origin is left out because the point is in the node's own coordinates: a 200 by
    // 40 frame gives (100, 20) wherever it sits.
    return core::Point{frame->width * 0.5, frame->height * 0.5};
}

Outcome<std::pair<NodeId, core::Point>> resolve_with_point(std::string_view id, const std::optional<sp::Point>& at) {
    const Outcome<NodeId> node = resolve_element(id);
    if (!node) return std::unexpected(node.error());
    return std::pair{*node, gesture_point(*node, at)};
}

Outcome<void> settle_check() {
    // The previous step's effects reach the host before it is asked.
    reactive::drain_effects();
    if (!core::with_tree([](core::TreeHost& tree) { return tree.ui_idle(0, 0); }))
        return std::unexpected(retryable("ui transitions still settling"));
    return {};
}

Outcome<bool> if_present_check(std::string_view id) {
    // Unsettled UI is an error here, not a "false"; otherwise a step could be skipped just before
    // its element appears.
    if (Outcome<void> settled = settle_check(); !settled) return std::unexpected(settled.error());
    return element_mounted(id);
}

Outcome<std::optional<NodeId>> resolve_unless_absent(std::string_view id, bool if_present) {
    if (if_present) {
        const Outcome<bool> present = if_present_check(id);
        if (!present) return std::unexpected(present.error());
        // This is a success holding an empty optional, so callers must test the outcome first and
        // the optional second.
        if (!*present) return std::nullopt;
    }
    // The element is looked up again even after the presence check; if it has gone by then, the
    // usual "no element" failure is returned.
    const Outcome<NodeId> node = resolve_element(id);
    if (!node) return std::unexpected(node.error());
    return *node;
}

void post_and_drain(NodeId node, core::NativeEvent event) {
    core::post_event(node, std::move(event));
    reactive::drain_effects();
}

sp::Response success_with_unread(const std::vector<std::string>& unread) {
    sp::Response reply = sp::Response::success();
    // With nothing unread the reply carries no data at all, rather than an empty list.
    if (unread.empty()) return reply;
    json::Array names(unread.begin(), unread.end());
    reply.data = json::Value(json::Object{{"unread", json::Value(std::move(names))}});
    return reply;
}

const char* flag_text(bool flag) noexcept { return flag ? "true" : "false"; }

void note_unread(std::vector<std::string>& unread, std::string_view name) {
    // A linear search over the vector keeps the names in the order they were first met.
    if (std::find(unread.begin(), unread.end(), name) == unread.end()) unread.emplace_back(name);
}

// The one lower-casing of yat-base; for these words it folds exactly as ASCII
// folding would, since no other letter lower-cases into one of their letters.
std::uint8_t modifier_mask(std::span<const std::string> names) {
    // Synonyms share a bit, so "Shift", "cmd" and "ctrl" together give 1 | 2 | 2 = 3. "control"
    // adds nothing here; has_control_modifier looks for it separately.
    std::uint8_t mask = 0;
    for (const std::string& name : names) {
        const std::string lower = lower_case(name);
        if (lower == "shift") mask |= 1;
        else if (lower == "cmd" || lower == "ctrl" || lower == "meta" || lower == "primary") mask |= 2;
        else if (lower == "alt" || lower == "option") mask |= 4;
    }
    return mask;
}

bool has_control_modifier(std::span<const std::string> names) {
    for (const std::string& name : names)
        if (lower_case(name) == "control") return true;
    return false;
}

std::optional<std::uint8_t> parse_pointer_kind(std::string_view kind) noexcept {
    if (kind == "touch") return 0;
    if (kind == "mouse") return 1;
    if (kind == "stylus") return 2;
    return std::nullopt;
}

std::uint64_t gesture_moves(std::optional<std::uint32_t> steps) noexcept {
    if (!steps) return 4;
    // Zero is raised to 1 because gestures divide by this count and need at least one move.
    return *steps == 0 ? 1 : *steps;
}

std::string localized_input_text(std::string_view key, const std::optional<json::Object>& args) {
    localization::MessageArgs message_args;
    if (args) {
        for (const auto& [name, value] : *args) {
            std::visit(Overloaded{
                           [&](std::uint64_t n) { message_args.emplace_back(name, static_cast<double>(n)); },
                           [&](std::int64_t n) { message_args.emplace_back(name, static_cast<double>(n)); },
                           [&](double n) { message_args.emplace_back(name, n); },
                           [&](const std::string& text) { message_args.emplace_back(name, text); },
                           [&](const auto&) {
                               // Writes the whole JSON value, not the visited alternative. The
                               // typed lambdas above win overload resolution, so only the
                               // remaining kinds get here.
                               json::Writer writer;
                               json::write_value(writer, value);
                               message_args.emplace_back(name, writer.take());
                           },
                       },
                       value.data);
        }
    }
    // The untracked read keeps a surrounding reactive computation from subscribing to the locale.
    const std::string locale = localization::current_locale_signal().get_untracked();
    return localization::translate_with_args(locale, key, message_args);
}

ScriptedModifiers::ScriptedModifiers(std::span<const std::string> names) {
    // The test is on the list, not the mask: a list holding only "control" still switches scripted
    // modifiers on, with mask 0.
    if (!names.empty()) core::set_scripted_modifiers(true, modifier_mask(names));
}

// Switches the state off instead of restoring an earlier one, so the end of an inner scope also
// releases what an outer one holds.
ScriptedModifiers::~ScriptedModifiers() { core::set_scripted_modifiers(false, 0); }

}  // namespace yat::script::executor
