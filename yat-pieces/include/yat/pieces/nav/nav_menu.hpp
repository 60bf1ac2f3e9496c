// The sidebar menu of a navigation split view: one "yat.nav_menu" node whose
// rows the backend shows in its native navigation view, and whose row events come
// back here as calls on the split view.
//
// The split view builds exactly one; the node is told about later changes with
// `core::NavMenuUpdate` values. A chosen row reports its route and calls
// `on_select` with its key; a native move is checked against the row guard over
// a fresh snapshot of the rows before the callback hears it, so a move the
// backend lets through never crosses a fixed row or a section header.
//
// The one trap: the handlers copy the row keys out before they call back, so a
// callback may change the rows. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "yat/core/events/native_event.hpp"
#include "yat/core/layout/protocol.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/pieces/nav/nav_columns.hpp"
#include "yat/pieces/nav/split_view.hpp"

namespace yat::pieces {

class NavMenu final : public core::Piece {
public:
    std::optional<std::uint64_t> selected;
    std::optional<NavRowMove> move_action;  // what the backend lets the user drag
    core::NavMenuRows columns;
    core::SharedCell<NodeId> node_cell = core::make_shared_cell(NodeId::none());
    SharedNavRows rows;
    core::SharedCell<std::vector<std::string>> row_keys = core::make_shared_cell(std::vector<std::string>());
    std::function<void(const std::string& key)> on_select;
    std::optional<NavMenuFlag> flag;
    std::function<void(const core::NativeEvent&)> on_event;
    std::uint8_t props_flag = 0;

    NodeId build(const NodeId& parent) override;
};

// The menu's columns of the rows: the guard asked once per row; the ids only
// when `with_ids`.
core::NavMenuRows nav_menu_rows(const NavColumns& columns, const std::optional<NavRowMove>& move, bool with_ids);

// A native reorder in item rows, checked as a drag of display rows over a fresh
// snapshot: a denial calls nothing.
void nav_menu_reorder(NavRowsCell& rows, const RowGuard& guard, const NavReorderCallback& on_reorder,
                      std::uint64_t from, std::uint64_t to);

}  // namespace yat::pieces
