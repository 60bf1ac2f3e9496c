// What the executor's step families share: finding the node behind an element id,
// reading it back, posting to it, the quiet check, and the small vocabularies of
// step fields. Every function here makes its tree accesses one `with_tree` at a
// time and answers a failure as the reply the step returns.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "yat/base/keys.hpp"
#include "yat/base/json_value.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/core/tree/tree_types.hpp"
#include "yat/script_protocol/reply/response.hpp"
#include "yat/script_protocol/step/step.hpp"

namespace yat::script::executor {

namespace sp = yat::script_protocol;

// A step's result so far: the value, or the reply that ends the step.
template <class T>
using Outcome = std::expected<T, sp::Response>;

sp::Response retryable(std::string_view message);
sp::Response final_failure(std::string_view message);

// ---- Element operations -------------------------------------------------------------

// The node carrying the id (one in the active window first); else the retryable
// "no element {}".
Outcome<NodeId> resolve_element(std::string_view id);
// Resolves, posts the event to the node and drains the effects.
Outcome<void> post_element_event(std::string_view id, core::NativeEvent event);
// The node's automation snapshot; "element vanished" when the host has none.
Outcome<core::AutomationSnapshot> element_snapshot(std::string_view id);
// Success when the node has a frame wider and taller than 0; else the retryable
// "{} has no visible frame".
Outcome<void> require_visible_frame(std::string_view id);
// `at` when given, else the centre of the node's frame, (0, 0) without a frame.
core::Point gesture_point(NodeId node, const std::optional<sp::Point>& at);
// The node carrying the id and its gesture point (`at`, else the centre).
Outcome<std::pair<NodeId, core::Point>> resolve_with_point(std::string_view id, const std::optional<sp::Point>& at);
// Drains the effects, then asks whether the UI is idle; "ui transitions still
// settling" when it is not.
Outcome<void> settle_check();
// For steps with `if_present`: settles, then tells whether the element is there
// (true: go on; false: succeed without acting).
Outcome<bool> if_present_check(std::string_view id);
// The node carrying the id; with `if_present`, after `if_present_check`, none
// when the element is not there (the step then succeeds without acting).
Outcome<std::optional<NodeId>> resolve_unless_absent(std::string_view id, bool if_present);

// Posts one event to a node (or to none) and drains the effects it caused.
void post_and_drain(NodeId node, core::NativeEvent event);

// Success; with `data` {"unread": [names]} when the backend left properties the step
// asked for unread (names in the order first met, each once).
sp::Response success_with_unread(const std::vector<std::string>& unread);
// "true" or "false", as failure messages write a flag.
const char* flag_text(bool flag) noexcept;
// Adds `name` to the unread list unless it is there already.
void note_unread(std::vector<std::string>& unread, std::string_view name);

// ---- Field vocabularies ---------------------------------------------------------------

// Bits: "shift" 1; "cmd", "ctrl", "meta", "primary" 2; "alt", "option" 4; compared
// ASCII case-insensitively, other names ignored.
std::uint8_t modifier_mask(std::span<const std::string> names);
// Whether a name is "control" in any ASCII case (the key step's bit 8).
bool has_control_modifier(std::span<const std::string> names);
// "touch" 0, "mouse" 1, "stylus" 2, exactly; none otherwise.
std::optional<std::uint8_t> parse_pointer_kind(std::string_view kind) noexcept;
// How many moves a gesture makes: 4 without `steps`, at least 1.
std::uint64_t gesture_moves(std::optional<std::uint32_t> steps) noexcept;

// The message's text in the current locale with the step's arguments, in key
// order: numbers as numbers, strings as texts, anything else as its compact JSON.
std::string localized_input_text(std::string_view key, const std::optional<json::Object>& args);

// Types `text` into the window's toolbar search field with that item id (or the
// search field riding the navigation surface for "yat::search"), as typing there
// would; none when the window has no such field.
std::optional<sp::Response> type_into_toolbar_field(std::string_view id, const std::string& text);

// Holds the scripted modifiers from construction to destruction, so that a
// handler that throws cannot leave them held. An empty mask holds nothing, but the
// release still runs.
class ScriptedModifiers {
public:
    explicit ScriptedModifiers(std::span<const std::string> names);
    ~ScriptedModifiers();
    ScriptedModifiers(const ScriptedModifiers&) = delete;
    ScriptedModifiers& operator=(const ScriptedModifiers&) = delete;
};

}  // namespace yat::script::executor
