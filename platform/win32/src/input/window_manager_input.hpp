// What the window manager told of a window, as the window's thread takes it in.
#pragma once

#include <mutex>
#include <optional>

#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/windows.hpp"

namespace yat::platform::win32 {

// The window an event of the display names (a place, the focus, a close, the
// pointer leaving), or none for pointer and key input, which is routed by where it lands.
HWND window_of(const Input& input);
// Takes in what the window manager did to `window_of(input)`; the message it
// becomes, if any (a close asked of the window).
std::optional<MSG> window_manager_event(std::unique_lock<std::mutex>& lock, const Input& input);

}  // namespace yat::platform::win32
