// The monitors the display reports, as the presenter read them (src/x11/monitors.cpp).
// Without a display the layer answers with one 1920 x 1080 stand-in screen.
#pragma once

#include <vector>

#include "yat/platform/win32/messages.hpp"

namespace yat::platform::win32 {

// A monitor in physical pixels, screen coordinates: its rectangle and the part of
// it left to windows (its work area).
struct DisplayMonitor {
    RECT rect{};
    RECT work{};
};
inline bool same_rect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Replaces the display's monitors, the primary first. Once windows may have read
// them (`tell` true), a change of monitors posts WM_DISPLAYCHANGE and a change of
// work areas WM_SETTINGCHANGE with SPI_SETWORKAREA to every top-level window.
void set_display_monitors(std::vector<DisplayMonitor> monitors, bool tell);

// The display's DPI, which every monitor has. A new one is the system's
// (windows made later take it); with `tell` every top-level window and its
// children take it too, and the window hears WM_DPICHANGED on its thread.
// The same DPI again changes nothing, so a system DPI set otherwise (a test's)
// stays while the display keeps the usual 96.
void set_display_dpi(UINT dpi, bool tell);

// The primary monitor's rectangle.
RECT primary_monitor_rect();
// Every monitor, the primary first.
std::vector<DisplayMonitor> every_monitor();
// The monitor sharing most of `rect`, else the nearest one. Neither reads a
// failure switch, so the layer's own use never takes a failure a test meant for
// the program's call.
DisplayMonitor monitor_nearest(const RECT& rect);

}  // namespace yat::platform::win32
