// The per-thread tables behind menu action ids: handlers by id and the
// application menu bar as last set with the ids it uses. Ids come from
// `next_action_id` (menu.hpp), the counter menu commands and toolbar items share.
//
// Each operation holds its table only for its own length, so a handler taken out
// with `menu_action_handler` is called with nothing held and may itself register
// or remove actions. UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "yat/spec/menu_entry.hpp"

namespace yat::core {

using spec::MenuActionId;
using MenuActionHandler = std::shared_ptr<const std::function<void()>>;

// The handler registered under the id; null when there is none.
MenuActionHandler menu_action_handler(MenuActionId id);
// Stores the handler and answers the one it replaced (null when none).
MenuActionHandler insert_menu_action(MenuActionId id, MenuActionHandler handler);
// Removes the id's handler (a list of ids: `unregister_menu_actions`, menu.hpp).
void remove_menu_action(MenuActionId id);
// Moves the handler under `from` to `to`; nothing when `from` has none.
void move_menu_action(MenuActionId from, MenuActionId to);

void store_menu_bar(std::vector<spec::MenuEntry> entries);
void store_menu_bar_actions(std::vector<MenuActionId> ids);

}  // namespace yat::core
