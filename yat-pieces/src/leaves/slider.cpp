#include "yat/pieces/leaves/slider.hpp"

#include "inputs/input_patch.hpp"
#include "yat/core/builders.hpp"
#include "yat/core/event_handler.hpp"
#include "yat/core/layout_params.hpp"
#include "yat/core/native_props.hpp"
#include "yat/core/piece/event_bindings.hpp"
#include "yat/pieces/sources/bindings.hpp"

namespace yat::pieces {

NodeId Slider::build(const NodeId& parent) {
    const double now = reactive::binding_value_untracked(value);
    const bool enabled_now = read_untracked(enabled);
    const core::SliderProps props{step, now, min, max, enabled_now};
    const NodeId node = core::append_native_child(parent, "yat.slider", core::PropsRef::of(props), core::LayoutParams{});

    bind_flag_to_node(enabled, node, [](NodeId target, bool flag) {
        send_input_patch(target, core::SliderPatch(core::slider_patch::Enabled{flag}), false);
    });
    // The native slider shows what the user dragged it to: the value effect sends
    // nothing for that value, only for a snapped or clamped one that differs. A
    // refused value sets the slider back to the bound one.
    const auto shown = core::make_value_slot<double>();
    bind_value_seeded(now, [cell = value] { return reactive::binding_value(cell); }, [node, shown](double next) {
        if (core::shows_already(shown, next)) return;
        send_input_patch(node, core::SliderPatch(core::slider_patch::Value{next}), false);
    });
    const core::SliderRange range{min, max, step.value_or(0.0)};
    core::attach_event_handler(node, core::slider_handler(
                                         range, core::sink_to(value),
                                         [node, cell = value] {
                                             send_input_patch(node,
                                                              core::SliderPatch(core::slider_patch::Value{
                                                                  reactive::binding_value_untracked(cell)}),
                                                              false);
                                         },
                                         shown));
    return node;
}

}  // namespace yat::pieces
