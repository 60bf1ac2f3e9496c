// The window layer's tests on a private Xvfb: the process's one server, a pump
// that waits for what the display brings, and the capture checked against it.
#pragma once

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "window_fixture.hpp"
#include "yat/platform/win32/presentation.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/messages.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/platform/testing/x11_user.hpp"
#include "yat/testing/hang_guard.hpp"
#include "yat/testing/own_xvfb.hpp"

namespace yat::platform::win32 {

// One server for the whole process: the window layer connects once.
inline void use_own_display() {
    static yat::testing::OwnXvfb server;
    ::setenv("DISPLAY", server.display().c_str(), 1);
}

// Handles messages until `done` holds or `bound` passed (a thread timer then
// ends the wait): whether it held. `done` is looked at again every 10 ms too:
// what it reads may be another program's (the display's picture), which brings
// this thread no message, and a window at rest sends itself none either.
inline bool pump_within(std::chrono::milliseconds bound, const std::function<bool()>& done) {
    UINT_PTR guard = SetTimer(nullptr, 0, static_cast<UINT>(bound.count()), nullptr);
    UINT_PTR look = SetTimer(nullptr, 0, 10, nullptr);
    struct Timers {
        UINT_PTR guard, look;
        ~Timers() {
            KillTimer(nullptr, guard);
            KillTimer(nullptr, look);
        }
    } timers{guard, look};
    while (!done()) {
        WaitMessage();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == guard) return done();
            if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == look) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

// Handles messages until `done` holds; the hang bound turns a wait that never
// ends into a failure naming what never came.
inline void pump_until(const std::string& what, const std::function<bool()>& done) {
    if (!pump_within(yat::testing::kHangBound, done)) throw std::runtime_error("gave up waiting for " + what);
}

// The test's own connection to the process's display.
class User : public yat::platform::testing::X11User {
public:
    User() : X11User(std::getenv("DISPLAY")) {}
    void move_to(POINT at) { move_on_screen({at.x, at.y}); }
    POINT origin(xcb_window_t window) {
        auto at = X11User::origin(window);
        return POINT{at.x, at.y};
    }
};

// A shown pattern window of the calling thread, its picture on the display.
struct ShownWindow {
    HWND window = nullptr;
    xcb_window_t x_window = 0;
    ShownWindow() {
        use_own_display();
        window = make_window(WS_OVERLAPPEDWINDOW, {100, 100, 740, 580});
        set_paint_source(window, test_pattern());
        ShowWindow(window, SW_SHOW);
        pump_until("the first frame", [&] { return display_up_to_date(window); });
        x_window = display_window(window);
    }
    ~ShownWindow() {
        set_answer(nullptr);
        if (IsWindow(window)) DestroyWindow(window);
    }
    ShownWindow(const ShownWindow&) = delete;
    ShownWindow& operator=(const ShownWindow&) = delete;
};

inline bool was_recorded(HWND window, UINT message, std::optional<WPARAM> wparam = std::nullopt) {
    return std::ranges::any_of(recorded(), [&](const Recorded& r) {
        return r.window == window && r.message == message && (!wparam || (r.wparam & 0xFFFF) == *wparam);
    });
}

inline POINT client_origin(HWND window) {
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return origin;
}

// A recording window shown on the display and managed (framed) by the window
// manager, on the display the test chose. `rect.left` CW_USEDEFAULT leaves its
// place to the system.
struct ManagedWindow {
    HWND window = nullptr;
    xcb_window_t x_window = 0;
    ManagedWindow(DWORD style, RECT rect, HWND owner = nullptr) {
        const bool chosen = rect.left != CW_USEDEFAULT;
        const int width = chosen ? rect.right - rect.left : 640;
        const int height = chosen ? rect.bottom - rect.top : 480;
        window = CreateWindowExW(0, recording_class(), u"managed", style, rect.left, rect.top, width, height, owner,
                                 nullptr, nullptr, nullptr);
        set_paint_source(window, test_pattern());
        ShowWindow(window, SW_SHOW);
        User user;
        pump_until("the window managed", [&] {
            x_window = display_window(window);
            return display_up_to_date(window) && x_window != 0 && user.wm_state(x_window) == 1 &&
                   user.viewable(x_window);
        });
    }
    ~ManagedWindow() {
        if (IsWindow(window)) DestroyWindow(window);
    }
    ManagedWindow(const ManagedWindow&) = delete;
    ManagedWindow& operator=(const ManagedWindow&) = delete;
};

inline void expect_display_shows_capture(HWND window, xcb_window_t x_window) {
    User user;
    yat::platform::testing::Shot shot = user.shot(x_window);
    const int width = shot.width;
    const int height = shot.height;
    const std::vector<std::uint32_t>& shown = shot.pixels;
    std::optional<WindowCapture> capture = capture_window(window);
    ASSERT_TRUE(capture);
    RECT client{};
    GetClientRect(window, &client);
    ASSERT_EQ(width, client.right);
    ASSERT_EQ(height, client.bottom);
    ASSERT_EQ(capture->width, width);
    ASSERT_EQ(capture->height - capture->client_top, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint32_t captured = capture->pixels[static_cast<std::size_t>(y + capture->client_top) * width + x];
            ASSERT_EQ(shown[static_cast<std::size_t>(y) * width + x], captured & 0xFFFFFF) << "at " << x << ", " << y;
        }
}

}  // namespace yat::platform::win32
