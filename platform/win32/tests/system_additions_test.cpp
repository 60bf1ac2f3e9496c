// Further monitors, the Windows folder, and the default hit test of a window
// that took its caption into the client area.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "window_fixture.hpp"
#include "yat/platform/win32/system.hpp"
#include "yat/platform/win32/system_folders.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/fresh_thread.hpp"
#include "yat/testing/temp_dir.hpp"

namespace yat::platform::win32 {
namespace {

TEST(Win32System, FurtherMonitorsFollowThePrimaryOne) {
    SystemValues values;
    // The braces give the bounds, the work area, the DPI and the display name, which the checks
    // below read back. The left edge of 1920 is where the primary monitor ends, so the two stand
    // side by side, and the work area stops 40 pixels short of the bottom.
    values.more_monitors.push_back({{1920, 0, 4480, 1440}, {1920, 0, 4480, 1400}, 144, u"Wide display"});
    set_system_values(values);
    std::vector<HMONITOR> monitors;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, RECT*, LPARAM data) -> BOOL {
            reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(monitor);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&monitors));
    ASSERT_EQ(monitors.size(), 2u);
    // x = 2000 lies between 1920 and 4480, so the point belongs to the second monitor listed.
    EXPECT_EQ(MonitorFromPoint(POINT{2000, 10}, MONITOR_DEFAULTTONULL), monitors[1]);
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(monitors[1], &info));
    EXPECT_EQ(info.rcWork.bottom, 1400);
    EXPECT_EQ(info.dwFlags, 0u);
    EXPECT_EQ(std::u16string(info.szDevice), u"\\\\.\\DISPLAY2");
    UINT x = 0, y = 0;
    ASSERT_EQ(GetDpiForMonitor(monitors[1], MDT_EFFECTIVE_DPI, &x, &y), S_OK);
    EXPECT_EQ(x, 144u);
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    ASSERT_TRUE(EnumDisplayDevicesW(info.szDevice, 0, &device, 1));
    EXPECT_EQ(std::u16string(device.DeviceString), u"Wide display");
    // The defaults hold no further monitor, so the handle kept from before must fail, and later
    // tests find one monitor again.
    set_system_values(SystemValues{});
    EXPECT_FALSE(GetMonitorInfoW(monitors[1], &info)) << "a monitor taken away is gone";
}

TEST(Win32System, TheWindowsFolderAndFileAttributes) {
    yat::testing::TempDir folder;
    // Declared after the folder, so the variable is put back before the folder is removed.
    yat::testing::EnvGuard env("YAT_WINDOWS_DIR", folder.path().string());
    char16_t buffer[260];
    UINT length = GetWindowsDirectoryW(buffer, 260);
    ASSERT_GT(length, 0u);
    std::u16string windows(buffer, length);
    // A call that succeeds returns the length without the terminator; one that fails for lack of
    // room returns the size with it, hence one more.
    EXPECT_EQ(GetWindowsDirectoryW(buffer, 2), length + 1) << "too small: the size needed";
    EXPECT_EQ(GetFileAttributesW((windows + u"\\Fonts\\SegoeIcons.ttf").c_str()), INVALID_FILE_ATTRIBUTES);
    std::filesystem::create_directories(folder.path() / "Fonts");
    std::ofstream(folder.path() / "Fonts" / "SegoeIcons.ttf") << "font";
    EXPECT_EQ(GetFileAttributesW((windows + u"\\Fonts\\SegoeIcons.ttf").c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesW((windows + u"/Fonts").c_str()), FILE_ATTRIBUTE_DIRECTORY);
}

TEST(Win32Windows, TheDefaultHitTestAnswersClientWhereTheClientAreaReaches) {
    yat::testing::on_fresh_thread([] {
        bool caption_in_client = false;
        set_answer([&](HWND window, UINT message, WPARAM wparam, LPARAM lparam) -> std::optional<LRESULT> {
            // A zero wparam carries a single RECT, not NCCALCSIZE_PARAMS, so it must not reach the
            // cast below.
            if (message != WM_NCCALCSIZE || wparam == 0 || !caption_in_client) return std::nullopt;
            auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
            LONG top = params->rgrc[0].top;
            // The default takes the frame off all sides of rgrc[0]. Putting the old top back gives
            // the caption's height to the client area and keeps the side and bottom borders.
            DefWindowProcW(window, message, wparam, lparam);
            params->rgrc[0].top = top;
            return 0;
        });
        HWND standard = make_window();
        // The answer reads the flag by reference. The standard window already has its frame by
        // now, so only the custom one is changed.
        caption_in_client = true;
        HWND custom = make_window();
        SetWindowPos(custom, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        // 10 pixels into the caption, away from its buttons.
        LPARAM point = 300 | (110 << 16);
        EXPECT_EQ(DefWindowProcW(standard, WM_NCHITTEST, 0, point), HTCAPTION);
        EXPECT_EQ(DefWindowProcW(custom, WM_NCHITTEST, 0, point), HTCLIENT);
        // y = 102 is 2 pixels below the window's top edge at 100: the resize border, which comes
        // before the caption.
        LPARAM border = 300 | (102 << 16);
        EXPECT_EQ(DefWindowProcW(standard, WM_NCHITTEST, 0, border), HTTOP);
        DestroyWindow(standard);
        DestroyWindow(custom);
        set_answer(nullptr);
        end_thread_queue();
    });
}

}  // namespace
}  // namespace yat::platform::win32
