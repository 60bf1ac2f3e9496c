// The tray's driver: an icon event reaches the icon's window in the version 4
// layout, and a restarted taskbar forgets its icons and tells their windows.
// A window keeps the icons WM_SETICON gives it.
#include <gtest/gtest.h>

#include "window_fixture.hpp"
#include "yat/platform/win32/menus.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace yat::platform::win32 {
namespace {

TEST(Win32TrayEvents, EventsArriveInTheVersion4LayoutAndARestartForgetsTheIcons) {
    yat::testing::on_fresh_thread([] {
        HWND window = make_window(WS_POPUP, {0, 0, 0, 0});
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = window;
        data.uID = 3;
        data.uFlags = NIF_MESSAGE;
        data.uCallbackMessage = WM_APP + 2;
        ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
        auto icons = tray_icons();
        ASSERT_EQ(icons.size(), 1u);
        // Drops the messages of the window's creation. No pump follows: the event must be in the
        // record as soon as send_tray_event returns.
        recorded().clear();
        send_tray_event(icons[0], WM_CONTEXTMENU, 10, -20);
        ASSERT_EQ(recorded().size(), 1u);
        const Recorded event = recorded()[0];
        EXPECT_EQ(event.message, WM_APP + 2u);
        // The high word of lparam is the icon's uID, the low word the event.
        EXPECT_EQ(event.lparam >> 16, 3);
        EXPECT_EQ(event.lparam & 0xFFFF, static_cast<LPARAM>(WM_CONTEXTMENU));
        // wparam packs the point as two signed 16-bit halves. For (10, -20) the low word is 0x000A
        // and the high word 0xFFEC; without the cast, y would read as 65516.
        EXPECT_EQ(static_cast<std::int16_t>(event.wparam & 0xFFFF), 10);
        EXPECT_EQ(static_cast<std::int16_t>((event.wparam >> 16) & 0xFFFF), -20);

        recorded().clear();
        restart_taskbar();
        EXPECT_TRUE(tray_icons().empty());
        ASSERT_EQ(recorded().size(), 1u);
        // The number is given out at run time, but registering the same name again returns the
        // same number.
        EXPECT_EQ(recorded()[0].message, RegisterWindowMessageW(u"TaskbarCreated"));
        DestroyWindow(window);
    });
}

TEST(Win32TrayEvents, AWindowKeepsItsSmallAndBigIcon) {
    yat::testing::on_fresh_thread([] {
        HWND window = make_window();
        // These stand for icon handles. Nothing draws them, so any two different nonzero values
        // do.
        const auto small = static_cast<LPARAM>(0x51);
        const auto big = static_cast<LPARAM>(0xB1);
        EXPECT_EQ(SendMessageW(window, WM_SETICON, ICON_SMALL, small), 0);
        EXPECT_EQ(SendMessageW(window, WM_SETICON, ICON_BIG, big), 0);
        EXPECT_EQ(SendMessageW(window, WM_GETICON, ICON_SMALL, 0), small);
        // Setting a zero icon takes the old one away and returns it.
        EXPECT_EQ(SendMessageW(window, WM_SETICON, ICON_BIG, 0), big) << "the replaced icon";
        EXPECT_EQ(SendMessageW(window, WM_GETICON, ICON_BIG, 0), 0);
        // The small icon is still set here, yet it is not given in place of this kind.
        EXPECT_EQ(SendMessageW(window, WM_GETICON, 2, 0), 0);
        DestroyWindow(window);
    });
}

}  // namespace
}  // namespace yat::platform::win32
