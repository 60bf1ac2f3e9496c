// The island on a display: the X window shows the captured client, follows
// the tree's changes, and a user's click through XTEST reaches a Button; a
// text box's caret shows only while the window has the display's focus.
#include <algorithm>
#include <chrono>

#include "window_fixture.hpp"
#include "x11_user.hpp"
#include "xaml_fixture.hpp"
#include "yat/platform/win32/metrics.hpp"

namespace xaml_tests {
namespace {

namespace win32 = yat::platform::win32;

std::uint32_t shown_at(win32::User& user, xcb_window_t window, int x, int y) {
    return user.shot(window).at(x, y);
}

// A captioned top-level window whose client of `width` x `height` at (x, y)
// hosts an island with a white Canvas, not yet shown.
struct IslandWindow {
    HWND host;
    mux::Hosting::DesktopWindowXamlSource source;
    muxc::Canvas root;

    IslandWindow(int x, int y, int width, int height) {
        RECT frame{0, 0, width, height};
        AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
        host = win32::make_window(WS_OVERLAPPEDWINDOW, {x, y, x + frame.right - frame.left, y + frame.bottom - frame.top});
        source.Initialize(::xaml::Microsoft::UI::GetWindowIdFromWindow(host));
        root.Background(media::SolidColorBrush(argb(0xFFFFFFFF)));
    }
    ~IslandWindow() {
        source.Close();
        DestroyWindow(host);
    }
};

TEST(XamlDisplay, TheWindowShowsTheIslandFollowsItsChangesAndTakesAClick) {
    win32::use_own_display();
    run([] {
        IslandWindow window(100, 100, 200, 100);
        auto& [host, source, root] = window;
        shapes::Rectangle r;
        r.Fill(media::SolidColorBrush(argb(0xFFFF3366)));
        r.Width(50);
        r.Height(20);
        muxc::Canvas::SetLeft(r, 10);
        muxc::Canvas::SetTop(r, 10);
        muxc::Button b;
        b.Content(box_value(u"Go"));
        muxc::Canvas::SetLeft(b, 100);
        muxc::Canvas::SetTop(b, 50);
        int clicks = 0;
        b.Click([&](auto&&, auto&&) { ++clicks; });
        root.Children().Append(r);
        root.Children().Append(b);
        source.Content(root);
        ShowWindow(host, SW_SHOW);
        win32::pump_until("the first frame", [&] { return win32::display_up_to_date(host) && b.ActualWidth() > 0; });
        xcb_window_t shown = win32::display_window(host);
        ASSERT_NE(shown, 0u);
        win32::expect_display_shows_capture(host, shown);
        win32::User user;
        EXPECT_EQ(shown_at(user, shown, 35, 20), 0xFF3366u);

        // A changed brush reaches the display only through the island's next frame.
        r.Fill(media::SolidColorBrush(argb(0xFF00AA00)));
        win32::pump_until("the changed picture", [&] { return shown_at(user, shown, 35, 20) == 0x00AA00u; });

        POINT at = user.origin(shown);
        user.move_to({at.x + 100 + static_cast<LONG>(b.ActualWidth() / 2), at.y + 50 + 16});
        user.button(1, true);
        user.button(1, false);
        win32::pump_until("the Button's Click", [&] { return clicks == 1; });
    });
}

// The tallest run of dark pixels in one column of the band the window shows at
// (x0, y0)-(x1, y1): a caret's height.
int caret_height(const yat::platform::testing::Shot& shot, int x0, int y0, int x1, int y1) {
    int tallest = 0;
    for (int x = x0; x < x1; ++x) {
        int dark = 0;
        for (int y = y0; y < y1; ++y) dark += (shot.at(x, y) & 0xFF) < 0x40 && ((shot.at(x, y) >> 8) & 0xFF) < 0x40;
        tallest = std::max(tallest, dark);
    }
    return tallest;
}

TEST(XamlDisplay, AFocusedTextBoxShowsNoCaretWhileItsWindowHasNotTheDisplaysFocus) {
    win32::use_own_display();
    run([] {
        IslandWindow window(120, 120, 240, 80);
        auto& [host, source, root] = window;
        muxc::TextBox box;
        box.Width(200);
        muxc::Canvas::SetLeft(box, 10);
        muxc::Canvas::SetTop(box, 10);
        root.Children().Append(box);
        source.Content(root);
        ShowWindow(host, SW_SHOW);
        win32::pump_until("the first frame", [&] { return win32::display_up_to_date(host) && box.ActualWidth() > 0; });
        xcb_window_t shown = win32::display_window(host);
        ASSERT_NE(shown, 0u);
        win32::User user;
        user.focus(shown);
        user.click(shown, {20, 10 + static_cast<int>(box.ActualHeight() / 2)});
        const int bottom = 10 + static_cast<int>(box.ActualHeight()) - 4;
        auto caret = [&] { return caret_height(user.shot(shown), 12, 14, 50, bottom) >= 12; };
        win32::pump_until("the caret", caret);

        user.focus(user.root());  // another program takes the keyboard
        win32::pump_until("the caret gone", [&] { return !caret(); });
        const auto blinks = std::chrono::milliseconds(3 * GetCaretBlinkTime());
        EXPECT_FALSE(win32::pump_within(blinks, caret)) << "no caret blinks back while the focus is elsewhere";
        EXPECT_EQ(mux::Input::FocusManager::GetFocusedElement(root.XamlRoot()), IInspectable(box));

        user.focus(shown);
        win32::pump_until("the caret back with the focus", caret);
    });
}

}  // namespace
}  // namespace xaml_tests
