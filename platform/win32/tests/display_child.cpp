// Helper for the display tests: shows one window, as a process's first, and
// prints "display" or "headless" by what the window layer decided. The display is
// decided once per process, so each case needs a process of its own.
//
// With the argument "until-lost" it shows a window titled "until lost" and runs
// its loop until the layer reports the display's end, then exits with 3: the
// display is gone for the rest of a process, so its end needs one of its own.
// With "watched-late" it installs that handler only once the window is shown
// and the display's input has reached it (the first pointer move over it), as
// the planner installs its own after its window shows. In both, the window
// takes the title "moved" at that first move.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "yat/base/log.hpp"
#include "yat/platform/win32/presentation.hpp"
#include "yat/platform/win32/windows.hpp"

namespace {
bool watch_late = false;
bool moved = false;

LRESULT procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_MOUSEMOVE && !moved) {
        moved = true;
        if (watch_late) yat::platform::win32::on_display_lost([] { std::_Exit(3); });
        SetWindowTextW(window, u"moved");
    }
    return DefWindowProcW(window, message, wparam, lparam);
}
}  // namespace

int main(int argc, char** argv) {
    yat::init_logging();  // as the application starts: warnings show
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &procedure;
    window_class.lpszClassName = u"yat_display_child";
    RegisterClassExW(&window_class);
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "until-lost" || mode == "watched-late") {
        if (mode == "until-lost")
            yat::platform::win32::on_display_lost([] { std::_Exit(3); });
        else
            watch_late = true;
        HWND window = CreateWindowExW(0, u"yat_display_child", u"until lost", WS_OVERLAPPEDWINDOW, 100, 100, 400,
                                      300, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(window, SW_SHOW);
        MSG message{};
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
        return 1;
    }
    for (int i = 0; i < 2; ++i) {  // a second window asks nothing again
        HWND window = CreateWindowExW(0, u"yat_display_child", u"child", WS_OVERLAPPEDWINDOW, 100, 100, 400, 300,
                                      nullptr, nullptr, nullptr, nullptr);
        ShowWindow(window, SW_SHOW);
        DestroyWindow(window);
    }
    std::puts(yat::platform::win32::display_connected() ? "display" : "headless");
    return 0;
}
