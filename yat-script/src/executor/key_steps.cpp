// The key step: one key down, repeated or up, delivered as typed text to a node
// that takes key presses itself, and as a named key everywhere else.
#include <fmt/core.h>

#include <array>
#include <optional>
#include <string_view>

#include "executor/element_operations.hpp"
#include "executor/step_families.hpp"
#include "yat/base/debug_text.hpp"
#include "yat/base/utf8.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/dispatch/platform_keys.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/spec/keys.hpp"

namespace yat::script::executor {

namespace {

// The keys that are never typed as text, compared exactly. "Space" is not one of
// them: a script types a blank as " ".
constexpr std::array<std::string_view, 26> named_keys = {
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Tab", "End", "Home", "Enter", "Escape", "Delete", "PageUp", "Insert",
    "ArrowUp", "PageDown", "ArrowLeft", "ArrowDown", "Backspace", "ArrowRight",
};

bool is_named_key(std::string_view key) {
    for (std::string_view name : named_keys)
        if (key == name) return true;
    return false;
}

std::optional<spec::KeyPhase> key_phase(const std::optional<std::string>& phase) {
    if (!phase || *phase == "down") return spec::KeyPhase::Pressed;
    if (*phase == "repeat") return spec::KeyPhase::Repeated;
    if (*phase == "up") return spec::KeyPhase::Released;
    return std::nullopt;
}

// The character key for one character, else the unidentified key carrying the
// first character (none for an empty text).
spec::Key typed_key(std::string_view text) {
    const DecodedScalar first = decode_utf8_scalar(text, 0);
    if (first.length != 0 && first.length == text.size()) return spec::Key::of_char(first.scalar);
    return spec::Key{spec::KeyKind::Unidentified, first.scalar, 0};
}

constexpr std::uint8_t primary_bit = 2;
constexpr std::uint8_t alt_bit = 4;
constexpr std::uint8_t control_bit = 8;

// A key for whatever has focus goes in as the platform's own input, where the
// backend has such input: accelerators, the focused field and Tab navigation then
// see it as they see a person's key.
std::optional<sp::Response> key_as_platform_input(const sp::steps::Key& step) {
    const core::PlatformKeyInjector& inject = core::platform_key_injector();
    if (step.id || !inject) return std::nullopt;
    const std::optional<spec::KeyPhase> phase = key_phase(step.phase);
    if (!phase)
        return final_failure(fmt::format("unknown key phase {} (down, repeat or up)", debug_quoted(*step.phase)));
    std::uint8_t modifiers = modifier_mask(step.modifiers);
    if (has_control_modifier(step.modifiers)) modifiers |= control_bit;
    spec::KeyEvent event;
    event.key = spec::key_from_name(step.key);
    if ((modifiers & (primary_bit | alt_bit | control_bit)) == 0 && event.key.kind == spec::KeyKind::Char)
        event.text = step.key == "Space" ? std::string(" ") : step.key;
    event.modifiers = modifiers;
    if (!inject(std::move(event).with_phase(*phase))) return std::nullopt;
    reactive::drain_effects();
    return sp::Response::success();
}

}  // namespace

sp::Response key(const sp::steps::Key& step) {
    if (std::optional<sp::Response> delivered = key_as_platform_input(step)) return std::move(*delivered);
    // The target comes before the phase: a bad phase with nothing focused reports
    // the missing focus.
    NodeId target;
    if (step.id) {
        const Outcome<NodeId> node = resolve_element(*step.id);
        if (!node) return node.error();
        target = *node;
    } else if (const std::optional<NodeId> focused = core::focused_node()) {
        target = *focused;
    } else {
        return retryable("nothing has focus — name an `id`, or `focus:` a piece first");
    }
    const std::optional<spec::KeyPhase> phase = key_phase(step.phase);
    if (!phase)
        return final_failure(fmt::format("unknown key phase {} (down, repeat or up)", debug_quoted(*step.phase)));

    const bool control = has_control_modifier(step.modifiers);
    std::uint8_t modifiers = modifier_mask(step.modifiers);
    if (control) modifiers |= control_bit;
    spec::KeyEvent event;
    const bool typed = (modifiers & (primary_bit | alt_bit)) == 0 && !control &&
                       spec::view_flag_lookup(target.bits()) && !is_named_key(step.key);
    if (typed) {
        event.text = step.key;
        event.key = typed_key(step.key);
    } else {
        event.key = spec::key_from_name(step.key);
    }
    event.modifiers = modifiers;
    post_and_drain(target, std::move(event).with_phase(*phase));
    return sp::Response::success();
}

}  // namespace yat::script::executor
