#include "yat/pieces/leaves/toggle.hpp"

#include "inputs/shown_value.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/piece/event_bindings.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/pieces/sources/bindings.hpp"

namespace yat::pieces {

NodeId Toggle::build(const NodeId& parent) {
    const bool on = reactive::binding_value_untracked(value);
    const bool enabled_now = read_untracked(enabled);
    const core::ToggleProps props{on, enabled_now};
    const NodeId node = core::append_native_child(parent, "yat.toggle", core::PropsRef::of(props), core::LayoutParams{});

    // The switch already shows a state the user flipped it to: nothing is sent
    // for it. A refused flip, or one the binding keeps as the bound state, sets
    // the switch back to it.
    auto bound =
        bind_shown_value(node, value, on, [](bool next) { return core::TogglePatch(core::toggle_patch::On{next}); });
    bind_flag_to_node(enabled, node, [](NodeId target, bool flag) {
        send_input_patch(target, core::TogglePatch(core::toggle_patch::Enabled{flag}), false);
    });
    auto current = [cell = value] { return reactive::binding_value_untracked(cell); };
    core::attach_event_handler(node, core::toggle_handler(std::move(current), std::move(bound.write),
                                                          std::move(bound.reapply), std::move(bound.shown)));
    return node;
}

}  // namespace yat::pieces
