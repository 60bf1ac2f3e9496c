// Helper for the display tests: shows one window, as a process's first, and
// prints "display" or "headless" by what the window layer decided. The display is
// decided once per process, so each case needs a process of its own.
#include <cstdio>

#include "yat/base/log.hpp"
#include "yat/platform/win32/presentation.hpp"
#include "yat/platform/win32/windows.hpp"

namespace {
LRESULT procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcW(window, message, wparam, lparam);
}
}  // namespace

int main() {
    yat::init_logging();  // as the application starts: warnings show
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &procedure;
    window_class.lpszClassName = u"yat_display_child";
    RegisterClassExW(&window_class);
    for (int i = 0; i < 2; ++i) {  // a second window asks nothing again
        HWND window = CreateWindowExW(0, u"yat_display_child", u"child", WS_OVERLAPPEDWINDOW, 100, 100, 400, 300,
                                      nullptr, nullptr, nullptr, nullptr);
        ShowWindow(window, SW_SHOW);
        DestroyWindow(window);
    }
    std::puts(yat::platform::win32::display_connected() ? "display" : "headless");
    return 0;
}
