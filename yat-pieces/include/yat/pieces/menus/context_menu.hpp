// Context menus: the menu function the tree calls for a piece's native context
// menu, and the in-window menu drawn with pieces over the window.
//
// Each request builds its menu under a fresh scope, child of the owner the piece
// was built under; the scope of the previous request is disposed first, so a menu's
// actions live until the next request or until the piece's owner goes, whichever
// comes first.
//
// The in-window menu answers a "yat:context-menu" custom event on the piece's node
// whose data is the point in the node and the point in the window ("x,y,wx,wy"): it
// asks the menu function for the node point and, when there are entries, shows them
// in a popup at the window point, in a clear cover over the window that keeps the
// panel inside the window. Choosing an enabled item hides the popup and runs the
// item's action; a tap beside the panel hides it.
//
//     descriptor.context_menu(menu_items_provider([](double, double) { return row_menu(); }));
//
// UI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "yat/core/piece/piece.hpp"
#include "yat/core/tree/tree_types.hpp"
#include "yat/pieces/menus/menu_item.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::pieces {

// The custom event that asks for the in-window menu.
inline constexpr std::string_view context_menu_event_name = "yat:context-menu";
std::string context_menu_event_data(double x, double y, double window_x, double window_y);

// A menu function over item descriptions: the items are converted under the scope
// the request runs in.
core::ContextMenuProvider menu_items_provider(std::function<std::vector<MenuItemSpec>(double x, double y)> items);

// The context-menu service: `node` is the decorated piece, built as the first
// child of `wrapper`. Gives the tree the menu function and adds the in-window menu.
void attach_context_menu(NodeId wrapper, NodeId node, core::ContextMenuProvider menu);

// The in-window menu of `node`: its state, its handler on the node and its region,
// the answer, added to `parent`.
NodeId context_menu_overlay(NodeId parent, NodeId node, core::ContextMenuProvider provider);

// The popup: a layer with the dismiss backdrop and the panel of rows at the anchor
// (kept inside the layer when it is larger than 1 by 1).
struct MenuPopup final : core::Piece {
    MenuPopup(std::vector<MenuEntry> entries_, core::Point anchor_,
              reactive::Signal<std::optional<std::string>> presented_)
        : entries(std::move(entries_)), anchor(anchor_), presented(presented_) {}

    std::vector<MenuEntry> entries;
    core::Point anchor;
    reactive::Signal<std::optional<std::string>> presented;  // set to none to hide

    NodeId build(const NodeId& parent) override;
};

// Where the panel of size `panel` goes in a layer of size `layer`.
core::Point menu_panel_origin(core::Size layer, core::Size panel, core::Point anchor) noexcept;

}  // namespace yat::pieces
