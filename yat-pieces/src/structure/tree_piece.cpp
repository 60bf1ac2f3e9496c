/*
 * Builds a tree widget from an item source: build_tree fills one shared TreeCore and hands it to a
 * native outline when the platform fully supports one, or to the emulated build otherwise. The
 * native path gives the outline a model whose callbacks answer from the core's rows, then loads
 * the rows, restores expansion and selection, and creates the effects that keep them current. User
 * input comes back through event handlers that turn row ids into application keys. Expansion is
 * recorded in the core's expanded set, and a bound set, when given, decides what that record
 * should hold.
 */
#include "yat/pieces/structure/tree_piece.hpp"

#include <algorithm>
#include <utility>

#include "structure/tree_core.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/outline/outline_operations.hpp"
#include "yat/core/piece/list_bindings.hpp"
#include "yat/core/tree/capability.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::pieces::detail {

// An application callback overrides the row count, so a row can act as a parent while it has no
// child rows yet. An id without a key gives false before the callback is asked.
bool tree_has_children(TreeCore& tree, std::uint64_t id) {
    if (tree.options.has_children_fn) {
        std::optional<std::string> key = tree.rows->key_of(id);
        return key && tree.options.has_children_fn(*key);
    }
    return tree.rows->child_count(id) > 0;
}

// A root row without children is not a section and stays selectable, because the outline model
// takes `unselectable` from this answer.
bool tree_is_section(TreeCore& tree, std::uint64_t id) {
    if (!tree.options.sections) return false;
    return tree.rows->parent_of(id) == TreeParent::root() && tree_has_children(tree, id);
}

// Copies the bound set, changes one key and writes the whole set back; false means the binding
// already agreed and nothing was written. With {a} bound, expanding b writes {a, b}, while
// expanding a returns false. The read is untracked so that an effect calling this does not
// subscribe to the binding it writes.
bool write_bound_expansion(TreeCore& tree, const std::string& key, bool expanded) {
    std::set<std::string> keys = reactive::binding_value_untracked(*tree.options.expanded_binding);
    if (keys.contains(key) == expanded) return false;
    if (expanded)
        keys.insert(key);
    else
        keys.erase(key);
    reactive::binding_write(*tree.options.expanded_binding, std::move(keys));
    return true;
}

// Row ids are hashes of keys, so this also yields ids for keys that have no row. Order and
// duplicates are kept.
std::vector<std::uint64_t> tree_ids_of(const std::vector<std::string>& keys) {
    std::vector<std::uint64_t> ids;
    ids.reserve(keys.size());
    for (const std::string& key : keys) ids.push_back(hash_str_default(key));
    return ids;
}

// Ids that no longer have a key are dropped, so the result can be shorter than `ids` and positions
// need not match.
std::vector<std::string> tree_keys_of(TreeCore& tree, const std::vector<std::uint64_t>& ids) {
    std::vector<std::string> keys;
    for (std::uint64_t id : ids)
        if (auto key = tree.rows->key_of(id)) keys.push_back(std::move(*key));
    return keys;
}

namespace {

// True refuses: an unknown row, a parent that is the row itself, cannot take
// children or lies inside the moved subtree; then the application's guard.
bool tree_move_refused(TreeCore& tree, const core::OutlineMoveRequest& request) {
    std::optional<std::string> key = tree.rows->key_of(request.item);
    if (!key) return true;
    std::optional<std::string> parent_key;
    if (request.parent) {
        const std::uint64_t parent = *request.parent;
        if (parent == request.item) return true;
        // Without has_children_fn this also refuses a drop onto a row that has no children at the
        // moment, since the answer is then a row count.
        if (!tree_has_children(tree, parent)) return true;
        // Prevents cycles: with A > B > C, moving A under C finds A among C's ancestors and is
        // refused, as A would otherwise become its own descendant.
        const std::vector<std::uint64_t> above = tree.rows->ancestors(parent);
        if (std::find(above.begin(), above.end(), request.item) != above.end()) return true;
        parent_key = tree.rows->key_of(parent);
        if (!parent_key) return true;
    }
    if (!tree.options.move_guard) return false;
    return tree.options.move_guard(*key, parent_key, request.first, request.second);
}

}  // namespace

// The callbacks look rows up at call time, so after the rows change a reload is enough and the
// model need not be configured again. Yes/no answers are returned as 1 or 0. Expansion is asked
// through `is_expanded`, which leaves the caller to decide where that state is kept.
core::OutlineModel tree_outline_model(const std::shared_ptr<TreeCore>& tree,
                                      std::function<bool(std::uint64_t)> is_expanded) {
    core::OutlineModel model;
    model.child_count = [t = tree](std::optional<std::uint64_t> parent) { return t->rows->child_count(parent); };
    model.child_at = [t = tree](std::optional<std::uint64_t> parent, std::uint64_t position) {
        return t->rows->child_at(parent, position);
    };
    model.has_children = [t = tree](std::uint64_t id) -> std::uint32_t { return tree_has_children(*t, id) ? 1 : 0; };
    model.unselectable = [t = tree](std::uint64_t id) -> std::uint32_t { return tree_is_section(*t, id) ? 1 : 0; };
    model.expanded = [expanded = std::move(is_expanded)](std::uint64_t id) -> std::uint32_t {
        return expanded(id) ? 1 : 0;
    };
    // build_native_tree replaces this empty label when the application supplies row_text_fn.
    model.label = [](std::uint64_t) { return std::string(); };
    model.row_for_key = [t = tree](std::string_view text) -> std::optional<std::uint64_t> {
        if (!t->options.element_id_fn) return std::nullopt;
        // Searches in item order and calls element_id_fn on each row until one matches, so the
        // first row wins when two share an element id.
        for (std::uint64_t id : t->rows->order())
            if (auto key = t->rows->key_of(id); key && t->options.element_id_fn(*key) == text) return id;
        return std::nullopt;
    };
    if (tree->options.movable) {
        model.move_guard = [t = tree](const core::OutlineMoveRequest& request) { return tree_move_refused(*t, request); };
        model.move_apply = [t = tree](const core::OutlineMoveRequest& request) {
            // True means refused here too. Checking again covers a move whose rows or guard answer
            // changed after move_guard was asked.
            if (tree_move_refused(*t, request)) return true;
            // The request is queued before the event is posted because the on_move handler takes
            // `second` from this queue; the event carries just the parent, `first` and the item.
            t->posted_moves.write()->push_back(request);
            core::post_event(t->node, core::ev::OutlineMove{request.parent, request.first, request.item});
            return false;
        };
    }
    return model;
}

// Needs tree->node to be set already. Selection and moves go through a handler that maps ids to
// keys, expansion through a second one that passes the raw row id on.
void attach_tree_handlers(const std::shared_ptr<TreeCore>& tree,
                          std::function<void(std::uint64_t id, bool expanded)> on_expansion) {
    core::OutlineTargets<std::string, std::string> targets;
    targets.item_of = [t = tree](std::uint64_t id) { return t->rows->key_of(id); };
    targets.id_of = [](const std::string& key) { return key; };
    if (tree->options.on_selection)
        targets.on_select = [t = tree](std::vector<std::string> keys) { t->options.on_selection(std::move(keys)); };
    if (tree->options.on_move)
        targets.on_move = [t = tree](std::string key, std::optional<std::string> parent, std::optional<std::uint64_t> before) {
            // These values stand when no request is queued. Otherwise the front entry replaces
            // both; queueing at the back and taking from the front pairs each event with its own
            // request as long as events arrive in posting order.
            std::uint64_t first = before.value_or(0);
            std::uint64_t second = 0;
            {
                // The inner block ends the write access before on_move runs, so the application's
                // callback is not called while the queue is held.
                auto posted = t->posted_moves.write();
                if (!posted->empty()) {
                    first = posted->front().first;
                    second = posted->front().second;
                    posted->pop_front();
                }
            }
            t->options.on_move(key, parent, first, second);
        };
    core::attach_event_handler(tree->node, core::outline_set_handler(targets));
    // Emptied so that the second handler carries expansion alone and does not repeat the selection
    // and move targets.
    targets = {};
    targets.on_expansion = std::move(on_expansion);
    core::attach_event_handler(tree->node, core::outline_callback_handler(targets));
}

namespace {

// The expanded keys the binding holds now, as ids (read untracked).
TreeIdSet bound_expanded_ids(const reactive::BindingCell<std::set<std::string>>& binding, bool tracked) {
    // A tracked read subscribes the running effect to the binding. The expansion effect asks for
    // that; wanted_expansion does not.
    std::set<std::string> keys = tracked ? reactive::binding_value(binding) : reactive::binding_value_untracked(binding);
    TreeIdSet ids;
    for (const std::string& key : keys) ids.insert(hash_str_default(key));
    return ids;
}

// Expands the present ids of `wanted` parents first, then records all of it.
void expand_wanted(TreeCore& tree, TreeIdSet wanted) {
    // Holds the wanted ids that have a row now, each once. Wanted ids without a row are still
    // recorded at the end, so a row that appears with a later reload is expanded then.
    std::vector<std::uint64_t> present;
    // Item order first, so rows of one depth go in a fixed order.
    for (std::uint64_t id : tree.rows->order())
        if (wanted.contains(id) && std::find(present.begin(), present.end(), id) == present.end()) present.push_back(id);
    tree.rows->sort_parents_first(present);
    for (std::uint64_t id : present) core::outline_set_expanded(tree.node, id, true);
    *tree.expanded.write() = std::move(wanted);
}

TreeIdSet wanted_expansion(TreeCore& tree) {
    // The binding takes precedence; the core's own set is the source when no binding was given.
    if (tree.options.expanded_binding) return bound_expanded_ids(*tree.options.expanded_binding, false);
    return *tree.expanded.read();
}

void send_tree_selection(TreeCore& tree) {
    core::outline_set_selection(tree.node, tree_ids_of(tree.options.selection_fn()));
}

// Handles an expansion change reported by the outline. With a binding it writes just the binding,
// and the binding's effect then updates the outline and the recorded set. Without one it does both
// itself. A report that matches the known state returns early, so on_expanded fires for real
// changes alone.
void native_expansion(TreeCore& tree, std::uint64_t id, bool expanded) {
    std::optional<std::string> key = tree.rows->key_of(id);
    if (!key) return;
    if (tree.options.expanded_binding) {
        if (!write_bound_expansion(tree, *key, expanded)) return;
    } else {
        {
            auto set = tree.expanded.write();
            if (set->contains(id) == expanded) return;
            if (expanded)
                set->insert(id);
            else
                set->erase(id);
        }
        // Called after the write access to the set has ended, because the model's `expanded`
        // callback reads the same set.
        core::outline_set_expanded(tree.node, id, expanded);
    }
    if (tree.options.on_expanded) tree.options.on_expanded(*key, expanded);
}

// Each effect uses its first run to subscribe to what it reads and then stops, since
// build_native_tree has already put the initial state into the outline. Later runs do the outline
// work inside untrack, so what that work reads does not become a further trigger.
void create_native_effects(const std::shared_ptr<TreeCore>& tree) {
    reactive::create_effect([t = tree, first = true]() mutable {
        t->rows->from_items();
        if (std::exchange(first, false)) return;
        reactive::untrack([&] {
            // The rows are refreshed above first, as the reload makes the outline ask the model
            // again. Expansion and selection are then applied anew to the reloaded rows.
            core::outline_reload(t->node);
            expand_wanted(*t, wanted_expansion(*t));
            if (t->options.selection_fn) send_tree_selection(*t);
        });
    });
    if (tree->options.expanded_binding) {
        reactive::create_effect([t = tree, first = true]() mutable {
            TreeIdSet now = bound_expanded_ids(*t->options.expanded_binding, true);
            if (std::exchange(first, false)) return;
            reactive::untrack([&] {
                // Works on a copy and sends just the differences: with {1, 2} before and {2, 3}
                // now, 3 is expanded, 1 is collapsed and 2 is left alone.
                const TreeIdSet before = *t->expanded.read();
                for (std::uint64_t id : now)
                    if (!before.contains(id)) core::outline_set_expanded(t->node, id, true);
                for (std::uint64_t id : before)
                    if (!now.contains(id)) core::outline_set_expanded(t->node, id, false);
                *t->expanded.write() = std::move(now);
            });
        });
    }
    if (tree->options.selection_fn) {
        reactive::create_effect([t = tree, first = true]() mutable {
            // Called outside untrack so that the effect follows whatever selection_fn reads.
            std::vector<std::uint64_t> ids = tree_ids_of(t->options.selection_fn());
            if (std::exchange(first, false)) return;
            reactive::untrack([&] { core::outline_set_selection(t->node, std::move(ids)); });
        });
    }
    if (tree->options.reveal_key) {
        reactive::create_effect([t = tree, first = true]() mutable {
            std::optional<std::string> key = t->options.reveal_key();
            // A key that is already set on the first run is not revealed; the effect acts when it
            // runs again with a key.
            if (std::exchange(first, false) || !key) return;
            reactive::untrack([&] {
                const std::uint64_t id = hash_str_default(*key);
                std::vector<std::uint64_t> above = t->rows->ancestors(id);
                // Turns the list round so that outer rows open before inner ones: from [B, A],
                // where A contains B, the loop opens A and then B.
                std::reverse(above.begin(), above.end());
                for (std::uint64_t ancestor : above) {
                    core::outline_set_expanded(t->node, ancestor, true);
                    // Recorded before the binding is written, so the binding's effect finds this
                    // id in both sets and does not expand it a second time.
                    t->expanded.write()->insert(ancestor);
                    if (!t->options.expanded_binding) continue;
                    if (std::optional<std::string> ancestor_key = t->rows->key_of(ancestor))
                        write_bound_expansion(*t, *ancestor_key, true);
                }
                core::outline_reveal_row(t->node, id);
            });
        });
    }
}

NodeId build_native_tree(const NodeId& parent, const std::shared_ptr<TreeCore>& tree) {
    const TreeOptions& o = tree->options;
    const core::TreeNodeProps props{o.style,    o.style_float,          o.indent,  o.sections,
                                    static_cast<bool>(o.selection_fn || o.on_selection), o.multiple_selection,
                                    o.movable};
    tree->node = core::append_native_child(parent, "yat.tree", core::PropsRef::of(props), core::LayoutParams{});
    // The expansion callbacks hold the core weakly. Once it is gone, an expansion event is ignored
    // and a row counts as collapsed.
    std::weak_ptr<TreeCore> weak = tree;
    attach_tree_handlers(tree, [weak](std::uint64_t id, bool expanded) {
        if (auto t = weak.lock()) native_expansion(*t, id, expanded);
    });

    core::OutlineModel model = tree_outline_model(tree, [weak](std::uint64_t id) {
        auto t = weak.lock();
        return t && t->expanded.read()->contains(id);
    });
    // Each cell gets its own scope, created before the content so that whatever the content
    // registers belongs to it. The scope is returned with the cell even when no content was built.
    model.build_row = [t = tree](std::uint64_t id, NodeId cell) -> core::ListCell {
        const ScopeKey scope = reactive::create_child_scope();
        auto content = reactive::with_owner(scope, [&] { return t->rows->build_content(id, cell); });
        if (!content) return {scope, std::make_shared<core::CellContent>()};
        if (t->options.element_id_fn)
            if (auto key = t->rows->key_of(id)) {
                const std::string element = t->options.element_id_fn(*key);
                core::with_tree([&](core::TreeHost& host) { host.set_element_id(cell, element); });
            }
        return {scope, std::make_shared<core::CellContent>(std::move(content->rebind))};
    };
    if (o.row_text_fn)
        model.label = [t = tree](std::uint64_t id) {
            std::optional<std::string> key = t->rows->key_of(id);
            return key ? t->options.row_text_fn(*key) : std::string();
        };
    if (o.menu_fn) {
        // One scope for the menu shown last, whichever row it was for.
        auto menu_scope = std::make_shared<Guarded<std::optional<ScopeKey>>>();
        reactive::on_cleanup([menu_scope] {
            std::optional<ScopeKey> last = std::exchange(*menu_scope->write(), std::nullopt);
            if (last) reactive::dispose_scope(*last);
        });
        model.context_menu = [t = tree, menu_scope](std::uint64_t id) -> std::vector<core::MenuEntry> {
            // An unknown row returns before the previous menu's scope is touched, so that menu's
            // actions stay alive.
            std::optional<std::string> key = t->rows->key_of(id);
            if (!key) return {};
            std::optional<ScopeKey> last = std::exchange(*menu_scope->write(), std::nullopt);
            if (last) reactive::dispose_scope(*last);
            // Placed under the owner saved in build_tree, because this callback runs later, when
            // the building scope need not be the current one.
            const ScopeKey scope = reactive::create_scope_under(t->owner);
            *menu_scope->write() = scope;
            return reactive::with_owner(scope,
                                        [&] { return menu_items_into_entries(t->options.menu_fn(*key)); });
        };
    }
    // The model must be in place and the rows filled before the reload, which asks the model for
    // them. Expansion and selection follow, as they act on loaded rows, and the effects come last
    // because their first runs rely on this state.
    core::outline_configure(tree->node, std::move(model));

    reactive::untrack([&] { tree->rows->from_items(); });
    core::outline_reload(tree->node);
    reactive::untrack([&] {
        expand_wanted(*tree, wanted_expansion(*tree));
        if (o.selection_fn) send_tree_selection(*tree);
    });
    create_native_effects(tree);
    return tree->node;
}

}  // namespace

NodeId build_tree(const NodeId& parent, TreeOptions options, std::shared_ptr<TreeRows> rows) {
    auto tree = std::make_shared<TreeCore>();
    tree->rows = std::move(rows);
    tree->options = std::move(options);
    tree->owner = reactive::current_owner();
    // Sections need their own capability unless multiple selection is on: sections with single
    // selection ask for TreeSections, sections with multiple selection ask for Tree. A level other
    // than Supported leads to the emulated tree.
    const core::Cap cap =
        tree->options.sections && !tree->options.multiple_selection ? core::Cap::TreeSections : core::Cap::Tree;
    if (core::supports(cap) != core::SupportLevel::Supported) return build_emulated_tree(parent, tree);
    return build_native_tree(parent, tree);
}

}  // namespace yat::pieces::detail
