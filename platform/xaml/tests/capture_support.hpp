// What the picture tests share: the window backdrop's colour, a brush of one
// colour, and the window capture's client pixels after a frame.
#pragma once

#include <stdexcept>

#include "xaml_fixture.hpp"
#include "yat/platform/win32/presentation.hpp"

namespace xaml_tests {

// What a window shows where nothing of the island is painted.
inline constexpr std::uint32_t kBackdrop = 0xFFF3F3F3;

inline media::SolidColorBrush paint(std::uint32_t color) { return media::SolidColorBrush(argb(color)); }

// The capture's client pixels, (x, y) from the client's top-left.
struct Client {
    yat::platform::win32::WindowCapture shot;
    std::uint32_t at(int x, int y) const {
        return shot.pixels[static_cast<std::size_t>(y + shot.client_top) * shot.width + x];
    }
};
inline Client capture(driver::Driver& d) {
    d.frame();
    auto shot = yat::platform::win32::capture_window(d.window());
    if (!shot) throw std::runtime_error("no capture");
    return {std::move(*shot)};
}

}  // namespace xaml_tests
