// The shortcut module's state in the core record: launcher shortcuts added at run
// time and the menu action bound to each route.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "yat/base/guarded.hpp"

namespace yat::core {

struct ShortcutGroup {
    Guarded<std::vector<std::pair<std::string, std::string>>> launcher_shortcuts;  // route, title
    Guarded<std::vector<std::pair<std::string, std::uint64_t>>> shortcut_actions;  // route, action id, in order of first use
};

ShortcutGroup& shortcut_group();

}  // namespace yat::core
