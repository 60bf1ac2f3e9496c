// What main and secondary windows share at creation: the style a chrome asks
// for, the outer size for a client size, the window class and the island.
#pragma once

#include <cstdint>

#include "window/window_records.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::xaml {

struct WindowStyle {
    DWORD style = 0;
    std::int32_t frame_kind = 0;
};
// WS_OVERLAPPEDWINDOW when resizable (or without a chrome), else caption, system menu and minimise box.
WindowStyle window_style(const YatXamlChrome* chrome);
// A size the backend asks for, in device-independent pixels, to the pixels
// it has at the system DPI.
void scale_to_system_dpi(std::int32_t& width, std::int32_t& height);
// Grows a client size to the outer size: the width always, the height only
// without a custom title bar (whose client area reaches the top edge).
void grow_by_frame(std::int32_t& width, std::int32_t& height, const WindowStyle& style);
// Registers the class once for the process; a failing registration is ignored.
void register_window_class(const char16_t* name, WNDPROC procedure);
// Creates the window's island, fits it to the client area and finds its window.
void attach_island(ShimWindow& window);

}  // namespace yat::xaml
