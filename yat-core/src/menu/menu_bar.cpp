/*
 * Completes the application's menu bar with preferences, about and update items, installs it in
 * the tree and retires actions that are no longer used. set_menu_bar() first compares the new bar
 * with the stored one, ignoring action ids. If they match, the new handlers move to the ids
 * already installed and the tree is not touched; otherwise stale actions are removed and the new
 * bar is stored and handed to the tree. The launcher menu takes its own path through
 * install_launcher_menu().
 */
#include <algorithm>

#include "menu/menu_group.hpp"
#include "yat/core/element_id/element_id.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/menu/menu_registry.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/localization/translate.hpp"

namespace yat::core {

using spec::MenuItem;
using spec::MenuSeparator;
using spec::MenuSubmenu;

namespace {

// Visits items depth first, in menu order, and passes over separators.
template <class F>
void for_each_item(std::vector<MenuEntry>& entries, F&& visit) {
    for (auto& entry : entries) {
        if (auto* item = std::get_if<MenuItem>(&entry.value))
            visit(*item);
        else if (auto* sub = std::get_if<MenuSubmenu>(&entry.value))
            for_each_item(sub->children, visit);
    }
}

// Searches a submenu's children before the entries after it. The pointer refers into the given
// vector and is good only until that vector changes.
MenuItem* first_item_with_role(std::vector<MenuEntry>& entries, MenuRole role) {
    for (auto& entry : entries) {
        if (auto* item = std::get_if<MenuItem>(&entry.value); item && item->role == role) return item;
        if (auto* sub = std::get_if<MenuSubmenu>(&entry.value))
            if (auto* found = first_item_with_role(sub->children, role)) return found;
    }
    return nullptr;
}

MenuSubmenu* first_submenu(std::vector<MenuEntry>& entries) {
    for (auto& entry : entries)
        if (auto* sub = std::get_if<MenuSubmenu>(&entry.value)) return sub;
    return nullptr;
}

MenuItem standard_item(MenuRole role, MenuActionId action) {
    MenuItem item;
    item.action = action;
    item.role = role;
    return item;
}

void add_preferences(std::vector<MenuEntry>& entries, MenuActionId id) {
    if (auto* existing = first_item_with_role(entries, MenuRole::Preferences)) {
        // An item the application placed itself keeps its position and its own action; only an
        // action of 0 is filled in.
        if (existing->action == 0) existing->action = id;
        return;
    }
    MenuItem item = standard_item(MenuRole::Preferences, id);
    item.key_equivalent = spec::KeyEquivalent{",", true, false, false, false};
    // The item goes to the end of the first top-level submenu, behind a separator, or straight
    // onto the bar if there is no submenu.
    if (auto* sub = first_submenu(entries)) {
        sub->children.push_back({MenuSeparator{}});
        sub->children.push_back({std::move(item)});
    } else {
        entries.push_back({std::move(item)});
    }
}

void add_about_and_updates(std::vector<MenuEntry>& entries, MenuActionId about, MenuActionId updates) {
    bool has_about = false;
    bool has_updates = false;
    // The scan goes through all levels, so an About item inside any submenu prevents a second one.
    // As with preferences, only an action of 0 is filled in.
    for_each_item(entries, [&](MenuItem& item) {
        if (item.role == MenuRole::About) {
            has_about = true;
            if (item.action == 0) item.action = about;
        } else if (item.role == MenuRole::CheckForUpdates) {
            has_updates = true;
            if (item.action == 0) item.action = updates;
        }
    });
    std::vector<MenuEntry> missing;
    // An id of 0 means there is no such action and adds nothing: with about 7, updates 0 and
    // neither item present, only About is added.
    if (about != 0 && !has_about) missing.push_back({standard_item(MenuRole::About, about)});
    if (updates != 0 && !has_updates) missing.push_back({standard_item(MenuRole::CheckForUpdates, updates)});
    if (missing.empty()) return;
    const std::string help_title = localization::translate("yat_help");
    for (auto& entry : entries) {
        auto* sub = std::get_if<MenuSubmenu>(&entry.value);
        // A Help menu is known by its mark or by a title exactly equal to the translated one. The
        // first match gets the items.
        if (sub && (sub->standard == StandardMenu::Help || sub->title == help_title)) {
            sub->children.insert(sub->children.end(), missing.begin(), missing.end());
            return;
        }
    }
    // No Help menu: the backend's composition adds the default one, holding About.
}

// Appends the non-zero ids, so an item without an action leaves no entry. An id used twice is
// listed twice.
void collect_actions(const std::vector<MenuEntry>& entries, std::vector<MenuActionId>& out) {
    for (const auto& entry : entries) {
        if (auto* item = std::get_if<MenuItem>(&entry.value)) {
            if (item->action != 0) out.push_back(item->action);
        } else if (auto* sub = std::get_if<MenuSubmenu>(&entry.value)) {
            collect_actions(sub->children, out);
        }
    }
}

// The native menus hold the installed ids: each handler registered under a new id
// moves to the id its item had.
void keep_installed_ids(std::vector<MenuEntry>& installed, const std::vector<MenuEntry>& fresh) {
    // Entries are paired by position, which is meaningful only for menus that
    // same_menu_ignoring_ids() has found equal.
    const std::size_t n = std::min(installed.size(), fresh.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto* old_item = std::get_if<MenuItem>(&installed[i].value);
        auto* new_item = std::get_if<MenuItem>(&fresh[i].value);
        if (old_item && new_item) {
            // Equal ids already have their handler in place, and 0 has none to move. With 12
            // installed and 31 fresh, the handler of 31 moves to 12 and 31 leaves the table.
            if (old_item->action != new_item->action && old_item->action != 0 && new_item->action != 0)
                move_menu_action(new_item->action, old_item->action);
            continue;
        }
        auto* old_sub = std::get_if<MenuSubmenu>(&installed[i].value);
        auto* new_sub = std::get_if<MenuSubmenu>(&fresh[i].value);
        if (old_sub && new_sub) keep_installed_ids(old_sub->children, new_sub->children);
    }
}

bool same_entry_ignoring_ids(const MenuEntry& a, const MenuEntry& b) {
    if (a.value.index() != b.value.index()) return false;
    if (auto* x = std::get_if<MenuItem>(&a.value)) {
        MenuItem left = *x;
        MenuItem right = std::get<MenuItem>(b.value);
        // Ids shrink to 0 or 1 before the comparison: 12 and 31 count as equal, while 0 and 12 do
        // not, so gaining or losing an action is a real change.
        left.action = left.action != 0;
        right.action = right.action != 0;
        return left == right;
    }
    if (auto* x = std::get_if<MenuSubmenu>(&a.value)) {
        const auto& y = std::get<MenuSubmenu>(b.value);
        return x->title == y.title && x->standard == y.standard && x->enabled == y.enabled &&
               same_menu_ignoring_ids(x->children, y.children);
    }
    // Entries that are neither items nor submenus, such as separators, are equal once their kinds
    // match.
    return true;
}

}  // namespace

bool same_menu_ignoring_ids(std::span<const MenuEntry> a, std::span<const MenuEntry> b) {
    // The sizes are compared first because this form of std::equal takes its length from the first
    // range and would read past a shorter second one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same_entry_ignoring_ids);
}

void set_menu_bar(std::vector<MenuEntry> entries) {
    const MenuActionId preferences = preferences_action_id();
    const MenuActionId about = about_action_id();
    const MenuActionId updates = check_for_updates_action_id();
    const MenuActionId new_window = new_window_action_id();
    if (preferences != 0) add_preferences(entries, preferences);
    if (about != 0 || updates != 0) add_about_and_updates(entries, about, updates);

    auto& menu = menu_group();
    // A copy, so the read guard is gone before store_menu_bar() asks for write access to the same
    // cell.
    std::vector<MenuEntry> installed = *menu.menu_bar.read();
    if (same_menu_ignoring_ids(entries, installed)) {
        // The stored action list needs no update here, since the installed ids stay in use.
        keep_installed_ids(installed, entries);
        store_menu_bar(std::move(installed));
        return;
    }

    std::vector<MenuActionId> actions;
    collect_actions(entries, actions);
    // These ids belong to the application rather than to one bar. The built-in ones are cached, so
    // removing their handlers would leave the cache returning dead ids. Asking for them here
    // registers those that do not exist yet.
    const MenuActionId reserved[] = {preferences,        about,
                                     updates,            new_window,
                                     builtin_toggle_action(false), builtin_toggle_action(true),
                                     builtin_action(0),  builtin_action(1),
                                     builtin_action(2),  builtin_action(3),
                                     full_screen_action()};
    std::vector<MenuActionId> stale;
    {
        // With 5, 6 and 9 in the old bar, 6 in the new one and 9 reserved, only 5 becomes stale.
        // The block ends the read guard before the list is written below.
        auto previous = menu.menu_bar_actions.read();
        for (auto id : *previous)
            if (std::find(actions.begin(), actions.end(), id) == actions.end() &&
                std::find(std::begin(reserved), std::end(reserved), id) == std::end(reserved))
                stale.push_back(id);
    }
    unregister_menu_actions(stale);
    store_menu_bar_actions(std::move(actions));
    // Stored as a copy, because the next step moves the entries into the tree.
    store_menu_bar(entries);
    with_tree([&](TreeHost& tree) { tree.set_menu_bar(std::move(entries)); });
}

void refresh_menu_bar() {
    auto bar = menu_bar_snapshot();
    // An empty bar is left alone; otherwise a preferences item could be added to it and create a
    // bar the application never set.
    if (!bar.empty()) set_menu_bar(std::move(bar));
}

std::vector<MenuEntry> menu_bar_snapshot() { return *menu_group().menu_bar.read(); }

void install_launcher_menu(std::vector<MenuEntry> shortcut_entries) {
    auto& menu = menu_group();
    std::vector<MenuEntry> list = std::move(shortcut_entries);
    {
        auto launcher = menu.menu_list_c.read();
        // The separator is added only when there are entries on both sides of it.
        if (!list.empty() && !launcher->empty()) list.push_back({MenuSeparator{}});
        list.insert(list.end(), launcher->begin(), launcher->end());
    }
    // An empty list after a shown menu goes through once to clear it; further empty lists stop
    // here.
    if (list.empty() && !menu.menu_bar_shown) return;
    menu.menu_bar_shown = !list.empty();
    with_tree([&](TreeHost& tree) { tree.set_extra_menu(std::move(list)); });
}

// Appends to the output without clearing it, depth first, and skips items that have no element id.
void collect_menu_element_ids(std::span<const MenuEntry> entries, std::vector<std::string>& out) {
    for (const auto& entry : entries) {
        if (auto* item = std::get_if<MenuItem>(&entry.value)) {
            if (item->element_id) out.emplace_back(element_id_name(*item->element_id));
        } else if (auto* sub = std::get_if<MenuSubmenu>(&entry.value)) {
            collect_menu_element_ids(sub->children, out);
        }
    }
}

}  // namespace yat::core
