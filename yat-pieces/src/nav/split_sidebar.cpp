/*
 * Builds the sidebar of a split view in one of three forms: an outline with folding sections, a
 * list that checks row moves itself, or the backend's menu. split_sidebar_piece picks the form
 * from its inputs. Each form reads and writes the same selection binding, so choosing a row never
 * opens a page here but leaves that to whoever follows the binding. The list and the outline work
 * on entries, where headers take up positions, while the menu works on plain row indexes.
 */
#include "split_sidebar.hpp"

#include <algorithm>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

#include "yat/core/piece/modifiers.hpp"
#include "yat/pieces/element_ids.hpp"
#include "yat/pieces/leaves/label.hpp"
#include "yat/pieces/nav/nav_menu.hpp"
#include "yat/pieces/nav/nav_moves.hpp"
#include "yat/pieces/nav/nav_row_pieces.hpp"
#include "yat/pieces/nav/sidebar_entries.hpp"
#include "yat/pieces/structure/list.hpp"
#include "yat/pieces/structure/tree_piece.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/value_binding.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::pieces {

namespace {

// A piece built, then given a static element id.
class SidebarWithId final : public core::Piece {
public:
    SidebarWithId(core::BoxedPiece piece, std::string_view id) : piece_(std::move(piece)), id_(id) {}
    // The piece is moved out, so this can build once. The id is held as a view and must outlive
    // the piece, as the string literals passed below do.
    NodeId build(const NodeId& parent) override {
        const NodeId node = core::build_boxed_piece(std::move(piece_), parent);
        core::modifier::element_id(core::static_element_id(pieces_element_id(id_)))(node);
        return node;
    }

private:
    core::BoxedPiece piece_;
    std::string_view id_;
};

// A row of the own list, its node styled by the row's tint.
class StyledSidebarRow final : public core::Piece {
public:
    StyledSidebarRow(core::BoxedPiece content, reactive::Signal<SidebarEntry> entry)
        : content_(std::move(content)), entry_(entry) {}
    NodeId build(const NodeId& parent) override {
        const NodeId node = core::build_boxed_piece(std::move(content_), parent);
        // Needs the finished node, so the content is built first; the style then follows the
        // entry's signal.
        bind_nav_row_style(node, entry_, false);
        return node;
    }

private:
    core::BoxedPiece content_;
    reactive::Signal<SidebarEntry> entry_;
};

core::BoxedPiece sidebar_menu(SplitSidebarInputs in) {
    auto menu = std::make_unique<NavMenu>();
    // Read untracked, because this only marks the row selected at the start. An empty selection or
    // one matching no row leaves menu->selected as it was.
    const std::string held = reactive::binding_value_untracked(in.state->selection);
    for (std::size_t i = 0; i < in.columns.keys.size(); ++i)
        if (!held.empty() && in.columns.keys[i] == held) {
            menu->selected = i;
            break;
        }
    // Moves are handed to the backend only when it fully supports them. With less support the menu
    // gets no move action and keeps the plain element id.
    const bool backend_moves = in.row_move && in.reorder == core::SupportLevel::Supported;
    if (backend_moves) menu->move_action = in.row_move;
    menu->columns = nav_menu_rows(in.columns, in.row_move, in.with_ids);
    // Sharing this cell lets nav_publish_row send later selection changes to the menu's node.
    menu->node_cell = in.state->list_node;
    menu->rows = in.rows;
    menu->row_keys = in.state->row_ids;
    menu->on_select = [selection = in.state->selection](const std::string& key) {
        reactive::binding_write(selection, key);
    };
    menu->flag = std::move(in.menu_flag);
    menu->on_event = std::move(in.on_event);
    return std::make_unique<SidebarWithId>(std::move(menu), backend_moves ? "nav_reorder_list" : "nav_menu");
}

// The view's own list of header and item entries, for a backend that moves rows
// only in part: moves are checked here, over the entries the list shows.
core::BoxedPiece sidebar_own_list(SplitSidebarInputs in) {
    const reactive::Signal<std::vector<SidebarEntry>> entries = nav_entries_signal(in.rows);
    auto list = std::make_unique<List<SidebarEntry>>();
    list->items = [entries] { return entries.get(); };
    list->key = [](const SidebarEntry& entry) { return entry.key; };
    list->cell = [](reactive::Signal<SidebarEntry> entry, reactive::Signal<std::string>) -> core::BoxedPiece {
        // Items without a symbol keep the icon's place, so the rows line up.
        NavRowAccessory icon;
        // The key tells which accessory a row needs: none for a header, icon for an item with a
        // symbol, and a placeholder for the rest.
        icon.key = [](const SidebarEntry& row) -> std::optional<std::string> {
            if (row.is_header()) return std::nullopt;
            return row.symbol ? "icon" : "none";
        };
        icon.build = [entry](const std::string& key) {
            return key == "icon" ? nav_row_icon_piece(entry, 0) : square_placeholder();
        };
        return std::make_unique<StyledSidebarRow>(nav_row_content(entry, std::move(icon)), entry);
    };
    // Answers with positions among the entries. For header, inbox, sent with sent selected that is
    // 2, though its row index is 1. Headers carry no item id and an empty selection matches
    // nothing, so either gives no position.
    list->selected_rows = [entries, selection = in.state->selection] {
        const std::string held = reactive::binding_value(selection);
        std::vector<std::uint64_t> rows;
        entries.with([&](const std::vector<SidebarEntry>& all) {
            for (std::size_t i = 0; i < all.size(); ++i)
                if (!held.empty() && all[i].item_id == held) {
                    rows.push_back(i);
                    break;
                }
        });
        return rows;
    };
    // As in the menu: the route is out before the selection moves, so a route
    // observer hears it ahead of what follows the selection.
    list->on_select = [entries, selection = in.state->selection](const std::string& key) {
        // The id and title are copied out so that the report and the write run after the entries
        // are released. A header leaves id empty and the choice ends there.
        std::optional<std::string> id;
        std::string title;
        entries.with_untracked([&](const std::vector<SidebarEntry>& all) {
            for (const SidebarEntry& entry : all)
                if (entry.key == key) {
                    id = entry.item_id;
                    title = entry.title;
                }
        });
        if (!id) return;
        core::report_route(*id, std::move(title));
        reactive::binding_write(selection, std::move(*id));
    };
    const NavRowMove move = *in.row_move;
    ReorderOptions reorder;
    if (move.is_regroup()) {
        // The same function serves as check and as move: with nullptr in place of the callback it
        // only reports whether the move is refused, true meaning denied. Both indexes count
        // headers, and the entries are read afresh at each call.
        reorder.can_move = [entries, guard = move.guard](std::uint64_t from, std::uint64_t to) {
            return nav_entries_regroup(entries.get_untracked(), guard, nullptr, from, to) ? ReorderVerdict::deny()
                                                                                          : ReorderVerdict::allow();
        };
        reorder.on_move = [entries, move](std::uint64_t from, std::uint64_t to) {
            nav_entries_regroup(entries.get_untracked(), move.guard, move.on_regroup, from, to);
        };
    } else {
        // Here check and move are separate functions, and the guard is passed to the check alone;
        // on_move is given just the callback.
        reorder.can_move = [entries, guard = move.guard](std::uint64_t from, std::uint64_t to) {
            return nav_entries_reorder_denied(entries.get_untracked(), guard, from, to) ? ReorderVerdict::deny()
                                                                                         : ReorderVerdict::allow();
        };
        reorder.on_move = [entries, move](std::uint64_t from, std::uint64_t to) {
            nav_entries_reorder(entries.get_untracked(), move.on_reorder, from, to);
        };
    }
    list->reorder = std::move(reorder);
    core::Wrapper flex = core::modifier::flex(core::FlexAxis::both);
    return std::make_unique<SidebarWithId>(flex(std::move(list)), "nav_reorder_list");
}

// The expanded headers of a sections outline: those whose section is not folded.
// Writing a set folds or unfolds the sections whose headers changed.
class UnfoldedHeaders final : public reactive::ValueBinding<std::set<std::string>> {
public:
    UnfoldedHeaders(reactive::Signal<std::set<std::string>> headers, reactive::Signal<std::set<std::string>> folded,
                    std::shared_ptr<const std::function<void(const std::string&, bool)>> action)
        : headers_(headers), folded_(folded), action_(std::move(action)) {}
    std::set<std::string> get() const override { return headers_.get(); }
    std::set<std::string> get_untracked() const override { return headers_.get_untracked(); }
    // Compares with a copy, because each toggle can change headers_ during the loops. From
    // header:a and header:b, writing just header:b folds section a and leaves b alone.
    bool set(std::set<std::string> value) const override {
        const std::set<std::string> before = headers_.get_untracked();
        for (const std::string& key : value)
            if (!before.contains(key)) toggle(key, true);
        for (const std::string& key : before)
            if (!value.contains(key)) toggle(key, false);
        return true;
    }

private:
    void toggle(const std::string& key, bool unfolded) const {
        // Item keys can be among the expanded ones too; they have no section to fold and are
        // passed over.
        if (!key.starts_with(header_prefix)) return;
        std::string section = key.substr(header_prefix.size());
        std::set<std::string> folded = folded_.get_untracked();
        if (unfolded)
            folded.erase(section);
        else
            folded.insert(section);
        // The set is written before the action runs, so the action already finds the new state in
        // it.
        folded_.set(std::move(folded));
        if (action_) (*action_)(section, unfolded);
    }

    static constexpr std::string_view header_prefix = "header:";
    reactive::Signal<std::set<std::string>> headers_;
    reactive::Signal<std::set<std::string>> folded_;
    std::shared_ptr<const std::function<void(const std::string&, bool)>> action_;
};

// An outline of the entries: items under their section's header, folded sections
// closed; choosing an item selects its row, choosing a header nothing.
core::BoxedPiece sidebar_sections(SplitSidebarInputs in) {
    const reactive::Signal<std::vector<SidebarEntry>> entries = nav_entries_signal(in.rows);
    const reactive::Signal<std::set<std::string>> folded = *in.section_set;
    auto headers = reactive::create_signal(std::set<std::string>{});
    // Derives the open headers from the entries and the folded set, and runs again when either
    // changes. last starts without a value, so the first run writes even an empty set.
    reactive::create_effect([entries, folded, headers, last = std::optional<std::set<std::string>>()]() mutable {
        const std::set<std::string> closed = folded.get();
        std::set<std::string> open;
        entries.with([&](const std::vector<SidebarEntry>& all) {
            for (const SidebarEntry& entry : all) {
                if (entry.kind != SidebarEntryKind::header) continue;
                std::string_view section = entry.key;
                // Strips the seven characters of the prefix, so header:mail is looked up as mail.
                // A header without a section id is looked up by its first row's key, the same name
                // toggle stores.
                if (section.size() > 6 && section.starts_with("header:")) section.remove_prefix(7);
                if (!closed.contains(std::string(section))) open.insert(entry.key);
            }
        });
        // A change that leaves the open headers equal, such as a renamed item, writes nothing.
        if (last == open) return;
        reactive::untrack([&] { headers.set(open); });
        last = std::move(open);
    });

    auto tree = std::make_unique<TreePiece<SidebarEntry>>();
    tree->items_fn = [entries] { return entries.get(); };
    tree->key_fn = [](const SidebarEntry& entry) { return entry.key; };
    // Headers are roots, and so are items that come before the first header, as their header_key
    // is empty.
    tree->parent_fn = [](const SidebarEntry& entry) {
        return entry.kind == SidebarEntryKind::item ? entry.header_key : std::nullopt;
    };
    tree->row_builder = [](reactive::Signal<SidebarEntry> entry, reactive::Signal<std::string>) -> core::BoxedPiece {
        return std::make_unique<Label>(computed([entry] { return entry.get().title; }));
    };
    tree->sections = true;
    // Sidebar rows are 32 high; a fixed height of 0 would give native rows no height.
    tree->style_float = 32;
    tree->expanded_binding = reactive::make_binding_cell(std::shared_ptr<reactive::ValueBinding<std::set<std::string>>>(
        std::make_shared<UnfoldedHeaders>(headers, folded, in.section_action)));
    // Puts the selection in the form of an entry key, inbox becoming item:inbox. An empty
    // selection gives the bare prefix.
    tree->selection_fn = [selection = in.state->selection] {
        return std::vector<std::string>{"item:" + reactive::binding_value(selection)};
    };
    // Takes the first entry, in sidebar order, whose key is among those chosen. If that is a
    // header the search ends without a row, even when an item was chosen along with it.
    tree->on_selection = [entries, selection = in.state->selection](std::vector<std::string> keys) {
        std::optional<std::string> chosen;
        entries.with_untracked([&](const std::vector<SidebarEntry>& all) {
            for (const SidebarEntry& entry : all)
                if (std::find(keys.begin(), keys.end(), entry.key) != keys.end()) {
                    if (entry.kind == SidebarEntryKind::item) chosen = entry.item_id;
                    return;
                }
        });
        if (!chosen) return;
        // Reported before the write, in the same order as the own list, and it must precede the
        // move that empties chosen.
        core::report_route(*chosen);
        reactive::binding_write(selection, std::move(*chosen));
    };
    core::Wrapper flex = core::modifier::flex(core::FlexAxis::both);
    return std::make_unique<SidebarWithId>(flex(std::move(tree)), "nav_sections");
}

}  // namespace

// The order decides: a section set gives the outline even when rows can move, and the outline
// takes no moves. The own list needs both a guard and Partial reorder support; Partial without a
// guard falls through to the menu, which then offers no move action.
core::BoxedPiece split_sidebar_piece(SplitSidebarInputs inputs) {
    if (inputs.section_set) return sidebar_sections(std::move(inputs));
    if (inputs.row_move && inputs.row_move->guard && inputs.reorder == core::SupportLevel::Partial)
        return sidebar_own_list(std::move(inputs));
    return sidebar_menu(std::move(inputs));
}

}  // namespace yat::pieces
