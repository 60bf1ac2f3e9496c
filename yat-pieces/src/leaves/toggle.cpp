#include "yat/pieces/leaves/toggle.hpp"

#include "inputs/input_patch.hpp"
#include "yat/core/builders.hpp"
#include "yat/core/event_handler.hpp"
#include "yat/core/layout_params.hpp"
#include "yat/core/native_props.hpp"
#include "yat/core/piece/event_bindings.hpp"
#include "yat/pieces/sources/bindings.hpp"

namespace yat::pieces {

NodeId Toggle::build(const NodeId& parent) {
    const bool on = reactive::binding_value_untracked(value);
    const bool enabled_now = read_untracked(enabled);
    const core::ToggleProps props{on, enabled_now};
    const NodeId node = core::append_native_child(parent, "yat.toggle", core::PropsRef::of(props), core::LayoutParams{});

    // The switch already shows a state the user flipped it to: the value effect
    // sends nothing for it. A refused flip sets the switch back to the bound state.
    const auto shown = core::make_value_slot<bool>();
    bind_value_seeded(on, [cell = value] { return reactive::binding_value(cell); }, [node, shown](bool next) {
        if (core::shows_already(shown, next)) return;
        send_input_patch(node, core::TogglePatch(core::toggle_patch::On{next}), false);
    });
    bind_flag_to_node(enabled, node, [](NodeId target, bool flag) {
        send_input_patch(target, core::TogglePatch(core::toggle_patch::Enabled{flag}), false);
    });
    core::attach_event_handler(node, core::toggle_handler(
                                         value,
                                         [node, cell = value] {
                                             send_input_patch(node,
                                                              core::TogglePatch(core::toggle_patch::On{
                                                                  reactive::binding_value_untracked(cell)}),
                                                              false);
                                         },
                                         shown));
    return node;
}

}  // namespace yat::pieces
