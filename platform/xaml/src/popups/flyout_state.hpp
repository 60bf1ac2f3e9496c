// What a flyout keeps while it lives, shared by the flyouts' showing and
// closing (flyouts.cpp) and the menus' keyboard (menu_keys.cpp).
//
// A menu and its open submenus form a chain: each submenu knows its menu, each
// menu its one open submenu. A menu highlights at most one of its items, the
// one Enter invokes; the chain's highlights are the path to the item a person
// works on.
#pragma once

#include <optional>

#include "model/node.hpp"

namespace xaml::impl {

struct FlyoutState {
    NodePtr popup;      // the light-dismiss popup it shows in
    NodePtr presenter;  // the bordered panel inside the popup
    NodePtr panel;      // a menu's item panel (the Items' owner)
    std::weak_ptr<Node> target;
    std::optional<Microsoft::UI::Xaml::Controls::Primitives::FlyoutPlacementMode> placement;
    bool open = false;
    std::weak_ptr<Node> parent_menu;  // a submenu's menu
    std::weak_ptr<Node> open_submenu;
    std::weak_ptr<Node> highlighted;  // a menu's item under the keys or the pointer
};

// The parts of a menu item.
struct ItemPanel {
    NodePtr text;
    NodePtr accelerator_text;
    NodePtr submenu;  // a sub-item's MenuFlyout
};

// The flyout whose presenter holds `n` (a menu item, the presenter itself), or null.
NodePtr flyout_of_presenter(const Node& n);
// Closes a flyout; a menu takes its open submenus with it.
void hide_flyout(Node& flyout);
// Opens a sub-item's menu to its right, closing a sibling's open one.
void open_submenu(const NodePtr& sub_item);

}  // namespace xaml::impl
