// Automation queries and captures: what the automation engine, the conformance
// runner and a few core modules read of the live tree. Nothing here changes the
// tree; a stale node answers its none value. Captures only forward: rendering
// and its temporary files are the backend's.
#include "tree/core_services.hpp"
#include "tree/tree.hpp"
#include "yat/core/dispatch/dispatch.hpp"

namespace yat::core {

// A stale id and a leaf both answer 0, so the count alone does not tell whether the node still
// exists.
std::size_t Tree::child_count(NodeId id) {
    const Node* n = node(id);
    return n ? n->children.size() : 0;
}

std::optional<NodeId> Tree::first_child(NodeId id) {
    const Node* n = node(id);
    if (!n || n->children.empty()) return std::nullopt;
    return n->children.front();
}

// A root may hold a null parent or name itself as its parent. Both forms answer no parent, so a
// caller that climbs with this comes to an end.
std::optional<NodeId> Tree::parent(NodeId id) {
    const Node* n = node(id);
    if (!n || n->parent.is_null() || n->parent == id) return std::nullopt;
    return n->parent;
}

std::optional<std::string> Tree::kind(NodeId id) {
    const Node* n = node(id);
    return n ? std::optional(n->kind) : std::nullopt;
}

std::optional<std::string> Tree::node_element_id(NodeId id) {
    const Node* n = node(id);
    return n ? n->element_id : std::nullopt;
}

std::optional<NativeHandle> Tree::native_handle(NodeId id) {
    const Node* n = node(id);
    return n ? n->native_view : std::nullopt;
}

std::optional<Rect> Tree::frame(NodeId id) {
    const Node* n = node(id);
    return n ? n->frame : std::nullopt;
}

// The stored record is only the starting point. The copy is overlaid with what the node itself
// does not hold: a disabled state that may come from an ancestor, and the mask of a secure field.
// An empty secure field stays empty, so automation can still tell it from a filled one.
std::optional<AutomationSnapshot> Tree::automation_snapshot(NodeId id) {
    const Node* n = node(id);
    if (!n) return std::nullopt;
    AutomationSnapshot snapshot = n->automation;
    // set_disabled records ids in the tree's set and leaves the node's own flag alone, so the set
    // has to be asked here.
    if (disabled_by_set(id)) snapshot.enabled = false;
    // A password field shows a mask, to automation as on screen: the typed text
    // is the secret.
    if (n->secure_entry && !snapshot.text.empty()) snapshot.text = secure_text_mask;
    return snapshot;
}

std::optional<AccessibilityRecord> Tree::spec_snapshot(NodeId id) {
    const Node* n = node(id);
    return n ? std::optional(n->accessibility) : std::nullopt;
}

std::optional<NativeState> Tree::native_state(NodeId id) {
    const Node* n = node(id);
    if (!n || !n->native_view) return std::nullopt;
    return backend_->native_state(*n->native_view);
}

// Climbs from the node to its root and folds in what the backend reports for each native view on
// the way. An opacity of 0.5 inside an ancestor at 0.8 gives 0.4; translations of (10, 0) and (0,
// 5) give (10, 5). A property that no view reports stays empty rather than taking a default.
std::optional<DisplayedState> Tree::displayed_state(NodeId id) {
    if (!contains(id)) return std::nullopt;
    DisplayedState shown;
    bool first = true;
    NodeId current = id;
    while (const Node* n = node(current)) {
        if (n->native_view) {
            const DisplayedState here = backend_->displayed_properties(*n->native_view);
            // Opacities multiply and translations add up the native ancestors; the
            // background is the node's own; the nearest reported bounds win.
            if (here.opacity) shown.opacity = shown.opacity.value_or(1.0) * *here.opacity;
            if (here.translation) {
                const Point sum = shown.translation.value_or(Point{});
                shown.translation = Point{sum.x + here.translation->x, sum.y + here.translation->y};
            }
            if (first) shown.background = here.background;
            if (!shown.bounds) shown.bounds = here.bounds;
        }
        // Cleared even when the node has no native view. An ancestor's background is therefore not
        // passed off as the node's own.
        first = false;
        if (n->parent.is_null() || n->parent == current) break;
        current = n->parent;
    }
    return shown;
}

std::vector<NodeId> Tree::all_nodes() {
    std::vector<NodeId> out;
    nodes_.for_each([&](NodeId id, Node&) { out.push_back(id); });
    return out;
}

// Element ids may repeat across windows. The first match in the active window wins, or in the main
// window when none is active; otherwise the first match found anywhere answers, even one that
// belongs to no window.
std::optional<NodeId> Tree::find_by_element_id(std::string id) {
    std::optional<NodeId> scope = services::active_window_root();
    if (!scope) scope = main_window().root;
    // Climbs to the root of the window that shows the node. A row cell has no parent link to its
    // list, so at the top of a cell the climb goes on from the list or outline that owns it.
    auto window_of = [&](NodeId start) -> std::optional<NodeId> {
        NodeId current = start;
        // A climb without a cycle visits at most as many nodes as the tree holds, so this bound
        // ends a looping chain with no window instead of hanging.
        for (std::size_t steps = 0; steps <= nodes_.size(); ++steps) {
            const Node* n = node(current);
            if (!n) return std::nullopt;
            for (const auto& w : windows_)
                if (w.root == current) return current;
            if (!n->parent.is_null() && n->parent != current) {
                current = n->parent;
            } else if (auto owner = row_cell_owner(current)) {
                current = *owner;
            } else {
                return std::nullopt;
            }
        }
        return std::nullopt;
    };
    std::optional<NodeId> first;
    std::optional<NodeId> in_scope;
    nodes_.for_each([&](NodeId candidate, Node& n) {
        // The id is compared before the climb, so only matching nodes pay for window_of. Once a
        // match in scope is held, later ones are passed over.
        if (in_scope || n.element_id != id) return;
        if (window_of(candidate) == scope) in_scope = candidate;
        else if (!first) first = candidate;
    });
    return in_scope ? in_scope : first;
}

// The id only guards the answer: with a live native view behind it, the result is whether any
// popup is open, not one tied to this node.
bool Tree::toolbar_query(NodeId id) {
    const Node* n = node(id);
    return n && n->native_view && backend_->any_popup_open();
}

// Takes no picture: it only reports whether the window can still be captured. No window, or the
// main one, succeeds without a look at the node; another window needs a live root with a native
// view.
CheckpointResult Tree::capture_checkpoint(std::optional<NodeId> window) {
    const NodeId main = main_window().root;
    if (!window || *window == main) return {};
    if (const Node* n = node(*window); n && n->native_view) return {};
    return std::unexpected(std::string("window is gone"));
}

void Tree::set_system_back_enabled(bool enabled) { backend_->set_system_back_enabled(enabled); }

CaptureResult Tree::capture_window(NodeId) { return backend_->capture_window(); }

CaptureResult Tree::capture_window_alt(NodeId window) { return capture_window(window); }

// Without a native view under the main window there is nothing to draw, and the backend is not
// asked.
std::optional<std::vector<std::uint8_t>> Tree::capture_in_process() {
    const Node* root = node(main_window().root);
    if (!root || !root->native_view) return std::nullopt;
    return backend_->capture_in_process();
}

}  // namespace yat::core
