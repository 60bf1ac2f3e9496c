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

    bind_value_seeded(on, [cell = value] { return reactive::binding_value(cell); },
                      [node](bool next) { send_input_patch(node, core::TogglePatch(core::toggle_patch::On{next}), false); });
    bind_flag_to_node(enabled, node, [](NodeId target, bool flag) {
        send_input_patch(target, core::TogglePatch(core::toggle_patch::Enabled{flag}), false);
    });
    // The switch already shows the user's state: when the write changes the
    // binding, the value effect sends an `On` the switch ignores; when the binding
    // refuses it, the switch is set back to the bound state.
    core::attach_event_handler(node, core::toggle_handler(value, [node, cell = value] {
                                   send_input_patch(node,
                                                    core::TogglePatch(core::toggle_patch::On{
                                                        reactive::binding_value_untracked(cell)}),
                                                    false);
                               }));
    return node;
}

}  // namespace yat::pieces
