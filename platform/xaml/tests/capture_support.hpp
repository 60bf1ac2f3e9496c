// What the picture tests share: the window backdrop's colour, a brush of one
// colour, and the window capture's client pixels after a frame.
#pragma once

#include <stdexcept>

#include "xaml_fixture.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/presentation.hpp"

namespace xaml_tests {

// What a window shows where nothing of the island is painted.
inline constexpr std::uint32_t kBackdrop = 0xFFF3F3F3;

inline media::SolidColorBrush paint(std::uint32_t color) { return media::SolidColorBrush(argb(color)); }

// The system at another DPI while it lives (windows made meanwhile take it),
// at 96 again after.
struct AtSystemDpi {
    explicit AtSystemDpi(UINT dpi) { yat::platform::win32::set_system_dpi(dpi); }
    ~AtSystemDpi() { yat::platform::win32::set_system_dpi(96); }
    AtSystemDpi(const AtSystemDpi&) = delete;
    AtSystemDpi& operator=(const AtSystemDpi&) = delete;
};

// The capture's client pixels, (x, y) from the client's top-left.
struct Client {
    yat::platform::win32::WindowCapture shot;
    std::uint32_t at(int x, int y) const {
        return shot.pixels[static_cast<std::size_t>(y + shot.client_top) * shot.width + x];
    }
};
inline Client capture_now(driver::Driver& d) {
    auto shot = yat::platform::win32::capture_window(d.window());
    if (!shot) throw std::runtime_error("no capture");
    return {std::move(*shot)};
}
inline Client capture(driver::Driver& d) {
    d.frame();
    return capture_now(d);
}

// What a display shows of the window: its picture as of the last frame that
// handed the window a new one (the capture draws the tree as it is now). A
// change the island does not count leaves this behind the capture.
struct ShownPicture {
    driver::Driver& d;
    std::uint64_t drawn = d.frames_drawn();
    Client picture = capture_now(d);
    // Runs `count` frames, taking the picture after each that drew one.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            d.frame();
            if (d.frames_drawn() == drawn) continue;
            drawn = d.frames_drawn();
            picture = capture_now(d);
        }
    }
    // Pixels where the shown picture is not the window's picture now.
    std::size_t stale_pixels() const {
        Client now = capture_now(d);
        std::size_t stale = 0;
        for (std::size_t i = 0; i < now.shot.pixels.size() && i < picture.shot.pixels.size(); ++i)
            stale += now.shot.pixels[i] != picture.shot.pixels[i];
        return stale;
    }
};

}  // namespace xaml_tests
