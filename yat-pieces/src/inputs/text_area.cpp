/*
 * Creates a native text area from the current values and then keeps it and the bound text in step
 * in both directions. Flag bindings and a text effect send patches to the node, while the event
 * handler attached at the end carries what is typed back to the binding. The effect and the
 * handler share one slot of reported text, by which the effect tells typed text, which the node
 * shows already, from a change made elsewhere.
 */
#include "yat/pieces/inputs/text_area.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "inputs/input_patch.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/piece/event_bindings.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/pieces/sources/bindings.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/reactive/value_binding.hpp"

namespace yat::pieces {

NodeId TextArea::build(const NodeId& parent) {
    core::TextAreaProps props;
    props.text = reactive::binding_value_untracked(value);
    if (placeholder) props.placeholder = read_untracked(*placeholder);
    // The placeholder is read once for the initial props and no binding follows it here.
    placeholder.reset();
    props.min_lines = min_lines;
    // A maximum of zero is passed on as zero; another one is raised to at least the minimum. A
    // minimum of 5 with a maximum of 3 gives 5, and 2 with 0 gives 0.
    props.max_lines = max_lines == 0 ? 0 : std::max(min_lines, max_lines);
    props.editable = read_untracked(editable);
    props.selectable = read_untracked(selectable);
    props.spell_check = read_untracked(spell_check);
    props.submits = on_submit != nullptr;
    core::LayoutParams params;
    params.fills_width = 1;
    const NodeId node = core::append_native_child(parent, "yat.text_area", core::PropsRef::of(props), params);

    bind_flag_to_node(editable, node, [](NodeId target, bool flag) {
        send_input_patch(target, core::TextAreaPatch(core::text_area_patch::Editable{flag}), false);
    });
    bind_flag_to_node(selectable, node, [](NodeId target, bool flag) {
        send_input_patch(target, core::TextAreaPatch(core::text_area_patch::Selectable{flag}), false);
    });
    bind_flag_to_node(spell_check, node, [](NodeId target, bool flag) {
        send_input_patch(target, core::TextAreaPatch(core::text_area_patch::SpellCheck{flag}), false);
    });

    const core::ReportedTextSlot echo = core::make_reported_text_slot();
    // The binding effect's steps, with the bound text compared where it lies and
    // read only to be sent: a long note is not copied at each key to be found the
    // person's own typing. `typed` is the buffer the reports are swapped into.
    reactive::create_effect(
        [cell = value, node, echo, last = props.text, typed = std::string()]() mutable {
            // This check stands outside `untrack`, so it is what ties the effect to the bound
            // value. `last` starts as the text in the props, which is why the first run has
            // nothing to send.
            if (reactive::binding_holds(cell, last)) return;
            reactive::untrack([&] {
                // A report equal to the bound text is on screen already and only becomes `last`.
                // If the binding turned a typed "abc" into "ABC", the two differ and "ABC" is
                // sent.
                if (core::take_reported(echo, typed) && reactive::binding_holds(cell, typed)) {
                    last.swap(typed);
                    return;
                }
                last = reactive::binding_value_untracked(cell);
                send_input_patch(node, core::TextAreaPatch(core::text_area_patch::Text{last}), true);
            });
        },
        reactive::binding_priority);

    core::TextAreaTargets targets;
    targets.text = echo;
    targets.on_change = core::sink_to(value);
    targets.reapply = [node, cell = value, echo] {
        // The refused report is marked as read first, so that the effect does not take it for the
        // text on screen.
        echo->write()->unread = false;
        send_input_patch(node, core::TextAreaPatch(core::text_area_patch::Text{reactive::binding_value_untracked(cell)}),
                         true);
    };
    if (on_submit) targets.on_submit = [action = on_submit] { (*action)(); };
    targets.max_bytes = max_bytes;
    targets.held = [cell = value] { return reactive::binding_value_untracked(cell); };
    targets.push_text = [](NodeId area, const std::string& cut) {
        send_input_patch(area, core::TextAreaPatch(core::text_area_patch::Text{cut}), true);
    };
    if (on_cut) targets.on_cut = [action = on_cut] { (*action)(); };
    core::attach_event_handler(node, core::text_area_handler(std::move(targets)));
    return node;
}

}  // namespace yat::pieces
