// A display without RandR, as an older server or one started without it is:
// its root is the one monitor, and the root's size is the largest a window's
// picture may take. Another client on it sends events of any size it likes,
// and asks the layer's window for a size past the screen.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "window_fixture.hpp"
#include "x11_user.hpp"
#include "yat/platform/win32/presentation.hpp"
#include "yat/platform/win32/system.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/testing/fresh_thread.hpp"
#include "yat/testing/own_xvfb.hpp"

namespace yat::platform::win32 {
namespace {

using yat::testing::on_fresh_thread;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// One server without RandR for the whole process: the layer connects once.
void use_display_without_randr() {
    static yat::testing::OwnXvfb server(kWidth, kHeight, {"-extension", "RANDR"});
    ::setenv("DISPLAY", server.display().c_str(), 1);
}

// A recording window with the test pattern, its first frame on the display.
struct PlainWindow {
    HWND window = nullptr;
    xcb_window_t x_window = 0;
    PlainWindow() {
        use_display_without_randr();
        window = make_window(WS_OVERLAPPEDWINDOW, {100, 100, 740, 580});
        set_paint_source(window, test_pattern());
        ShowWindow(window, SW_SHOW);
        pump_until("the first frame", [&] { return display_up_to_date(window); });
        x_window = display_window(window);
    }
    ~PlainWindow() {
        if (IsWindow(window)) DestroyWindow(window);
    }
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;
};

// A ConfigureNotify of `window` as another client sends one (SendEvent), to
// those that listen for `target`'s structure.
void send_configure_notify(User& user, xcb_window_t target, xcb_window_t window, POINT at, int width, int height) {
    xcb_configure_notify_event_t e{};
    e.response_type = XCB_CONFIGURE_NOTIFY;
    e.event = target;
    e.window = window;
    e.x = static_cast<std::int16_t>(at.x);
    e.y = static_cast<std::int16_t>(at.y);
    e.width = static_cast<std::uint16_t>(width);
    e.height = static_cast<std::uint16_t>(height);
    std::array<char, 32> sent{};  // every event goes as 32 bytes
    std::memcpy(sent.data(), &e, sizeof e);
    xcb_send_event(user.connection(), 0, target, XCB_EVENT_MASK_STRUCTURE_NOTIFY, sent.data());
    xcb_flush(user.connection());
}

std::vector<RECT> monitors_seen() {
    std::vector<RECT> rects;
    for (const MONITORINFO& info : monitors_told()) rects.push_back(info.rcMonitor);
    return rects;
}

bool only_the_root(const std::vector<RECT>& rects) {
    return rects.size() == 1 && rects[0].left == 0 && rects[0].top == 0 && rects[0].right == kWidth &&
           rects[0].bottom == kHeight;
}

SIZE client_size(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return SIZE{client.right, client.bottom};
}

// Without RandR the root's ConfigureNotify is how a new screen size is told:
// one another client sent tells nothing, whatever size it names. The layer
// hears events in order, so once a place sent after it is taken, it was heard.
TEST(Win32PlainScreen, ARootSizeAnotherClientSendsIsNotTheMonitors) {
    on_fresh_thread([] {
        PlainWindow w;
        ASSERT_TRUE(only_the_root(monitors_seen()));
        User user;
        const POINT origin = user.origin(w.x_window);
        struct Row {
            const char* name;
            int width, height;
        };
        const Row rows[] = {{"the protocol's largest", 65535, 65535},
                            {"larger than the screen", 20000, 20000},
                            {"smaller than the screen", 640, 480}};
        int step = 0;
        recorded().clear();
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            ++step;
            send_configure_notify(user, user.root(), user.root(), {0, 0}, row.width, row.height);
            const POINT place{origin.x + 10 * step, origin.y + 5 * step};
            send_configure_notify(user, w.x_window, w.x_window, place, 640, 480);
            pump_until("the place sent after it", [&] {
                POINT client{};
                ClientToScreen(w.window, &client);
                return client.x == place.x && client.y == place.y;
            });
            EXPECT_TRUE(only_the_root(monitors_seen()));
            EXPECT_FALSE(was_recorded(w.window, WM_DISPLAYCHANGE));
        }
    });
}

// A window's size comes from the server: one another client sends is no size,
// and one another client asks the server for (it may, with no window manager
// running) is held to the screen, the largest this server can have, so no
// picture of the window is larger. The window takes any size its program
// allows, as a program may allow one past the screen.
TEST(Win32PlainScreen, AWindowsSizeFromTheDisplayIsHeldToTheScreen) {
    on_fresh_thread([] {
        PlainWindow w;
        set_answer([&](HWND window, UINT message, WPARAM, LPARAM lparam) -> std::optional<LRESULT> {
            if (window != w.window || message != WM_GETMINMAXINFO) return std::nullopt;
            reinterpret_cast<MINMAXINFO*>(lparam)->ptMaxTrackSize = {32767, 32767};
            return 0;
        });
        User user;
        struct Row {
            const char* name;
            bool sent;  // a sent ConfigureNotify, else a size asked of the server
            int width, height;
            SIZE kept;  // 0 x 0: the one it had
        };
        const Row rows[] = {
            {"sent, the protocol's largest", true, 65535, 65535, {0, 0}},
            {"asked, past the screen", false, 3000, 2000, {kWidth, kHeight}},
            {"asked, within the screen", false, 800, 600, {800, 600}},
        };
        int step = 0;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            ++step;
            const SIZE before = client_size(w.window);
            if (row.sent) {
                POINT place = user.origin(w.x_window);
                place.x += 10 * step;
                send_configure_notify(user, w.x_window, w.x_window, place, row.width, row.height);
                pump_until("the place sent", [&] {
                    POINT client{};
                    ClientToScreen(w.window, &client);
                    return client.x == place.x && client.y == place.y;
                });
            } else {
                user.resize(w.x_window, row.width, row.height);
                pump_until("the size asked", [&] {
                    const SIZE now = client_size(w.window);
                    return now.cx != before.cx || now.cy != before.cy;
                });
            }
            const SIZE kept = row.kept.cx == 0 ? before : row.kept;
            const SIZE now = client_size(w.window);
            EXPECT_EQ(now.cx, kept.cx);
            EXPECT_EQ(now.cy, kept.cy);
            invalidate_picture(w.window);
            pump_until("the frame at that size", [&] { return display_up_to_date(w.window); });
            std::optional<WindowCapture> presented = presented_picture(w.window);
            ASSERT_TRUE(presented);
            EXPECT_EQ(presented->width, kept.cx);
            EXPECT_EQ(presented->height, kept.cy);
        }
        expect_display_shows_capture(w.window, w.x_window);
        set_answer(nullptr);
    });
}

// A picture the process finds no memory for is refused, not the process's end
// (it was, through the window procedure): the window lives on and shows its
// next picture that fits.
TEST(Win32PlainScreen, APictureWithoutMemoryIsRefusedAndTheWindowShowsTheNextThatFits) {
    on_fresh_thread([] {
        PlainWindow w;
        const std::uint64_t refused = refused_pictures();
        testing::refuse_next_picture();
        SetWindowPos(w.window, nullptr, 0, 0, 700, 520, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        pump_until("the picture refused", [&] { return refused_pictures() > refused; });
        EXPECT_EQ(refused_pictures(), refused + 1);
        ASSERT_TRUE(IsWindow(w.window));
        invalidate_picture(w.window);
        pump_until("the next picture", [&] { return display_up_to_date(w.window); });
        expect_display_shows_capture(w.window, w.x_window);
    });
}

}  // namespace
}  // namespace yat::platform::win32
