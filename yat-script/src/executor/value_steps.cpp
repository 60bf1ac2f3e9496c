// Text and value steps: the events a text field, a slider, a switch or a picker
// reports when the user changes it, posted to the element's node.
#include <fmt/core.h>

#include <string>

#include "executor/element_operations.hpp"
#include "executor/step_families.hpp"
#include "yat/base/debug_text.hpp"
#include "yat/core/autodrive/autodrive.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::script::executor {

namespace {

sp::Response send(std::string_view id, core::NativeEvent event) {
    if (Outcome<void> sent = post_element_event(id, std::move(event)); !sent) return sent.error();
    return sp::Response::success();
}

}  // namespace

sp::Response submit(const sp::steps::Submit& step) { return send(step.id, core::ev::Submitted{}); }

// A message key wins over the text; `args` only count with a key.
sp::Response input(const sp::steps::Input& step) {
    std::string text = step.key ? localized_input_text(*step.key, step.args) : step.text.value_or(std::string());
    const Outcome<NodeId> node = resolve_element(step.id);
    if (!node) return node.error();
    // Writes the native text where the node shows one, so that the screen matches
    // what the handlers receive.
    core::inject_text(*node, std::move(text));
    reactive::drain_effects();
    return sp::Response::success();
}

// Two sends, each with a fresh lookup; nothing is committed when the change failed.
sp::Response set_value(const sp::steps::SetValue& step) {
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
    return send(step.id, core::ev::Toggled{on});
}

// No range check: the index goes to the handlers as given.
sp::Response activate(const sp::steps::Activate& step) { return send(step.id, core::ev::Activated{step.index}); }

// Only a picker's options are counted here; lists and segmented controls judge
// the index themselves.
sp::Response select(const sp::steps::Select& step) {
    if (step.if_present) {
        const Outcome<bool> present = if_present_check(step.id);
        if (!present) return present.error();
        if (!*present) return sp::Response::success();
    }
    const Outcome<NodeId> node = resolve_element(step.id);
    if (!node) return node.error();
    const Outcome<core::AutomationSnapshot> snapshot = element_snapshot(step.id);
    if (!snapshot) return snapshot.error();
    const std::optional<std::string> kind = core::with_tree([&](core::TreeHost& tree) { return tree.kind(*node); });
    const std::uint64_t options = snapshot->items.size();
    if (kind == "yat.picker" && (step.index < 0 || static_cast<std::uint64_t>(step.index) >= options))
        return final_failure(fmt::format("select {}: index {} is out of range for {} options", debug_quoted(step.id),
                                         step.index, options));
    return send(step.id, core::ev::Selected{step.index});
}

}  // namespace yat::script::executor
