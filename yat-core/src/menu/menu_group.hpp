// The menu module's state in the core record: menu actions, the menu bar, and
// the built-in commands (their action ids and where the edit and undo commands go).
//
// Menu commands and toolbar items share one action-id counter; ids start at 1 and
// are never 0.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/menu/menu_registry.hpp"
#include "yat/spec/menu_entry.hpp"

namespace yat::core {

struct MenuGroup {
    Guarded<std::unordered_map<std::uint64_t, MenuActionHandler>> menu_actions;
    Guarded<std::vector<spec::MenuEntry>> menu_bar;
    Guarded<std::vector<std::uint64_t>> menu_bar_actions;  // the non-zero actions of `menu_bar`
    Guarded<std::vector<spec::MenuEntry>> menu_list_c;      // the application's launcher menu
    std::uint64_t next_menu_action_id = 1;
    bool menu_bar_shown = false;  // a launcher menu was installed; an empty one is passed on only then
};

// Released apart from the menu group, in the record's order.
struct MenuCommandGroup {
    std::array<std::uint64_t, 4> builtin_actions{};         // 0 = not yet registered
    std::array<std::uint64_t, 2> builtin_toggle_actions{};  // 0 = not yet registered
    std::uint64_t full_screen_action = 0;                     // 0 = not yet registered
    // Where the built-in edit (cut, copy, paste, select all) and undo actions go.
    Guarded<EditCommandHandler> edit_command_handler;
    Guarded<EditCommandHandler> undo_handler;
};

MenuGroup& menu_group();
MenuCommandGroup& menu_command_group();

}  // namespace yat::core
