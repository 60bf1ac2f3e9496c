// The gesture class byte shared by the backend, the tree and the core.
#pragma once

#include <cstdint>
#include <string_view>

namespace yat::core {

enum class GestureKind : std::uint8_t {
    Tap = 0,
    LongPress = 1,
    DoubleTap = 2,
    Press = 3,
    Touches = 4,
    Drag = 5,
    Hover = 6,
    Pinch = 7,
    Rotate = 8,
    Pan = 9,
};

// "Tap", "LongPress", ...; "Unknown" for a byte outside the classes.
std::string_view gesture_kind_name(GestureKind kind) noexcept;

}  // namespace yat::core
