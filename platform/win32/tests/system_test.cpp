/*
 * Tests what the Win32 layer answers for modules, monitors, broadcasts, settings watchers, forced
 * failures and fonts. The answers come from a SystemValues that set_system_values replaces; it
 * outlives a test, so the tests that change it put the defaults back before they end. Tests that
 * read recorded messages run on a fresh thread, because the record belongs to the thread, and they
 * empty it before the step they check. fail_next arms a failure for the next call of one kind, so
 * the call under test has to follow it directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

#include "window_fixture.hpp"
#include "yat/base/panic.hpp"
#include "yat/platform/dl.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/win32/faults.hpp"
#include "yat/platform/win32/fonts.hpp"
#include "yat/platform/win32/instance.hpp"
#include "yat/platform/win32/menus.hpp"
#include "yat/platform/win32/ole.hpp"
#include "yat/platform/win32/system.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace yat::platform::win32 {
namespace {

using yat::testing::on_fresh_thread;

TEST(Win32System, TheShimsModulesLoadByNameOnceRegistered) {
    // Being static, it also holds when the test is repeated in one process: a second registration
    // after the loads below would panic, as the end of the test checks.
    static const bool registered = (register_system_modules(), true);  // once per process: loads pin them
    (void)registered;
    HMODULE ntdll = LoadLibraryExW(u"NTDLL.dll", nullptr, 0);
    ASSERT_NE(ntdll, nullptr);
    auto get_version = reinterpret_cast<decltype(&RtlGetVersion)>(GetProcAddress(ntdll, "RtlGetVersion"));
    ASSERT_NE(get_version, nullptr);
    RTL_OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_EQ(get_version(&version), 0);
    EXPECT_EQ(version.dwBuildNumber, 22631u);

    HMODULE bootstrap = LoadLibraryExW(u"Microsoft.WindowsAppRuntime.Bootstrap.dll", nullptr, 0);
    auto initialize =
        reinterpret_cast<decltype(&MddBootstrapInitialize2)>(GetProcAddress(bootstrap, "MddBootstrapInitialize2"));
    ASSERT_NE(initialize, nullptr);
    EXPECT_EQ(initialize(0x20005, u"", 0, 8), S_OK);
    // A copy of the present values with one field changed. The function pointer fetched earlier
    // must give the new result, so the value is read at each call and not fixed when the module
    // loads.
    SystemValues values = system_values();
    values.bootstrap_result = static_cast<HRESULT>(0x80670016);
    set_system_values(values);
    EXPECT_EQ(initialize(0x20005, u"", 0, 8), static_cast<HRESULT>(0x80670016));
    set_system_values(SystemValues{});

    HMODULE shcore = LoadLibraryExW(u"Shcore.dll", nullptr, 0);
    ASSERT_NE(GetProcAddress(shcore, "GetDpiForMonitor"), nullptr);
    // A path names a file, and no module comes from a file.
    SetLastError(0);
    EXPECT_EQ(LoadLibraryExW(u"C:\\app\\Microsoft.WindowsAppRuntime.dll", nullptr, 0), nullptr);
    // The last error was set to 0 before the load, so 126 can only come from this load.
    EXPECT_EQ(GetLastError(), 126u);
    EXPECT_EQ(LoadLibraryExW(u"CoreMessaging.dll", nullptr, 0), nullptr);
    // Once loaded, a module keeps its exports; the built-in ones are never replaced.
    EXPECT_THROW(register_system_modules(), yat::Panic);
    EXPECT_THROW(register_module("winhttp.dll", {}), yat::Panic);
}

TEST(Win32System, OneMonitorAnswersEveryQuestion) {
    int count = 0;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR, HDC, RECT* rect, LPARAM data) -> BOOL {
            // The callback is a plain function pointer, so the lambda can capture nothing and
            // reaches the counter through the LPARAM.
            ++*reinterpret_cast<int*>(data);
            return rect->right == 1920 && rect->bottom == 1080;
        },
        reinterpret_cast<LPARAM>(&count));
    EXPECT_EQ(count, 1);
    HMONITOR monitor = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL);
    ASSERT_NE(monitor, nullptr);
    // x = 5000 is past the right edge at 1920. The first flag then gives no monitor, the second
    // falls back to the closest one.
    EXPECT_EQ(MonitorFromPoint(POINT{5000, 10}, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromPoint(POINT{5000, 10}, MONITOR_DEFAULTTONEAREST), monitor);
    MONITORINFOEXW info{};
    // The size tells the call that this is the extended structure; with the size of a plain
    // MONITORINFO, szDevice would not be filled.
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
    // Given a device name, the index counts the monitors on that device: 0 is the one there, and 1
    // must fail.
    ASSERT_TRUE(EnumDisplayDevicesW(info.szDevice, 0, &device, 1));
    EXPECT_FALSE(std::u16string(device.DeviceID).empty());
    EXPECT_FALSE(EnumDisplayDevicesW(info.szDevice, 1, &device, 1));
}

TEST(Win32System, AThemeChangeIsBroadcastAndTheDisplayStateComesOnRegistration) {
    on_fresh_thread([] {
        HWND window = make_window();
        // Creating the window has recorded messages already; they go, so that the count below is
        // of the broadcast alone.
        take_messages();
        SystemValues values;
        values.dark_theme = true;
        set_system_values(values);
        set_system_values(values);  // no change, no second message
        pump();
        auto got = recorded();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].message, WM_SETTINGCHANGE);
        // The record holds only the pointer, so the text has to be alive after the message was
        // dispatched.
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(got[0].lparam)), u"ImmersiveColorSet");
        // Going back to the light theme is a change too and broadcasts again. That message is
        // pumped and dropped here, or it would be counted with the power message below.
        set_system_values(SystemValues{});
        take_messages();
        pump();
        take_messages();

        // Registering is enough to queue a first message with the present state; nothing has to
        // change.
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
        // Data is an array of bytes, so the value is copied out instead of read through a cast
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
    // Blocks until the watcher has run. The promise carries the thread's id across, and it must
    // differ from this one.
    EXPECT_NE(told.get_future().get(), std::this_thread::get_id());
    // Must come before the defaults are put back: that changes the text scale again, and a second
    // call of the watcher would set the same promise twice, which throws.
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
        // Each row must fail through its own call only. ShowWindow also returns FALSE for a window
        // that was hidden before, so its row checks that the window stayed hidden as well.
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
            SCOPED_TRACE(static_cast<unsigned>(c.call));
            testing::fail_next(c.call, 1234);
            // Cleared after arming, so the 1234 found below was left by the failing call itself.
            SetLastError(0);
            EXPECT_TRUE(c.failed());
            EXPECT_EQ(GetLastError(), 1234u);
        }
        HMENU menu = CreatePopupMenu();  // the switch is spent
        EXPECT_NE(menu, nullptr);
        DestroyMenu(menu);
        DestroyWindow(window);
    });
}

// The text of the "en-us" entry, as the shim reads it.
std::u16string english_name(IDWriteLocalizedStrings* names) {
    UINT index = 0;
    BOOL exists = FALSE;
    // Asked for as "en-US" while the entry is "en-us": the lookup must ignore case.
    EXPECT_EQ(names->FindLocaleName(u"en-US", &index, &exists), S_OK);
    EXPECT_TRUE(exists);
    UINT length = 0;
    EXPECT_EQ(names->GetStringLength(index, &length), S_OK);
    // The length leaves out the terminator, the buffer must not. For "Bold" the length is 4: room
    // for 4 is refused, room for 5 is filled, and the resize cuts the terminator off again.
    std::u16string text(length + 1, u'?');
    EXPECT_EQ(names->GetString(index, text.data(), length), E_NOT_SUFFICIENT_BUFFER);
    EXPECT_EQ(names->GetString(index, text.data(), length + 1), S_OK);
    text.resize(length);
    // Takes over the caller's reference: both callers pass on what a getter just gave them and do
    // not release it.
    names->Release();
    return text;
}

// At namespace scope: for a local class whose defaulted == a ranges concept checks
// first, g++ 12 calls std::u16string's == without emitting it, and a source
// compiled alone then fails to link.
struct Seen {
    std::u16string face;
    DWRITE_FONT_WEIGHT weight;
    DWRITE_FONT_STYLE style;
    bool operator==(const Seen&) const = default;
};

TEST(Win32System, TheSystemFontCollectionListsTheInstalledFamiliesAndTheirFaces) {
    IUnknown* unknown = nullptr;
    ASSERT_EQ(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, IID_IDWriteFactory, &unknown), S_OK);
    auto* factory = static_cast<IDWriteFactory*>(unknown);
    IDWriteFontCollection* collection = nullptr;
    ASSERT_EQ(factory->GetSystemFontCollection(&collection, FALSE), S_OK);
    std::vector<Seen> dejavu;
    std::u16string previous;
    for (UINT f = 0; f < collection->GetFontFamilyCount(); ++f) {
        IDWriteFontFamily* family = nullptr;
        ASSERT_EQ(collection->GetFontFamily(f, &family), S_OK);
        IDWriteLocalizedStrings* names = nullptr;
        ASSERT_EQ(family->GetFamilyNames(&names), S_OK);
        std::u16string name = english_name(names);
        // The strict comparison checks order and uniqueness together: a name listed twice would
        // equal the previous one and fail. The first name is compared with the empty text, so it
        // cannot be empty.
        EXPECT_LT(previous, name) << "families in name order, each once";
        previous = name;
        // The name is part of the loop's condition, so for other families the loop ends at once
        // and their faces are not read.
        for (UINT i = 0; name == u"DejaVu Sans" && i < family->GetFontCount(); ++i) {
            IDWriteFont* font = nullptr;
            ASSERT_EQ(family->GetFont(i, &font), S_OK);
            // Only faces that exist as fonts are listed, no bold or oblique made up from another
            // face.
            EXPECT_EQ(font->GetSimulations(), DWRITE_FONT_SIMULATIONS_NONE);
            ASSERT_EQ(font->GetFaceNames(&names), S_OK);
            dejavu.push_back({english_name(names), font->GetWeight(), font->GetStyle()});
            font->Release();
        }
        family->Release();
    }
    // Looks for these three among the faces found; an installation with further faces passes too.
    for (const Seen& face : {Seen{u"Book", 400, DWRITE_FONT_STYLE_NORMAL}, Seen{u"Bold", 700, DWRITE_FONT_STYLE_NORMAL},
                             Seen{u"Oblique", 400, DWRITE_FONT_STYLE_OBLIQUE}})
        EXPECT_NE(std::ranges::find(dejavu, face), dejavu.end()) << from_wide(face.face);

    testing::fail_next(Call::GetSystemFontCollection);
    IDWriteFontCollection* failed = nullptr;
    // A failed call must leave no collection behind, so there is nothing to release.
    EXPECT_EQ(factory->GetSystemFontCollection(&failed, FALSE), E_FAIL);
    EXPECT_EQ(failed, nullptr);
    collection->Release();
    factory->Release();
}

}  // namespace
}  // namespace yat::platform::win32
