// The tree's record, its construction and destruction, and the structural
// operations: creating, attaching, moving, reordering and destroying nodes while
// the native views follow the logical order.
#include "tree/tree.hpp"

#include <algorithm>
#include <bit>

#include "tree/core_services.hpp"
#include "tree/default_layout.hpp"
#include "yat/core/native_props.hpp"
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
    // Freed in this order on purpose: values held by later tables may still refer
    // to nodes, and the backend goes before the nodes whose views it holds.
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
    NodeId id = nodes_.insert(std::move(node));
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

void Tree::destroy_subtree(NodeId start) {
    std::vector<NodeId> stack{start};
    while (!stack.empty()) {
        NodeId id = stack.back();
        stack.pop_back();

        if (auto it = popovers_.find(id); it != popovers_.end()) {
            NodeId content = it->second;
            popovers_.erase(it);
            std::erase_if(windows_, [&](const WindowEntry& w) { return w.root == content; });
            if (const Node* c = node(content); c && c->native_view) backend_->close_popover(*c->native_view);
            stack.push_back(content);
        }
        context_menus_.erase(id);
        context_menu_providers_.erase(id);
        // A popover whose content is destroyed by itself must not stay listed: every
        // later layout pass would fail on its stale root.
        std::erase_if(windows_, [&](const WindowEntry& w) { return w.root == id && !w.anchor.is_none(); });
        std::erase_if(popovers_, [&](const auto& entry) { return entry.second == id; });
        if (auto it = list_models_.find(id); it != list_models_.end()) {
            auto cells = std::move(it->second.cells);
            list_models_.erase(it);
            for (const auto& cell : cells) {
                services::dispose_scope(cell.content_scope);
                stack.push_back(cell.cell);
            }
        }
        if (auto it = outline_models_.find(id); it != outline_models_.end()) {
            auto cells = std::move(it->second.cells);
            outline_models_.erase(it);
            for (const auto& cell : cells) {
                services::dispose_scope(cell.content_scope);
                stack.push_back(cell.cell);
            }
        }

        auto taken = nodes_.remove(id);
        if (!taken) continue;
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
        // Row cells' views belong to their list.
        if (n.native_view && n.kind != "yat.list_cell") pending_releases_.push_back({n.kind, *n.native_view});
        for (NodeId child : n.children) stack.push_back(child);
    }
}

// ---- Walks --------------------------------------------------------------------------

std::optional<NodeId> Tree::native_ancestor(NodeId start) {
    NodeId last = start;
    for (const Node* n = node(start); n; n = node(n->parent)) {
        if (n->native_view) return start;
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

void Tree::collect_native_roots(NodeId id, std::vector<NodeId>& out) const {
    const Node* n = node(id);
    if (!n) return;
    for (NodeId child : n->children) {
        const Node* c = node(child);
        if (!c) continue;
        if (c->native_view) out.push_back(child);
        else collect_native_roots(child, out);
    }
}

std::vector<NodeId> Tree::native_views_of(NodeId id) const {
    std::vector<NodeId> out;
    const Node* n = node(id);
    if (!n) return out;
    if (n->native_view) out.push_back(id);
    else collect_native_roots(id, out);
    return out;
}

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

bool Tree::is_in_subtree(NodeId id, NodeId target) const {
    for (NodeId current = target; const Node* n = node(current); current = n->parent)
        if (current == id) return true;
    return false;
}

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
        else {
            std::vector<NodeId> roots;
            collect_native_roots(child, roots);
            counter += roots.size();
        }
    }
    return counter;
}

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

std::optional<NodeId> Tree::row_cell_owner(NodeId cell) const {
    for (const auto& [list, state] : list_models_)
        for (const auto& row : state.cells)
            if (row.cell == cell) return list;
    for (const auto& [outline, state] : outline_models_)
        for (const auto& row : state.cells)
            if (row.cell == cell) return outline;
    return std::nullopt;
}

bool Tree::disabled_by_set(NodeId id) const {
    if (disabled_.empty()) return false;
    for (NodeId current = id; const Node* n = node(current); current = n->parent)
        if (disabled_.contains(current)) return true;
    return false;
}

void Tree::refresh_enabled_subtree(NodeId id) {
    std::vector<NodeId> stack{id};
    while (!stack.empty()) {
        NodeId current = stack.back();
        stack.pop_back();
        const Node* n = node(current);
        if (!n) continue;
        if (n->native_view) {
            bool enabled = n->automation.enabled && !disabled_by_set(current);
            BoxedProps patch = enabled_patch(n->kind, enabled);
            if (!patch.empty()) backend_->update_native(*n->native_view, n->kind, patch, std::nullopt);
        }
        // Children in reverse so the walk visits them in order.
        n = node(current);
        if (n)
            for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(*it);
    }
}

void Tree::invalidate_measure_subtree(NodeId id) {
    std::vector<NodeId> stack{id};
    while (!stack.empty()) {
        Node* n = node(stack.back());
        stack.pop_back();
        if (!n) continue;
        n->measure_invalid = true;
        n->measure_cache.clear();
        stack.insert(stack.end(), n->children.begin(), n->children.end());
    }
}

void Tree::invalidate_upward(NodeId start) {
    bool clearing = true;
    for (Node* n = node(start); n; n = node(n->parent)) {
        n->needs_arrange = true;
        if (clearing) {
            n->measure_invalid = true;
            n->measure_cache.clear();
        }
        if (n->layout_boundary) clearing = false;
        if (n->parent.is_null()) break;
    }
    layout_dirty_ = true;
}

void Tree::withdraw_element_ids(NodeId id) {
    std::vector<NodeId> stack{id};
    while (!stack.empty()) {
        Node* n = node(stack.back());
        stack.pop_back();
        if (!n) continue;
        if (n->element_id) n->withdrawn_element_id = std::exchange(n->element_id, std::nullopt);
        stack.insert(stack.end(), n->children.begin(), n->children.end());
    }
}

void Tree::restore_element_ids(NodeId id) {
    std::vector<NodeId> stack{id};
    while (!stack.empty()) {
        Node* n = node(stack.back());
        stack.pop_back();
        if (!n) continue;
        if (auto withdrawn = std::exchange(n->withdrawn_element_id, std::nullopt); withdrawn && !n->element_id)
            n->element_id = std::move(withdrawn);
        stack.insert(stack.end(), n->children.begin(), n->children.end());
    }
}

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

void Tree::apply_layout_direction(NodeId id, bool right_to_left) {
    bool fallback = services::locale_is_rtl();
    auto it = applied_direction_.find(id);
    if (it != applied_direction_.end() ? it->second == right_to_left : right_to_left == fallback) return;
    if (right_to_left == fallback) applied_direction_.erase(id);
    else applied_direction_[id] = right_to_left;
    if (const Node* n = node(id); n && n->native_view)
        backend_->set_flow_direction(*n->native_view, n->kind, right_to_left);
}

bool Tree::has_gesture(NodeId id, GestureKind kind) const {
    auto it = gestures_.find(id);
    return it != gestures_.end() && std::ranges::find(it->second, kind) != it->second.end();
}

// ---- Inspection -----------------------------------------------------------------------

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
    const_cast<SlotMap<Node, NodeId>&>(tree.nodes_).for_each([&](NodeId id, Node&) { out.push_back(id); });
    return out;
}
bool TreeInspector::layout_dirty(const Tree& tree) { return tree.layout_dirty_; }
std::optional<AutomationSnapshot> TreeInspector::automation(const Tree& tree, NodeId node) {
    const Node* n = tree.node(node);
    return n ? std::optional(n->automation) : std::nullopt;
}
std::vector<std::pair<std::string, NativeHandle>> TreeInspector::pending_releases(const Tree& tree) {
    std::vector<std::pair<std::string, NativeHandle>> out;
    for (const auto& r : tree.pending_releases_) out.emplace_back(r.kind, r.view);
    return out;
}

}  // namespace yat::core
