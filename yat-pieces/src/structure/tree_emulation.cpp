// The outline emulated on a list of its visible rows, for hosts without a native
// one: each row indented by its depth behind a disclosure glyph, expansion kept
// by row id (or by key in the binding), selection, section headers and reveal
// rebuilt on the list.
#include <algorithm>
#include <utility>

#include "structure/tree_core.hpp"
#include "yat/core/list/list_operations.hpp"
#include "yat/core/outline/outline_operations.hpp"
#include "yat/core/piece/modifiers.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/pieces/containers/boxed_stack.hpp"
#include "yat/pieces/leaves/empty_piece.hpp"
#include "yat/pieces/leaves/label.hpp"
#include "yat/pieces/structure/list.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/posters.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::pieces::detail {

namespace {

// Used when the options give no indent: a row at depth 2 is then inset by 28.
constexpr double default_tree_indent = 14.0;

// The emulation's own state beside the core's.
struct Emulation {
    std::shared_ptr<TreeCore> core;
    reactive::Signal<std::vector<std::uint64_t>> selection;  // ids the user selected
    reactive::Signal<std::uint64_t> header;                  // bumped by every header selection
    reactive::Signal<std::optional<std::uint64_t>> current;  // the row the list selects and shows
    std::shared_ptr<const TreeRowSource> shown;              // a row the list only scrolls to
    double indent = default_tree_indent;
};

// With a binding, an id without a key counts as collapsed. Without one, the signal is read with
// get(), which subscribes a surrounding effect to the expansion; callers that must not depend on
// it wrap the call in untrack.
bool emulated_is_expanded(TreeCore& tree, std::uint64_t id) {
    if (tree.options.expanded_binding) {
        std::optional<std::string> key = tree.rows->key_of(id);
        std::set<std::string> keys = reactive::binding_value(*tree.options.expanded_binding);
        return key && keys.contains(*key);
    }
    return tree.expansion->get().contains(id);
}

void emulated_set_expanded(TreeCore& tree, std::uint64_t id, bool expanded) {
    // A request that matches the present state ends here, so on_expanded is told of changes, not
    // of repeats.
    if (emulated_is_expanded(tree, id) == expanded) return;
    std::optional<std::string> key = tree.rows->key_of(id);
    // Both the binding and on_expanded speak in keys, so an id without one changes nothing.
    if (!key) return;
    if (tree.options.expanded_binding) {
        write_bound_expansion(tree, *key, expanded);
    } else {
        tree.expansion->update([&](std::set<std::uint64_t>& ids) {
            if (expanded)
                ids.insert(id);
            else
                ids.erase(id);
        });
    }
    if (tree.options.on_expanded) tree.options.on_expanded(*key, expanded);
}

std::vector<VisibleTreeRow> emulated_visible_rows(const std::shared_ptr<TreeCore>& tree) {
    tree->rows->from_items();
    // The walk asks emulated_is_expanded, so the list that takes its items from here also follows
    // the expansion signal.
    return tree->rows->visible_rows([&](std::uint64_t id) { return emulated_is_expanded(*tree, id); });
}

// Positions among the visible rows of the selected rows that are not headers.
std::vector<std::uint64_t> selected_visible_rows(const Emulation& e) {
    // The caller's selection_fn wins over the ids kept from the user's own selection. With rows A,
    // B, C, where B and C are wanted and B is a header, the result is {2}. A wanted row under a
    // collapsed parent is not visible and yields no position.
    std::vector<std::uint64_t> wanted =
        e.core->options.selection_fn ? tree_ids_of(e.core->options.selection_fn()) : e.selection.get();
    const std::vector<VisibleTreeRow> rows = emulated_visible_rows(e.core);
    std::vector<std::uint64_t> out;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (std::find(wanted.begin(), wanted.end(), rows[i].id) != wanted.end() && !tree_is_section(*e.core, rows[i].id))
            out.push_back(i);
    return out;
}

// The glyph before a row: "▼" expanded, "▶" collapsed, nothing without children.
std::string disclosure_glyph(TreeCore& tree, std::uint64_t id) {
    if (!tree_has_children(tree, id)) return std::string();
    return emulated_is_expanded(tree, id) ? "\u25BC" : "\u25B6";
}

// A row's content, built through the tree's rows; an unknown row is empty.
class TreeRowContent final : public core::Piece {
public:
    TreeRowContent(std::shared_ptr<TreeCore> tree, std::uint64_t id, std::shared_ptr<std::function<void(std::uint64_t)>> rebind)
        : tree_(std::move(tree)), id_(id), rebind_(std::move(rebind)) {}
    NodeId build(const NodeId& parent) override {
        // build can return only a node, so the content's rebind function leaves through the shared
        // slot, where TreeRowCell finds it when the cell changes rows. For an unknown row the slot
        // stays empty.
        std::optional<TreeRows::Content> content = tree_->rows->build_content(id_, parent);
        if (!content) return core::build_boxed_piece(empty_piece(), parent);
        *rebind_ = std::move(content->rebind);
        return content->node;
    }

private:
    std::shared_ptr<TreeCore> tree_;
    std::uint64_t id_;
    std::shared_ptr<std::function<void(std::uint64_t)>> rebind_;
};

// One emulated row: the glyph and the content, inset by depth × indent.
class TreeRowCell final : public core::Piece {
public:
    TreeRowCell(std::shared_ptr<Emulation> e, reactive::Signal<VisibleTreeRow> row) : e_(std::move(e)), row_(row) {}

    NodeId build(const NodeId& parent) override {
        // Read untracked so that building does not subscribe the caller to the row; the glyph and
        // the effect below do their own tracking.
        const VisibleTreeRow first = row_.get_untracked();
        std::shared_ptr<TreeCore> tree = e_->core;
        // Shared with the inset container, so the effect can change the depth without rebuilding
        // the cell.
        auto depth = core::make_shared_cell<double>(static_cast<double>(first.depth));
        auto rebind = std::make_shared<std::function<void(std::uint64_t)>>();

        std::vector<core::BoxedPiece> children;
        // The glyph is computed from the row signal and the expansion, so it updates itself when
        // the cell is reused or the row opens. The content beside it is built for the first row
        // and has to be moved on by rebind.
        children.push_back(std::make_unique<Label>(
            computed([tree, row = row_] { return disclosure_glyph(*tree, row.get().id); })));
        children.push_back(std::make_unique<TreeRowContent>(tree, first.id, rebind));
        auto stack = std::make_unique<BoxedStack>();
        stack->children = std::move(children);
        stack->spacing = 4.0;
        stack->axis = core::StackAxis::horizontal;
        auto inset = std::make_unique<InsetContainer>();
        inset->value = depth;
        inset->child = std::move(stack);
        inset->factor = e_->indent;
        core::BoxedPiece cell = std::move(inset);
        if (tree->options.menu_fn) {
            core::ContextMenuProvider menu = std::make_shared<const std::function<std::vector<core::MenuEntry>(double, double)>>(
                [tree, row = row_](double, double) -> std::vector<core::MenuEntry> {
                    // The key is looked up when the menu is asked for, so a reused cell offers the
                    // menu of the row it holds now, not of the row it was built for.
                    std::optional<std::string> key = tree->rows->key_of(row.get_untracked().id);
                    if (!key) return {};
                    return menu_items_into_entries(tree->options.menu_fn(*key));
                });
            cell = core::modifier::context_menu(std::move(menu))(std::move(cell));
        }
        const NodeId node = core::build_boxed_piece(std::move(cell), parent);
        set_row_element_id(*tree, node, first.id);
        core::with_tree([&](core::TreeHost& host) { host.mark_tweaked(node); });

        // The list points this cell at another row by writing the row signal.
        reactive::create_effect([tree, row = row_, depth, rebind, node, first = true]() mutable {
            // This read comes before the first-run test because it is what subscribes the effect.
            // The first run then stops, as the build above has already set the cell up for that
            // row.
            const VisibleTreeRow now = row.get();
            if (std::exchange(first, false)) return;
            // Untracked so that whatever rebind or element_id_fn reads does not become a reason to
            // run again. The slot is tested first, since calling an empty std::function throws.
            reactive::untrack([&] {
                if (*rebind) (*rebind)(now.id);
                *depth->write() = static_cast<double>(now.depth);
                set_row_element_id(*tree, node, now.id);
                // The depth was written through a shared cell, not a signal, so the new inset
                // needs an explicit layout request.
                core::with_tree([&](core::TreeHost& host) {
                    host.mark_needs_layout(node);
                    host.request_layout();
                });
            });
        });
        return node;
    }

private:
    static void set_row_element_id(TreeCore& tree, NodeId node, std::uint64_t id) {
        if (!tree.options.element_id_fn) return;
        std::optional<std::string> key = tree.rows->key_of(id);
        // Without a key the node keeps the element id it had.
        if (!key) return;
        const std::string element = tree.options.element_id_fn(*key);
        core::with_tree([&](core::TreeHost& host) { host.set_element_id(node, element); });
    }

    std::shared_ptr<Emulation> e_;
    reactive::Signal<VisibleTreeRow> row_;
};

// One header among the keys voids the whole change: the stored selection stays and on_selection is
// not called. Bumping the counter wakes the effect in build_emulated_tree, which puts the earlier
// rows back. A counter changes on every header selection, so a second one in a row is noticed too.
void on_rows_selected(Emulation& e, const std::vector<std::string>& list_keys) {
    const std::vector<std::uint64_t> ids = tree_ids_of(list_keys);
    for (std::uint64_t id : ids)
        if (tree_is_section(*e.core, id)) {
            e.header.set(e.header.get_untracked() + 1);
            return;
        }
    e.selection.set(ids);
    if (e.core->options.on_selection) e.core->options.on_selection(tree_keys_of(*e.core, ids));
}

}  // namespace

// Builds a list of the visible rows and then configures an outline on the same node, so both kinds
// of operation address one node. The order matters: the signals come first because the list's
// callbacks read them, and the outline model needs tree->node, which is set once the list is
// built.
NodeId build_emulated_tree(const NodeId& parent, const std::shared_ptr<TreeCore>& tree) {
    // Must exist before the list asks for its items: without a binding, emulated_is_expanded uses
    // the optional unchecked.
    tree->expansion = reactive::create_signal(std::set<std::uint64_t>{});
    auto e = std::make_shared<Emulation>();
    e->core = tree;
    e->indent = tree->options.indent.value_or(default_tree_indent);
    e->current = reactive::create_signal<std::optional<std::uint64_t>>(std::nullopt);
    e->selection = reactive::create_signal(std::vector<std::uint64_t>{});
    e->header = reactive::create_signal<std::uint64_t>(0);
    e->shown = std::make_shared<const TreeRowSource>(
        TreeRowSource{reactive::create_signal<std::optional<std::uint64_t>>(std::nullopt)});
    const TreeOptions& o = tree->options;

    List<VisibleTreeRow> list;
    list.items = [tree] { return emulated_visible_rows(tree); };
    list.key = [tree](const VisibleTreeRow& row) { return tree->rows->key_of(row.id).value_or(std::string()); };
    list.cell = [e](reactive::Signal<VisibleTreeRow> row, reactive::Signal<std::string>) -> core::BoxedPiece {
        return std::make_unique<TreeRowCell>(e, row);
    };
    // An id gets into current through a reveal alone; whatever the list writes back clears it.
    // Keys are hashed with the function the reveal effect uses, so list keys and the id in current
    // can be compared.
    list.selection = SelectionBinding{
        [e] { return e->current.get(); },
        [e](std::optional<std::uint64_t>) { e->current.set(std::nullopt); },
        [](const std::string& key) { return hash_str_default(key); },
    };
    list.scroll_request = tree_scroll_request(e->shown);
    list.native_options[0] = o.multiple_selection ? 1 : 0;
    if (o.on_selection || (o.selection_fn && o.sections))
        list.on_select_many = [e](std::vector<std::string> keys) { on_rows_selected(*e, keys); };
    // The list is told its selected rows when the caller supplies them, or when sections exist and
    // a header selection may have to be undone. With on_selection alone and no sections, the list
    // gets no rows from here.
    const bool list_source = o.selection_fn || (o.on_selection && o.sections);
    if (list_source) list.selected_rows = [e] { return selected_visible_rows(*e); };
    tree->node = core::build_boxed_piece(std::make_unique<List<VisibleTreeRow>>(std::move(list)), parent);

    if (list_source) {
        reactive::create_effect(
            [e, seen = std::uint64_t{0}]() mutable {
                // This read subscribes the effect to header selections. The counter is still 0 on
                // the first run, so nothing is pushed to the list at build time.
                const std::uint64_t now = e->header.get();
                if (now == 0 || now == seen) return;
                seen = now;
                // Untracked so that the effect answers to the counter alone and not to every
                // expansion or selection change.
                std::vector<std::uint64_t> rows = reactive::untrack([&] { return selected_visible_rows(*e); });
                // Posted rather than done here, because the bump comes from inside the list's own
                // selection callback.
                reactive::post_to_main([node = e->core->node, rows = std::move(rows)]() mutable {
                    core::set_selected_rows(node, std::move(rows));
                });
            },
            0);
    }

    // Both callbacks hold the core weakly: once it is gone, an expansion event is ignored and each
    // row reads as collapsed.
    std::weak_ptr<TreeCore> weak = tree;
    attach_tree_handlers(tree, [weak](std::uint64_t id, bool expanded) {
        if (auto t = weak.lock()) emulated_set_expanded(*t, id, expanded);
    });
    core::OutlineModel model = tree_outline_model(tree, [weak](std::uint64_t id) {
        auto t = weak.lock();
        return t && reactive::untrack([&] { return emulated_is_expanded(*t, id); });
    });
    // The list builds the cells; the outline only hands out a scope.
    model.build_row = [](std::uint64_t, NodeId) -> core::ListCell {
        return {reactive::create_child_scope(), std::make_shared<core::CellContent>()};
    };
    core::outline_configure(tree->node, std::move(model));

    if (o.reveal_key) {
        reactive::create_effect([e, first = true]() mutable {
            // Called before the first-run test because this call is what lets the effect follow
            // the key. A key already present at build time is therefore not revealed, while a
            // later one is.
            std::optional<std::string> key = e->core->options.reveal_key();
            if (std::exchange(first, false) || !key) return;
            reactive::untrack([&] {
                const std::uint64_t id = hash_str_default(*key);
                // The ancestors are opened before the visible rows are listed, since a row under a
                // collapsed parent has no position to scroll to.
                for (std::uint64_t ancestor : e->core->rows->ancestors(id)) emulated_set_expanded(*e->core, ancestor, true);
                const std::vector<VisibleTreeRow> rows = emulated_visible_rows(e->core);
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    if (rows[i].id != id) continue;
                    // A section header is never selected: it is only scrolled to.
                    if (tree_is_section(*e->core, id))
                        e->shown->row.set(static_cast<std::uint64_t>(i));
                    else
                        e->current.set(id);
                    break;
                }
            });
        });
    }
    return tree->node;
}

}  // namespace yat::pieces::detail

namespace yat::pieces {

// The row is read with get(), so setting it raises a request, while the holder itself does not
// change and is read untracked. The second callback empties the row, after which the first reports
// no request.
ScrollRequestSource tree_scroll_request(std::shared_ptr<const TreeRowSource> source) {
    const auto held = reactive::create_signal(std::move(source));
    return ScrollRequestSource{
        [held]() -> std::optional<ScrollRequest> {
            const std::optional<std::uint64_t> row = held.get_untracked()->row.get();
            if (!row) return std::nullopt;
            return ScrollRequest{*row, false, true};
        },
        [held] { held.get_untracked()->row.set(std::nullopt); },
    };
}

}  // namespace yat::pieces
