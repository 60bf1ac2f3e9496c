/*
 * Keeps the table from action ids to handlers, and the stored menu bar with its action list, each
 * behind its own guard. Replaced handlers and bars are moved out and destroyed after the guard is
 * released, because a handler's captured objects may call back into the table when they die.
 */
#include "yat/core/menu/menu_registry.hpp"

#include <algorithm>
#include <string>

#include "menu/menu_group.hpp"
#include "yat/core/menu/menu.hpp"

namespace yat::core {

MenuActionHandler menu_action_handler(MenuActionId id) {
    auto actions = menu_group().menu_actions.read();
    auto it = actions->find(id);
    return it == actions->end() ? nullptr : it->second;
}

MenuActionHandler insert_menu_action(MenuActionId id, MenuActionHandler handler) {
    auto actions = menu_group().menu_actions.write();
    // An unused id gets an empty slot here, so the returned previous handler is null.
    MenuActionHandler& slot = (*actions)[id];
    return std::exchange(slot, std::move(handler));
}

void remove_menu_action(MenuActionId id) {
    MenuActionHandler removed;  // dropped after the table is released
    {
        auto actions = menu_group().menu_actions.write();
        if (auto it = actions->find(id); it != actions->end()) {
            removed = std::move(it->second);
            actions->erase(it);
        }
    }
}

void move_menu_action(MenuActionId from, MenuActionId to) {
    MenuActionHandler replaced;
    {
        auto actions = menu_group().menu_actions.write();
        auto it = actions->find(from);
        // An unknown source id leaves the handler at the target id in place.
        if (it == actions->end()) return;
        MenuActionHandler moving = std::move(it->second);
        // Erased before the insert below, which may rehash the table and invalidate the iterator.
        actions->erase(it);
        replaced = std::exchange((*actions)[to], std::move(moving));
    }
}

void store_menu_bar(std::vector<spec::MenuEntry> entries) {
    std::vector<spec::MenuEntry> previous;
    {
        auto bar = menu_group().menu_bar.write();
        previous = std::exchange(*bar, std::move(entries));
    }
}

void store_menu_bar_actions(std::vector<MenuActionId> ids) { *menu_group().menu_bar_actions.write() = std::move(ids); }

}  // namespace yat::core
