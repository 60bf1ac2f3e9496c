// Menu actions and the menu bar of a thread's core record.
//
// Menu commands and toolbar items share one action-id counter; ids start at 1 and
// are never 0.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/spec/menu_entry.hpp"

namespace yat::core {

using MenuActionHandler = std::shared_ptr<const std::function<void()>>;

struct MenuGroup {
    Guarded<std::unordered_map<std::uint64_t, MenuActionHandler>> menu_actions;
    Guarded<std::vector<spec::MenuEntry>> menu_bar;
    Guarded<std::vector<std::uint64_t>> menu_bar_actions;  // the non-zero actions of `menu_bar`
    Guarded<std::vector<spec::MenuEntry>> menu_list_c;      // the application's launcher menu
    std::uint64_t next_menu_action_id = 1;
    bool menu_bar_shown = false;  // a launcher menu was installed; an empty one is passed on only then
};

}  // namespace yat::core
