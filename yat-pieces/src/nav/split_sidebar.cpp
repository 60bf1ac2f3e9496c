#include "split_sidebar.hpp"

#include <memory>
#include <utility>

#include "yat/core/piece/modifiers.hpp"
#include "yat/pieces/element_ids.hpp"
#include "yat/pieces/leaves/label.hpp"
#include "yat/pieces/nav/nav_menu.hpp"
#include "yat/pieces/nav/nav_moves.hpp"
#include "yat/pieces/nav/sidebar_entries.hpp"
#include "yat/pieces/structure/list.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::pieces {

namespace {

// A piece built, then given a static element id.
class SidebarWithId final : public core::Piece {
public:
    SidebarWithId(core::BoxedPiece piece, std::string_view id) : piece_(std::move(piece)), id_(id) {}
    NodeId build(const NodeId& parent) override {
        const NodeId node = core::build_boxed_piece(std::move(piece_), parent);
        core::modifier::element_id(core::static_element_id(pieces_element_id(id_)))(node);
        return node;
    }

private:
    core::BoxedPiece piece_;
    std::string_view id_;
};

core::BoxedPiece sidebar_menu(SplitSidebarInputs in) {
    auto menu = std::make_unique<NavMenu>();
    const std::string held = reactive::binding_value_untracked(in.state->selection);
    for (std::size_t i = 0; i < in.columns.keys.size(); ++i)
        if (!held.empty() && in.columns.keys[i] == held) {
            menu->selected = i;
            break;
        }
    const bool backend_moves = in.row_move && in.reorder == core::SupportLevel::Supported;
    if (backend_moves) menu->move_action = in.row_move;
    menu->columns = nav_menu_rows(in.columns, in.row_move, in.with_ids);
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
        return std::make_unique<Label>(computed([entry] { return entry.get().title; }));
    };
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
    list->on_select = [entries, selection = in.state->selection](const std::string& key) {
        std::optional<std::string> id;
        entries.with_untracked([&](const std::vector<SidebarEntry>& all) {
            for (const SidebarEntry& entry : all)
                if (entry.key == key) id = entry.item_id;
        });
        if (id) reactive::binding_write(selection, std::move(*id));
    };
    const NavRowMove move = *in.row_move;
    ReorderOptions reorder;
    if (move.is_regroup()) {
        reorder.can_move = [entries, guard = move.guard](std::uint64_t from, std::uint64_t to) {
            return nav_entries_regroup(entries.get_untracked(), guard, nullptr, from, to) ? ReorderVerdict::deny()
                                                                                          : ReorderVerdict::allow();
        };
        reorder.on_move = [entries, move](std::uint64_t from, std::uint64_t to) {
            nav_entries_regroup(entries.get_untracked(), move.guard, move.on_regroup, from, to);
        };
    } else {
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

}  // namespace

core::BoxedPiece split_sidebar_piece(SplitSidebarInputs inputs) {
    if (inputs.row_move && inputs.row_move->guard && inputs.reorder == core::SupportLevel::Partial)
        return sidebar_own_list(std::move(inputs));
    return sidebar_menu(std::move(inputs));
}

}  // namespace yat::pieces
