// The navigation view in both layouts, the navigation list, the cover's Escape
// and the inspector, driven through the C entries as the backend drives them
// and clicked as a user clicks them.
#include "controls_fixture.hpp"
#include "nav/nav_lists.hpp"
#include "yat/platform/xaml/automation.hpp"
#include "yat/platform/xaml/menus.hpp"

namespace nav_tests {
namespace {

using namespace controls_tests;
using ::xaml::hstring;
using ::xaml::IInspectable;
using Strings = std::vector<std::string>;

// Appends the call as text to the shared report list, so order and arguments are checked by one
// string comparison. In these tests which is 0 for the content host and 1 for the inspector's
// pane.
void report_size(uint64_t context, int32_t which, int32_t width, int32_t height) {
    reports.push_back("size(" + std::to_string(context) + ", " + std::to_string(which) + ", " +
                      std::to_string(width) + ", " + std::to_string(height) + ")");
}
// The tests below show kind 0 for the add button, 1 for a close request and 2 for a finished drag.
// The id is the tab's key, empty for the add button. It is streamed into a string, so it must not
// be null.
void report_tab(uint64_t context, int32_t kind, int32_t index, const char* id) {
    reports.push_back("tab(" + std::to_string(context) + ", " + std::to_string(kind) + ", " + std::to_string(index) +
                      ", " + id + ")");
}

// A sidebar with the recording callbacks. The zeros after minimal leave right-to-left, the tabs
// layout and the add button off, and the null is the add button's label. Without a host pointer,
// no handle to the content canvas is handed out.
void* sidebar(uint64_t context, void** host = nullptr, int32_t minimal = 0) {
    return yat_xaml_nav_new(context, &report_index, &report_size, &report_context, host, minimal, 0, 0, 0, nullptr,
                            &report_tab);
}

// "item:Title" and "header:Title" per MenuItems entry.
Strings menu_of(const muxc::NavigationView& view) {
    // Headers and items share one collection, so a header shifts the position of the items after
    // it; the result keeps that order.
    Strings out;
    auto items = view.MenuItems();
    for (std::uint32_t i = 0; i < items.Size(); ++i) {
        IInspectable entry = items.GetAt(i);
        if (auto header = entry.try_as<muxc::NavigationViewItemHeader>()) {
            out.push_back("header:" + ::xaml::to_string(::xaml::unbox_value<hstring>(header.Content()).str()));
        } else if (auto item = entry.try_as<muxc::NavigationViewItem>()) {
            // An item with an accessory has a grid as its content instead of a string, and
            // unboxing that plainly would throw; the fallback gives "<grid>".
            hstring title = ::xaml::unbox_value_or<hstring>(item.Content(), hstring(u"<grid>"));
            out.push_back("item:" + ::xaml::to_string(title.str()));
        }
    }
    return out;
}

// The position counts headers as well, unlike the index the callbacks report: with a header above
// the second item, index 1 sits at position 2. Asking for a header's position throws, because the
// cast fails.
muxc::NavigationViewItem nav_item(const muxc::NavigationView& view, std::uint32_t position) {
    return view.MenuItems().GetAt(position).as<muxc::NavigationViewItem>();
}

TEST(NavView, SplitEntriesAndColourEntries) {
    using yat::xaml::split_entries;
    // Null and empty text both mean no entries, not one empty entry, so clearing a list leaves no
    // blank item behind.
    EXPECT_EQ(split_entries(nullptr, '\n'), Strings{});
    EXPECT_EQ(split_entries("", '\n'), Strings{});
    EXPECT_EQ(split_entries("A\n", '\n'), (Strings{"A", ""})) << "a trailing separator adds an empty entry";
    // Only the given separator splits, so a newline stays inside an entry here. The literal is
    // broken after \x1F because the b would be read as another hexadecimal digit.
    EXPECT_EQ(split_entries("a\x1F" "b\nc", '\x1F'), (Strings{"a", "b\nc"}));
    // Colours are decimal ARGB numbers. Leading digits count up to the first other character, so
    // "12ab" is 12; text without leading digits, "-5" included, is 0; a value past 32 bits stops
    // at 0xFFFFFFFF.
    const struct {
        const char* text;
        std::uint32_t value;
    } colours[] = {{"", 0}, {"abc", 0}, {"255", 255}, {"12ab", 12}, {"4278190335", 0xFF0000FFu},
                   {"4294967296", 0xFFFFFFFFu}, {"99999999999999999999999", 0xFFFFFFFFu}, {"-5", 0}};
    for (const auto& row : colours) EXPECT_EQ(yat::xaml::parse_color_entry(row.text), row.value) << row.text;
    // The alpha byte decides: 0xFFFFFF is white with alpha 0 and does not tint, while 0x1000000 is
    // black with alpha 1 and does.
    EXPECT_FALSE(yat::xaml::tints(0xFFFFFF));
    EXPECT_TRUE(yat::xaml::tints(0x1000000));
}

TEST(NavView, SidebarCreationHostsAndBack) {
    with_driver([](Driver& d) {
        void* host = nullptr;
        void* nav = sidebar(7, &host);
        auto view = element_as<muxc::NavigationView>(nav);
        ASSERT_TRUE(view);
        EXPECT_EQ(view.PaneDisplayMode(), muxc::NavigationViewPaneDisplayMode::Auto) << "follows its width";
        EXPECT_EQ(view.OpenPaneLength(), 240);
        EXPECT_FALSE(view.IsSettingsVisible());
        EXPECT_EQ(view.IsBackButtonVisible(), muxc::NavigationViewBackButtonVisible::Collapsed);
        auto canvas = element_as<muxc::Canvas>(host);
        ASSERT_TRUE(canvas);
        EXPECT_EQ(view.Content(), IInspectable(canvas));
        EXPECT_EQ(canvas.FlowDirection(), mux::FlowDirection::LeftToRight);

        view.Width(1100.9);  // wide enough for the pane to stay beside the content
        view.Height(400.6);
        show(d, nav);
        const Strings sizes = take_reports();
        ASSERT_FALSE(sizes.empty());
        // Only the last report is compared, since layout may report intermediate sizes on the way.
        // The host is report 0, and its size arrives as whole numbers.
        EXPECT_EQ(sizes.back(), "size(7, 0, " + std::to_string(static_cast<int>(canvas.ActualWidth())) + ", " +
                                    std::to_string(static_cast<int>(canvas.ActualHeight())) + ")");
        // Makes the comparison above mean something: if the canvas had a whole width, truncating
        // would change nothing and rounding could not be told apart.
        EXPECT_NE(canvas.ActualWidth(), static_cast<int>(canvas.ActualWidth())) << "a fractional size is truncated";

        yat_xaml_nav_set_back_button(nav, 1);
        EXPECT_TRUE(view.IsBackEnabled());
        // Layout has to run before the click, because the back button was collapsed until now and
        // has no place to be hit.
        d.frame();
        d.click(view.FindName(u"NavigationViewBackButton").as<mux::UIElement>());
        // Back is reported through the third callback, which gets only the context.
        EXPECT_EQ(take_reports(), Strings{"click(7)"});
        yat_xaml_nav_set_title(nav, "Inbox");
        EXPECT_EQ(::xaml::unbox_value<hstring>(view.Header()), hstring(u"Inbox"));

        void* header = yat_xaml_container_new();
        yat_xaml_nav_set_pane_header(nav, header);
        EXPECT_EQ(view.PaneHeader(), element(header));
        // Attaching moves the host into the pane as its custom content and drops the header set
        // just before. Setting a null header afterwards is accepted and changes nothing.
        yat_xaml_nav_attach(nav, host);
        EXPECT_EQ(view.PaneHeader(), nullptr);
        EXPECT_EQ(view.PaneCustomContent(), element(host));
        yat_xaml_nav_set_pane_header(nav, nullptr);
        EXPECT_EQ(view.PaneHeader(), nullptr);
        yat_xaml_destroy(header);

        // The minimal form starts with the pane closed and without its toggle button. It is made
        // while the first view is still alive, so the list below has both to choose from.
        void* minimal = sidebar(8, nullptr, 1);
        auto small = element_as<muxc::NavigationView>(minimal);
        EXPECT_EQ(small.PaneDisplayMode(), muxc::NavigationViewPaneDisplayMode::LeftMinimal);
        EXPECT_FALSE(small.IsPaneOpen());
        EXPECT_FALSE(small.IsPaneToggleButtonVisible());
        EXPECT_EQ(yat::xaml::live_sidebar_nav_views().size(), 1u) << "only the full sidebar is listed";
        yat_xaml_destroy(minimal);
        // The host has a handle of its own, so destroying the view's handle does not replace this
        // call.
        yat_xaml_destroy(host);
        yat_xaml_destroy(nav);
    });
}

TEST(NavView, ItemsHeadersSelectionAndEcho) {
    with_driver([](Driver& d) {
        void* nav = sidebar(3);
        auto view = element_as<muxc::NavigationView>(nav);
        view.Width(1100);
        view.Height(400);
        show(d, nav);
        take_reports();
        // Header entries pair with items by line: entry 1, "Section", goes above B, and the empty
        // entries 0 and 2 add nothing. "Extra" and "More" would belong to items 3 and 4, which do
        // not exist.
        yat_xaml_nav_set_items(nav, "A\nB\nC", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               "\nSection\n\nExtra\nMore");
        EXPECT_EQ(menu_of(view), (Strings{"item:A", "header:Section", "item:B", "item:C"}))
            << "headers only above items; a longer header list adds nothing";
        yat_xaml_nav_set_selected(nav, 1);
        // Index 1 is B, which sits at position 2 because the Section header comes before it.
        EXPECT_EQ(view.SelectedItem(), IInspectable(nav_item(view, 2)));
        yat_xaml_nav_set_selected(nav, 1);
        EXPECT_EQ(take_reports(), Strings{}) << "the backend's selection is never echoed";
        d.frame();
        // Position 3 is C. The report subtracts the header and gives index 2.
        d.click(nav_item(view, 3));
        EXPECT_EQ(take_reports(), Strings{"index(3, 2)"}) << "the header takes no index";
        yat_xaml_nav_set_selected(nav, -1);
        EXPECT_EQ(view.SelectedItem(), nullptr);
        // Selects a real item first, so that the index past the end has a selection to clear.
        yat_xaml_nav_set_selected(nav, 2);
        yat_xaml_nav_set_selected(nav, 9);
        EXPECT_EQ(view.SelectedItem(), nullptr) << "past the end clears";
        yat_xaml_nav_set_items(nav, "X\nY", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(take_reports(), Strings{});

        // The trailing newline makes a second item with an empty title, as splitting the text
        // does.
        yat_xaml_nav_set_items(nav, "One\n", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "H");
        EXPECT_EQ(menu_of(view), (Strings{"header:H", "item:One", "item:"}));
        // Mode 2 puts the items across the top, where the header is collapsed but stays in
        // MenuItems. Mode 3 keeps it collapsed and mode 1 shows it again.
        yat_xaml_nav_set_pane_mode(nav, 2);
        EXPECT_EQ(view.PaneDisplayMode(), muxc::NavigationViewPaneDisplayMode::Top);
        EXPECT_EQ(view.MenuItems().GetAt(0).as<mux::UIElement>().Visibility(), mux::Visibility::Collapsed);
        yat_xaml_nav_set_pane_mode(nav, 3);
        EXPECT_EQ(view.MenuItems().GetAt(0).as<mux::UIElement>().Visibility(), mux::Visibility::Collapsed);
        yat_xaml_nav_set_pane_mode(nav, 1);
        EXPECT_EQ(view.MenuItems().GetAt(0).as<mux::UIElement>().Visibility(), mux::Visibility::Visible);
        EXPECT_FALSE(view.IsPaneOpen());
        // A width other than the default, so the next check proves that mode 0 sets 240 again and
        // does not merely leave it.
        view.OpenPaneLength(100);
        yat_xaml_nav_set_pane_mode(nav, 0);
        EXPECT_EQ(view.PaneDisplayMode(), muxc::NavigationViewPaneDisplayMode::Auto);
        EXPECT_EQ(view.OpenPaneLength(), 240);
        EXPECT_FALSE(view.IsPaneToggleButtonVisible()) << "mode 0 keeps the toggle as it was";
        yat_xaml_nav_set_items(nav, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(menu_of(view), Strings{});
        yat_xaml_destroy(nav);
    });
}

// The lists pair up by line, and a line that is empty or missing leaves that part off its item.
// 4278190335 is 0xFF0000FF, opaque blue; 4294901760 is 0xFFFF0000, opaque red; 255 and 16711680
// are the same colours with alpha 0.
TEST(NavView, IconsAndAccessoriesTintOnlyWithAlpha) {
    with_driver([](Driver&) {
        void* nav = sidebar(1);
        auto view = element_as<muxc::NavigationView>(nav);
        yat_xaml_nav_set_items(nav, "Blue\nPlain\nNone", "a.png\nb.png", nullptr, "4278190335\n255", "tag.png\n\n",
                               nullptr, "4294901760\n16711680", nullptr);
        auto blue = nav_item(view, 0);
        auto icon = blue.Icon().as<muxc::BitmapIcon>();
        // A bare image name resolves to the images folder of the application package.
        EXPECT_EQ(icon.UriSource().AbsoluteUri(), hstring(u"ms-appx:///images/a.png"));
        EXPECT_TRUE(icon.ShowAsMonochrome());
        auto brush = icon.Foreground().as<mux::Media::SolidColorBrush>();
        ASSERT_TRUE(brush);
        EXPECT_EQ(brush.Color().A, 255);
        EXPECT_EQ(brush.Color().B, 255);
        EXPECT_EQ(brush.Color().R, 0);
        // An accessory turns the content into a grid with the title as first child and the icon in
        // column 1. The title is then a TextBlock, so reading such an item's content as a string
        // fails.
        auto grid = blue.Content().as<muxc::Grid>();
        ASSERT_EQ(grid.Children().Size(), 2u);
        EXPECT_EQ(grid.Children().GetAt(0).as<muxc::TextBlock>().Text(), hstring(u"Blue"));
        auto accessory = grid.Children().GetAt(1).as<muxc::BitmapIcon>();
        EXPECT_EQ(accessory.Width(), 14);
        EXPECT_EQ(muxc::Grid::GetColumn(accessory), 1);
        EXPECT_EQ(accessory.Margin().Left, 8);
        EXPECT_EQ(accessory.Foreground().as<mux::Media::SolidColorBrush>().Color().R, 255);

        auto plain = nav_item(view, 1);
        EXPECT_EQ(plain.Icon().as<muxc::BitmapIcon>().Foreground(), nullptr) << "255 has no alpha: no tint";
        // The accessory entry for this item is empty, so the content stays a plain boxed string
        // and no grid is built.
        EXPECT_EQ(::xaml::unbox_value<hstring>(plain.Content()), hstring(u"Plain"));
        EXPECT_EQ(nav_item(view, 2).Icon(), nullptr);
        yat_xaml_destroy(nav);
    });
}

// A count badge is the place's InfoBadge; its text may carry the locale's group
// separators, and a text without a count shows a dot.
TEST(NavView, BadgesAreThePlacesInfoBadgesAndFollowTheirTexts) {
    with_driver([](Driver&) {
        void* nav = sidebar(1);
        auto view = element_as<muxc::NavigationView>(nav);
        yat_xaml_nav_set_items(nav, "Inbox\nToday\nLater\nTags", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               "\n\n\nSection");
        auto values = [&] {
            std::vector<std::int32_t> out;
            for (std::uint32_t position : {0u, 1u, 2u, 4u}) {
                muxc::InfoBadge badge = nav_item(view, position).InfoBadge();
                out.push_back(badge ? badge.Value() : -2);  // -2: no badge
            }
            return out;
        };
        yat_xaml_nav_set_badges(nav, "5\n\n1,234\nnew");
        // Entry 3, "new", goes to Tags at position 4, not to the header. It holds no count, so its
        // Value is -1, which InfoBadge draws as a dot. The empty second entry gives no badge at
        // all.
        EXPECT_EQ(values(), (std::vector<std::int32_t>{5, -2, 1234, -1})) << "the header takes no badge";
        // The number loses the separator, but the accessible name keeps the text as it was given.
        EXPECT_EQ(mux::Automation::AutomationProperties::GetName(nav_item(view, 2).InfoBadge()), hstring(u"1,234"));
        muxc::InfoBadge kept = nav_item(view, 0).InfoBadge();
        yat_xaml_nav_set_badges(nav, "6");
        EXPECT_EQ(values(), (std::vector<std::int32_t>{6, -2, -2, -2})) << "a shorter list clears the rest";
        EXPECT_EQ(nav_item(view, 0).InfoBadge(), kept) << "a badge that stays keeps its element";
        // A null text acts like an empty list: every badge goes.
        yat_xaml_nav_set_badges(nav, nullptr);
        EXPECT_EQ(values(), (std::vector<std::int32_t>{-2, -2, -2, -2}));
        yat_xaml_destroy(nav);
    });
}

TEST(NavView, TabsFollowTheKeysAndReportTheUsersActions) {
    with_driver([](Driver& d) {
        void* host = nullptr;
        // The flags after minimal are right-to-left, tabs and the add button, here all on. The
        // result is a grid with the tab strip in row 0 and the host in row 1, and it does not
        // count as a sidebar.
        void* nav = yat_xaml_nav_new(5, &report_index, &report_size, &report_context, &host, 0, 1, 1, 1, "New tab",
                                     &report_tab);
        EXPECT_EQ(yat::xaml::live_sidebar_nav_views().size(), 0u);
        auto grid = element_as<muxc::Grid>(nav);
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid.FlowDirection(), mux::FlowDirection::RightToLeft);
        // The grid is mirrored but the host is not; FlowDirection is inherited, so the host must
        // set its own.
        EXPECT_EQ(element_as<muxc::Canvas>(host).FlowDirection(), mux::FlowDirection::LeftToRight);
        EXPECT_EQ(muxc::Grid::GetRow(element(host)), 1);
        auto strip = yat::xaml::find_nav_tab_view(nav);
        ASSERT_TRUE(strip);
        EXPECT_FALSE(yat::xaml::find_nav_tab_view(host));
        // Reads the strip as "key=title" in order. The key is kept in the Tag and the title in the
        // Header; both must hold strings, or unboxing throws.
        auto keys = [&] {
            Strings out;
            for (std::uint32_t i = 0; i < strip.TabItems().Size(); ++i) {
                auto tab = strip.TabItems().GetAt(i).as<muxc::TabViewItem>();
                out.push_back(::xaml::to_string(::xaml::unbox_value<hstring>(tab.Tag()).str()) + "=" +
                              ::xaml::to_string(::xaml::unbox_value<hstring>(tab.Header()).str()));
            }
            return out;
        };
        // Titles come first and keys second, both split at \x1F. The keys identify a tab from one
        // update to the next, so a title can change without making a new tab.
        yat_xaml_nav_tabs_set_items(nav, "A\x1F" "B\x1F" "C", "a\x1F" "b\x1F" "c");
        grid.Width(600);
        grid.Height(300);
        show(d, nav);
        // Kept to compare identity after the update. A rebuilt tab could show the same key and
        // title, but would be a different object.
        auto first = strip.TabItems().GetAt(0);
        auto third = strip.TabItems().GetAt(2);
        take_reports();
        // Two keys mean two tabs: b is no longer named and goes, c moves from position 2 to 0, and
        // a follows.
        yat_xaml_nav_tabs_set_items(nav, "C\x1F" "A\x1F" "Z", "c\x1F" "a");
        EXPECT_EQ(keys(), (Strings{"c=C", "a=A"})) << "b removed, c moved first, the third title ignored";
        EXPECT_EQ(strip.TabItems().GetAt(0), third) << "tabs are reused";
        EXPECT_EQ(strip.TabItems().GetAt(1), first);
        EXPECT_EQ(take_reports(), Strings{}) << "the update reports no selection";
        // The header is changed behind the setter's back. The update then finds "kept" already
        // there and skips the write, so the accessible name from the earlier write, "C", survives
        // as proof.
        strip.TabItems().GetAt(0).as<muxc::TabViewItem>().Header(::xaml::box_value(u"kept"));
        yat_xaml_nav_tabs_set_items(nav, "kept\x1F" "A", "c\x1F" "a");
        EXPECT_EQ(mux::Automation::AutomationProperties::GetName(third.as<mux::UIElement>()), hstring(u"C"))
            << "an unchanged title is not written again";

        // Duplicate keys: position h takes the last match from h on.
        muxc::TabViewItem extra;
        extra.Tag(::xaml::box_value(u"a"));
        // The strip is now c, a, a. Position 0 wants a and takes the last one, the extra; position
        // 1 finds c in place. The older a is left at the end, since its key is still wanted, and
        // the extra gets its title from the update.
        strip.TabItems().Append(extra);
        yat_xaml_nav_tabs_set_items(nav, "A\x1F" "C", "a\x1F" "c");
        EXPECT_EQ(strip.TabItems().GetAt(0), IInspectable(extra));
        EXPECT_EQ(keys(), (Strings{"a=A", "c=C", "a=A"}));
        yat_xaml_nav_tabs_set_items(nav, "A\x1F" "C", "a\x1F" "c");
        // Running the same update again moves the last a to the front once more, but neither adds
        // nor removes a tab.
        EXPECT_EQ(strip.TabItems().Size(), 3u);

        yat_xaml_nav_tabs_set_items(nav, "One\x1F" "Two\x1F" "Three", "1\x1F" "2\x1F" "3");
        d.frame();
        // Replacing all the keys may select another tab; what that reported is dropped, so the
        // clicks below are judged alone.
        take_reports();
        auto tab = [&](std::uint32_t i) { return strip.TabItems().GetAt(i).as<muxc::TabViewItem>(); };
        d.click(tab(1));
        EXPECT_EQ(take_reports(), Strings{"index(5, 1)"});
        d.click(tab(2).FindName(u"CloseButton").as<mux::UIElement>());
        // Kind 1 with the key "3". The index is 0 although the tab is at position 2, so a close
        // request has to be matched by its key.
        EXPECT_EQ(take_reports(), Strings{"tab(5, 1, 0, 3)"});
        EXPECT_EQ(strip.TabItems().Size(), 3u) << "closing waits for the backend";
        d.click(strip.FindName(u"AddButton").as<mux::UIElement>());
        // The add button has no tab to name, so the index is 0 and the id is empty. No tab appears
        // in the strip by itself.
        EXPECT_EQ(take_reports(), Strings{"tab(5, 0, 0, )"});
        auto add = strip.FindName(u"AddButton").as<mux::UIElement>();
        // The label given at creation serves as both the accessible name and the tooltip of the
        // add button.
        EXPECT_EQ(mux::Automation::AutomationProperties::GetName(add), hstring(u"New tab"));
        EXPECT_EQ(::xaml::unbox_value<hstring>(muxc::ToolTipService::GetToolTip(add)), hstring(u"New tab"));

        // Two dragged in front of One (the strip is mirrored: One is rightmost).
        auto from = driver::centre_of(tab(1));
        auto to = driver::centre_of(tab(0));
        // The drop point lies two units inside the far edge of the first tab, on the side away
        // from the dragged one. In a mirrored strip the target is to the right: with its centre at
        // 500 and a width of 100, the point is 548. The other branch serves an unmirrored strip.
        const double edge = to.X > from.X ? to.X + tab(0).ActualWidth() / 2 - 2 : to.X - tab(0).ActualWidth() / 2 + 2;
        d.drag(from.X, from.Y, edge, to.Y);
        // Kind 2 gives the new position, 0, and the key of the moved tab, "2".
        EXPECT_EQ(take_reports(), Strings{"tab(5, 2, 0, 2)"}) << "no selection report during the drag";

        // Hiding the strip is not enough: its row has a fixed height, so it is set to 0 as well,
        // and showing the strip brings back 48.
        yat_xaml_nav_tabs_update(nav, 0);
        EXPECT_EQ(strip.Visibility(), mux::Visibility::Collapsed);
        EXPECT_EQ(grid.RowDefinitions().GetAt(0).Height().Value, 0);
        EXPECT_EQ(grid.RowDefinitions().GetAt(0).Height().GridUnitType, mux::GridUnitType::Pixel);
        yat_xaml_nav_tabs_update(nav, 1);
        EXPECT_EQ(grid.RowDefinitions().GetAt(0).Height().Value, 48);
        yat_xaml_nav_set_selected(nav, 2);
        EXPECT_EQ(strip.SelectedIndex(), 2);
        // As in the sidebar, a selection made by the backend is not reported back.
        EXPECT_EQ(take_reports(), Strings{});
        yat_xaml_nav_set_items(nav, "X", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        yat_xaml_nav_set_pane_mode(nav, 2);  // sidebar setters leave a tabs layout alone

        // The add flag is 0 here, so the button stays hidden even though a label is given.
        void* plain = yat_xaml_nav_new(6, &report_index, &report_size, &report_context, nullptr, 0, 0, 1, 0, "x",
                                       &report_tab);
        auto bare = yat::xaml::find_nav_tab_view(plain);
        EXPECT_FALSE(bare.IsAddTabButtonVisible());
        yat_xaml_destroy(plain);
        yat_xaml_destroy(host);
        yat_xaml_destroy(nav);
    });
}

TEST(NavView, NavigationListReportsItsChangesWithHeadersSkipped) {
    with_driver([](Driver& d) {
        void* list = yat_xaml_navlist_new(9, &report_index);
        auto view = element_as<muxc::ListView>(list);
        ASSERT_TRUE(view);
        EXPECT_EQ(view.SelectionMode(), muxc::ListViewSelectionMode::Single);
        // "Smart" pairs with the second title, so the rows are Inbox, Smart, Today, and the index
        // of Today is 1 while its row is 2.
        yat_xaml_navlist_set_items(list, "Inbox\nToday", "\nSmart");
        ASSERT_EQ(view.Items().Size(), 3u);
        // The header row is a ListViewItem placed in the list directly, while ordinary rows are
        // boxed strings. That is why the click below asks for a container by row, but the header
        // can be clicked itself.
        auto header = view.Items().GetAt(1).as<muxc::ListViewItem>();
        EXPECT_FALSE(header.IsEnabled());
        EXPECT_EQ(header.MinHeight(), 32);
        EXPECT_EQ(header.Content().as<muxc::TextBlock>().Text(), hstring(u"Smart"));
        EXPECT_EQ(::xaml::unbox_value<hstring>(view.Items().GetAt(2)), hstring(u"Today"));
        view.Width(200);
        view.Height(300);
        show(d, list);
        d.click(view.ContainerFromIndex(2).as<mux::UIElement>());
        EXPECT_EQ(take_reports(), Strings{"index(9, 1)"});
        d.click(header);
        EXPECT_EQ(take_reports(), Strings{}) << "the header row cannot be chosen";
        yat_xaml_navlist_set_selected(list, 1);
        EXPECT_EQ(take_reports(), Strings{}) << "the current index leaves the list alone";
        // Unlike the sidebar and the tabs, this list reports a selection that the backend sets,
        // provided it changes the current one.
        yat_xaml_navlist_set_selected(list, 0);
        EXPECT_EQ(take_reports(), Strings{"index(9, 0)"});
        yat_xaml_navlist_set_items(list, "Other", nullptr);
        EXPECT_EQ(take_reports(), Strings{"index(9, -1)"}) << "clearing a selected list reports -1";
        // Index 4 is past the end, which means no selection; nothing was selected after the
        // refill, so there is no change to report.
        yat_xaml_navlist_set_selected(list, 4);
        EXPECT_EQ(take_reports(), Strings{});
        yat_xaml_destroy(list);
    });
}

TEST(NavView, CoverEscapeCallsBackOncePerShortcutAndSwallowsTheKey) {
    with_driver([](Driver& d) {
        void* cover = yat_xaml_container_new();
        auto panel = element_as<muxc::Panel>(cover);
        int tabbed_on = 0;
        // A focusable child of the cover. The key press starts at this button, so the test shows
        // that the cover's shortcut works with focus inside it.
        muxc::Button inside;
        panel.Children().Append(inside);
        yat_xaml_cover_escape(cover, 4, &report_context);
        // Keeps the platform from showing the shortcut as a tooltip on the cover.
        EXPECT_EQ(panel.KeyboardAcceleratorPlacementMode(), mux::Input::KeyboardAcceleratorPlacementMode::Hidden);
        show(d, cover);
        inside.Focus(mux::FocusState::Programmatic);
        d.press(27);
        EXPECT_EQ(take_reports(), Strings{"click(4)"});
        // Attached after the first press and counts how often the button loses focus. The counter
        // is captured by reference and outlives the handler's use, as the cover is destroyed
        // before the body returns.
        inside.LostFocus([&](const IInspectable&, const mux::RoutedEventArgs&) { ++tabbed_on; });
        // A second call adds another shortcut and does not replace the first, so the next Escape
        // reports both contexts, in the order they were added.
        yat_xaml_cover_escape(cover, 5, &report_context);
        d.press(27);
        EXPECT_EQ(take_reports(), (Strings{"click(4)", "click(5)"})) << "each shortcut calls back";
        EXPECT_EQ(tabbed_on, 0) << "the handled key goes no further";
        yat_xaml_destroy(cover);
    });
}

TEST(NavView, InspectorOpensInlineAndReportsBothHosts) {
    with_driver([](Driver& d) {
        void* content = nullptr;
        void* pane = nullptr;
        // The pane is 320 wide. Content and pane each come back as a host handle of their own,
        // apart from the split view's, and all three are destroyed at the end.
        void* inspector = yat_xaml_inspector_new(2, 320, 0, 0, &report_size, &content, &pane);
        auto split = element_as<muxc::SplitView>(inspector);
        ASSERT_TRUE(split);
        EXPECT_EQ(split.PanePlacement(), muxc::SplitViewPanePlacement::Right);
        EXPECT_EQ(split.DisplayMode(), muxc::SplitViewDisplayMode::Inline);
        EXPECT_FALSE(split.IsPaneOpen());
        EXPECT_EQ(split.Content(), element(content));
        EXPECT_EQ(split.Pane(), element(pane));
        split.Width(800);
        split.Height(500);
        show(d, inspector);
        // Drops the sizes reported by the first layout with the pane closed, so only the effect of
        // opening is compared.
        take_reports();
        yat_xaml_inspector_set_open(inspector, 1);
        d.frame();
        Strings got = take_reports();
        // The order in which the two hosts report is not part of the check, so the strings are
        // sorted. Opened inline, the pane takes its width from the content: 800 - 320 = 480.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, (Strings{"size(2, 0, 480, 500)", "size(2, 1, 320, 500)"}));
        yat_xaml_inspector_set_open(inspector, 1);
        d.frame();
        // Opening an open pane changes no size, so there is nothing to report.
        EXPECT_EQ(take_reports(), Strings{});
        yat_xaml_inspector_set_open(content, 0);  // not a split view: nothing
        EXPECT_TRUE(split.IsPaneOpen());

        // Null host pointers are accepted here, and with both flags set the pane goes to the left.
        void* leading = yat_xaml_inspector_new(3, 200, 1, 1, &report_size, nullptr, nullptr);
        EXPECT_EQ(element_as<muxc::SplitView>(leading).PanePlacement(), muxc::SplitViewPanePlacement::Left);
        yat_xaml_destroy(leading);
        for (void* h : {content, pane, inspector}) yat_xaml_destroy(h);
    });
}

// Every event of every control, with no callback given: nothing is called.
TEST(NavView, NullCallbacksAreNeverCalled) {
    with_driver([](Driver& d) {
        void* host = nullptr;
        // Takes the same actions as the tests above, with null for the callbacks: choosing an
        // item, Back, closing and adding a tab, a list selection, size changes and Escape.
        void* nav = yat_xaml_nav_new(1, nullptr, nullptr, nullptr, &host, 0, 0, 0, 0, nullptr, nullptr);
        auto view = element_as<muxc::NavigationView>(nav);
        view.Width(400);
        view.Height(300);
        show(d, nav);
        yat_xaml_nav_set_items(nav, "A\nB", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        yat_xaml_nav_set_back_button(nav, 1);
        d.frame();
        d.click(nav_item(view, 1));
        d.click(view.FindName(u"NavigationViewBackButton").as<mux::UIElement>());

        void* tabs = yat_xaml_nav_new(2, nullptr, nullptr, nullptr, nullptr, 0, 0, 1, 1, nullptr, nullptr);
        yat_xaml_nav_tabs_set_items(tabs, "A\x1F" "B", "a\x1F" "b");
        // The strip is looked up from the tabs handle, as no host was asked for; its close and add
        // buttons exist without a label or callback.
        auto strip = yat::xaml::find_nav_tab_view(tabs);
        element_as<mux::FrameworkElement>(tabs).Width(400);
        show(d, tabs);
        d.click(strip.TabItems().GetAt(1).as<mux::UIElement>());
        d.click(strip.TabItems().GetAt(1).as<mux::FrameworkElement>().FindName(u"CloseButton").as<mux::UIElement>());
        d.click(strip.FindName(u"AddButton").as<mux::UIElement>());

        void* list = yat_xaml_navlist_new(3, nullptr);
        yat_xaml_navlist_set_items(list, "A\nB", nullptr);
        yat_xaml_navlist_set_selected(list, 1);
        void* inspector = yat_xaml_inspector_new(4, 100, 1, 0, nullptr, nullptr, nullptr);
        show(d, inspector);
        void* cover = yat_xaml_container_new();
        yat_xaml_cover_escape(cover, 5, nullptr);
        show(d, cover);
        d.press(27);
        // A call through a null function pointer would end the process, so getting this far is the
        // main check; the empty list confirms that no recorder ran either.
        EXPECT_EQ(take_reports(), Strings{});
        for (void* h : {nav, host, tabs, list, inspector, cover}) yat_xaml_destroy(h);
    });
}

TEST(NavView, SidebarToggleListSkipsDeadAndRootlessViews) {
    with_driver([](Driver& d) {
        (void)yat::xaml::live_sidebar_nav_views();  // drops what earlier tests left
        // Taken after the clean-up above, so the later count can be compared with a known start,
        // whatever other tests left behind.
        const std::size_t before = yat::xaml::sidebar_nav_view_count();
        // One view for each case: put in the window, alive but never shown, and destroyed before
        // the list is read.
        void* shown = sidebar(1);
        void* rootless = sidebar(2);
        void* dead = sidebar(3);
        show(d, shown);
        yat_xaml_destroy(dead);
        // Asking for the live views also prunes the registry, so the count below has to be read
        // after this call.
        auto live = yat::xaml::live_sidebar_nav_views();
        ASSERT_EQ(live.size(), 1u);
        // Both sides are converted to IInspectable so that object identity is compared, not the
        // wrapper types.
        EXPECT_EQ(IInspectable(live[0]), IInspectable(element(shown)));
        EXPECT_EQ(yat::xaml::sidebar_nav_view_count(), before + 1) << "dead and rootless entries are dropped";
        // Being dropped from the list does not release the view; its handle is still valid and has
        // to be destroyed here.
        yat_xaml_destroy(rootless);
        yat_xaml_destroy(shown);
    });
}

}  // namespace
}  // namespace nav_tests
