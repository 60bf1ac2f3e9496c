// Steps shared by creation, SetWindowPos, ShowWindow and default processing.
// None of them holds the layer's lock when called.
#pragma once

#include "yat/platform/win32/windows.hpp"

namespace yat::platform::win32 {

// The size limits before the window procedure has its say in WM_GETMINMAXINFO.
MINMAXINFO default_limits(HWND window);
// The client sizes the window's track sizes allow, as its procedure answers
// WM_GETMINMAXINFO now.
struct ClientLimits {
    SIZE min{};
    SIZE max{};
};
ClientLimits client_limits(HWND window);
// Keeps the window's size inside the limits' track sizes.
void clamp_window_size(HWND window, const MINMAXINFO& limits);
RECT window_rect_of(HWND window);
void set_client_rect(HWND window, const RECT& client);
// WM_SIZE with the show state's size type, then WM_MOVE with the client origin.
void send_size_and_move(HWND window, bool size = true, bool move = true);
// The client rectangle a window of its style has inside `outer`.
RECT default_client(HWND window, const RECT& outer);
void activate(HWND window);
// The window stops being the active and foreground window, if it was.
void deactivate(HWND window);
// The active window is hidden or destroyed: as the system does, activation goes
// to its owner when that is shown and enabled, else to the topmost other shown
// top-level window of the thread, so the keyboard keeps a window to go to.
void pass_activation_on(HWND window);
LPARAM point_lparam(int x, int y);

}  // namespace yat::platform::win32
