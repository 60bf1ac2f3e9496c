#include "yat/script/record/recorder.hpp"

#include <type_traits>
#include <utility>
#include <variant>

#include "record/recorder_state.hpp"
#include "yat/core/automation/element_lookup.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/dispatch/person_input.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/core/tree_access/with_tree.hpp"

namespace yat::script {

namespace steps = script_protocol::steps;
namespace ev = core::ev;

namespace {

// The step an event on the element `id` becomes; none for kinds nobody records.
std::optional<script_protocol::Step> step_for(const core::NativeEvent& event, const std::string& id) {
    return std::visit(
        [&](const auto& e) -> std::optional<script_protocol::Step> {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, ev::Pressed> || std::is_same_v<E, ev::Tap>) {
                return steps::Tap{.id = id, .if_present = false, .repeat = 1, .at = std::nullopt, .modifiers = {}};
            } else if constexpr (std::is_same_v<E, ev::TextChanged>) {
                return steps::Input{.id = id, .text = e.text, .key = std::nullopt, .args = std::nullopt};
            } else if constexpr (std::is_same_v<E, ev::ValueCommitted>) {
                return steps::SetValue{.id = id, .value = e.value};
            } else if constexpr (std::is_same_v<E, ev::Selected>) {
                return steps::Select{.id = id, .index = e.index, .if_present = false};
            } else if constexpr (std::is_same_v<E, ev::Activated>) {
                return steps::Activate{.id = id, .index = e.row};
            } else if constexpr (std::is_same_v<E, ev::Toggled>) {
                // A toggle step, not a selection: toggle controls ignore `Selected`,
                // so only this replays.
                return steps::Toggle{.id = id, .value = e.on};
            } else {
                return std::nullopt;
            }
        },
        event);
}

bool is_recorded_kind(const core::NativeEvent& event) {
    return std::holds_alternative<ev::Pressed>(event) || std::holds_alternative<ev::Tap>(event) ||
           std::holds_alternative<ev::TextChanged>(event) || std::holds_alternative<ev::ValueCommitted>(event) ||
           std::holds_alternative<ev::Selected>(event) || std::holds_alternative<ev::Activated>(event) ||
           std::holds_alternative<ev::Toggled>(event);
}

// Whether either switch is on; false once the thread tore the record down.
bool observing(Guarded<RecorderState>* state) {
    if (state == nullptr) return false;
    auto current = state->read();
    return current->recording || current->log_actions;
}

void install_hooks() {
    core::install_event_observer(&record_event_hook);
    core::set_route_observer(&record_route_hook);
}

}  // namespace

void start_recording(std::filesystem::path path) {
    if (Guarded<RecorderState>* state = recorder_state()) {
        auto recorder = state->write();
        begin_recording(*recorder, std::move(path));
    }
    install_hooks();
}

void start_action_log() {
    if (Guarded<RecorderState>* state = recorder_state()) state->write()->log_actions = true;
    install_hooks();
}

bool recording_on() {
    Guarded<RecorderState>* state = recorder_state();
    return state != nullptr && state->read()->recording;
}

bool action_log_on() {
    Guarded<RecorderState>* state = recorder_state();
    return state != nullptr && state->read()->log_actions;
}

void record_event_hook(std::uint64_t target, const core::NativeEvent& event) {
    Guarded<RecorderState>* state = recorder_state();
    if (!observing(state) || target == core::CoreEvent::untargeted || !is_recorded_kind(event)) return;
    // Posted while the program works, the event is its own: a handler's, or a control
    // reporting what the program set on it (the row a create selects, the text of a
    // field it fills). A replay would do it again by itself.
    if (core::program_at_work()) return;
    // The tree is asked before the record is borrowed: its access may dispatch.
    const NodeId node = core::CoreEvent{target, {}}.target_node();
    std::optional<std::string> id =
        core::try_with_tree([&](core::TreeHost& tree) { return tree.node_element_id(node); }).value_or(std::nullopt);
    if (!id) return;
    std::optional<script_protocol::Step> step = step_for(event, *id);
    std::optional<std::string> label = core::node_label(node);
    // The observer is shown a mask in place of a secret, and a mask cannot be told
    // from the same characters typed: no text of such a field is logged or kept.
    const bool secret = std::holds_alternative<ev::TextChanged>(event) && core::in_secure_entry(node);

    auto recorder = state->write();
    if (secret)
        record_secure_input(*recorder, *id, label);
    else
        record_event(*recorder, std::move(*step), std::move(label), *id, event);
}

void record_route_hook(const std::string& route, const std::optional<std::string>& label) {
    Guarded<RecorderState>* state = recorder_state();
    // A route the program takes by itself (its first route, a selection it restores,
    // the routes of a window that closes) is no step a person took.
    if (!observing(state) || !core::person_input_in_progress()) return;
    auto recorder = state->write();
    record_navigation(*recorder, steps::Navigate{.route = route}, label);
}

}  // namespace yat::script
