// Launcher shortcuts added at run time and the action ids of named shortcuts.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "yat/base/guarded.hpp"

namespace yat::core {

struct ShortcutGroup {
    Guarded<std::vector<std::pair<std::string, std::string>>> launcher_shortcuts;
    Guarded<std::vector<std::pair<std::string, std::uint64_t>>> shortcut_actions;  // name, action id
};

}  // namespace yat::core
