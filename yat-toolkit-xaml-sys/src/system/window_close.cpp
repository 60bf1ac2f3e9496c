// Asking a window to close, as its close button does: WM_CLOSE is posted, so
// the window's own close path (and whatever may refuse it) runs on a later turn.
#include "host/guard.hpp"
#include "window/window_records.hpp"
#include "yat/platform/win32/messages.hpp"

namespace yat::xaml::body {

void yat_xaml_window_close(void* window) {
    if (HWND target = window_of_handle(window)) PostMessageW(target, WM_CLOSE, 0, 0);
}

}  // namespace yat::xaml::body
