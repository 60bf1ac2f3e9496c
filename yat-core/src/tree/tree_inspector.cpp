// Read-only access to the tree's structure for test doubles and diagnostics.
#include "tree/tree.hpp"

namespace yat::core {

std::vector<NodeId> TreeInspector::window_roots(const Tree& tree) {
    std::vector<NodeId> out;
    for (const auto& w : tree.windows_) out.push_back(w.root);
    return out;
}
bool TreeInspector::contains(const Tree& tree, NodeId node) { return tree.nodes_.contains(node); }
std::optional<NativeHandle> TreeInspector::native_view(const Tree& tree, NodeId node) {
    const Node* n = tree.node(node);
    return n ? n->native_view : std::nullopt;
}
std::vector<NodeId> TreeInspector::children(const Tree& tree, NodeId node) {
    const Node* n = tree.node(node);
    return n ? n->children : std::vector<NodeId>{};
}
std::optional<NodeId> TreeInspector::parent(const Tree& tree, NodeId node) {
    const Node* n = tree.node(node);
    if (!n || n->parent.is_null()) return std::nullopt;
    return n->parent;
}
std::vector<NodeId> TreeInspector::live_nodes(const Tree& tree) {
    std::vector<NodeId> out;
    // The cast is there because the callback takes a mutable Node& while the tree is const; the
    // callback must stay read-only, and copies ids alone.
    const_cast<SlotMap<Node, NodeId>&>(tree.nodes_).for_each([&](NodeId id, Node&) { out.push_back(id); });
    return out;
}
// layout_if_needed clears the flag before it measures, so a change made during the pass can leave
// it true afterwards.
bool TreeInspector::layout_dirty(const Tree& tree) { return tree.layout_dirty_; }
std::optional<AutomationSnapshot> TreeInspector::automation(const Tree& tree, NodeId node) {
    const Node* n = tree.node(node);
    return n ? std::optional(n->automation) : std::nullopt;
}
// Views wait in this queue until layout_if_needed swaps it out after arranging, so entries seen
// before a pass are gone once it has run.
std::vector<std::pair<std::string, NativeHandle>> TreeInspector::pending_releases(const Tree& tree) {
    std::vector<std::pair<std::string, NativeHandle>> out;
    for (const auto& r : tree.pending_releases_) out.emplace_back(r.kind, r.view);
    return out;
}
// An outline repeats once per cell: one with three cells gives three pairs, one with none does not
// appear.
std::vector<std::pair<NodeId, NodeId>> TreeInspector::outline_cells(const Tree& tree) {
    std::vector<std::pair<NodeId, NodeId>> out;
    for (const auto& [outline, entry] : tree.outline_models_)
        for (const auto& [container, cell] : entry.cells) out.emplace_back(outline, cell.cell);
    return out;
}

// The view is looked up at call time, so a cell whose node is gone is still listed, with an empty
// view. Cells not in use are listed too.
std::vector<TreeInspector::ListCellRecord> TreeInspector::list_cells(const Tree& tree) {
    std::vector<ListCellRecord> out;
    for (const auto& [list, entry] : tree.list_models_)
        for (const auto& [container, cell] : entry.cells)
            out.push_back({list, container, cell.cell, native_view(tree, cell.cell), cell.in_use, cell.height});
    return out;
}

}  // namespace yat::core
