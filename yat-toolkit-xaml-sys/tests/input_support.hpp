// What the input tests share: a sized panel on the driver's root, the
// gesture reports as text, and pointer presses held down between steps.
#pragma once

#include <fmt/format.h>

#include "controls_fixture.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/windows.hpp"

namespace input_tests {

using namespace controls_tests;
namespace win32 = ::yat::platform::win32;

// "event@x,y" and, when either is set, "[a,b]".
inline void report_gesture(uint64_t, int32_t event, double x, double y, double a, double b) {
    std::string line = fmt::format("{}@{:g},{:g}", event, x, y);
    if (a != 0 || b != 0) line += fmt::format("[{:g},{:g}]", a, b);
    reports.push_back(line);
}

// A 100 x 100 container at (50, 50) of the root, laid out.
inline void* placed_panel(Driver& d) {
    void* panel = yat_xaml_container_new();
    auto canvas = element_as<muxc::Canvas>(panel);
    canvas.Width(100);
    canvas.Height(100);
    muxc::Canvas::SetLeft(canvas, 50);
    muxc::Canvas::SetTop(canvas, 50);
    show(d, panel);
    return panel;
}

inline POINT screen_point(Driver& d, double x, double y) {
    POINT p{static_cast<LONG>(x), static_cast<LONG>(y)};
    ClientToScreen(d.island_window(), &p);
    return p;
}

// The left button (or a contact) going down or up at an island point.
inline void press_at(Driver& d, double x, double y, bool down,
                     win32::PointerDevice device = win32::PointerDevice::mouse, UINT id = 1) {
    POINT at = screen_point(d, x, y);
    win32::PointerMove move{at};
    move.device = device;
    move.pointer_id = id;
    win32::inject(move);
    win32::PointerPress press{at, down};
    press.device = device;
    press.pointer_id = id;
    win32::inject(press);
    d.pump();
}

inline void move_at(Driver& d, double x, double y, win32::PointerDevice device = win32::PointerDevice::mouse,
                    UINT id = 1) {
    win32::PointerMove move{screen_point(d, x, y)};
    move.device = device;
    move.pointer_id = id;
    win32::inject(move);
    d.pump();
}

}  // namespace input_tests
