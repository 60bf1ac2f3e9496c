#include "yat/pieces/leaves/slider.hpp"

#include "inputs/shown_value.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/piece/event_bindings.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/builders.hpp"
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
    // The native slider shows what the user dragged it to: nothing is sent for
    // that value, only for a snapped or clamped one that differs. A refused value,
    // or one the binding keeps as the bound value, sets the slider back to it.
    auto bound = bind_shown_value(node, value, now,
                                  [](double next) { return core::SliderPatch(core::slider_patch::Value{next}); });
    const core::SliderRange range{min, max, step.value_or(0.0)};
    core::attach_event_handler(node, core::slider_handler(range, std::move(bound.write), std::move(bound.reapply),
                                                          std::move(bound.shown)));
    return node;
}

}  // namespace yat::pieces
