// The settings sidebar's symbols over the stand-in's NavigationView: which
// items get which path, what waits for items to come, and what a bad path or a
// second call leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "host/handles.hpp"
#include "yat/platform/xaml/geometry.hpp"
#include "yat/platform/xaml/navigation.hpp"
#include "yat/testing/fresh_thread.hpp"
#include "yat/xaml/yat_xaml.h"

namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

// A square path of `side` units: its icon's bounds tell which path an item got.
std::string square(int side) {
    // For 24 this gives "M0 0 L24 0 L24 24 Z", whose bounds are 24 wide, so different sides stay
    // distinguishable once an icon is made from them.
    const std::string s = std::to_string(side);
    return "M0 0 L" + s + " 0 L" + s + " " + s + " Z";
}

// A navigation view with a number of plain items and a handle for the C functions. The view is
// declared before the handle because the handle's initialiser boxes it.
struct Sidebar {
    muxc::NavigationView view;
    void* handle = yat::xaml::box_element(view);
    explicit Sidebar(int items) {
        for (int i = 0; i < items; ++i) view.MenuItems().Append(muxc::NavigationViewItem());
    }
    // The handle goes first and the view after it, since members are released once the
    // destructor's body has run.
    ~Sidebar() { yat_xaml_destroy(handle); }
    muxc::NavigationViewItem item(std::uint32_t i) const {
        return view.MenuItems().GetAt(i).as<muxc::NavigationViewItem>();
    }
    // The icon's side after the sidebar's scaling; 0 for no icon.
    double side(std::uint32_t i) const {
        auto icon = item(i).Icon().try_as<muxc::PathIcon>();
        return icon ? icon.Data().Bounds().Width : 0;
    }
};

TEST(SettingsSidebarSymbols, EachItemGetsItsGroupsPathScaledToTwoThirds) {
    yat::testing::on_fresh_thread([] {
        Sidebar bar(3);
        // Groups are split by the 0x1F character. Two in a row make an empty middle group, so item
        // 1 gets no icon while item 2 still gets the third group: 24 and 12 become 16 and 8.
        const std::string symbols = square(24) + "\x1F\x1F" + square(12);
        yat_settings_xaml_sidebar_symbols(bar.handle, symbols.c_str());
        EXPECT_DOUBLE_EQ(bar.side(0), 16);
        EXPECT_DOUBLE_EQ(bar.side(1), 0);
        EXPECT_DOUBLE_EQ(bar.side(2), 8);
        auto scale = bar.item(0).Icon().as<muxc::PathIcon>().Data().Transform().as<mux::Media::ScaleTransform>();
        EXPECT_DOUBLE_EQ(scale.ScaleX(), 2.0 / 3.0);
        EXPECT_DOUBLE_EQ(scale.ScaleY(), 2.0 / 3.0);
    });
}

TEST(SettingsSidebarSymbols, PathsWaitForTheirItemsAndNeverReplaceAnIcon) {
    yat::testing::on_fresh_thread([] {
        Sidebar bar(1);
        muxc::SymbolIcon own;
        bar.item(0).Icon(own);
        // Item 0 keeps its own icon, and the 24 path is used up by its place rather than passed on
        // to the next item.
        const std::string symbols = square(24) + "\x1F" + square(12) + "\x1F" + square(6);
        yat_settings_xaml_sidebar_symbols(bar.handle, symbols.c_str());
        EXPECT_EQ(bar.item(0).Icon(), own);
        // The header sits at index 1 and takes the place of the 12 path. The item after it, at
        // index 2, therefore gets the 6 path, which scales to 4.
        bar.view.MenuItems().Append(muxc::NavigationViewItemHeader());
        bar.view.MenuItems().Append(muxc::NavigationViewItem());
        EXPECT_DOUBLE_EQ(bar.side(2), 4);
        bar.view.MenuItems().Append(muxc::NavigationViewItem());  // more items than paths
        EXPECT_DOUBLE_EQ(bar.side(3), 0);
    });
}

TEST(SettingsSidebarSymbols, ABadPathEndsThePassAndTheFirstLeavesNothingWatching) {
    yat::testing::on_fresh_thread([] {
        // The first text breaks off after a line command. The second holds quotes that would close
        // an attribute if the path were pasted into markup.
        for (const std::string bad : {"M0 0 L", "M0 0\" Foreground=\"Red"}) {
            SCOPED_TRACE(bad);
            Sidebar bar(2);
            const std::string symbols = square(24) + "\x1F" + bad + "\x1F" + square(12);
            yat_settings_xaml_sidebar_symbols(bar.handle, symbols.c_str());
            EXPECT_DOUBLE_EQ(bar.side(0), 16);
            EXPECT_DOUBLE_EQ(bar.side(1), 0);
            // The third path is good and this item has its index, yet it stays without an icon:
            // the bad path ended the waiting as well as the pass.
            bar.view.MenuItems().Append(muxc::NavigationViewItem());
            EXPECT_DOUBLE_EQ(bar.side(2), 0);
        }
    });
}

TEST(SettingsSidebarSymbols, ASecondCallReplacesTheFirstAndDestroyStopsWatching) {
    yat::testing::on_fresh_thread([] {
        Sidebar bar(0);
        // The view is still empty, so both calls can only wait for items. The item added later
        // shows 8, from 12, and not 16 from the first call's 24.
        yat_settings_xaml_sidebar_symbols(bar.handle, square(24).c_str());
        yat_settings_xaml_sidebar_symbols(bar.handle, square(12).c_str());
        bar.view.MenuItems().Append(muxc::NavigationViewItem());
        EXPECT_DOUBLE_EQ(bar.side(0), 8);

        muxc::NavigationView kept;
        void* handle = yat::xaml::box_element(kept);
        // The empty first group puts the 24 path at index 1, so two items must be added before a
        // leftover watcher would show itself.
        const std::string symbols = "\x1F" + square(24);
        yat_settings_xaml_sidebar_symbols(handle, symbols.c_str());
        // The local `kept` still holds the view, so it outlives its handle and can be given items
        // afterwards.
        yat_xaml_destroy(handle);
        kept.MenuItems().Append(muxc::NavigationViewItem());
        kept.MenuItems().Append(muxc::NavigationViewItem());
        EXPECT_FALSE(kept.MenuItems().GetAt(1).as<muxc::NavigationViewItem>().Icon());
    });
}

TEST(SettingsSidebarSymbols, AnythingButANavigationViewAndNoTextAreHarmless) {
    yat::testing::on_fresh_thread([] {
        muxc::Canvas canvas;
        void* other = yat::xaml::box_element(canvas);
        yat_settings_xaml_sidebar_symbols(other, square(24).c_str());
        yat_settings_xaml_sidebar_symbols(nullptr, square(24).c_str());
        yat_xaml_destroy(other);
        Sidebar bar(1);
        // A null text is tried on a real view with an item waiting, so the missing icon comes from
        // the text and not from the handle.
        yat_settings_xaml_sidebar_symbols(bar.handle, nullptr);
        EXPECT_DOUBLE_EQ(bar.side(0), 0);
    });
}

}  // namespace
