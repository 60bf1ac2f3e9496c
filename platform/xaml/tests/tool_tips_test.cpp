// Tool tips as a person meets them: after the pointer rests on an element with
// one for the hover time, the tip shows near the pointer, inside the island and
// in the element's theme; what ends a rest (leaving it or the window, a press, a key, the wheel,
// the window losing the focus, the element leaving the tree) takes it away; a
// compact navigation strip's places show their names.
#include <functional>
#include <thread>

#include "xaml_fixture.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/xaml/menus.hpp"
#include "yat/platform/xaml/navigation.hpp"

namespace xaml_tests {
namespace {

// The tip shown over the island: its frame's slot and its words; none while none shows.
struct Shown {
    Slot slot{0, 0, 0, 0};
    hstring words;
    mux::ElementTheme theme = mux::ElementTheme::Default;
};
std::optional<Shown> tip_shown(driver::Driver& d) {
    for (const prim::Popup& popup : media::VisualTreeHelper::GetOpenPopupsForXamlRoot(d.root().XamlRoot())) {
        auto frame = popup.Child().as<mux::FrameworkElement>();
        auto text = media::VisualTreeHelper::GetChild(frame, 0).try_as<muxc::TextBlock>();
        if (!text) continue;
        auto at = frame.TransformToVisual(nullptr).TransformPoint({0, 0});
        return Shown{{at.X, at.Y, frame.ActualWidth(), frame.ActualHeight()}, text.Text(), frame.ActualTheme()};
    }
    return std::nullopt;
}

void tipped_button(driver::Driver& d, const char16_t* tip, double left, double top) {
    muxc::Button b;
    b.Content(box_value(u"B"));
    b.Width(60);
    b.Height(32);
    muxc::Canvas::SetLeft(b, left);
    muxc::Canvas::SetTop(b, top);
    muxc::ToolTipService::SetToolTip(b, box_value(tip));
    d.root().Children().Append(b);
}

const std::uint64_t kHover = GetDoubleClickTime();

TEST(XamlToolTips, ATipShowsAfterTheRestNearThePointerInsideTheIslandAndInItsOwnersTheme) {
    run([] {
        driver::Driver d(400, 300);
        d.root().RequestedTheme(mux::ElementTheme::Dark);
        tipped_button(d, u"Save the file", 150, 130);
        tipped_button(d, u"A tip too long for the room left of the island's right edge", 335, 2);
        d.frame();
        d.move_to(180, 146);
        d.advance(kHover - 20);
        EXPECT_FALSE(tip_shown(d)) << "no tip before the rest is over";
        d.advance(40);
        std::optional<Shown> tip = tip_shown(d);
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->words, hstring(u"Save the file"));
        EXPECT_EQ(tip->theme, mux::ElementTheme::Dark) << "the owner's theme";
        EXPECT_LE(tip->slot.y + tip->slot.h, 146.0) << "above the pointer";
        EXPECT_GE(tip->slot.y + tip->slot.h, 120.0) << "near it";
        EXPECT_LE(tip->slot.x, 180.0);
        EXPECT_GE(tip->slot.x + tip->slot.w, 180.0);

        // Straight onto another element with a tip: the old one goes, the new one waits for its own rest.
        d.move_to(390, 10);
        EXPECT_FALSE(tip_shown(d));
        d.advance(kHover + 20);
        tip = tip_shown(d);
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->words, hstring(u"A tip too long for the room left of the island's right edge"));
        EXPECT_GE(tip->slot.x, 0.0);
        EXPECT_LE(tip->slot.x + tip->slot.w, 400.0) << "inside the island's right edge";
        EXPECT_LE(tip->slot.w, 340.0) << "wrapped";
        EXPECT_GT(tip->slot.y, 10.0) << "below the pointer, with no room above it";
        EXPECT_LE(tip->slot.y + tip->slot.h, 300.0);
    });
}

TEST(XamlToolTips, WhatEndsTheRestTakesTheTipAwayUntilThePointerRestsOnAnotherElement) {
    struct Case {
        const char* what;
        std::function<void(driver::Driver&, HWND other)> act;
    };
    const Case cases[] = {
        {"the pointer leaving", [](driver::Driver& d, HWND) { d.move_to(20, 250); }},
        {"the pointer leaving the window",
         [](driver::Driver& d, HWND) { yat::platform::win32::inject(yat::platform::win32::PointerLeave{d.window()}); }},
        {"a press", [](driver::Driver& d, HWND) { d.click_at(180, 146); }},
        {"a right press", [](driver::Driver& d, HWND) { d.right_click(d.root().Children().GetAt(0)); }},
        {"a key", [](driver::Driver& d, HWND) { d.press(VK_SHIFT); }},
        {"the wheel", [](driver::Driver& d, HWND) { d.wheel(d.root(), -120); }},
        {"the window losing the focus",
         [](driver::Driver& d, HWND) {
             yat::platform::win32::inject(yat::platform::win32::FocusChange{d.window(), false});
         }},
        {"another window activated", [](driver::Driver&, HWND other) { SetForegroundWindow(other); }},
    };
    for (const Case& c : cases) {
        run([&] {
            SCOPED_TRACE(c.what);
            OtherWindow other;  // made first: the test's window takes the activation from it
            driver::Driver d(400, 300);
            yat::platform::win32::inject(yat::platform::win32::FocusChange{d.window(), true});
            tipped_button(d, u"Save the file", 150, 130);
            d.frame();
            d.move_to(180, 146);
            d.advance(kHover + 20);
            ASSERT_TRUE(tip_shown(d));
            c.act(d, other.window());
            d.frame();
            EXPECT_FALSE(tip_shown(d));
            d.advance(kHover + 20);
            EXPECT_FALSE(tip_shown(d)) << "not back while the pointer stays";
            // Off the element and back: a new rest shows it again.
            d.move_to(20, 250);
            d.move_to(181, 147);
            d.advance(kHover + 20);
            EXPECT_TRUE(tip_shown(d)) << "back after a new rest";
        });
    }
}

// A tip's element taken from the tree by no input of the person's (a sync's
// work posted to the thread, a timer): the tip goes with it at the next frame,
// whether the element lives on or not, and the tips after it work as before.
TEST(XamlToolTips, ATipWhoseElementLeavesTheTreeGoesWithIt) {
    namespace dispatching = ::xaml::Microsoft::UI::Dispatching;
    struct Case {
        const char* what;
        std::function<void(driver::Driver&, muxc::Canvas&)> remove;  // takes the tipped button's panel out
    };
    const Case cases[] = {
        {"posted work drops the panel",
         [](driver::Driver& d, muxc::Canvas& panel) {
             auto queue = dispatching::DispatcherQueueController::CreateOnCurrentThread().DispatcherQueue();
             std::thread([&] { queue.TryEnqueue([&d] { d.root().Children().Clear(); }); }).join();
             panel = nullptr;  // nothing but the tree held it
             d.pump();
         }},
        {"a timer takes the panel out and keeps it",
         [](driver::Driver& d, muxc::Canvas&) {
             mux::DispatcherTimer timer;
             timer.Interval(std::chrono::milliseconds(50));
             timer.Tick([&d, timer](auto&&, auto&&) {
                 d.root().Children().Clear();
                 timer.Stop();
             });
             timer.Start();
             d.advance(50);
         }},
    };
    for (const Case& c : cases) {
        run([&] {
            SCOPED_TRACE(c.what);
            driver::Driver d(400, 300);
            muxc::Canvas panel;
            panel.Width(400);
            panel.Height(300);
            d.root().Children().Append(panel);
            muxc::Button b;
            b.Content(box_value(u"B"));
            b.Width(60);
            b.Height(32);
            muxc::Canvas::SetLeft(b, 150);
            muxc::Canvas::SetTop(b, 130);
            muxc::ToolTipService::SetToolTip(b, box_value(u"Save the file"));
            panel.Children().Append(b);
            b = nullptr;
            d.frame();
            d.move_to(180, 146);
            d.advance(kHover + 20);
            ASSERT_TRUE(tip_shown(d));
            c.remove(d, panel);
            d.frame();
            EXPECT_FALSE(tip_shown(d)) << "gone with its element";
            // A key still reaches the tips: nothing waits on the element that went.
            d.press(VK_SHIFT);
            EXPECT_FALSE(tip_shown(d));
            tipped_button(d, u"Open", 150, 130);
            d.frame();
            d.move_to(181, 147);
            d.advance(kHover + 20);
            std::optional<Shown> tip = tip_shown(d);
            ASSERT_TRUE(tip) << "the next element's tip comes after its rest";
            EXPECT_EQ(tip->words, hstring(u"Open"));
        });
    }
}

TEST(XamlToolTips, ACompactStripsPlacesShowTheirNamesAndAnOpenPanesDoNot) {
    run([] {
        driver::Driver d(600, 300);
        muxc::NavigationView view;
        view.Width(600);
        view.Height(300);
        view.PaneDisplayMode(muxc::NavigationViewPaneDisplayMode::LeftCompact);
        view.IsPaneOpen(false);
        muxc::NavigationViewItem inbox, trash;
        for (auto [item, title] : {std::pair{inbox, u"Inbox"}, std::pair{trash, u"Trash"}}) {
            item.Content(box_value(title));
            muxc::SymbolIcon symbol;
            item.Icon(symbol);
            view.MenuItems().Append(item);
        }
        view.Content(muxc::Canvas());
        d.root().Children().Append(view);
        d.frame();
        for (auto [item, title] : {std::pair{inbox, u"Inbox"}, std::pair{trash, u"Trash"}}) {
            SCOPED_TRACE(::xaml::to_string(title));
            auto at = driver::centre_of(item);
            d.move_to(24, at.Y);
            d.advance(kHover + 20);
            std::optional<Shown> tip = tip_shown(d);
            ASSERT_TRUE(tip);
            EXPECT_EQ(tip->words, hstring(title));
        }
        // With the pane open the titles show: no tip repeats them.
        d.move_to(300, 280);
        view.IsPaneOpen(true);
        d.frame();
        d.move_to(24, driver::centre_of(inbox).Y);
        d.advance(kHover + 20);
        EXPECT_FALSE(tip_shown(d));
    });
}

}  // namespace
}  // namespace xaml_tests
