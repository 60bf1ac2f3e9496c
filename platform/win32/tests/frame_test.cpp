/*
 * Calls the Win32 functions that keep state for a window (placement, region, display affinity,
 * flashes, extended frame) or for the process (exception filter, registry answers, opened URLs)
 * and reads that state back. Where Win32 has no getter that suits, the tests look into
 * frame_record, unhandled_exception_filter or opened_urls instead. Window and apartment tests run
 * through on_fresh_thread, because windows and COM apartments belong to the thread that made them.
 * The exception filter and the system values outlive a test body, so the test that changes them
 * puts them back.
 */
#include <gtest/gtest.h>

#include "window_fixture.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/win32/frame.hpp"
#include "yat/platform/win32/gdi.hpp"
#include "yat/platform/win32/process.hpp"
#include "yat/platform/win32/system.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace yat::platform::win32 {
namespace {

using yat::testing::on_fresh_thread;

TEST(Win32Frame, PlacementKeepsTheNormalRectangleAcrossMaximising) {
    on_fresh_thread([] {
        HWND window = make_window(WS_OVERLAPPEDWINDOW, {100, 100, 900, 700});
        ShowWindow(window, SW_MAXIMIZE);
        // The first member is the structure's own length, which Win32 wants filled in before the
        // call.
        WINDOWPLACEMENT placement{sizeof placement, 0, 0, {}, {}, {}};
        ASSERT_TRUE(GetWindowPlacement(window, &placement));
        EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_MAXIMIZE));
        EXPECT_EQ(placement.rcNormalPosition.left, 100);
        EXPECT_EQ(placement.rcNormalPosition.bottom, 700);
        // One SetWindowPlacement call both leaves the maximised state and sets a new normal
        // rectangle, so the window must end at 200 to 700 and not at its earlier 100 to 900.
        placement.showCmd = SW_SHOWNORMAL;
        placement.rcNormalPosition = {200, 150, 700, 550};
        ASSERT_TRUE(SetWindowPlacement(window, &placement));
        EXPECT_FALSE(IsZoomed(window));
        RECT rect;
        GetWindowRect(window, &rect);
        EXPECT_EQ(rect.left, 200);
        EXPECT_EQ(rect.right, 700);
        DestroyWindow(window);
    });
}

TEST(Win32Frame, RegionsAffinityFlashesAndFrameExtensionAreKept) {
    on_fresh_thread([] {
        HWND window = make_window();
        HRGN client = CreateRectRgn(0, 0, 800, 600);
        HRGN buttons = CreateRectRgn(692, 0, 800, 31);
        // Cutting the 108 x 31 corner (800 - 692 wide) out of the client leaves an L shape, which
        // takes more than one rectangle and so is COMPLEXREGION.
        ASSERT_EQ(CombineRgn(client, client, buttons, RGN_DIFF), COMPLEXREGION);
        // A successful SetWindowRgn hands the region to the system, so only buttons is deleted
        // here; client must not be used or deleted afterwards.
        ASSERT_TRUE(SetWindowRgn(window, client, TRUE));
        DeleteObject(buttons);
        std::optional<std::vector<RECT>> region = frame_record(window).region;
        ASSERT_TRUE(region);
        long area = 0;
        // The sum does not depend on how the L is split into rectangles, as long as they don't
        // overlap: 480000 - 3348 = 476652.
        for (const RECT& r : *region) area += (r.right - r.left) * (r.bottom - r.top);
        EXPECT_EQ(area, 800 * 600 - 108 * 31);
        SetWindowRgn(window, nullptr, TRUE);
        EXPECT_FALSE(frame_record(window).region);

        EXPECT_TRUE(SetWindowDisplayAffinity(window, WDA_EXCLUDEFROMCAPTURE));
        // A refused value must leave the earlier affinity in force, which the read below checks.
        EXPECT_FALSE(SetWindowDisplayAffinity(window, 0x7));
        DWORD affinity = 0;
        ASSERT_TRUE(GetWindowDisplayAffinity(window, &affinity));
        EXPECT_EQ(affinity, WDA_EXCLUDEFROMCAPTURE);
        FLASHWINFO flash{sizeof(FLASHWINFO), window, FLASHW_TRAY, 3, 0};
        FlashWindowEx(&flash);
        ASSERT_EQ(frame_record(window).flashes.size(), 1u);
        EXPECT_EQ(frame_record(window).flashes[0].uCount, 3u);
        // Margins of -1 extend the frame over the whole client area.
        MARGINS margins{-1, -1, -1, -1};
        EXPECT_EQ(DwmExtendFrameIntoClientArea(window, &margins), S_OK);
        EXPECT_EQ(frame_record(window).extended->cyTopHeight, -1);
        LRESULT result = 5;
        EXPECT_FALSE(DwmDefWindowProc(window, WM_NCHITTEST, 0, 0, &result));
        DestroyWindow(window);
    });
}

TEST(Win32Frame, ChildWindowsAreEnumeratedDepthFirst) {
    on_fresh_thread([] {
        HWND parent = make_window();
        HWND first = make_window(WS_CHILD, {0, 0, 10, 10}, parent);
        HWND grandchild = make_window(WS_CHILD, {0, 0, 5, 5}, first);
        HWND second = make_window(WS_CHILD, {0, 0, 10, 10}, parent);  // made later: on top
        std::vector<HWND> seen;
        // The callback captures nothing, so it converts to a plain function pointer, and the list
        // travels through the LPARAM. Returning FALSE would stop the enumeration early.
        EnumChildWindows(
            parent,
            [](HWND child, LPARAM data) -> BOOL {
                reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&seen));
        // Siblings come topmost first, and a window's own children follow it directly, so
        // grandchild stands right after first.
        EXPECT_EQ(seen, (std::vector<HWND>{second, first, grandchild}));
        DestroyWindow(parent);
    });
}

TEST(Win32Process, ApartmentsFiltersPathsAndTheRegistry) {
    on_fresh_thread([] {
        // The first call sets the thread's apartment, a second one of the same kind reports
        // S_FALSE, and a different kind is refused. This order needs a thread that has no
        // apartment yet.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    });
    auto filter = [](void*) -> LONG { return 0; };
    LPTOP_LEVEL_EXCEPTION_FILTER before = SetUnhandledExceptionFilter(filter);
    // The unary plus turns the lambda into a function pointer that can be compared.
    EXPECT_EQ(unhandled_exception_filter(), +filter);
    SetUnhandledExceptionFilter(before);

    char16_t path[260];
    DWORD length = GetModuleFileNameW(nullptr, path, 260);
    ASSERT_GT(length, 0u);
    EXPECT_TRUE(from_wide(std::u16string_view(path, length)).ends_with("/yat-platform-win32-tests"));
    EXPECT_FALSE(FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_WINRT_ACTIVATABLE_CLASSES,
                                          u"Microsoft.UI.Xaml.Application", nullptr));

    const char16_t* personalize = u"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    // Starts at a value that neither theme gives, so the 1 read below must have been written by
    // the call.
    DWORD light = 7;
    DWORD size = sizeof light;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, personalize, u"SystemUsesLightTheme", RRF_RT_REG_DWORD, nullptr, &light,
                           &size),
              0);
    EXPECT_EQ(light, 1u);
    SystemValues dark;
    dark.dark_theme = true;
    set_system_values(dark);
    RegGetValueW(HKEY_CURRENT_USER, personalize, u"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    EXPECT_EQ(light, 0u);
    set_system_values(SystemValues{});
    // An unknown value name is reported as missing instead of being answered with a default.
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, personalize, u"Other", RRF_RT_REG_DWORD, nullptr, &light, &size),
              ERROR_FILE_NOT_FOUND_STATUS);
}

TEST(Win32Process, WithoutADisplayAUrlIsKeptButNothingStarts) {
    yat::testing::EnvGuard display("DISPLAY", std::nullopt);
    EXPECT_FALSE(open_url("https://example.com/a"));
    EXPECT_EQ(opened_urls().back(), "https://example.com/a");
    // A long-running program keeps only the newest.
    for (int i = 0; i < 100; ++i) open_url("https://example.com/" + std::to_string(i));
    // The loop adds 100 URLs after the first one; with 64 kept, /a and 0 to 35 have dropped out,
    // and 100 - 64 = 36 is the oldest left.
    const std::vector<std::string> kept = opened_urls();
    ASSERT_EQ(kept.size(), 64u);
    EXPECT_EQ(kept.front(), "https://example.com/36");
    EXPECT_EQ(kept.back(), "https://example.com/99");
}

}  // namespace
}  // namespace yat::platform::win32
