// The window registry's per-thread state.
#pragma once

#include <cstdint>

#include "yat/base/keys.hpp"

namespace yat::core {

struct WindowGroup {
    NodeId main_window{};  // index 0, version 0 until the main window registers
    std::uint64_t preferences_action = 0;
    std::uint64_t about_action = 0;
    std::uint64_t updates_action = 0;
    std::uint64_t new_window_action = 0;
    bool closing_all = false;  // the quit path is closing every window
};

}  // namespace yat::core
