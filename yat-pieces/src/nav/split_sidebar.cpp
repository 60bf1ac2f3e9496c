#include "split_sidebar.hpp"

#include <memory>
#include <utility>

#include "yat/core/piece/modifiers.hpp"
#include "yat/pieces/element_ids.hpp"
#include "yat/pieces/nav/nav_menu.hpp"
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

}  // namespace

core::BoxedPiece split_sidebar_piece(SplitSidebarInputs inputs) { return sidebar_menu(std::move(inputs)); }

}  // namespace yat::pieces
