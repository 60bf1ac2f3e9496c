// What the launch keeps in the core record: the observers of the main
// window's flag (kind 8) and code (kind 9) events.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace yat::core {

using WindowEventObserver = std::shared_ptr<const std::function<void(std::uint32_t)>>;

struct LaunchGroup {
    WindowEventObserver flag_observer;  // event kind 8
    WindowEventObserver code_observer;  // event kind 9
};

LaunchGroup& launch_group();

}  // namespace yat::core
