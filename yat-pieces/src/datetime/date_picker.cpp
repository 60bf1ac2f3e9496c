/*
 * Builds a native date picker over a bound date, which is clamped to the optional limits before
 * the node is made. Later binding changes reach the node as patches, while the user's picks travel
 * through the event handler into the binding.
 */
#include "yat/pieces/datetime/date_picker.hpp"

#include "inputs/input_patch.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/piece/event_bindings.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/pieces/sources/bindings.hpp"

namespace yat::pieces {

// The upper limit is applied last, so it wins if the limits cross: min 10 May with max 5 May gives
// 5 May.
spec::Date clamp_date(spec::Date date, const std::optional<spec::Date>& min, const std::optional<spec::Date>& max) {
    if (min && date < *min) date = *min;
    if (max && date > *max) date = *max;
    return date;
}

NodeId DatePicker::build(const NodeId& parent) {
    const spec::Date date = clamp_date(reactive::binding_value_untracked(value), min, max);
    // Written back only if the clamp changed the date, so a date in range causes no write.
    if (reactive::binding_value_untracked(value) != date) reactive::binding_write(value, date);
    const core::DateProps props{min, max, date, style};
    const NodeId node =
        core::append_native_child(parent, "yat.piece.datepicker", core::PropsRef::of(props), core::LayoutParams{});

    bind_value_seeded(date, [cell = value] { return reactive::binding_value(cell); },
                      [node](const spec::Date& next) { send_input_patch(node, next, false); });
    core::attach_event_handler(
        node, core::date_picker_handler({min, max, core::sink_to(value), [node, cell = value, min = min, max = max] {
                                             // Shows the bound date again, clamped with copies of
                                             // the limits.
                                             send_input_patch(
                                                 node, clamp_date(reactive::binding_value_untracked(cell), min, max),
                                                 false);
                                         }}));
    return node;
}

}  // namespace yat::pieces
