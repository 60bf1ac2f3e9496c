// Which window of the process the user is working in: the owner of a system
// prompt. The calling thread's active window, else the foreground window with
// the process that owns it.
//
// A seam: until the window table answers it, both questions answer none, so a
// prompt finds no owner. Tests install their own answers. Any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace yat::platform {

// A window handle, an HWND's shape; 0 is no window.
using WindowHandle = std::uintptr_t;

struct ForegroundWindow {
    WindowHandle handle = 0;
    std::int64_t process_id = 0;  // the process that owns the window
};

struct WindowQuery {
    std::function<std::optional<WindowHandle>()> active_window;        // GetActiveWindow
    std::function<std::optional<ForegroundWindow>()> foreground_window;  // GetForegroundWindow + its process
};

// Replaces the answers; an empty function answers none. Returns the previous.
WindowQuery set_window_query(WindowQuery query);

std::optional<WindowHandle> active_window();
std::optional<ForegroundWindow> foreground_window();

}  // namespace yat::platform
