// A navigation pane's places as a person sees them in both themes: a place's
// count badge at its end (on its icon in a compact strip), the selected place's
// tinted symbol readable on its fill, and the keyboard's ring whole inside the
// pane. Judged from the window capture.
#include <algorithm>

#include "capture_support.hpp"
#include "yat/platform/testing/contrast.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/navigation.hpp"

namespace xaml_tests {
namespace {

using yat::platform::testing::contrast_ratio;

// The darkest of the planner's place tints, the hardest to read on a fill.
constexpr std::uint32_t kIris = 0xFF7965BE;

struct PaneTheme {
    const char* name;
    mux::ElementTheme theme;
    std::uint32_t page, accent;
};
constexpr PaneTheme kPaneThemes[] = {{"light", mux::ElementTheme::Light, 0xFFF3F3F3, 0xFF005FB8},
                                 {"dark", mux::ElementTheme::Dark, 0xFF202020, 0xFF60CDFF}};

// A 600 by 300 pane of Inbox and Trash in `theme`, each with a square symbol in iris.
struct Pane {
    muxc::NavigationView view;
    muxc::NavigationViewItem inbox, trash;
    Pane(driver::Driver& d, const PaneTheme& theme) {
        d.root().RequestedTheme(theme.theme);
        d.root().Background(paint(theme.page));
        view.Width(600);
        view.Height(300);
        view.PaneDisplayMode(muxc::NavigationViewPaneDisplayMode::Left);
        view.OpenPaneLength(240);
        view.IsBackButtonVisible(muxc::NavigationViewBackButtonVisible::Collapsed);
        view.IsPaneToggleButtonVisible(false);
        for (auto [item, title] : {std::pair{inbox, u"Inbox"}, std::pair{trash, u"Trash"}}) {
            item.Content(box_value(title));
            muxc::PathIcon symbol;
            symbol.Data(media::PathGeometry::Parse(u"M0,0 H16 V16 H0 Z"));
            symbol.Foreground(paint(kIris));
            item.Icon(symbol);
            view.MenuItems().Append(item);
        }
        view.Content(muxc::Canvas());
        d.root().Children().Append(view);
        d.frame();
    }
};

// The bounds of the pixels in `box` that stand off `ground` by more than 2:1.
struct Ink {
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    double most = 1;
};
Ink ink_in(const Client& c, Slot box, std::uint32_t ground) {
    Ink ink;
    for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.h); ++y)
        for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.w); ++x) {
            const double ratio = contrast_ratio(c.at(x, y), ground);
            if (ratio <= 2) continue;
            ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
            ink.most = std::max(ink.most, ratio);
        }
    return ink;
}

TEST(XamlNavigationLook, APlacesBadgeShowsItsCountInTheAccentAtItsEndOrOnItsIconInACompactStrip) {
    run([] {
        for (const PaneTheme& theme : kPaneThemes) {
            SCOPED_TRACE(theme.name);
            driver::Driver d(600, 300);
            Pane pane(d, theme);
            muxc::InfoBadge count;
            count.Value(5);
            pane.inbox.InfoBadge(count);
            pane.trash.InfoBadge(muxc::InfoBadge());  // no count: a dot
            Client c = capture(d);
            const Slot inbox = slot_of(pane.inbox, d.root()), badge = slot_of(count, d.root());
            EXPECT_EQ(badge.h, 16);
            EXPECT_GE(badge.w, 16);
            EXPECT_GT(badge.x, inbox.x + inbox.w - 40) << "at the place's far end";
            EXPECT_LE(badge.x + badge.w, inbox.x + inbox.w - 4) << "inside its row";
            const int mid_y = static_cast<int>(badge.y + badge.h / 2);
            EXPECT_EQ(c.at(static_cast<int>(badge.x) + 2, mid_y), theme.accent) << "the accent pill";
            const Ink digit = ink_in(c, badge, theme.accent);
            EXPECT_GE(digit.most, 4.5) << "its count reads on the accent";
            EXPECT_GT(digit.bottom - digit.top, 5) << "a digit's height of ink";
            const Slot dot = slot_of(pane.trash.InfoBadge(), d.root());
            EXPECT_EQ(dot.w, 6);
            EXPECT_EQ(c.at(static_cast<int>(dot.x + 3), static_cast<int>(dot.y + 3)), theme.accent) << "a dot";

            // A compact strip shows the icons only: the badge sits on its place's
            // icon's upper right corner, a count of two digits too, above the
            // symbol and left of the thumb of the strip's scroll bar (2 in from
            // the strip's edge, 6 wide).
            count.Value(12);
            pane.view.PaneDisplayMode(muxc::NavigationViewPaneDisplayMode::LeftCompact);
            pane.view.IsPaneOpen(false);
            d.frame();
            const Slot on_icon = slot_of(count, d.root()), icon = slot_of(pane.inbox.Icon(), d.root());
            EXPECT_LE(on_icon.x + on_icon.w, 48 - 8) << "inside the strip, clear of its scroll bar";
            EXPECT_LE(on_icon.y + on_icon.h, icon.y + 4) << "above the symbol but for its corner";
            EXPECT_GT(on_icon.x + on_icon.w, icon.x + icon.w) << "past its right edge";
            pane.inbox.InfoBadge(nullptr);
            d.frame();
            EXPECT_FALSE(count.XamlRoot()) << "a badge taken away leaves the place";
        }
    });
}

TEST(XamlNavigationLook, APaneOpenOverTheContentStandsOffItWithAnEdge) {
    run([] {
        for (const PaneTheme& theme : kPaneThemes) {
            SCOPED_TRACE(theme.name);
            driver::Driver d(600, 300);
            Pane pane(d, theme);
            pane.view.PaneDisplayMode(muxc::NavigationViewPaneDisplayMode::LeftMinimal);
            pane.view.IsPaneOpen(true);
            d.frame();
            Client c = capture(d);
            // The 240 wide pane's fill, then its edge on the page behind it, down the pane's height.
            for (int y : {100, 200, 290}) {
                SCOPED_TRACE(y);
                EXPECT_GE(contrast_ratio(c.at(240, y), c.at(239, y)), 1.2) << "a rim past the pane's fill";
                EXPECT_GE(contrast_ratio(c.at(240, y), theme.page), 1.2) << "standing off the page";
                EXPECT_EQ(c.at(320, y), theme.page) << "the content farther off as it was";
            }
        }
    });
}

TEST(XamlNavigationLook, TheSelectedPlaceReadsOnItsFillBesideThePillAndItsFocusRingIsWhole) {
    run([] {
        for (const PaneTheme& theme : kPaneThemes) {
            SCOPED_TRACE(theme.name);
            driver::Driver d(600, 300);
            Pane pane(d, theme);
            pane.view.SelectedItem(pane.inbox);
            d.click(pane.inbox);  // the pointer rests on it, as after a person's click
            Client c = capture(d);
            const Slot row = slot_of(pane.inbox, d.root()), icon = slot_of(pane.inbox.Icon(), d.root());
            const int mid_y = static_cast<int>(row.y + row.h / 2);
            const std::uint32_t fill = c.at(static_cast<int>(row.x + row.w) - 12, mid_y);
            EXPECT_NE(fill, theme.page) << "the selection's fill";
            EXPECT_GE(contrast_ratio(c.at(static_cast<int>(icon.x + icon.w / 2), static_cast<int>(icon.y + icon.h / 2)), fill),
                      3)
                << "the tinted symbol on it";
            EXPECT_EQ(c.at(static_cast<int>(row.x) + 5, mid_y), theme.accent) << "the pill marks the choice";

            // The keyboard's ring: its strokes on both sides, inside the 240 wide pane.
            d.press(VK_DOWN);
            d.press(VK_UP);
            c = capture(d);
            const std::uint32_t ground = c.at(static_cast<int>(row.x + row.w / 2), static_cast<int>(row.y) + 3);
            auto stroke_at = [&](int x) { return contrast_ratio(c.at(x, mid_y), ground) > 3; };
            int left = -1, right = -1;
            for (int x = 0; x < 12; ++x)
                if (left < 0 && stroke_at(x)) left = x;
            for (int x = 239; x > 228; --x)
                if (right < 0 && stroke_at(x)) right = x;
            EXPECT_GE(left, 0) << "the ring's left stroke shows";
            EXPECT_GE(right, 0) << "the ring's right stroke shows";
        }
    });
}

}  // namespace
}  // namespace xaml_tests
