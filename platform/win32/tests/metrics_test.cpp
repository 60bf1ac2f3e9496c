/*
 * Checks the window measures against fixed numbers at 96 and 144 DPI, from single metrics up to
 * whole windows. The first two tests need no window: they query metrics and grow a client
 * rectangle by its frame. The last two make a real window of 800 by 600 at (100, 100) and expect
 * the same frame sizes in its client area, its visible bounds and its hit tests. Tests that make a
 * window or change the system DPI run on a fresh thread.
 */
#include <gtest/gtest.h>

#include "window_fixture.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace yat::platform::win32 {
namespace {

using yat::testing::on_fresh_thread;

TEST(Win32Metrics, SystemMetricsScaleWithDpi) {
    struct Case {
        int index;
        int at_96;
        int at_144;
    };
    // Sizes grow by 144 / 96 = 1.5 with halves rounded up: 23 gives 34.5 and so 35, 3 gives 4.5
    // and so 5. The screen size and the touch count do not depend on the DPI.
    const Case cases[]{
        {SM_CYCAPTION, 23, 35},    {SM_CXFRAME, 4, 6},        {SM_CXPADDEDBORDER, 4, 6}, {SM_CXFIXEDFRAME, 3, 5},
        {SM_CXSIZE, 36, 54},       {SM_CXSMICON, 16, 24},     {SM_CXDRAG, 4, 6},         {SM_MAXIMUMTOUCHES, 0, 0},
        {SM_CXSCREEN, 1920, 1920}, {SM_CYSCREEN, 1080, 1080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(GetSystemMetricsForDpi(c.index, 96), c.at_96);
        EXPECT_EQ(GetSystemMetricsForDpi(c.index, 144), c.at_144);
    }
    EXPECT_EQ(GetDoubleClickTime(), 500u);
}

TEST(Win32Metrics, AdjustWindowRectGrowsTheClientByTheFrame) {
    struct Case {
        const char* name;
        DWORD style;
        DWORD ex_style;
        BOOL menu;
        UINT dpi;
        RECT expected;  // around a client of (0, 0, 100, 100)
    };
    // A sizing frame is 4 plus 4 of padding, so 8 a side, and the top adds the caption: 8 + 23 =
    // 31. At 144 each part is scaled before adding: 6 + 6 = 12 and 12 + 35 = 47. A fixed frame has
    // 3 a side, and a menu adds 20 at the top.
    const Case cases[]{
        {"overlapped window", WS_OVERLAPPEDWINDOW, 0, FALSE, 96, {-8, -31, 108, 108}},
        {"overlapped window at 144", WS_OVERLAPPEDWINDOW, 0, FALSE, 144, {-12, -47, 112, 112}},
        {"fixed caption", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, FALSE, 96, {-3, -26, 103, 103}},
        {"fixed caption at 144", WS_CAPTION | WS_SYSMENU, 0, FALSE, 144, {-5, -40, 105, 105}},
        {"with a menu", WS_OVERLAPPEDWINDOW, 0, TRUE, 96, {-8, -51, 108, 108}},
        {"popup", WS_POPUP, 0, FALSE, 96, {0, 0, 100, 100}},
        {"client edge", WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE, FALSE, 96, {-3, -3, 103, 103}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT rect{0, 0, 100, 100};
        ASSERT_TRUE(AdjustWindowRectExForDpi(&rect, c.style, c.menu, c.ex_style, c.dpi));
        EXPECT_EQ(rect.left, c.expected.left);
        EXPECT_EQ(rect.top, c.expected.top);
        EXPECT_EQ(rect.right, c.expected.right);
        EXPECT_EQ(rect.bottom, c.expected.bottom);
    }
    // The calls without a DPI use the system's.
    on_fresh_thread([] {
        set_system_dpi(144);
        RECT rect{0, 0, 100, 100};
        AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
        EXPECT_EQ(rect.top, -47);
        rect = {0, 0, 100, 100};
        AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
        EXPECT_EQ(rect.left, -12);
        EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 35);
        // The window tests below count on measures at 96.
        set_system_dpi(96);
    });
}

TEST(Win32Metrics, AnOverlappedWindowsClientSitsInsideItsFrame) {
    on_fresh_thread([] {
        HWND window = make_window(WS_OVERLAPPEDWINDOW, {100, 100, 900, 700});
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        // The frame of 8 and the caption of 23 put the client at 100 + 8 and 100 + 31.
        EXPECT_EQ(origin.x, 108);
        EXPECT_EQ(origin.y, 131);
        RECT client;
        GetClientRect(window, &client);
        // The width loses 8 on both sides, the height 31 above and 8 below.
        EXPECT_EQ(client.right, 800 - 16);
        EXPECT_EQ(client.bottom, 600 - 39);
        RECT bounds{};
        ASSERT_EQ(DwmGetWindowAttribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, &bounds, sizeof bounds), S_OK);
        // The frame the window shows: the title strip and the client, no resize borders.
        EXPECT_EQ(bounds.left, 108);
        EXPECT_EQ(bounds.top, 100);
        EXPECT_EQ(bounds.right, 108 + 800 - 16);
        EXPECT_EQ(bounds.bottom, 131 + 600 - 39);
        RECT buttons{};
        EXPECT_NE(DwmGetWindowAttribute(window, DWMWA_CAPTION_BUTTON_BOUNDS, &buttons, sizeof buttons), S_OK);
        int dark = 1;
        ASSERT_EQ(DwmSetWindowAttribute(window, DWMWA_USE_IMMERSIVE_DARK_MODE, &dark, sizeof dark), S_OK);
        // Starts at 0, so that the 1 can only come from the value stored before.
        int read = 0;
        ASSERT_EQ(DwmGetWindowAttribute(window, DWMWA_USE_IMMERSIVE_DARK_MODE, &read, sizeof read), S_OK);
        EXPECT_EQ(read, 1);
        DestroyWindow(window);
    });
}

TEST(Win32Metrics, DefaultHitTestReadsTheFrame) {
    on_fresh_thread([] {
        HWND window = make_window(WS_OVERLAPPEDWINDOW, {100, 100, 900, 700});
        struct Case {
            POINT point;
            LRESULT expected;
        };
        // The window covers 100 to 900 by 100 to 700 with borders of 8, so x = 102 is on the left
        // border and (898, 698) is on two borders at once, the corner. The caption lies between y
        // = 108 and 131.
        const Case cases[]{
            {{400, 400}, HTCLIENT},    {{400, 115}, HTCAPTION},   {{880, 115}, HTCLOSE},
            {{850, 115}, HTMAXBUTTON}, {{800, 115}, HTMINBUTTON}, {{102, 400}, HTLEFT},
            {{898, 698}, HTBOTTOMRIGHT}, {{400, 102}, HTTOP},     {{50, 50}, HTNOWHERE},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.point.x << "," << c.point.y);
            // The low word holds x and the high word y; the mask keeps a negative x from
            // overwriting y.
            LPARAM at = static_cast<LPARAM>((c.point.y << 16) | (c.point.x & 0xFFFF));
            EXPECT_EQ(DefWindowProcW(window, WM_NCHITTEST, 0, at), c.expected);
        }
        DestroyWindow(window);
    });
}

}  // namespace
}  // namespace yat::platform::win32
