// Application lifecycle phases, as the backend and the lifecycle table number them.
#pragma once

#include <cstdint>

namespace yat::core {

enum class LifecyclePhase : std::uint8_t {
    WillLaunch = 0,
    DidLaunch = 1,
    DidBecomeActive = 2,
    WillResignActive = 3,
    WillEnterForeground = 4,
    DidEnterBackground = 5,
    DidReceiveMemoryWarning = 6,
    WillTerminate = 7,
    DidExit = 8,
};

// The primary pointer device.
enum class InputKind : std::uint8_t { Touch = 0, Mouse = 1, Pen = 2 };

}  // namespace yat::core
