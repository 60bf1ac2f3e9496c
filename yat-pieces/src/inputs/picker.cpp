/*
 * Holds the parts of the picker that do not depend on its value type: creating the node and
 * sending patches for its selection, labels and enabled state. The selection travels as an index.
 */
#include "yat/pieces/inputs/picker.hpp"

#include "inputs/input_patch.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/builders.hpp"

namespace yat::pieces {

namespace picker_detail {

NodeId create_picker_node(const NodeId& parent, std::vector<std::uint64_t> item_data, std::vector<std::string> labels,
                          std::uint64_t selected, bool enabled, std::uint8_t style) {
    const core::PickerProps props{std::move(item_data), std::move(labels), selected, enabled, style};
    return core::append_native_child(parent, "yat.picker", core::PropsRef::of(props), core::LayoutParams{});
}

// The caller decides whether a new selection needs layout.
void send_selected(NodeId node, std::uint64_t index, bool relayout) {
    send_input_patch(node, core::PickerPatch(core::picker_patch::Selected{index}), relayout);
}

// New labels can change the picker's size, so this patch asks for layout. It carries neither item
// data nor a selection.
void send_options(NodeId node, std::vector<std::string> labels) {
    send_input_patch(node, core::PickerPatch(core::picker_patch::Options{std::move(labels)}), true);
}

void send_enabled(NodeId node, bool enabled) {
    send_input_patch(node, core::PickerPatch(core::picker_patch::Enabled{enabled}), false);
}

}  // namespace picker_detail

// Instantiates the template here for text and integer values.
template struct Picker<std::string>;
template struct Picker<std::uint64_t>;

}  // namespace yat::pieces
