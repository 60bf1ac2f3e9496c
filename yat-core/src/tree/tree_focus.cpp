// Keyboard focus, focus bookkeeping, the application menu bar, static context
// menus and native toolbars. The tree records the static names of the menu and
// toolbar ids it installs, so automation can list them.
#include <utility>

#include "tree/tree.hpp"
#include "yat/base/log.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/element_id/element_id.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/tree/native_props.hpp"

namespace yat::core {

namespace {

constexpr int only_child_limit = 16;  // the node and 15 descendants

struct OnlyChildWalk {
    std::optional<NativeHandle> view;
    bool stale_child = false;  // the walk met a child that is not live
    NodeId native;             // the node of `view`
};

OnlyChildWalk only_child_walk(const Tree& tree, NodeId id) {
    NodeId current = id;
    for (int examined = 0; examined < only_child_limit; ++examined) {
        const Node* n = tree.node(current);
        if (!n) return {std::nullopt, examined > 0, {}};
        if (n->native_view) return {n->native_view, false, current};
        if (n->children.size() != 1) return {};
        current = n->children.front();
    }
    return {};
}

constexpr std::string_view text_field_kind = "yat.text_field";

// The selection of the text field `id` stands for, as its control holds it now.
std::optional<FieldSelection> selection_of_field(const Tree& tree, NativeBackend& backend, NodeId id) {
    const OnlyChildWalk walk = only_child_walk(tree, id);
    if (!walk.view) return std::nullopt;
    const Node* n = tree.node(walk.native);
    if (!n || n->kind != text_field_kind) return std::nullopt;
    return backend.field_selection(*walk.view);
}

}  // namespace

void Tree::register_element_name(std::string_view id) { element_ids_.emplace(element_id_name(id)); }

void Tree::register_menu_names(const std::vector<MenuEntry>& entries) {
    std::vector<std::string> names;
    collect_menu_element_ids(entries, names);
    for (std::string& name : names) element_ids_.insert(std::move(name));
}

void Tree::focus(NodeId id, std::uint8_t flag) {
    if (!contains(id)) return;
    if (auto walk = only_child_walk(*this, id); walk.view) backend_->focus(*walk.view, id.bits(), flag);
}

void Tree::note_focus_leaving(NodeId start) {
    const std::optional<NodeId> focused = focused_node();
    if (!focused || focus_successor_) return;
    bool inside = false;
    NodeId current = *focused;
    for (std::size_t steps = 0; steps <= nodes_.size(); ++steps) {
        const Node* n = node(current);
        if (!n) break;
        if (current == start) {
            inside = true;
            break;
        }
        if (n->parent.is_null() || n->parent == current) break;
        current = n->parent;
    }
    if (!inside) return;
    // The id may sit on the element or on the wrappers a descriptor put around it;
    // an element without one has no successor anyone could name.
    std::optional<std::string> id;
    if (const Node* n = node(*focused); n && n->element_id) id = n->element_id;
    if (!id)
        for (NodeId wrapper : wrapper_chain(*focused))
            if (const Node* w = node(wrapper); w && w->element_id) {
                id = w->element_id;
                break;
            }
    if (!id) return;
    // Read now: the control goes with the subtree, and only it knows its caret.
    focus_successor_ = FocusSuccessor{std::move(*id), selection_of_field(*this, *backend_, *focused)};
}

void Tree::hand_focus_to_successor() {
    if (!focus_successor_) return;
    // Another element took the focus meanwhile (a click, a dialog): it keeps it.
    if (focused_node()) return void(focus_successor_.reset());
    const std::optional<NodeId> successor = find_by_element_id(focus_successor_->element_id);
    if (!successor) return;  // not built yet: a later pass may build it
    const std::optional<FieldSelection> selection = std::exchange(focus_successor_, std::nullopt)->selection;
    focus(*successor, 1);
    // After the focus: a control that takes the focus may place its caret itself.
    const OnlyChildWalk walk = only_child_walk(*this, *successor);
    const Node* field = walk.view ? node(walk.native) : nullptr;
    if (selection && field && field->kind == text_field_kind)
        update_props(walk.native,
                     BoxedProps::make(TextFieldPatch{text_field_patch::Selection{selection->start, selection->end}}),
                     false);
}

void Tree::set_focusable(NodeId id, bool focusable) {
    if (!contains(id)) return;
    const auto walk = only_child_walk(*this, id);
    if (walk.view) {
        backend_->set_focusable(*walk.view, id.bits(), focusable);
        return;
    }
    if (walk.stale_child) return;
    YAT_LOG(warn, "yat_core::tree",
            "set_focusable found no native view under the target node \u2014 the piece will not join the focus "
            "order");
}

void Tree::set_focus_state(NodeId id, bool focused) {
    auto mark = [&](NodeId target) {
        if (Node* n = node(target)) n->automation.focused = focused;
    };
    mark(id);
    for (NodeId wrapper : wrapper_chain(id)) mark(wrapper);
    // Down the only-child chain to the next native node: a native node's focus
    // stands for the single-child wrappers inside it.
    NodeId current = id;
    for (int moves = only_child_limit; moves > 0; --moves) {
        const Node* c = node(current);
        if (!c) break;
        if (c->native_view && current != id) {
            mark(current);
            break;
        }
        if (c->children.size() != 1) break;
        current = c->children.front();
        mark(current);
    }
    record_focus(id, focused);
}

void Tree::set_menu_bar(std::vector<MenuEntry> entries) {
    register_menu_names(entries);
    backend_->set_menu_bar(entries);
}

void Tree::context_menu(NodeId id, std::vector<MenuEntry> entries) {
    std::optional<NodeId> target;
    if (const auto views = native_views_of(id); !views.empty()) target = views.front();
    if (!target) {
        YAT_LOG(warn, "yat_core::tree", "context_menu on a subtree with no native view \u2014 menu dropped");
        return;
    }
    register_menu_names(entries);
    context_menus_[id] = entries;
    context_menus_[*target] = entries;
    if (const Node* t = node(*target); t && t->native_view)
        backend_->set_context_menu(*t->native_view, target->bits(), entries);
}

bool Tree::set_toolbar_items(NodeId id, std::vector<ToolbarChange> changes) {
    const Node* n = node(id);
    if (!n || !n->native_view) return false;
    for (const ToolbarChange& change : changes)
        if (const auto* insert = std::get_if<ToolbarChange::InsertItem>(&change.value))
            register_element_name(insert->item.id);
    return backend_->set_toolbar_items(*n->native_view, changes);
}

bool Tree::update_toolbar(NodeId id, ToolbarUpdate update) {
    const Node* n = node(id);
    if (!n || !n->native_view) return false;
    backend_->update_toolbar(*n->native_view, update);
    return true;
}

bool Tree::bind_sidebar_toggle(NodeId id) {
    // Only the platform knows whether the view hosts a window with a sidebar toggle.
    const Node* n = node(id);
    return n && n->native_view && backend_->bind_sidebar_toggle(*n->native_view);
}

}  // namespace yat::core
