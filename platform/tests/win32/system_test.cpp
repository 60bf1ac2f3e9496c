/*
 * Drives the window layer's Win32 calls as a caller would and checks their answers, first in
 * normal use and then with failures switched on. Tests that change the shared system values set a
 * default SystemValues again afterwards, so that later checks start from the defaults. Bodies that
 * need a window run on a fresh thread with its own message queue. There, pump delivers what is
 * queued, recorded shows what the window got, and take_messages clears that record between steps.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <functional>
#include <future>
#include <thread>

#include "window_fixture.hpp"
#include "yat/base/panic.hpp"
#include "yat/platform/dl.hpp"
#include "yat/platform/win32/faults.hpp"
#include "yat/platform/win32/instance.hpp"
#include "yat/platform/win32/menus.hpp"
#include "yat/platform/win32/ole.hpp"
#include "yat/platform/win32/system.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace yat::platform::win32 {
namespace {

using yat::testing::on_fresh_thread;

TEST(Win32System, TheShimsModulesLoadByNameOnceRegistered) {
    static const bool registered = (register_system_modules(), true);  // once per process: loads pin them
    (void)registered;
    HMODULE ntdll = LoadLibraryExW(u"NTDLL.dll", nullptr, 0);
    ASSERT_NE(ntdll, nullptr);
    auto get_version = reinterpret_cast<decltype(&RtlGetVersion)>(GetProcAddress(ntdll, "RtlGetVersion"));
    ASSERT_NE(get_version, nullptr);
    RTL_OSVERSIONINFOW version{};
    // RtlGetVersion expects the caller to fill in the structure's size before the call.
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_EQ(get_version(&version), 0);
    EXPECT_EQ(version.dwBuildNumber, 22631u);

    HMODULE bootstrap = LoadLibraryExW(u"Microsoft.WindowsAppRuntime.Bootstrap.dll", nullptr, 0);
    auto initialize =
        reinterpret_cast<decltype(&MddBootstrapInitialize2)>(GetProcAddress(bootstrap, "MddBootstrapInitialize2"));
    ASSERT_NE(initialize, nullptr);
    EXPECT_EQ(initialize(0x20005, u"", 0, 8), S_OK);
    SystemValues values = system_values();
    // Starts from the current values so that only the bootstrap result changes.
    values.bootstrap_result = static_cast<HRESULT>(0x80670016);
    set_system_values(values);
    // The pointer fetched earlier now gives the new result, so the export reads the system values
    // at each call, not when the module is loaded.
    EXPECT_EQ(initialize(0x20005, u"", 0, 8), static_cast<HRESULT>(0x80670016));
    set_system_values(SystemValues{});

    HMODULE shcore = LoadLibraryExW(u"Shcore.dll", nullptr, 0);
    ASSERT_NE(GetProcAddress(shcore, "GetDpiForMonitor"), nullptr);
    // A path names a file, and no module comes from a file.
    SetLastError(0);
    // The last error was cleared just above, so the 126 checked next must come from this load.
    EXPECT_EQ(LoadLibraryExW(u"C:\\app\\Microsoft.WindowsAppRuntime.dll", nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), 126u);
    EXPECT_EQ(LoadLibraryExW(u"CoreMessaging.dll", nullptr, 0), nullptr);
    // Once loaded, a module keeps its exports; the built-in ones are never replaced.
    EXPECT_THROW(register_system_modules(), yat::Panic);
    EXPECT_THROW(register_module("winhttp.dll", {}), yat::Panic);
}

TEST(Win32System, OneMonitorAnswersEveryQuestion) {
    int count = 0;
    // The lambda captures nothing, which lets it convert to the plain function pointer the call
    // takes; the counter's address travels in the LPARAM instead.
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR, HDC, RECT* rect, LPARAM data) -> BOOL {
            ++*reinterpret_cast<int*>(data);
            return rect->right == 1920 && rect->bottom == 1080;
        },
        reinterpret_cast<LPARAM>(&count));
    EXPECT_EQ(count, 1);
    HMONITOR monitor = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL);
    ASSERT_NE(monitor, nullptr);
    // x = 5000 lies beyond the 1920 pixel wide monitor, so the flag decides: null here, the
    // nearest monitor in the next check.
    EXPECT_EQ(MonitorFromPoint(POINT{5000, 10}, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromPoint(POINT{5000, 10}, MONITOR_DEFAULTTONEAREST), monitor);
    MONITORINFOEXW info{};
    // The size tells GetMonitorInfoW that this is the longer MONITORINFOEXW; szDevice, used below,
    // exists only in that form.
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
    EXPECT_EQ(info.rcWork.right, 1920);
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_EQ(std::u16string(info.szDevice), u"\\\\.\\DISPLAY1");
    UINT x = 0, y = 0;
    ASSERT_EQ(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y), S_OK);
    EXPECT_EQ(x, 96u);
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    ASSERT_TRUE(EnumDisplayDevicesW(info.szDevice, 0, &device, 1));
    EXPECT_FALSE(std::u16string(device.DeviceID).empty());
    // Index 0 was the one display on this adapter, so index 1 ends the enumeration.
    EXPECT_FALSE(EnumDisplayDevicesW(info.szDevice, 1, &device, 1));
}

TEST(Win32System, AThemeChangeIsBroadcastAndTheDisplayStateComesOnRegistration) {
    on_fresh_thread([] {
        HWND window = make_window();
        // Drops what creating the window recorded, so that the count below covers the broadcast
        // alone.
        take_messages();
        SystemValues values;
        values.dark_theme = true;
        set_system_values(values);
        set_system_values(values);  // no change, no second message
        pump();
        auto got = recorded();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].message, WM_SETTINGCHANGE);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(got[0].lparam)), u"ImmersiveColorSet");
        // Going back to the defaults changes the theme again. That broadcast is pumped and dropped
        // here, or it would be counted with the power message below.
        set_system_values(SystemValues{});
        take_messages();
        pump();
        take_messages();

        // No display state changes in this test: registering is itself what brings the current
        // state as a first message.
        ASSERT_NE(RegisterPowerSettingNotification(window, &GUID_CONSOLE_DISPLAY_STATE, DEVICE_NOTIFY_WINDOW_HANDLE),
                  nullptr);
        pump();
        got = recorded();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].message, WM_POWERBROADCAST);
        EXPECT_EQ(got[0].wparam, PBT_POWERSETTINGCHANGE);
        const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(got[0].lparam);
        EXPECT_EQ(std::memcmp(&setting->PowerSetting, &GUID_CONSOLE_DISPLAY_STATE, sizeof(GUID)), 0);
        DWORD state = 0;
        // Data is a plain byte array, so the DWORD is copied out rather than read through a cast
        // pointer.
        std::memcpy(&state, setting->Data, 4);
        EXPECT_EQ(state, 1u);
        DestroyWindow(window);
    });
}

TEST(Win32System, UiSettingsWatchersAreToldOffTheCallingThread) {
    std::promise<std::thread::id> told;
    int id = watch_ui_settings([&] { told.set_value(std::this_thread::get_id()); });
    SystemValues values;
    values.text_scale = 1.5;
    set_system_values(values);
    // get() blocks until the watcher has run, so the comparison can't happen too early.
    EXPECT_NE(told.get_future().get(), std::this_thread::get_id());
    // Unwatch before restoring the defaults: that second change could call the watcher again, and
    // a second set_value on the same promise throws.
    unwatch_ui_settings(id);
    set_system_values(SystemValues{});
}

}  // namespace
}  // namespace yat::platform::win32

namespace yat::platform::win32 {
namespace {

TEST(Win32Faults, EveryKindOfCallFailsOnceWhenAsked) {
    on_fresh_thread([] {
        HWND window = make_window();
        struct Case {
            Call call;
            std::function<bool()> failed;  // runs the call, answers whether it failed
        };
        // ShowWindow returns whether the window was visible before, so false alone doesn't show a
        // failure; its row also checks that the window stayed hidden. The rows only store their
        // calls, and nothing runs until the loop below arms the matching switch.
        const std::vector<Case> cases{
            {Call::CreateWindowExW, [] { return make_window() == nullptr; }},
            {Call::ShowWindow, [&] { return !ShowWindow(window, SW_SHOW) && !IsWindowVisible(window); }},
            {Call::GetClientRect, [&] { RECT r; return !GetClientRect(window, &r); }},
            {Call::CreatePopupMenu, [] { return CreatePopupMenu() == nullptr; }},
            {Call::CreateMutexW, [] { return CreateMutexW(nullptr, TRUE, nullptr) == nullptr; }},
            {Call::RegisterDragDrop, [&] { return RegisterDragDrop(window, nullptr) == E_FAIL; }},
            {Call::GetMonitorInfoW, [] {
                 MONITORINFO info{sizeof info, {}, {}, 0};
                 return !GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
             }},
            {Call::CommandLineToArgvW, [] { int n = 0; return CommandLineToArgvW(u"a b", &n) == nullptr; }},
        };
        for (const Case& c : cases) {
            // Names the row in a failure message by the number of its Call.
            SCOPED_TRACE(static_cast<unsigned>(c.call));
            testing::fail_next(c.call, 1234);
            // With the last error cleared, the 1234 checked below can only have been set during
            // the call under test.
            SetLastError(0);
            EXPECT_TRUE(c.failed());
            EXPECT_EQ(GetLastError(), 1234u);
        }
        // CreatePopupMenu was one of the rows above, so its success here shows that a switch fails
        // one call and no more.
        HMENU menu = CreatePopupMenu();  // the switch is spent
        EXPECT_NE(menu, nullptr);
        DestroyMenu(menu);
        DestroyWindow(window);
    });
}

}  // namespace
}  // namespace yat::platform::win32
