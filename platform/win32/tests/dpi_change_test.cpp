// A window's scale changing in each of its states: where it is suggested to
// stand, and the place a maximised or minimised window comes back to, both
// its size in 96-DPI units at the new scale inside the work area of the
// monitor it lands on; and a change there and back that gives it its size again.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "window_fixture.hpp"
#include "yat/platform/win32/frame.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/system.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace yat::platform::win32 {
namespace {

using yat::testing::on_fresh_thread;

bool same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

::testing::AssertionResult is(const RECT& got, const RECT& expected) {
    if (same(got, expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got.left << ',' << got.top << ' ' << got.right << ',' << got.bottom
                                         << " where " << expected.left << ',' << expected.top << ' ' << expected.right
                                         << ',' << expected.bottom << " was due";
}

// The rectangle WM_DPICHANGED suggested last; a program that takes it in its
// normal state, as the toolkit does, and keeps its place otherwise (minimised,
// maximised, or full screen, whose normal place it keeps itself).
std::optional<RECT>& suggested() {
    thread_local std::optional<RECT> last;
    return last;
}
std::optional<LRESULT> take_suggested_when_normal(HWND window, UINT message, WPARAM, LPARAM lparam) {
    if (message != WM_DPICHANGED) return std::nullopt;
    const RECT r = *reinterpret_cast<const RECT*>(lparam);
    suggested() = r;
    const bool full_screen = (GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION) == 0;
    if (!IsZoomed(window) && !IsIconic(window) && !full_screen)
        SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

// The display's scale changing, as the presenter tells each window of it.
void change_dpi(HWND window, UINT dpi) {
    ASSERT_TRUE(inject(DpiChange{window, dpi}));
    while (GetDpiForWindow(window) != dpi) pump();
}

// Beside the stand-in's 1920 x 1080 primary monitor, whose work area is all of it.
const MonitorValues kRightMonitor{{1920, 0, 4480, 1440}, {1920, 0, 4480, 1400}, 0, {}};

TEST(Win32DpiChange, EachStateComesBackToItsSizeInUnitsAtTheNewScaleInsideTheWorkAreaAndBackAtTheOld) {
    // A frame of 8, 31, 8, 8 px at 96 is 16, 62, 16, 16 at 192; a client of
    // 484 x 311 is 968 x 622, its top-left where it was.
    const struct {
        const char* name;
        int state;  // the ShowWindow command it waits in, 0 normal, -1 full screen (no frame, the monitor's size)
        RECT rect;
        bool two_monitors;
        RECT expected;  // at 192: suggested, or where the window comes back to
    } rows[] = {
        {"normal", 0, {100, 100, 600, 450}, false, {92, 69, 1092, 769}},
        {"maximised", SW_MAXIMIZE, {100, 100, 600, 450}, false, {92, 69, 1092, 769}},
        {"minimised", SW_MINIMIZE, {100, 100, 600, 450}, false, {92, 69, 1092, 769}},
        {"full screen: the suggestion stays on its monitor", -1, {0, 0, 1920, 1080}, false, {0, 0, 1920, 1080}},
        {"near the bottom-right corner: moved in", 0, {1300, 600, 1800, 950}, false, {920, 380, 1920, 1080}},
        {"maximised near the corner: moved in", SW_MAXIMIZE, {1300, 600, 1800, 950}, false, {920, 380, 1920, 1080}},
        {"minimised near the corner: moved in", SW_MINIMIZE, {1300, 600, 1800, 950}, false,
         {920, 380, 1920, 1080}},
        {"two monitors, most of it on the right one", 0, {1700, 100, 2200, 450}, true, {1920, 69, 2920, 769}},
        {"two monitors, maximised on the right one", SW_MAXIMIZE, {1700, 100, 2200, 450}, true,
         {1920, 69, 2920, 769}},
        {"two monitors, past the right one's bottom", SW_MINIMIZE, {3000, 1000, 3500, 1350}, true,
         {2992, 700, 3992, 1400}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SystemValues values;
        if (row.two_monitors) values.more_monitors.push_back(kRightMonitor);
        set_system_values(values);
        on_fresh_thread([&] {
            const bool full_screen = row.state == -1;
            HWND w = make_window(full_screen ? WS_POPUP | WS_VISIBLE : WS_OVERLAPPEDWINDOW | WS_VISIBLE, row.rect);
            RECT client_96{};
            GetClientRect(w, &client_96);
            set_answer(take_suggested_when_normal);
            auto into_state = [&] {
                if (row.state > 0) ShowWindow(w, row.state);
            };
            auto back_to_normal = [&] {
                if (row.state > 0) ShowWindow(w, SW_RESTORE);
            };

            into_state();
            change_dpi(w, 192);
            ASSERT_TRUE(suggested().has_value());
            EXPECT_TRUE(is(*suggested(), row.expected)) << "suggested";
            if (full_screen) return;
            WINDOWPLACEMENT placement{};
            placement.length = sizeof placement;
            ASSERT_TRUE(GetWindowPlacement(w, &placement));
            EXPECT_TRUE(is(placement.rcNormalPosition, row.expected)) << "the normal place";
            back_to_normal();
            RECT rect{};
            GetWindowRect(w, &rect);
            EXPECT_TRUE(is(rect, row.expected)) << "back to normal";

            into_state();
            change_dpi(w, 96);
            back_to_normal();
            RECT client{};
            GetClientRect(w, &client);
            EXPECT_NEAR(client.right, client_96.right, 1) << "the size at 96 again";
            EXPECT_NEAR(client.bottom, client_96.bottom, 1) << "the size at 96 again";
            set_answer(nullptr);
            DestroyWindow(w);
        });
    }
    set_system_values(SystemValues{});
}

}  // namespace
}  // namespace yat::platform::win32
