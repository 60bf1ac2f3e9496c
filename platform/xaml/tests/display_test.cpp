// The island on a display: the X window shows the captured client, follows
// the tree's changes, and a user's click through XTEST reaches a Button.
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

TEST(XamlDisplay, TheWindowShowsTheIslandFollowsItsChangesAndTakesAClick) {
    win32::use_own_display();
    run([] {
        RECT frame{0, 0, 200, 100};
        AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
        HWND host = win32::make_window(WS_OVERLAPPEDWINDOW,
                                       {100, 100, 100 + frame.right - frame.left, 100 + frame.bottom - frame.top});
        mux::Hosting::DesktopWindowXamlSource source;
        source.Initialize(::xaml::Microsoft::UI::GetWindowIdFromWindow(host));
        muxc::Canvas root;
        root.Background(media::SolidColorBrush(argb(0xFFFFFFFF)));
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
        source.Close();
        DestroyWindow(host);
    });
}

}  // namespace
}  // namespace xaml_tests
