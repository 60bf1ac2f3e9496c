// Text and value steps: the events a text field, a slider, a switch or a picker
// reports when the user changes it, posted to the element's node.
#include <fmt/core.h>

#include <string>

#include "executor/element_operations.hpp"
#include "executor/step_families.hpp"
#include "yat/base/debug_text.hpp"
#include "yat/core/autodrive/autodrive.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::script::executor {

namespace {

sp::Response send(std::string_view id, core::NativeEvent event) {
    if (Outcome<void> sent = post_element_event(id, std::move(event)); !sent) return sent.error();
    return sp::Response::success();
}

// A scripted change moves the native control first, as the user's hand would before
// the control reports it: the pieces take a report as what the control shows
// already and send no patch for it, so without this the control would keep showing
// the old state, and the next step would read that state back.
void show_on_control(std::string_view id, std::string_view control_kind, core::BoxedProps patch) {
    const Outcome<NodeId> node = resolve_element(id);
    if (!node) return;  // the send that follows reports it
    const std::optional<std::string> kind = core::with_tree([&](core::TreeHost& tree) { return tree.kind(*node); });
    if (kind != control_kind) return;
    core::with_tree([&](core::TreeHost& tree) { tree.update_props(*node, std::move(patch), false); });
}

}  // namespace

sp::Response submit(const sp::steps::Submit& step) { return send(step.id, core::ev::Submitted{}); }

// A message key wins over the text; `args` only count with a key.
sp::Response input(const sp::steps::Input& step) {
    std::string text = step.key ? localized_input_text(*step.key, step.args) : step.text.value_or(std::string());
    const Outcome<NodeId> node = resolve_element(step.id);
    if (!node) {
        // A toolbar's text field is no element of the tree, yet a person types into it.
        if (std::optional<sp::Response> typed = type_into_toolbar_field(step.id, text)) return std::move(*typed);
        return node.error();
    }
    // Writes the native text where the node shows one, so that the screen matches
    // what the handlers receive.
    core::inject_text(*node, std::move(text));
    reactive::drain_effects();
    return sp::Response::success();
}

// Two sends, each with a fresh lookup; nothing is committed when the change failed.
sp::Response set_value(const sp::steps::SetValue& step) {
    show_on_control(step.id, "yat.slider",
                    core::BoxedProps::make(core::SliderPatch(core::slider_patch::Value{step.value})));
    if (sp::Response changed = send(step.id, core::ev::ValueChanged{step.value}); !changed.ok) return changed;
    return send(step.id, core::ev::ValueCommitted{step.value});
}

sp::Response toggle(const sp::steps::Toggle& step) {
    bool on = false;
    if (step.value) {
        on = *step.value;
    } else {
        const Outcome<core::AutomationSnapshot> snapshot = element_snapshot(step.id);
        if (!snapshot) return snapshot.error();
        on = !snapshot->state;
    }
    show_on_control(step.id, "yat.toggle", core::BoxedProps::make(core::TogglePatch(core::toggle_patch::On{on})));
    return send(step.id, core::ev::Toggled{on});
}

// No range check: the index goes to the handlers as given.
sp::Response activate(const sp::steps::Activate& step) { return send(step.id, core::ev::Activated{step.index}); }

// Only a picker's options are counted here; lists and segmented controls judge
// the index themselves.
sp::Response select(const sp::steps::Select& step) {
    const Outcome<std::optional<NodeId>> found = resolve_unless_absent(step.id, step.if_present);
    if (!found) return found.error();
    if (!*found) return sp::Response::success();
    const NodeId node = **found;
    const Outcome<core::AutomationSnapshot> snapshot = element_snapshot(step.id);
    if (!snapshot) return snapshot.error();
    const std::optional<std::string> kind = core::with_tree([&](core::TreeHost& tree) { return tree.kind(node); });
    const std::uint64_t options = snapshot->items.size();
    if (kind == "yat.picker" && (step.index < 0 || static_cast<std::uint64_t>(step.index) >= options))
        return final_failure(fmt::format("select {}: index {} is out of range for {} options", debug_quoted(step.id),
                                         step.index, options));
    if (kind == "yat.picker") {
        const auto index = static_cast<std::uint64_t>(step.index);
        auto shown = core::BoxedProps::make(core::PickerPatch(core::picker_patch::Selected{index}));
        core::with_tree([&](core::TreeHost& tree) { tree.update_props(node, std::move(shown), false); });
    }
    return send(step.id, core::ev::Selected{step.index});
}

}  // namespace yat::script::executor
