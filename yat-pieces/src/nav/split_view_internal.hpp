// What the split view's files share: the tree calls its operations make and the
// small steps on the selection state they have in common. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "yat/core/tree/native_props.hpp"
#include "yat/pieces/nav/nav_selection.hpp"

namespace yat::pieces {

// One update to the menu node, followed by the tree's flush.
void nav_menu_send(NodeId node, core::NavMenuUpdate update);
void nav_relayout();

void nav_push_back_action(const NavSelection& state, NavBackHandler action);
void nav_pop_back_action(const NavSelection& state);
void nav_clear_back_actions(const NavSelection& state);

// Disposes the page's scope and removes its node; no update to the split node.
void nav_drop_page(const NavSelection& state, const NavPageRecord& record);
// Closes the last open page (its `Pop` sent); false when none is open.
bool nav_close_last_page(const NavSelection& state, bool pop_back_action);
// Tells the sidebar menu and the split node which row is selected.
void nav_publish_row(const NavSelection& state, std::optional<std::uint64_t> row);
void nav_set_gate_shown(const NavSelection& state, bool shown);
std::optional<std::size_t> nav_row_index(const NavSelection& state, const std::string& id);
bool nav_is_gated(const NavSelection& state, const std::string& id);

}  // namespace yat::pieces
