/*
 * Converts menu item descriptions into menu entries, keeping their order and going down into
 * submenus. Titles, enabled flags and check marks are read during the conversion, so the entries
 * are a snapshot of that moment. Callbacks are registered as actions along the way, so the
 * conversion has to run under the owner that is to hold them. The two role tables supply the
 * action and the shortcut of an item that has a role but no callback.
 */
#include <utility>

#include "yat/core/menu/menu.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/localization/translate.hpp"
#include "yat/pieces/menus/menu_item.hpp"

namespace yat::pieces {

namespace {

using spec::MenuItem;
using spec::MenuSeparator;
using spec::MenuSubmenu;

KeyEquivalent command_key(std::string key, bool shift = false) { return KeyEquivalent{std::move(key), true, shift}; }

// The first kind that matches wins: a separator ignores its other fields, and a description with
// children becomes a submenu whatever its action or role says.
MenuEntry convert_item(MenuItemSpec spec) {
    if (spec.separator) return MenuEntry{MenuSeparator{}};
    if (spec.children) {
        MenuSubmenu submenu;
        submenu.title = read(spec.title);
        submenu.children = menu_items_into_entries(std::move(*spec.children));
        submenu.enabled = spec.submenu_enabled;
        return MenuEntry{std::move(submenu)};
    }
    MenuItem item;
    if (spec.action) {
        // A callback outranks the role, whose default action is then not looked up. The lambda
        // shares ownership of the callback, so it outlives the description.
        item.action = core::register_owned_menu_action([action = spec.action] { (*action)(); });
    } else if (spec.role) {
        item.action = role_default_action(*spec.role);
    }
    item.enabled = read(spec.enabled);
    // A role lends its shortcut and its availability only to items that take its action.
    if (!spec.action && spec.role) {
        // A shortcut given explicitly is kept; the role's is used just when there is none.
        if (!spec.key_equivalent) spec.key_equivalent = role_default_shortcut(*spec.role);
        // These two roles can come back with id 0, meaning there is nothing to run, and that
        // overrides the enabled flag read above.
        if ((*spec.role == MenuRole::NewWindow || *spec.role == MenuRole::CheckForUpdates) && item.action == 0)
            item.enabled = false;
    }
    item.key_equivalent = std::move(spec.key_equivalent);
    item.title = read(spec.title);
    // Unlike the shortcut, the role's title also serves items with their own callback: a Copy item
    // with a callback and no title shows the translated role label but gets no default shortcut.
    if (item.title.empty() && spec.role) item.title = localization::translate(core::menu_role_label_key(*spec.role));
    if (spec.checked) item.check_state = read(*spec.checked);
    item.element_id = std::move(spec.id);
    item.image = std::move(spec.image);
    item.role = spec.role;
    return MenuEntry{std::move(item)};
}

}  // namespace

MenuItemSpec MenuItemSpec::item(TextSource title, std::function<void()> action) {
    MenuItemSpec spec;
    spec.title = std::move(title);
    // Held by shared pointer, so copies of the description share one callback.
    spec.action = std::make_shared<const std::function<void()>>(std::move(action));
    return spec;
}

MenuItemSpec MenuItemSpec::role_item(MenuRole role) {
    MenuItemSpec spec;
    spec.role = role;
    return spec;
}

MenuItemSpec MenuItemSpec::submenu(TextSource title, std::vector<MenuItemSpec> children) {
    MenuItemSpec spec;
    spec.title = std::move(title);
    spec.children = std::move(children);
    return spec;
}

MenuItemSpec MenuItemSpec::separator_item() {
    MenuItemSpec spec;
    spec.separator = true;
    return spec;
}

std::vector<MenuEntry> menu_items_into_entries(std::vector<MenuItemSpec> items) {
    std::vector<MenuEntry> entries;
    entries.reserve(items.size());
    for (MenuItemSpec& item : items) entries.push_back(convert_item(std::move(item)));
    return entries;
}

// Roles without an entry return no shortcut. Redo uses the same key as Undo and differs by shift
// alone.
std::optional<KeyEquivalent> role_default_shortcut(MenuRole role) {
    switch (role) {
        case MenuRole::Cut: return command_key("x");
        case MenuRole::Copy: return command_key("c");
        case MenuRole::Paste: return command_key("v");
        case MenuRole::SelectAll: return command_key("a");
        case MenuRole::Undo: return command_key("z");
        case MenuRole::Redo: return command_key("z", true);
        case MenuRole::Preferences: return command_key(",");
        case MenuRole::NewWindow: return command_key("n");
        default: return std::nullopt;
    }
}

// An id of 0 means no action: the popup dims such a row and gives it no tap handler, and the menu
// bar leaves it out when it collects action ids.
spec::MenuActionId role_default_action(MenuRole role) {
    switch (role) {
        case MenuRole::Cut: return core::builtin_action(0);
        case MenuRole::Copy: return core::builtin_action(1);
        case MenuRole::Paste: return core::builtin_action(2);
        case MenuRole::SelectAll: return core::builtin_action(3);
        case MenuRole::FullScreen: return core::full_screen_action();
        case MenuRole::Undo: return core::builtin_toggle_action(false);
        case MenuRole::Redo: return core::builtin_toggle_action(true);
        case MenuRole::About: return core::about_action_id();
        case MenuRole::Preferences: return core::preferences_action_id();
        case MenuRole::NewWindow: return core::new_window_action_id();
        case MenuRole::CheckForUpdates: return core::check_for_updates_action_id();
        default: return 0;
    }
}

}  // namespace yat::pieces
