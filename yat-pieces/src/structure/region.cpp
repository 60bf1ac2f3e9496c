/*
 * Creates the region node and edits the rows under it; all but the creation runs through
 * with_tree, and no state is kept between calls.
 */
#include "yat/pieces/structure/for_each.hpp"

#include "yat/core/layout/box_layouts.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/with_tree.hpp"

namespace yat::pieces::detail {

NodeId create_region_node(const NodeId& parent) {
    core::LayoutParams params;
    params.transparent = 1;
    return core::append_layout_child(parent, std::make_shared<core::OriginLayout>(), params, false);
}

bool region_in_tree(NodeId node) {
    return core::with_tree([&](core::TreeHost& tree) { return tree.contains(node); });
}

void remove_region_row(NodeId node) {
    core::with_tree([&](core::TreeHost& tree) { tree.remove_node(node); });
}

// The list is taken by value and moved into the tree, so a caller that is done with its vector
// should move it in.
void set_region_children(NodeId region, std::vector<NodeId> children) {
    core::with_tree([&](core::TreeHost& tree) { tree.set_children(region, std::move(children)); });
}

}  // namespace yat::pieces::detail
