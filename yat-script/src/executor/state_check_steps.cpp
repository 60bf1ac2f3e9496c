// Checks that compare what the framework believes about an element with what is on
// screen: its frame (laid out and native), what the compositor displays, the native
// control's own report, the accessibility tree, and the placeholders shown for
// pieces the backend cannot render. Each collects every difference into one
// message, and names in {"unread": [...]} what the backend could not supply, so a
// script passes on what a backend can compare and says what it skipped.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "executor/element_operations.hpp"
#include "executor/step_families.hpp"
#include "yat/base/debug_text.hpp"
#include "yat/base/float_text.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/localization/translate.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/script/executor/capture_rules.hpp"
#include "yat/script/messages/text_forms.hpp"
#include "yat/spec/native_registries.hpp"

namespace yat::script::executor {

namespace {

// A difference equal to the tolerance passes.
bool differs(double actual, double expected, double tolerance) { return std::abs(actual - expected) > tolerance; }

// The frame as the framework laid it out, or nullopt when the tree has none for this node.
std::optional<core::Rect> frame_of(NodeId node) {
    return core::with_tree([&](core::TreeHost& tree) { return tree.frame(node); });
}

// The platform view's own report. Callers must handle nullopt: `assert_frame` then leaves out the
// native comparison, and `assert_native` treats every member as unknown.
std::optional<core::NativeState> native_state_of(NodeId node) {
    return core::with_tree([&](core::TreeHost& tree) { return tree.native_state(node); });
}

// Appends "{label} {name} {actual} ≠ {expected}" for each given property that
// differs, frames measured from `origin`.
void compare_frame(std::vector<std::string>& differences, std::string_view label, const core::Rect& frame,
                   core::Point origin, const sp::steps::AssertFrame& step, double tolerance) {
    // Pairs each measured value with what the script expects; a property the script left out is
    // nullopt and is skipped. Only x and y subtract the origin: with an origin x of 100 and a
    // frame x of 130, the script's x is compared with 30.
    const std::pair<const char*, std::pair<double, std::optional<double>>> properties[] = {
        {"width", {frame.width, step.width}},
        {"height", {frame.height, step.height}},
        {"x", {frame.x - origin.x, step.x}},
        {"y", {frame.y - origin.y, step.y}},
    };
    for (const auto& [name, values] : properties) {
        const auto& [actual, expected] = values;
        // The message rounds the measured value to one decimal, but the comparison does not. With
        // a tolerance of 0.01, a width of 100.04 fails against 100 and is printed as 100.0.
        if (expected && differs(actual, *expected, tolerance))
            differences.push_back(fmt::format("{} {} {:.1f} ≠ {}", label, name, actual, shortest_text(*expected)));
    }
}

// The platform reports a brush colour as "#rrggbb" or with alpha first,
// "#aarrggbb"; anything else cannot be compared.
std::optional<Rgb> displayed_background(const std::optional<std::string>& text) {
    // Drops the alpha pair of the nine-character form, so "#80ff0000" is compared as "#ff0000" and
    // transparency plays no part in the result.
    if (!text) return std::nullopt;
    if (text->size() == 9 && (*text)[0] == '#') return parse_colour_text("#" + text->substr(3));
    return parse_colour_text(*text);
}

// Strips the invisible isolation marks from both sides, so that text which carries them still
// equals the plain text a script contains.
bool texts_equal(std::string_view native, std::string_view expected) {
    return localization::strip_isolation_marks(native) == localization::strip_isolation_marks(expected);
}

// Within a thousandth of the expected value, or of 1 for values near zero.
bool numbers_equal(double native, double expected) {
    // The margin grows with the expected value: 2000 allows a difference of 2, while 0.5 allows
    // 0.001.
    return std::abs(native - expected) <= 0.001 * std::max(1.0, std::abs(expected));
}

// Roles are compared without heading levels: toolkits disagree on how many levels
// they have, and the level is announced separately.
bool roles_differ(std::uint8_t framework, std::uint8_t native) {
    // A role of 0 on either side is never a difference, so an element that declares none passes
    // whatever the platform names.
    if (framework == 0 || native == 0) return false;
    return framework != native;
}

}  // namespace

// Compares the laid-out frame and then the native one with the same expectations, gathering the
// differences of both. The laid-out frame is required; a missing native frame only makes the reply
// name "frame" as unread.
sp::Response assert_frame(const sp::steps::AssertFrame& step) {
    const Outcome<NodeId> node = resolve_element(step.id);
    if (!node) return node.error();
    const std::optional<core::Rect> frame = frame_of(*node);
    if (!frame) return retryable(fmt::format("{} has no frame", debug_quoted(step.id)));
    const std::optional<core::NativeState> native = native_state_of(*node);

    // Each side gets its own origin, taken from the reference element's frame on that same side. A
    // constant shift between laid-out and native coordinates therefore cancels out.
    core::Point origin{};
    core::Point native_origin{};
    bool native_comparable = true;
    if (step.relative_to) {
        const Outcome<NodeId> reference = resolve_element(*step.relative_to);
        if (!reference) return reference.error();
        const std::optional<core::Rect> reference_frame = frame_of(*reference);
        if (!reference_frame) return retryable(fmt::format("{} has no frame", debug_quoted(*step.relative_to)));
        origin = core::Point{reference_frame->x, reference_frame->y};
        const std::optional<core::NativeState> reference_native = native_state_of(*reference);
        // Without a native frame for the reference there is no origin for the native x and y. The
        // whole native comparison is then dropped, width and height included, while the laid-out
        // one still runs.
        if (!reference_native || !reference_native->frame_known) native_comparable = false;
        else native_origin = core::Point{reference_native->frame.x, reference_native->frame.y};
    }

    // With the default of 1, a width of 100.8 passes against 100 and 101.5 does not.
    const double tolerance = step.tolerance.value_or(1.0);
    std::vector<std::string> differences;
    compare_frame(differences, "Yat", *frame, origin, step, tolerance);
    const bool native_compared = native && native->frame_known && native_comparable;
    if (native_compared) compare_frame(differences, "native", native->frame, native_origin, step, tolerance);
    if (!differences.empty())
        return retryable(fmt::format("{}: {}", debug_quoted(step.id), fmt::join(differences, "; ")));
    // Reached only when the laid-out frame matched, so a difference there takes precedence over
    // the note about the unread native frame.
    if (!native_compared) return success_with_unread({"frame"});
    return sp::Response::success();
}

// Final on a difference: what the compositor shows does not change by waiting
// once the effects are drained.
sp::Response assert_displayed(const sp::steps::AssertDisplayed& step) {
    // The colour is parsed before the element is looked up: waiting cannot repair a malformed
    // colour, so it fails for good even while the element is missing.
    std::optional<Rgb> background;
    if (step.background) {
        background = parse_colour_text(*step.background);
        if (!background)
            return final_failure(fmt::format("assert_displayed: {} is not #rrggbb", debug_quoted(*step.background)));
    }
    const Outcome<NodeId> node = resolve_element(step.id);
    if (!node) return node.error();
    // A difference below is final, so pending effects must run first; otherwise the step could
    // fail for good on a value that was about to change.
    reactive::drain_effects();
    // Absent: the backend cannot tell, every member unknown.
    const core::DisplayedState shown =
        core::with_tree([&](core::TreeHost& tree) { return tree.displayed_state(*node); })
            .value_or(core::DisplayedState{});

    // Opacity and colour channels run from 0 to 1 and use the fine default; translation and size
    // use the coarse one. A tolerance given in the step replaces both, so it applies at the same
    // size to every property that step checks.
    const double fine = step.tolerance.value_or(0.05);
    const double coarse = step.tolerance.value_or(1.0);
    std::vector<std::string> differences;
    std::vector<std::string> unread;
    auto compare = [&](std::string_view name, std::optional<double> displayed, std::optional<double> expected,
                       double tolerance) {
        // The order of these tests matters: a property the script did not ask for is never listed
        // as unread, and one the backend cannot supply is never counted as a difference.
        if (!expected) return;
        if (!displayed) return note_unread(unread, name);
        if (differs(*displayed, *expected, tolerance))
            differences.push_back(fmt::format("displayed {} {:.3f} ≠ expected {:.3f} ±{}", name, *displayed,
                                              *expected, shortest_text(tolerance)));
    };
    // Both arguments are evaluated before the call, which is why callers pass `value_or` with a
    // default instead of dereferencing. The default is never compared, because `known` is false
    // whenever it is used.
    auto member = [](bool known, double value) { return known ? std::optional(value) : std::nullopt; };

    compare("opacity", shown.opacity, step.opacity, fine);
    // Both axes go by the name "translation", just as width and height below share "frame".
    compare("translation", member(shown.translation.has_value(), shown.translation.value_or(core::Point{}).x),
            step.tx, coarse);
    compare("translation", member(shown.translation.has_value(), shown.translation.value_or(core::Point{}).y),
            step.ty, coarse);
    compare("frame", member(shown.bounds.has_value(), shown.bounds.value_or(core::Rect{}).width), step.width, coarse);
    compare("frame", member(shown.bounds.has_value(), shown.bounds.value_or(core::Rect{}).height), step.height,
            coarse);
    // Channels are divided by 255 to fit the fine tolerance. The default of 0.05 accepts a channel
    // that is off by 12 (about 0.047) and rejects one that is off by 13 (about 0.051). Each
    // channel is judged separately.
    if (background) {
        const std::optional<Rgb> displayed = displayed_background(shown.background);
        const std::uint8_t Rgb::*channels[] = {&Rgb::red, &Rgb::green, &Rgb::blue};
        for (const auto channel : channels)
            compare("background", member(displayed.has_value(), displayed.value_or(Rgb{}).*channel / 255.0),
                    (*background).*channel / 255.0, fine);
    }
    if (!differences.empty())
        return final_failure(fmt::format("{}: {}", debug_quoted(step.id), fmt::join(differences, "; ")));
    // Unread names reach the script only when everything that could be compared matched.
    return success_with_unread(unread);
}

// Checks the native control's own report against the step. An element without native state falls
// back to a default one, whose empty members put each requested property in the unread list
// instead of failing it.
sp::Response assert_native(const sp::steps::AssertNative& step) {
    const Outcome<NodeId> node = resolve_element(step.id);
    if (!node) return node.error();
    const core::NativeState native = native_state_of(*node).value_or(core::NativeState{});
    // The framework must agree first: a native control that differs from a node the
    // framework itself disabled is a different fault.
    if (step.enabled) {
        const Outcome<core::AutomationSnapshot> snapshot = element_snapshot(step.id);
        if (!snapshot) return snapshot.error();
        // Returns before any native comparison, so this message stands alone and text or number
        // differences are not listed with it.
        if (snapshot->enabled != *step.enabled)
            return retryable(fmt::format("{}: Yat has enabled={}, expected {}", debug_quoted(step.id),
                                         flag_text(snapshot->enabled), flag_text(*step.enabled)));
    }

    std::vector<std::string> differences;
    std::vector<std::string> unread;
    auto difference = [&](std::string_view name, const std::string& found, const std::string& expected) {
        differences.push_back(fmt::format("native {} {} ≠ expected {}", name, found, expected));
    };
    if (step.text) {
        if (!native.text) note_unread(unread, "text");
        else if (!texts_equal(*native.text, *step.text))
            difference("text", debug_quoted(*native.text), debug_quoted(*step.text));
    }
    if (step.number) {
        if (!native.number) note_unread(unread, "number");
        else if (!numbers_equal(*native.number, *step.number))
            difference("number", shortest_text(*native.number), shortest_text(*step.number));
    }
    const std::pair<const char*, std::pair<std::optional<bool>, std::optional<bool>>> flags[] = {
        {"checked", {native.checked, step.checked}},
        {"enabled", {native.enabled, step.enabled}},
        {"visible", {native.visible, step.visible}},
    };
    // Both halves of each pair are optional, so the tests below ask whether a value is present,
    // not whether it is true. An expected `false` is a real expectation and is compared.
    for (const auto& [name, values] : flags) {
        const auto& [found, expected] = values;
        if (!expected) continue;
        if (!found) note_unread(unread, name);
        else if (*found != *expected) difference(name, flag_text(*found), flag_text(*expected));
    }
    // Retryable, unlike the difference in `assert_displayed`: nothing is drained here, so the
    // control may still catch up with pending effects.
    if (!differences.empty())
        return retryable(fmt::format("{}: {}", debug_quoted(step.id), fmt::join(differences, "; ")));
    return success_with_unread(unread);
}

// A control is audited when the platform names its role and does not report it
// invisible: toolkits without role reports have nothing to compare.
sp::Response a11y_audit(const sp::steps::A11yAudit& step) {
    // Holds its own copies of what was read, so that comparing and formatting can run after the
    // tree access has ended.
    struct Report {
        std::string element_id;
        spec::AccessibilityPatch declared;
        core::NativeState native;
    };
    const std::vector<Report> reports = core::with_tree([&](core::TreeHost& tree) {
        std::vector<Report> out;
        for (NodeId node : tree.all_nodes()) {
            std::optional<std::string> element_id = tree.node_element_id(node);
            // Nodes without an element id are left out. With an id in the step, every node that
            // carries it is kept, not just the first.
            if (!element_id || (step.id && *element_id != *step.id)) continue;
            std::optional<core::NativeState> native = tree.native_state(node);
            if (!native) continue;  // no native view: nothing on the platform's side
            // An element with no spec snapshot is still audited, against an empty patch, so its
            // native identifier has to match all the same.
            out.push_back(Report{std::move(*element_id),
                                 tree.spec_snapshot(node).value_or(spec::AccessibilityPatch{}), std::move(*native)});
        }
        return out;
    });
    // An element that exists but has no native state also leaves the list empty and gets this
    // reply. Without an id in the step, an empty list passes.
    if (step.id && reports.empty()) return retryable(fmt::format("a11y_audit: no element {}", debug_quoted(*step.id)));

    std::vector<std::string> problems;
    for (const Report& report : reports) {
        const core::NativeState& native = report.native;
        // `visible` may be unknown, and comparing it with false skips only a definite "invisible";
        // a control of unknown visibility is audited.
        if (!native.role_known || native.visible == false) continue;
        const std::string& id = report.element_id;
        // A native identifier that is absent counts as a difference too.
        if (native.identifier != id)
            problems.push_back(fmt::format("{}: native identifier {} ≠ {}", id, optional_quoted(native.identifier),
                                           debug_quoted(id)));
        const spec::AccessibilityPatch& declared = report.declared;
        // The message prints heading levels, although they have no part in the decision.
        if (roles_differ(declared.role, native.role))
            problems.push_back(fmt::format("{}: role {} ≠ expected {}", id,
                                           accessibility_role_text(native.role, native.heading_level),
                                           accessibility_role_text(declared.role, declared.heading_level)));
        // Checked only when the element declares a label: a native label on an element that
        // declares none is no problem. The comparison is exact, without the stripping of isolation
        // marks that `assert_native` applies to text.
        if (report.declared.label && native.label != report.declared.label)
            problems.push_back(fmt::format("{}: label {} ≠ expected {}", id, optional_quoted(native.label),
                                           debug_quoted(*report.declared.label)));
        // Follows the same rule as the label: a value the platform reports but the element does
        // not declare is ignored.
        if (report.declared.value && native.value_text != report.declared.value)
            problems.push_back(fmt::format("{}: value {} ≠ expected {}", id, optional_quoted(native.value_text),
                                           debug_quoted(*report.declared.value)));
    }
    if (!problems.empty()) return final_failure(fmt::format("a11y_audit: {}", fmt::join(problems, "; ")));
    return sp::Response::success();
}

// Works from the registry's list of placeholder kinds and not from the element tree, so the reply
// names kinds and cannot point to an element.
sp::Response assert_no_placeholders(const sp::steps::AssertNoPlaceholders& step) {
    std::vector<std::string> kinds = spec::placeholder_kinds();
    // Erases from this function's own copy, so the registry keeps its entries. Names in `allow`
    // must match a kind exactly, and one that matches nothing has no effect.
    std::erase_if(kinds, [&](const std::string& kind) {
        return std::find(step.allow.begin(), step.allow.end(), kind) != step.allow.end();
    });
    if (kinds.empty()) return sp::Response::success();
    return retryable(fmt::format("rendered a placeholder for {} — no renderer on this backend. Enable the piece's "
                                 "feature for this toolkit, or add the kind to `allow:` if the gap is intended.",
                                 fmt::join(kinds, ", ")));
}

}  // namespace yat::script::executor
