/*
 * Creates, checks and empties the node a switch builds into, and makes the scope for a branch.
 */
#include "yat/pieces/structure/switch.hpp"

#include "yat/core/layout/box_layouts.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/with_tree.hpp"

namespace yat::pieces::detail {

NodeId create_switch_node(const NodeId& parent, const SwitchNode& shape) {
    // A shape without a layout gets a new origin layout of its own.
    return core::append_layout_child(parent, shape.layout ? shape.layout : std::make_shared<core::OriginLayout>(),
                                     shape.params, false);
}

bool switch_node_alive(NodeId node) {
    return core::with_tree([&](core::TreeHost& tree) { return tree.contains(node); });
}

void clear_switch_node(NodeId node) {
    using core::TreeHost;
    using core::with_tree;
    std::size_t count = with_tree([&](TreeHost& tree) { return tree.child_count(node); });
    // Goes on only while each removal lowers the count, say 3, 2, 1, 0. If one leaves it
    // unchanged, the loop gives up instead of spinning forever.
    while (count > 0) {
        const std::optional<NodeId> first = with_tree([&](TreeHost& tree) { return tree.first_child(node); });
        if (!first) return;
        with_tree([&](TreeHost& tree) { tree.remove_node(*first); });
        const std::size_t after = with_tree([&](TreeHost& tree) { return tree.child_count(node); });
        if (after >= count) return;
        count = after;
    }
}

ScopeKey branch_scope_under(ScopeKey owner) {
    // The scope hangs under the given owner, whatever scope the caller runs in.
    return reactive::with_owner(owner, [] { return reactive::create_child_scope(); });
}

}  // namespace yat::pieces::detail
