// The walks the operation groups share: the subtree walk and the walk to the
// nearest native views, the native ancestor and native position of a node, the
// view that stands for a node, the owner of a row cell, and the subtree refreshes
// of enabled state, measurement, element ids and direction.
#include <algorithm>

#include "tree/core_services.hpp"
#include "tree/tree.hpp"
#include "yat/core/tree/native_props.hpp"

namespace yat::core {

// The node itself counts: one with a native view is its own answer. When the climb ends without a
// view, the result depends on where it ended: at a window's root it is the main window's root,
// anywhere else, such as the top of a detached piece, it is nothing.
std::optional<NodeId> Tree::native_ancestor(NodeId start) {
    NodeId last = start;
    for (const Node* n = node(start); n; n = node(n->parent)) {
        if (n->native_view) return start;
        // Saved before the step up, because start may be null when the loop ends and the search
        // below needs the last live node.
        last = start;
        start = n->parent;
    }
    for (const auto& window : windows_) {
        if (window.root != last) continue;
        // A window root stands for its window's content and must have a view.
        NodeId root = main_window().root;
        if (!nodes_.at(root).native_view) panic("native ancestor");
        return root;
    }
    return std::nullopt;
}

// Visits a node before its children, in document order, with a stack of its own so that deep trees
// cost no recursion. Row cells are not among a list's children and are reached only when the
// caller asks for them.
void Tree::for_each_in_subtree(NodeId root, const std::function<void(NodeId, Node&)>& visit, RowCells row_cells) {
    std::vector<NodeId> stack{root};
    while (!stack.empty()) {
        const NodeId id = stack.back();
        stack.pop_back();
        Node* n = node(id);
        // Ids wait on the stack while visits run, so one may have gone stale by its turn; it is
        // skipped.
        if (!n) continue;
        // Last pushed is walked first: row cells go below the children.
        if (row_cells == RowCells::walked) {
            if (auto list = list_models_.find(id); list != list_models_.end())
                for (const auto& [container, cell] : list->second.cells) stack.push_back(cell.cell);
            if (auto outline = outline_models_.find(id); outline != outline_models_.end())
                for (const auto& [container, cell] : outline->second.cells) stack.push_back(cell.cell);
        }
        // Pushed in reverse so that the first child is popped first. This happens before the
        // visit, so a change the visitor makes to the child list does not alter this walk.
        stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
        visit(id, *n);
    }
}

void Tree::for_each_nearest_native(NodeId root, const std::function<void(NodeId, const Node&)>& visit) const {
    std::vector<NodeId> stack{root};
    while (!stack.empty()) {
        const NodeId id = stack.back();
        stack.pop_back();
        const Node* n = node(id);
        if (!n) continue;
        // A view ends its branch: what lies inside it is not visited. If the root has a view, it
        // is the only node visited.
        if (n->native_view) visit(id, *n);
        else stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
    }
}

std::vector<NodeId> Tree::native_views_of(NodeId id) const {
    std::vector<NodeId> out;
    for_each_nearest_native(id, [&](NodeId native, const Node&) { out.push_back(native); });
    return out;
}

// Adds to the counter the native views that come before the target and answers whether the target
// was met. A native child counts as one and is not entered, since the views inside it belong to it
// and not to the same parent. The counter keeps its additions when the answer is false.
bool Tree::native_index_before(NodeId subtree, NodeId target, std::size_t& counter) const {
    if (subtree == target) return true;
    const Node* n = node(subtree);
    if (!n) return false;
    for (NodeId child : n->children) {
        if (child == target) return true;
        const Node* c = node(child);
        if (!c) continue;
        if (c->native_view) {
            ++counter;
            continue;
        }
        if (native_index_before(child, target, counter)) return true;
    }
    return false;
}

// Climbs from the target instead of searching downwards, so the cost is the depth and not the size
// of the subtree. A node is in its own subtree.
bool Tree::is_in_subtree(NodeId id, NodeId target) const {
    for (NodeId current = target; const Node* n = node(current); current = n->parent)
        if (current == id) return true;
    return false;
}

// The position the target takes among the native views directly under the ancestor. Say the
// children are a native view and then a plain box with two native views: for the second view in
// the box the first child gives 1 and the box adds 1, so the index is 2. A target not found below
// the ancestor gets the count of all views, the position after the last.
std::size_t Tree::native_index(NodeId ancestor, NodeId target) const {
    std::size_t counter = 0;
    const Node* a = node(ancestor);
    if (!a) return 0;
    for (NodeId child : a->children) {
        if (child == target) break;
        if (is_in_subtree(child, target)) {
            native_index_before(child, target, counter);
            break;
        }
        const Node* c = node(child);
        if (!c) continue;
        if (c->native_view) ++counter;
        else counter += native_views_of(child).size();
    }
    return counter;
}

// Follows a chain of single children down to the first native view. A node with several children
// has no one view to stand for it and ends the search. At most 16 nodes are looked at, the
// starting one included.
std::optional<Tree::Representative> Tree::representative_native(NodeId id) const {
    NodeId current = id;
    for (int examined = 0; examined < 16; ++examined) {
        const Node* n = node(current);
        if (!n) return std::nullopt;
        if (n->native_view) return Representative{*n->native_view, current};
        if (n->children.size() != 1) return std::nullopt;
        current = n->children.front();
    }
    return std::nullopt;
}

// Matches only the top node of a cell, so a caller deeper in a row must climb first. Each call
// searches through the cells of the lists and then of the outlines.
std::optional<NodeId> Tree::row_cell_owner(NodeId cell) const {
    for (const auto& [list, entry] : list_models_)
        for (const auto& [container, row] : entry.cells)
            if (row.cell == cell) return list;
    for (const auto& [outline, entry] : outline_models_)
        for (const auto& [container, row] : entry.cells)
            if (row.cell == cell) return outline;
    return std::nullopt;
}

bool Tree::disabled_by_set(NodeId id) const {
    // With nothing disabled the climb is spared.
    if (disabled_.empty()) return false;
    for (NodeId current = id; const Node* n = node(current); current = n->parent)
        if (disabled_.contains(current)) return true;
    return false;
}

// Unlike set_disabled, which addresses the nearest views only, this also reaches views nested in
// other views.
void Tree::refresh_enabled_subtree(NodeId id) {
    for_each_in_subtree(id, [this](NodeId current, Node& n) {
        if (!n.native_view) return;
        // A node's own flag and the inherited state must both allow it: a button enabled by itself
        // inside a disabled group is sent as disabled.
        bool enabled = n.automation.enabled && !disabled_by_set(current);
        BoxedProps patch = enabled_patch(n.kind, enabled);
        // An empty patch means there is nothing to send for this kind, and the backend is not
        // called.
        if (!patch.empty()) backend_->update_native(*n.native_view, n.kind, patch, std::nullopt);
    });
}

void Tree::invalidate_measure_subtree(NodeId id) {
    // What a node below measures now may change where its parent places it in
    // the slot it keeps.
    for_each_in_subtree(id, [](NodeId, Node& n) {
        n.measure_invalid = true;
        n.needs_arrange = true;
        n.measure_cache.clear();
    });
}

// Drops the measurements from the node up to and including the nearest layout boundary; above it
// nodes are only marked for arranging. With a text in a boundary box under a root, text and box
// are measured again while the root keeps its measurement.
void Tree::invalidate_upward(NodeId start) {
    bool clearing = true;
    for (Node* n = node(start); n; n = node(n->parent)) {
        n->needs_arrange = true;
        if (clearing) {
            n->measure_invalid = true;
            n->measure_cache.clear();
        }
        // Tested after the clearing, so the boundary itself is still measured anew.
        if (n->layout_boundary) clearing = false;
        if (n->parent.is_null()) break;
    }
    layout_dirty_ = true;
}

// For changes of place alone: measurements stay valid all the way up.
void Tree::mark_arrange_upward(NodeId start) {
    for (Node* n = node(start); n; n = node(n->parent)) {
        n->needs_arrange = true;
        if (n->parent.is_null()) break;
    }
    layout_dirty_ = true;
}

void Tree::mark_arrange_subtree(NodeId start) {
    for_each_in_subtree(start, [](NodeId, Node& n) { n.needs_arrange = true; });
}

// Hides the subtree from find_by_element_id without losing the ids. A node without an id is left
// alone, so a second withdrawal does not overwrite what the first put aside.
void Tree::withdraw_element_ids(NodeId id) {
    for_each_in_subtree(id, [](NodeId, Node& n) {
        if (n.element_id) n.withdrawn_element_id = std::exchange(n.element_id, std::nullopt);
    });
}

void Tree::restore_element_ids(NodeId id) {
    for_each_in_subtree(id, [](NodeId, Node& n) {
        // An id given to the node in the meantime wins. The withdrawn one is taken out in both
        // cases, so it cannot return on a later restore.
        if (auto withdrawn = std::exchange(n.withdrawn_element_id, std::nullopt); withdrawn && !n.element_id)
            n.element_id = std::move(withdrawn);
    });
}

// The nearest declaration on the way up decides, and the locale answers when there is none. From
// the top of a row cell the climb goes on at the owning list or outline, so rows follow the
// direction of their list.
bool Tree::resolve_layout_direction(NodeId id) const {
    bool fallback = services::locale_is_rtl();
    if (declared_direction_.empty()) return fallback;
    NodeId current = id;
    while (const Node* n = node(current)) {
        if (auto it = declared_direction_.find(current); it != declared_direction_.end()) return it->second;
        if (!n->parent.is_null()) {
            current = n->parent;
            continue;
        }
        auto owner = row_cell_owner(current);
        if (!owner) return fallback;
        current = *owner;
    }
    return fallback;
}

// Only directions that differ from the locale are recorded, so no entry means the locale's own. In
// a left-to-right locale, applying right to left adds an entry, applying it again does nothing,
// and going back removes the entry.
void Tree::apply_layout_direction(NodeId id, bool right_to_left) {
    bool fallback = services::locale_is_rtl();
    auto it = applied_direction_.find(id);
    if (it != applied_direction_.end() ? it->second == right_to_left : right_to_left == fallback) return;
    if (right_to_left == fallback) applied_direction_.erase(id);
    else applied_direction_[id] = right_to_left;
    if (const Node* n = node(id); n && n->native_view)
        backend_->set_flow_direction(*n->native_view, n->kind, right_to_left);
}

// A node with no gestures recorded answers false, the same as one that has only other kinds.
bool Tree::has_gesture(NodeId id, GestureKind kind) const {
    auto it = gestures_.find(id);
    return it != gestures_.end() && std::ranges::find(it->second, kind) != it->second.end();
}

}  // namespace yat::core
