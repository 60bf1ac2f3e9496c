// The tree's record, its construction and destruction, and the structural
// operations: creating, attaching, moving, reordering and destroying nodes while
// the native views follow the logical order.
#include "tree/tree.hpp"

#include <algorithm>
#include <bit>

#include "tree/core_services.hpp"
#include "yat/core/layout/default_container_layout.hpp"
#include "yat/core/layout/protocol.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/spec/keys.hpp"

namespace yat::core {

namespace {

// What the automation queries read of a node, taken from its creation props.
void capture_automation_state(AutomationSnapshot& state, std::string_view kind, PropsRef props) {
    if (kind == "yat.label") {
        if (const auto* p = props.get<LabelProps>()) {
            state.text = p->text;
            state.label_font = p->font.words();
        }
    } else if (kind == "yat.nav_menu") {
        if (const auto* p = props.get<NavMenuProps>()) {
            state.index_value = p->selected;
            state.value = p->selected ? static_cast<double>(*p->selected) : 0.0;
        }
    } else if (kind == "yat.button") {
        if (const auto* p = props.get<ButtonProps>()) {
            state.text = p->title;
            state.enabled = p->enabled;
            state.state = p->prominent;
        }
    } else if (kind == "yat.toggle") {
        if (const auto* p = props.get<ToggleProps>()) {
            state.state = p->on;
            state.enabled = p->enabled;
        }
    } else if (kind == "yat.slider") {
        if (const auto* p = props.get<SliderProps>()) {
            state.value = p->value;
            state.enabled = p->enabled;
        }
    } else if (kind == "yat.text_field") {
        if (const auto* p = props.get<TextFieldProps>()) {
            state.text = p->text;
            state.enabled = p->enabled;
        }
    } else if (kind == "yat.progress") {
        if (const auto* p = props.get<ProgressProps>()) {
            state.state = !p->value.has_value();
            state.value = p->value.value_or(0.0);
        }
    } else if (kind == "yat.picker") {
        if (const auto* p = props.get<PickerProps>()) {
            state.index_value = p->selected;
            state.value = static_cast<double>(p->selected);
            state.text = p->selected < p->labels.size() ? p->labels[p->selected] : std::string();
            state.items = p->labels;
            state.enabled = p->enabled;
        }
    } else if (kind == "yat.text_area") {
        if (const auto* p = props.get<TextAreaProps>()) state.text = p->text;
    }
}

void erase_all(std::vector<NodeId>& list, NodeId id) { std::erase(list, id); }

}  // namespace

std::unique_ptr<TreeHost> tree_new(std::unique_ptr<NativeBackend> backend, NativeHandle main_root_view, double width,
                                   double height) {
    return std::make_unique<Tree>(std::move(backend), main_root_view, width, height);
}

const Tree* as_tree(const TreeHost& host) noexcept { return dynamic_cast<const Tree*>(&host); }

Tree::Tree(std::unique_ptr<NativeBackend> backend, NativeHandle main_root_view, double width, double height)
    : backend_(std::move(backend)) {
    Node root;
    root.native_view = main_root_view;
    root.kind = "yat.container";
    root.layout = default_container_layout();
    root.owner = services::root_scope();
    root.layout_boundary = true;
    root.automation.enabled = false;
    NodeId root_id = nodes_.insert(std::move(root));
    windows_.push_back({root_id, NodeId::none(), width, height});
}

Tree::~Tree() {
    // The tree's own release order; members alone would go last to first. No
    // backend operation runs: views still listed for release stay unreleased.
    popovers_.clear();
    element_ids_.clear();
    backend_.reset();
    nodes_ = SlotMap<Node, NodeId>();
    windows_.clear();
    event_handlers_.clear();
    gestures_.clear();
    disabled_.clear();
    hit_slop_.clear();
    drop_targets_.clear();
    input_routes_.clear();
    node_pairs_.clear();
    pending_releases_.clear();
    list_models_.clear();
    outline_models_.clear();
    context_menus_.clear();
    context_menu_providers_.clear();
    declared_direction_.clear();
    applied_direction_.clear();
    placed_every_pass_.clear();
}

// ---- Nodes and structure ------------------------------------------------------------

NodeId Tree::create_node(std::string_view kind, PropsRef props, std::shared_ptr<Layout> layout, LayoutParams params,
                         bool native_view, bool layout_boundary, ScopeKey owner) {
    Node node;
    node.kind = std::string(kind);
    node.layout = std::move(layout);
    node.layout_params = params;
    node.layout_boundary = layout_boundary;
    node.owner = owner;
    capture_automation_state(node.automation, kind, props);
    const bool placed_every_pass = node.layout && node.layout->places_by_unmarked_state();
    NodeId id = nodes_.insert(std::move(node));
    if (placed_every_pass) placed_every_pass_.push_back(id);
    if (native_view) {
        NativeHandle view = backend_->create_view(kind, props, id.bits());
        // The backend may not touch the arena, so the slot is still where it was.
        nodes_.at(id).native_view = view;
    }
    return id;
}

void Tree::append_child(NodeId parent, NodeId child) {
    const Node* p = node(parent);
    attach_child(parent, child, p ? p->children.size() : 0);
}

void Tree::insert_child(NodeId parent, NodeId child, std::size_t index) { attach_child(parent, child, index); }

void Tree::attach_child(NodeId parent, NodeId child, std::size_t index) {
    // Both ends are checked before the parent's list changes, so a failed attach
    // leaves no stale entry behind.
    Node* p = node(parent);
    if (!p) panic("attach to missing parent");
    Node* c = node(child);
    if (!c) panic("attach missing child");
    // A node listed under two parents would make every loop that clears the first
    // parent's children spin forever.
    if (const Node* old = node(c->parent); old && std::ranges::find(old->children, child) != old->children.end())
        panic("attach child that already has a parent");
    p->children.insert(p->children.begin() + static_cast<std::ptrdiff_t>(std::min(index, p->children.size())),
                       child);
    c->parent = parent;
    // Laid out before, elsewhere: what it placed there may read otherwise here
    // (the direction it inherits), so all of it is placed again.
    if (c->frame) mark_arrange_subtree(child);

    if (!disabled_.empty() && disabled_by_set(child)) refresh_enabled_subtree(child);

    if (auto ancestor = native_ancestor(parent)) {
        NativeHandle ancestor_view = *nodes_.at(*ancestor).native_view;
        for (NodeId native : native_views_of(child)) {
            std::size_t position = native_index(*ancestor, native);
            backend_->insert_view(ancestor_view, *nodes_.at(native).native_view, position);
        }
    }
    invalidate_upward(parent);
}

bool Tree::reparent(NodeId id, NodeId new_parent) {
    Node* n = node(id);
    if (!n || !contains(new_parent)) return false;
    NodeId old_parent = n->parent;
    if (old_parent == new_parent) return true;
    for (const auto& window : windows_)
        if (window.root == id) return false;
    if (is_in_subtree(id, new_parent)) return false;

    // Only an attached node has native views inserted anywhere.
    if (contains(old_parent)) {
        if (auto ancestor = native_ancestor(old_parent)) {
            NativeHandle view = *nodes_.at(*ancestor).native_view;
            for (NodeId native : native_views_of(id)) backend_->remove_view(view, *nodes_.at(native).native_view);
        }
        erase_all(nodes_.at(old_parent).children, id);
        invalidate_upward(old_parent);
    }
    layout_dirty_ = true;
    nodes_.at(id).parent = NodeId::null();
    attach_child(new_parent, id, nodes_.at(new_parent).children.size());
    layout_dirty_ = true;
    return true;
}

void Tree::filter_live_nodes(std::vector<NodeId> nodes) {
    // Gathers the live native views and drops them: the operation has no effect.
    std::vector<NativeHandle> views;
    for (NodeId id : nodes)
        if (const Node* n = node(id); n && n->native_view) views.push_back(*n->native_view);
}

void Tree::set_children(NodeId id, std::vector<NodeId> requested) {
    Node* n = node(id);
    if (!n) {
        layout_dirty_ = true;
        return;
    }
    // Each entry names the direct child it stands for: itself, or the ancestor of
    // it that is a child of this node (a row wrapped in decorators answers its inner
    // node). Entries that are stale or belong elsewhere are dropped.
    std::vector<NodeId> children;
    children.reserve(requested.size());
    for (NodeId entry : requested) {
        NodeId current = entry;
        for (const Node* c = node(current); c; c = node(current)) {
            if (c->parent == id) {
                if (std::ranges::find(children, current) == children.end()) children.push_back(current);
                break;
            }
            current = c->parent;
        }
    }
    if (children == n->children) return;

    // Children the new list leaves out stay attached in the old order after the
    // listed ones, so no node loses its parent's entry.
    for (NodeId old : n->children)
        if (node(old) && std::ranges::find(children, old) == children.end()) children.push_back(old);

    // The native views move with the order, so z-order and focus order follow the tree.
    auto ancestor = native_ancestor(id);
    if (ancestor) {
        NativeHandle ancestor_view = *nodes_.at(*ancestor).native_view;
        for (NodeId child : n->children)
            for (NodeId native : native_views_of(child))
                backend_->remove_view(ancestor_view, *nodes_.at(native).native_view);
    }
    nodes_.at(id).children = std::move(children);
    if (ancestor) {
        NativeHandle ancestor_view = *nodes_.at(*ancestor).native_view;
        for (NodeId child : nodes_.at(id).children)
            for (NodeId native : native_views_of(child))
                backend_->insert_view(ancestor_view, *nodes_.at(native).native_view, native_index(*ancestor, native));
    }
    invalidate_upward(id);
}

void Tree::remove_node(NodeId id) { detach_and_destroy(id); }

bool Tree::contains(NodeId id) { return nodes_.contains(id); }

void Tree::request_layout() { layout_dirty_ = true; }

NodeId Tree::main_root() { return main_window().root; }

WindowEntry& Tree::main_window() {
    if (windows_.empty()) panic("index out of bounds: the tree has no window entry");
    return windows_.front();
}

void Tree::detach_and_destroy(NodeId id) {
    const Node* n = node(id);
    NodeId parent = n ? n->parent : NodeId::null();
    if (Node* p = node(parent)) erase_all(p->children, id);
    std::optional<NativeHandle> ancestor_view;
    if (!parent.is_null())
        if (auto ancestor = native_ancestor(parent)) ancestor_view = nodes_.at(*ancestor).native_view;
    if (ancestor_view && n)
        for (NodeId native : native_views_of(id)) backend_->remove_view(*ancestor_view, *nodes_.at(native).native_view);
    destroy_subtree(id);
    if (!parent.is_null()) invalidate_upward(parent);
    layout_dirty_ = true;
}

void Tree::discard_row_cell(NodeId cell, ScopeKey content_scope) {
    services::dispose_scope(content_scope);
    end_cell_scope(cell);
    detach_and_destroy(cell);
}

void Tree::discard_replaced_cell(NodeId old_cell, ScopeKey old_scope, NodeId new_cell, ScopeKey new_scope) {
    if (old_scope != new_scope) services::dispose_scope(old_scope);
    if (old_cell == new_cell) return;
    end_cell_scope(old_cell);
    detach_and_destroy(old_cell);
}

void Tree::end_cell_scope(NodeId cell) {
    // Binding made this scope for the cell node alone; it ends with the node.
    const Node* n = node(cell);
    if (n && n->kind == "yat.list_cell" && n->owner != services::root_scope()) services::dispose_scope(n->owner);
}

void Tree::destroy_subtree(NodeId start) {
    note_focus_leaving(start);
    // A popover's content is a window root, not a child: it ends after the subtree.
    std::vector<NodeId> popover_contents;
    auto forget = [&](NodeId id) {
        if (auto it = popovers_.find(id); it != popovers_.end()) {
            NodeId content = it->second;
            popovers_.erase(it);
            std::erase_if(windows_, [&](const WindowEntry& w) { return w.root == content; });
            if (const Node* c = node(content); c && c->native_view) backend_->close_popover(*c->native_view);
            popover_contents.push_back(content);
        }
        context_menus_.erase(id);
        context_menu_providers_.erase(id);
        // A popover whose content is destroyed by itself must not stay listed: every
        // later layout pass would fail on its stale root.
        std::erase_if(windows_, [&](const WindowEntry& w) { return w.root == id && !w.anchor.is_none(); });
        std::erase_if(popovers_, [&](const auto& entry) { return entry.second == id; });
        // A list or outline owns its row cells: their contents end with it (the walk
        // takes the cells' nodes).
        auto end_cells = [&](auto& models) {
            auto it = models.find(id);
            if (it == models.end()) return;
            auto entry = std::move(it->second);
            models.erase(it);
            for (const auto& [container, cell] : entry.cells) {
                services::dispose_scope(cell.content_scope);
                end_cell_scope(cell.cell);
            }
        };
        end_cells(list_models_);
        end_cells(outline_models_);
    };
    if (!node(start)) forget(start);  // what is still filed under an ended node goes too
    for_each_in_subtree(
        start,
        [&](NodeId id, Node&) {
            forget(id);
            auto taken = nodes_.remove(id);
            if (!taken) return;
            Node& n = *taken;
            event_handlers_.erase(id);
            gestures_.erase(id);
            disabled_.erase(id);
            hit_slop_.erase(id);
            drop_targets_.erase(id);
            services::forget_node(id);
            input_routes_.erase(id);
            node_pairs_.erase(id);
            declared_direction_.erase(id);
            applied_direction_.erase(id);
            spec::view_flags_forget(id.bits());
            if (n.transition && transition_count_ > 0) --transition_count_;
            // Row cells' views belong to their list and outlive the cell: its content
            // leaves the container now, while the content's views are still live, or
            // the container (or the next one the list makes at its recycled handle)
            // would still count the released views among its children.
            if (n.native_view && n.kind == "yat.list_cell") {
                for (NodeId child : n.children)
                    for (NodeId native : native_views_of(child))
                        backend_->remove_view(*n.native_view, *nodes_.at(native).native_view);
                return;
            }
            if (n.native_view) pending_releases_.push_back({n.kind, *n.native_view});
        },
        RowCells::walked);
    for (NodeId content : popover_contents) destroy_subtree(content);
}

}  // namespace yat::core
