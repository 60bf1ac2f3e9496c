// `MenuItemSpec`: a menu item as application code describes it, and its conversion
// into the core's `MenuEntry` model, which the menu bar, context menus and toolbar
// drop-downs show.
//
// An item stands for an action, for one of the fifteen standard commands
// (`MenuRole`), for a submenu or for a separator. A role item without an action of
// its own takes the command's built-in action and shortcut; an empty title on any
// role item becomes the command's translated title. The conversion reads dynamic
// titles and flags in the caller's reactive context, so an effect that converts
// follows them.
//
// Actions are registered under the owner current during the conversion and go when
// it is disposed: whoever converts repeatedly (a menu bar, a toolbar) converts each
// time under a scope of its own and disposes the previous one, so the registry
// never grows with the number of conversions.
//
//     auto entries = menu_items_into_entries({MenuItemSpec::role_item(MenuRole::Cut),
//                                             MenuItemSpec::item("Archive", [] { archive(); })});
//
// UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "yat/pieces/sources/value_source.hpp"
#include "yat/spec/menu_entry.hpp"

namespace yat::pieces {

using spec::KeyEquivalent;
using spec::MenuEntry;
using spec::MenuRole;
// None, a built-in symbol index or a named image.
using ItemImage = std::optional<spec::MenuImage>;
using MenuAction = std::shared_ptr<const std::function<void()>>;

struct MenuItemSpec {
    std::optional<FlagSource> checked;  // none: no check state
    std::optional<std::string> id;      // the element id
    TextSource title = std::string();
    std::optional<KeyEquivalent> key_equivalent;  // none: the role's shortcut, if any
    std::optional<std::vector<MenuItemSpec>> children;  // present: a submenu
    ItemImage image;
    FlagSource enabled = true;
    MenuAction action;
    bool separator = false;  // every other field is ignored
    bool submenu_enabled = true;
    std::optional<MenuRole> role;

    static MenuItemSpec item(TextSource title, std::function<void()> action);
    // The standard command with its default title, shortcut and action.
    static MenuItemSpec role_item(MenuRole role);
    static MenuItemSpec submenu(TextSource title, std::vector<MenuItemSpec> children);
    static MenuItemSpec separator_item();

    MenuItemSpec with_key_equivalent(KeyEquivalent key) && {
        key_equivalent = std::move(key);
        return std::move(*this);
    }
    // Replaces the action: the previous closure is released now, not when the item
    // goes, so whatever it captured does not outlive the replacement.
    MenuItemSpec with_action(std::function<void()> run) && {
        action = std::make_shared<const std::function<void()>>(std::move(run));
        return std::move(*this);
    }
};

// The menu of the application bar: a fixed list or a closure read tracked.
using MenuSource = ValueSource<std::vector<MenuItemSpec>>;

// Converts the items in order; actions belong to the current owner.
std::vector<MenuEntry> menu_items_into_entries(std::vector<MenuItemSpec> items);

// The standard command's default shortcut, if it has one.
std::optional<KeyEquivalent> role_default_shortcut(MenuRole role);
// The standard command's built-in action id; 0 when it has none or the application
// registered none.
spec::MenuActionId role_default_action(MenuRole role);

}  // namespace yat::pieces
