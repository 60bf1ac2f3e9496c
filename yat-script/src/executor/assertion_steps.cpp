// Assertions on one element: present, missing or hidden, its text, its value and
// its focus, and the `focus` step that moves the focus. Every failure is retryable:
// the dispatcher repeats the step until the UI reaches the state or the window ends.
// Also the checks of what the application told the system: opened URLs and
// announcements.
#include <fmt/core.h>

#include <atomic>
#include <string>
#include <variant>

#include "executor/element_operations.hpp"
#include "executor/step_families.hpp"
#include "yat/base/debug_text.hpp"
#include "yat/base/float_text.hpp"
#include "yat/base/json.hpp"
#include "yat/base/overloaded.hpp"
#include "yat/core/conformance/capture.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/localization/translate.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/script/executor/step_executor.hpp"
#include "yat/script/matching/text_matching.hpp"

namespace yat::script::executor {

namespace {

// Consecutive `focus` attempts the toolkit did not confirm, over all focus steps.
// A toolkit that never reports focus still passes on the eleventh attempt.
std::atomic<std::uint32_t> unconfirmed_focus_attempts{0};
constexpr std::uint32_t focus_waits = 10;

std::string compact_json(const json::Value& value) {
    json::Writer writer;
    json::write_value(writer, value);
    return writer.take();
}

bool value_matches(const json::Value& expected, const core::AutomationSnapshot& snapshot) {
    auto number_matches = [&](double number) { return std::abs(snapshot.value - number) < 0.5; };
    return std::visit(
        Overloaded{
            [&](const std::string& text) {
                return localization::strip_isolation_marks(text) ==
                       localization::strip_isolation_marks(snapshot.text);
            },
            [&](std::uint64_t n) { return number_matches(static_cast<double>(n)); },
            [&](std::int64_t n) { return number_matches(static_cast<double>(n)); },
            [&](double n) { return number_matches(n); },
            [&](bool flag) { return flag == snapshot.state; },
            // Null, arrays and objects name no state a control can hold.
            [](const auto&) { return false; },
        },
        expected.data);
}

// "[", the entries quoted and separated by ", ", "]".
std::string quoted_list(const std::vector<std::string>& entries) {
    std::string out = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out += ", ";
        out += debug_quoted(entries[i]);
    }
    return out + "]";
}

}  // namespace

sp::Response assert_visible(const sp::steps::AssertVisible& step) {
    if (Outcome<void> visible = require_visible_frame(step.id); !visible) return visible.error();
    return sp::Response::success();
}

sp::Response assert_missing(const sp::steps::AssertMissing& step) {
    if (!element_mounted(step.id)) return sp::Response::success();
    return retryable(fmt::format("element {} is present", debug_quoted(step.id)));
}

// A platform report counts only from a control that names its role: toolkits that
// report no role say nothing reliable about visibility either.
sp::Response assert_hidden(const sp::steps::AssertHidden& step) {
    const std::optional<NodeId> node =
        core::with_tree([&](core::TreeHost& tree) { return tree.find_by_element_id(step.id); });
    if (!node) return sp::Response::success();
    const std::optional<core::Rect> frame = core::with_tree([&](core::TreeHost& tree) { return tree.frame(*node); });
    // Written so that a NaN size counts as hidden.
    bool hidden = !frame || !(frame->width > 0) || !(frame->height > 0);
    if (!hidden) {
        const std::optional<core::NativeState> native =
            core::with_tree([&](core::TreeHost& tree) { return tree.native_state(*node); });
        hidden = native && native->role_known && native->visible == false;
    }
    if (hidden) return sp::Response::success();
    return retryable(fmt::format("element {} is shown", debug_quoted(step.id)));
}

// A message key wins over the text; without either the element must show nothing.
sp::Response assert_text(const sp::steps::AssertText& step) {
    const Outcome<core::AutomationSnapshot> snapshot = element_snapshot(step.id);
    if (!snapshot) return snapshot.error();
    const std::string expected = localization::strip_isolation_marks(
        step.key ? localized_input_text(*step.key, step.args) : step.text.value_or(std::string()));
    const std::string found = localization::strip_isolation_marks(snapshot->text);
    if (expected == found) return sp::Response::success();
    return retryable(fmt::format("{}: expected {}, found {}", debug_quoted(step.id), debug_quoted(expected),
                                 debug_quoted(found)));
}

sp::Response assert_value(const sp::steps::AssertValue& step) {
    const Outcome<core::AutomationSnapshot> snapshot = element_snapshot(step.id);
    if (!snapshot) return snapshot.error();
    if (value_matches(step.value, *snapshot)) return sp::Response::success();
    return retryable(fmt::format("{}: expected {}, probe text={} value={} flag={}", debug_quoted(step.id),
                                 compact_json(step.value), debug_quoted(snapshot->text),
                                 shortest_text(snapshot->value), flag_text(snapshot->state)));
}

// Every attempt asks again: a toolkit may drop a request made while a window was
// still activating.
sp::Response focus(const sp::steps::Focus& step) {
    const bool wanted = step.focused.value_or(true);
    const Outcome<NodeId> node = resolve_element(step.id);
    if (!node) return node.error();
    core::with_tree([&](core::TreeHost& tree) { tree.focus(*node, wanted ? 1 : 0); });
    reactive::drain_effects();
    const Outcome<core::AutomationSnapshot> snapshot = element_snapshot(step.id);
    if (!snapshot) return snapshot.error();
    if (snapshot->focused != wanted && unconfirmed_focus_attempts.fetch_add(1) < focus_waits)
        return retryable(fmt::format("{}: waiting for the toolkit to report focused={}", debug_quoted(step.id),
                                     flag_text(wanted)));
    unconfirmed_focus_attempts.store(0);
    return sp::Response::success();
}

sp::Response assert_focused(const sp::steps::AssertFocused& step) {
    const Outcome<core::AutomationSnapshot> snapshot = element_snapshot(step.id);
    if (!snapshot) return snapshot.error();
    const bool wanted = step.focused.value_or(true);
    if (snapshot->focused == wanted) return sp::Response::success();
    return retryable(fmt::format("{}: expected focused={}, found focused={}", debug_quoted(step.id),
                                 flag_text(wanted), flag_text(snapshot->focused)));
}

sp::Response assert_opened_url(const sp::steps::AssertOpenedUrl& step) {
    const std::vector<std::string> opened = core::opened_urls();
    if (contains_exactly(opened, step.url)) return sp::Response::success();
    return retryable(fmt::format("{} was not opened (opened: {})", debug_quoted(step.url), quoted_list(opened)));
}

sp::Response assert_announced(const sp::steps::AssertAnnounced& step) {
    const std::vector<std::string> announced = core::second_capture_snapshot();
    if (contains_ignoring_isolates(announced, step.text)) return sp::Response::success();
    return retryable(
        fmt::format("{} was not announced (announced: {})", debug_quoted(step.text), quoted_list(announced)));
}

}  // namespace yat::script::executor
