// The feedback toast: placed, replaced, timed and passed through, in islands
// the test drives on the window layer's manual clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/handles.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/platform/xaml/driver.hpp"
#include "yat/platform/xaml/hosting.hpp"
#include "yat/testing/fresh_thread.hpp"
#include "yat/xaml/yat_xaml.h"

namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace driver = ::yat::platform::xaml::testing;
using Popup = muxc::Primitives::Popup;

// With the application's control resources, as the shim's start-up installs them.
template <class F>
void on_toast_thread(F&& body) {
    // Each body has a thread to itself, and the count at the end covers what that thread still
    // holds: a toast, timer or handle left behind fails the test.
    yat::testing::on_fresh_thread([&] {
        {
            // The inner block ends the application's life, and that of everything the body
            // declared, before the objects are released and counted.
            mux::Application application;
            application.Resources().MergedDictionaries().Append(muxc::XamlControlsResources());
            body();
        }
        // A failure that was armed but not used up is dropped here, so it cannot strike during the
        // release.
        driver::clear_faults();
        driver::release_thread_objects();
        EXPECT_EQ(driver::live_objects(), 0u);
    });
}

// The toasts open over an element's island.
std::vector<Popup> open_toasts(const mux::UIElement& element) {
    std::vector<Popup> found;
    // The popups are asked for by the element's XamlRoot, which keeps the toasts of another window
    // out. The name then sets the toast apart from other popups of the same island.
    for (const Popup& p : mux::Media::VisualTreeHelper::GetOpenPopupsForXamlRoot(element.XamlRoot()))
        if (auto c = p.Child().try_as<mux::FrameworkElement>(); c && c.Name() == ::xaml::hstring(u"YatFeedbackToast"))
            found.push_back(p);
    return found;
}

// The toast is a Border around a TextBlock. `as` throws when a part has another type, so a changed
// structure fails loudly here.
std::string toast_text(const Popup& popup) {
    return ::xaml::to_string(popup.Child().as<muxc::Border>().Child().as<muxc::TextBlock>().Text());
}

// The driver's window and its island take a new client size, as the shim's windows do.
void resize_client(driver::Driver& d, int width, int height) {
    RECT frame{0, 0, width, height};
    // SetWindowPos takes the outer size, so the wanted client area is first widened by the
    // window's frame. The island has no frame and takes the client size as it is.
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos(d.window(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    SetWindowPos(d.island_window(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    // The frame lets the layout run at the new size; without it the checks could read the old
    // placement.
    d.frame();
}

// A handle over an element of the driver's island, as the backend holds one.
struct Placed {
    muxc::Button element;
    void* handle;
    // The tests declare this after the Driver, so it is destroyed first and its handle goes while
    // the driver still exists. The button's 400 by 300 fills the client area the tests start with.
    explicit Placed(driver::Driver& d) : element(), handle(nullptr) {
        element.Width(400);
        element.Height(300);
        d.root().Children().Append(element);
        d.frame();
        handle = yat::xaml::box_element(element);
    }
    ~Placed() { yat_xaml_destroy(handle); }
};

TEST(Toast, ANewerToastClosesTheOlderAtOnceAndLivesThreeSeconds) {
    on_toast_thread([] {
        driver::Driver d(400, 300);
        Placed target(d);
        // On the manual clock this toast would end at 3000. The next one is shown at 1000 and so
        // ends at 4000.
        yat_xaml_toast(target.handle, "saved");
        d.advance(1000);
        yat_xaml_toast(target.handle, "synced");
        auto open = open_toasts(target.element);
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(toast_text(open[0]), "synced");
        // This reaches 3999, well past the 3000 at which the first toast would have ended. If its
        // timer were still running, it could close the newer toast early.
        d.advance(2999);
        EXPECT_EQ(open_toasts(target.element).size(), 1u) << "the first toast's timer is gone with it";
        d.advance(1);
        EXPECT_TRUE(open_toasts(target.element).empty());
        // The vector still holds the closed popup, so its emptied content can be looked at after
        // it has left the list of open ones.
        EXPECT_FALSE(open[0].Child()) << "closed, it let go of its content";
    });
}

TEST(Toast, CentredAboveTheBottomAndPlacedAgainOnResize) {
    on_toast_thread([] {
        driver::Driver d(400, 300);
        Placed target(d);
        yat_xaml_toast(target.handle, "Copied");
        // `at` throws when no toast is open, where an index would read past the end of the vector.
        Popup toast = open_toasts(target.element).at(0);
        auto content = toast.Child().as<muxc::Border>();
        // The width limit is the client width less 24: 400 - 24 = 376 here and 600 - 24 = 576
        // after the resize.
        EXPECT_EQ(content.MaxWidth(), 376);
        EXPECT_EQ(content.Padding(), (mux::Thickness{12, 8, 12, 8}));
        EXPECT_FALSE(content.IsHitTestVisible());
        auto size = content.DesiredSize();
        // The expected offsets are worked out from the measured size, so the test does not depend
        // on font metrics: equal room left and right, and 16 between the toast and the bottom
        // edge.
        EXPECT_DOUBLE_EQ(toast.HorizontalOffset(), (400 - size.Width) / 2);
        EXPECT_DOUBLE_EQ(toast.VerticalOffset(), 300 - size.Height - 16);

        // No second toast is requested. The same popup and border are read again, so the open
        // toast itself must have followed the resize.
        resize_client(d, 600, 400);
        EXPECT_EQ(content.MaxWidth(), 576);
        EXPECT_DOUBLE_EQ(toast.HorizontalOffset(), (600 - content.DesiredSize().Width) / 2);
        EXPECT_DOUBLE_EQ(toast.VerticalOffset(), 400 - content.DesiredSize().Height - 16);
    });
}

TEST(Toast, LongTextWrapsAndATinyWindowKeepsItInside) {
    on_toast_thread([] {
        driver::Driver d(400, 300);
        Placed target(d);
        // A run of 20 letters followed by five long phrases is far wider than the limit of 376, so
        // the text has to break.
        std::string long_text(20, 'w');
        for (int i = 0; i < 5; ++i) long_text += " many words that do not fit on one line";
        yat_xaml_toast(target.handle, long_text.c_str());
        Popup toast = open_toasts(target.element).at(0);
        auto size = toast.Child().as<muxc::Border>().DesiredSize();
        EXPECT_LE(size.Width, 376);
        EXPECT_GT(size.Height, 40) << "wrapped to several lines, growing upwards";
        // The gap of 16 below is measured from the toast's full height, so added lines move its
        // top edge up and leave the bottom where it was.
        EXPECT_DOUBLE_EQ(toast.VerticalOffset(), 300 - size.Height - 16);

        // Too small for the toast: it is kept inside the top-left corner, never past it.
        resize_client(d, 20, 20);
        yat_xaml_toast(target.handle, "a message wider than the window");
        Popup small = open_toasts(target.element).at(0);
        auto content = small.Child().as<muxc::Border>();
        // The usual rule would give 20 - 24 = -4, which is no valid width.
        EXPECT_EQ(content.MaxWidth(), 1) << "never below one pixel";
        // The vertical padding alone is 16, so the usual rule gives at most 20 - 16 - 16 = -12,
        // which is held at 0.
        EXPECT_EQ(small.VerticalOffset(), 0);
        EXPECT_DOUBLE_EQ(small.HorizontalOffset(), std::max(0.0, (20 - content.DesiredSize().Width) / 2.0));
    });
}

// The second window needs a class of its own, and this procedure leaves every message to the
// system's default handling.
LRESULT plain_host(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcW(window, message, wparam, lparam);
}

TEST(Toast, ToastsOfTwoWindowsAreIndependent) {
    on_toast_thread([] {
        driver::Driver d(400, 300);
        Placed first(d);
        WNDCLASSEXW kind{};
        kind.cbSize = sizeof kind;
        kind.lpfnWndProc = &plain_host;
        kind.lpszClassName = u"yat_toast_test_second";
        RegisterClassExW(&kind);
        HWND other = CreateWindowExW(0, u"yat_toast_test_second", u"second", WS_OVERLAPPEDWINDOW, 50, 50, 300, 200,
                                     nullptr, nullptr, nullptr, nullptr);
        {
            // The block ends the source and its content before the window that hosts them is
            // destroyed.
            mux::Hosting::DesktopWindowXamlSource source;
            source.Initialize(::xaml::Microsoft::UI::GetWindowIdFromWindow(other));
            muxc::Canvas content;
            muxc::Button second;
            content.Children().Append(second);
            source.Content(content);
            ShowWindow(other, SW_SHOWNORMAL);
            // The second island gets a frame before its first toast, so that its content is in
            // place when the toast looks for its window.
            d.frame();
            void* handle = yat::xaml::box_element(second);
            yat_xaml_toast(first.handle, "first window");
            // The first toast runs from 0 to 3000 and the second from 1000 to 4000. After the 2000
            // step only the second may be open, and the last 1000 ends it too.
            d.advance(1000);
            yat_xaml_toast(handle, "second window");
            ASSERT_EQ(open_toasts(first.element).size(), 1u) << "a toast elsewhere leaves this one";
            EXPECT_EQ(toast_text(open_toasts(first.element)[0]), "first window");
            d.advance(2000);
            EXPECT_TRUE(open_toasts(first.element).empty());
            EXPECT_EQ(open_toasts(second).size(), 1u);
            d.advance(1000);
            EXPECT_TRUE(open_toasts(second).empty());
            // The handle is given back before the source closes, as it would otherwise keep the
            // button alive past the final count.
            yat_xaml_destroy(handle);
            source.Close();
        }
        DestroyWindow(other);
    });
}

TEST(Toast, ClicksPassThroughToTheContentBelow) {
    on_toast_thread([] {
        driver::Driver d(400, 300);
        Placed target(d);
        int clicks = 0;
        target.element.Click([&](auto&&...) { ++clicks; });
        yat_xaml_toast(target.handle, "Copied");
        Popup toast = open_toasts(target.element).at(0);
        auto size = toast.Child().as<muxc::Border>().DesiredSize();
        // The point is the middle of the toast, which also lies over the button, since that fills
        // the whole client area. One click there must reach the button and leave the toast open.
        d.click_at(toast.HorizontalOffset() + size.Width / 2, toast.VerticalOffset() + size.Height / 2);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(open_toasts(target.element).size(), 1u);
    });
}

TEST(Toast, NoWindowShowsNothingAndAFailureShowsNothingHalfMade) {
    on_toast_thread([] {
        // This button is never put into a tree, so it has no window to show a toast over. No
        // driver exists yet either, and both calls have to return quietly.
        muxc::Button loose;
        void* handle = yat::xaml::box_element(loose);
        yat_xaml_toast(handle, "nowhere");
        yat_xaml_toast(nullptr, "nothing");
        yat_xaml_destroy(handle);

        driver::Driver d(400, 300);
        Placed target(d);
        // This failure strikes while the toast is being built, before there is anything to close.
        driver::fail_next("XamlReader.Load");
        yat_xaml_toast(target.handle, "broken");
        EXPECT_TRUE(open_toasts(target.element).empty());
        // Failing once shown, it is closed again rather than left without its timer.
        driver::fail_next("DispatcherTimer.Start");
        yat_xaml_toast(target.handle, "no timer");
        EXPECT_TRUE(open_toasts(target.element).empty());
    });
}

}  // namespace
