// The navigation composites driven as a user drives them: SplitView's pane,
// NavigationView's items and buttons, TabView's tabs, TreeView's rows and the
// swipe actions of SwipeControl.
#include "xaml_fixture.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/hosting.hpp"
#include "yat/platform/xaml/navigation.hpp"
#include "yat/platform/win32/input.hpp"

namespace xaml_tests {
namespace {

using ::xaml::Windows::Foundation::Point;

// Sets the size and hands the same element back, so a sized control can be made inside an
// initializer, as the members of Nav and SwipeRow are.
template <class E>
E sized(E e, double w, double h) {
    e.Width(w);
    e.Height(h);
    return e;
}
// Fetches a named part of a control's template so a test can click it or read it. The root sets
// the scope: the TabView finds its AddButton, while a CloseButton is looked up from the one tab it
// belongs to.
template <class T>
T named(const mux::FrameworkElement& root, const char16_t* name) {
    return root.FindName(name).as<T>();
}

// The other tests use these enumerators by name and would still pass if their numbers moved.
// Comparing the numbers themselves is what catches a reordered or inserted enumerator.
TEST(XamlNavigation, TheEnumerationsKeepTheirValues) {
    EXPECT_EQ(static_cast<int>(muxc::NavigationViewPaneDisplayMode::Left), 1);
    EXPECT_EQ(static_cast<int>(muxc::NavigationViewPaneDisplayMode::Top), 2);
    EXPECT_EQ(static_cast<int>(muxc::NavigationViewPaneDisplayMode::LeftCompact), 3);
    EXPECT_EQ(static_cast<int>(muxc::NavigationViewPaneDisplayMode::LeftMinimal), 4);
    EXPECT_EQ(static_cast<int>(muxc::SplitViewDisplayMode::Inline), 1);
    EXPECT_EQ(static_cast<int>(muxc::SplitViewPanePlacement::Right), 1);
    EXPECT_EQ(static_cast<int>(muxc::TreeViewSelectionMode::Multiple), 2);
}

// Runs one split view through closed, open on the left, open on the right and overlay, so each
// step starts from the state the last one left. Slots are read after a frame, once layout has
// caught up with the changed property.
TEST(XamlNavigation, ASplitViewsPaneTakesItsColumnInlineAndLiesOverTheContentOtherwise) {
    run([] {
        driver::Driver d(400, 200);
        muxc::SplitView split = sized(muxc::SplitView(), 400, 200);
        muxc::Canvas pane, content;
        split.Pane(pane);
        split.Content(content);
        // The pane's length fixes the sums below: an open inline pane takes 100 of the 400, which
        // leaves the content 300, starting at 100 with the pane on the left and at 0 with it on
        // the right.
        split.OpenPaneLength(100);
        split.DisplayMode(muxc::SplitViewDisplayMode::Inline);
        d.root().Children().Append(split);
        d.frame();
        EXPECT_EQ(slot_of(content, nullptr), (Slot{0, 0, 400, 200})) << "closed";
        split.IsPaneOpen(true);
        d.frame();
        EXPECT_EQ(slot_of(pane, nullptr), (Slot{0, 0, 100, 200}));
        EXPECT_EQ(slot_of(content, nullptr), (Slot{100, 0, 300, 200}));
        split.PanePlacement(muxc::SplitViewPanePlacement::Right);
        d.frame();
        EXPECT_EQ(slot_of(pane, nullptr), (Slot{300, 0, 100, 200}));
        EXPECT_EQ(slot_of(content, nullptr), (Slot{0, 0, 300, 200}));
        // The pane is still open and on the right here. Its slot must stay at 300 while the
        // content goes back to the full 400, which shows that the display mode alone decides
        // whether the pane takes room.
        split.DisplayMode(muxc::SplitViewDisplayMode::Overlay);
        d.frame();
        EXPECT_EQ(slot_of(pane, nullptr), (Slot{300, 0, 100, 200}));
        EXPECT_EQ(slot_of(content, nullptr), (Slot{0, 0, 400, 200}));
    });
}

// A view with Inbox, a section header, Today and Later, 600 by 400.
struct Nav {
    muxc::NavigationView view = sized(muxc::NavigationView(), 600, 400);
    muxc::NavigationViewItem inbox, today, later;
    muxc::NavigationViewItemHeader smart;
    muxc::Canvas host;
    // Holds the new selection from each SelectionChanged in order, with a null entry where the
    // selection was cleared, so a test can check both what was reported and that nothing more was.
    std::vector<IInspectable> chosen;
    int backs = 0;
    explicit Nav(driver::Driver& d) {
        inbox.Content(box_value(u"Inbox"));
        smart.Content(box_value(u"Smart"));
        today.Content(box_value(u"Today"));
        later.Content(box_value(u"Later"));
        for (IInspectable i : {IInspectable(inbox), IInspectable(smart), IInspectable(today), IInspectable(later)})
            view.MenuItems().Append(i);
        view.Content(host);
        view.PaneDisplayMode(muxc::NavigationViewPaneDisplayMode::Left);
        view.OpenPaneLength(240);
        view.IsBackButtonVisible(muxc::NavigationViewBackButtonVisible::Collapsed);
        // Connected before the view joins the tree and has its first frame, so a place selected on
        // loading would be recorded too. The handlers capture this, so a Nav has to stay at the
        // address where it was built while its view can raise events.
        view.SelectionChanged([this](const muxc::NavigationView&, const muxc::NavigationViewSelectionChangedEventArgs& e) {
            EXPECT_FALSE(e.IsSettingsSelected());
            chosen.push_back(e.SelectedItem());
        });
        view.BackRequested([this](auto&&...) { ++backs; });
        d.root().Children().Append(view);
        d.frame();
    }
};

// Checks the layout first, then selection by click, from code, with invalid items and by removal.
// The later steps build on the list of reported selections, so their order matters.
TEST(XamlNavigation, ANavigationViewListsItsPlacesBesideTheContentAndSelectsTheClickedOne) {
    run([] {
        driver::Driver d(600, 400);
        Nav nav(d);
        EXPECT_EQ(nav.today.ActualHeight(), 40);
        EXPECT_EQ(slot_of(nav.today, nullptr).x, 0);
        EXPECT_EQ(slot_of(nav.host, nullptr).x, 240);
        EXPECT_EQ(slot_of(nav.host, nullptr).w, 360);
        EXPECT_GT(slot_of(nav.today, nullptr).y, slot_of(nav.smart, nullptr).y);
        // The icon's slot follows from centring 16 by 16 in 48 by 40: (48 - 16) / 2 = 16 across
        // and (40 - 16) / 2 = 12 down from the row's top.
        muxc::FontIcon glyph;
        glyph.Glyph(u"\uE721");
        nav.today.Icon(glyph);
        d.frame();
        Slot row = slot_of(nav.today, nullptr);
        EXPECT_EQ(slot_of(glyph, nullptr), (Slot{16, row.y + 12, 16, 16})) << "centred in its 48 by 40 place";

        // One entry after both clicks also shows that the view selected no place by itself when it
        // loaded.
        d.click(nav.today);
        d.click(nav.smart);  // a header is not a place
        ASSERT_EQ(nav.chosen.size(), 1u);
        EXPECT_EQ(nav.chosen[0], IInspectable(nav.today));
        EXPECT_TRUE(nav.today.IsSelected());
        nav.view.SelectedItem(nav.today);  // the same item: nothing
        nav.view.SelectedItem(nav.later);
        nav.view.SelectedItem(nullptr);
        EXPECT_EQ(nav.chosen, (std::vector<IInspectable>{nav.today, nav.later, nullptr}));
        // Two ways to be wrong: the header is among the view's menu items but cannot be selected,
        // and the fresh item is a place but belongs to no view. Both must be refused with the same
        // error.
        for (IInspectable wrong : {IInspectable(nav.smart), IInspectable(muxc::NavigationViewItem())}) {
            try {
                nav.view.SelectedItem(wrong);
                ADD_FAILURE() << "selected an item that is not a place of the view";
            } catch (const hresult_error& e) {
                EXPECT_EQ(e.code(), E_INVALIDARG);
            }
        }
        // Removing the selected place clears the selection, and says so.
        nav.view.SelectedItem(nav.inbox);
        // Inbox is at index 0, so this takes out the selected place. Selecting it just before
        // recorded a non-null entry, so the null at the end of the list must come from the removal
        // and not from the earlier clearing.
        nav.view.MenuItems().RemoveAt(0);
        EXPECT_EQ(nav.view.SelectedItem(), nullptr);
        EXPECT_EQ(nav.chosen.back(), nullptr);
    });
}

// One view goes through the pane modes in turn. Pane state, selection and focus carry over from
// step to step, so moving a block changes what the ones after it start from.
TEST(XamlNavigation, PaneModesPlaceThePaneAndTheBackButtonAsksOnlyWhenEnabled) {
    run([] {
        driver::Driver d(600, 400);
        Nav nav(d);
        // The top pane is a strip 48 high, so the content starts at 48 and keeps 400 - 48 = 352.
        nav.view.PaneDisplayMode(muxc::NavigationViewPaneDisplayMode::Top);
        d.frame();
        EXPECT_EQ(slot_of(nav.host, nullptr), (Slot{0, 48, 600, 352}));
        EXPECT_EQ(slot_of(nav.today, nullptr).y, slot_of(nav.inbox, nullptr).y) << "side by side";
        EXPECT_GT(slot_of(nav.today, nullptr).x, slot_of(nav.inbox, nullptr).x);

        nav.view.PaneDisplayMode(muxc::NavigationViewPaneDisplayMode::LeftMinimal);
        nav.view.IsPaneOpen(false);
        d.frame();
        auto toggle = named<muxc::Button>(nav.view, u"TogglePaneButton");
        // The button's height is measured and not written down, so the check holds for any toggle
        // height: the content starts where the button ends and fills the rest of the 400.
        const Slot button = slot_of(toggle, nullptr);
        EXPECT_EQ(button.x, 0) << "the toggle stays in reach";
        EXPECT_EQ(slot_of(nav.host, nullptr), (Slot{0, button.h, 600, 400 - button.h})) << "below the toggle";
        // The pane was closed in the minimal mode and stays closed here, so the content begins
        // right after the 48 wide strip.
        nav.view.PaneDisplayMode(muxc::NavigationViewPaneDisplayMode::LeftCompact);
        d.frame();
        EXPECT_EQ(slot_of(nav.host, nullptr).x, 48);
        d.click(toggle);
        d.frame();
        EXPECT_TRUE(nav.view.IsPaneOpen());
        EXPECT_EQ(slot_of(nav.host, nullptr).x, 48) << "the open pane lies over the content";
        EXPECT_EQ(slot_of(nav.today, nullptr).w, 240);
        // This click also sets up the loop below, whose first round expects Today to be the
        // selected place.
        d.click(nav.today);
        EXPECT_FALSE(nav.view.IsPaneOpen()) << "a place chosen closes it";
        EXPECT_EQ(toggle.FocusState(), mux::FocusState::Pointer) << "the focus the closed pane cannot keep";
        // By the keys: the toggle, then its places as the next stop; Enter on one, or
        // Escape, closes the pane and the keys go on from the toggle.
        for (auto [closing, selected] : {std::pair{WORD(VK_RETURN), nav.today}, std::pair{WORD(VK_ESCAPE), nav.later}}) {
            // Round one opens with Today selected: Tab lands on it, Down goes on to Later, and
            // Enter selects Later. Round two therefore finds Later under Tab, and Escape must
            // close the pane without changing that selection.
            SCOPED_TRACE(closing);
            // Clicking the toggle opens the pane and leaves the focus on the toggle, so the next
            // Tab starts from there. It must reach the selected place and not Inbox, the first in
            // the list.
            d.click(toggle);
            d.frame();
            d.press(VK_TAB);
            EXPECT_EQ(selected.FocusState(), mux::FocusState::Keyboard) << "the selected place";
            d.press(VK_DOWN);
            d.press(closing);
            d.frame();
            EXPECT_FALSE(nav.view.IsPaneOpen());
            EXPECT_EQ(toggle.FocusState(), mux::FocusState::Keyboard);
        }
        EXPECT_EQ(nav.view.SelectedItem(), nav.later) << "Enter chose Later, Escape nothing";
        nav.view.PaneDisplayMode(muxc::NavigationViewPaneDisplayMode::Left);
        // Escape closed the pane in the last round, so it is opened again explicitly before the
        // content is expected beside its 240.
        nav.view.IsPaneOpen(true);
        d.frame();
        EXPECT_EQ(slot_of(nav.host, nullptr).x, 240);

        nav.view.IsBackButtonVisible(muxc::NavigationViewBackButtonVisible::Visible);
        d.frame();
        auto back = named<muxc::Button>(nav.view, u"NavigationViewBackButton");
        // IsBackEnabled has not been set yet, so this click tests the default: the button is
        // visible but raises no BackRequested. The second click, after enabling, must raise
        // exactly one.
        d.click(back);
        EXPECT_EQ(nav.backs, 0) << "disabled";
        nav.view.IsBackEnabled(true);
        d.click(back);
        EXPECT_EQ(nav.backs, 1);
    });
}

// The widths sit on both sides of each threshold: 641 is still compact while 640 is minimal, and
// 1008 is already Left. Ending on 1008 also shows that the pane closed by the narrow modes opens
// again.
TEST(XamlNavigation, AutoTakesTheModeItsWidthAsksForAndOpensThePaneOnlyBesideTheContent) {
    run([] {
        // The window is wider than the widest step, 1100, so the view's own Width decides the mode
        // and the window does not cut it short.
        driver::Driver d(1200, 400);
        Nav nav(d);
        nav.view.PaneDisplayMode(muxc::NavigationViewPaneDisplayMode::Auto);
        struct Step {
            double width;
            double content_x;
            bool open;
        };
        // The toolkit's thresholds: Left from 1008, LeftCompact from 641, LeftMinimal below.
        for (Step step : {Step{1100, 240, true}, Step{800, 48, false}, Step{641, 48, false}, Step{640, 0, false},
                          Step{1008, 240, true}}) {
            SCOPED_TRACE(step.width);
            nav.view.Width(step.width);
            d.frame();  // one frame: the content is never laid out for the mode of the old width
            EXPECT_EQ(slot_of(nav.host, nullptr).x, step.content_x);
            EXPECT_EQ(nav.view.IsPaneOpen(), step.open);
        }
        nav.view.CompactModeThresholdWidth(500);
        d.frame();
        EXPECT_EQ(slot_of(nav.host, nullptr).x, 240) << "1008 is still wide enough";
        // 600 lies between the new 500 and 1008, so the mode is compact and the content starts at
        // 48. Under the former threshold of 641 it would have been minimal, with the content at 0.
        nav.view.Width(600);
        d.frame();
        EXPECT_EQ(slot_of(nav.host, nullptr).x, 48) << "compact from the new threshold on";
    });
}

// A threshold moved past the width the view already has takes the mode it asks
// for at once: no SizeChanged comes to make the view look again.
TEST(XamlNavigation, AThresholdChangedAtAnUnchangedWidthTakesTheModeItAsksFor) {
    run([] {
        driver::Driver d(1200, 400);
        Nav nav(d);
        nav.view.PaneDisplayMode(muxc::NavigationViewPaneDisplayMode::Auto);
        // The width stays at 800 for the whole test, so whatever changes in the loop comes from
        // the thresholds.
        nav.view.Width(800);
        d.frame();
        ASSERT_EQ(slot_of(nav.host, nullptr).x, 48) << "LeftCompact at 800 with the toolkit's thresholds";
        struct Step {
            const char* name;
            double compact, expanded;
            double content_x;
            bool open;
        };
        // At 800 wide, a compact threshold of 900 is out of reach and gives minimal; 641 and 1008
        // enclose the width and give compact; an expanded threshold of 700 is passed and gives
        // Left with its pane open.
        for (Step step : {Step{"compact threshold 900: LeftMinimal", 900, 1008, 0, false},
                          Step{"compact threshold back to 641: LeftCompact", 641, 1008, 48, false},
                          Step{"expanded threshold 700: Left", 641, 700, 240, true},
                          Step{"expanded threshold back to 1008: LeftCompact", 641, 1008, 48, false}}) {
            SCOPED_TRACE(step.name);
            // Both thresholds are set in every step, but just one of them differs from its present
            // value: the compact one in the first two steps, the expanded one in the last two.
            // Each setter must therefore bring about the new mode by itself.
            nav.view.CompactModeThresholdWidth(step.compact);
            nav.view.ExpandedModeThresholdWidth(step.expanded);
            d.frame();
            EXPECT_EQ(slot_of(nav.host, nullptr).x, step.content_x) << "the content is placed for the mode the new thresholds ask for at this width";
            EXPECT_EQ(nav.view.IsPaneOpen(), step.open);
        }
    });
}

// Reads the titles in the order of TabItems, which a drag must change along with what is seen. It
// expects every item to be a TabViewItem with a boxed string as its header.
std::vector<hstring> headers(const muxc::TabView& tabs) {
    std::vector<hstring> out;
    for (auto t : tabs.TabItems()) out.push_back(unbox_value<hstring>(t.as<muxc::TabViewItem>().Header()));
    return out;
}

// A single run through selecting, closing, adding, dragging and removing. The event lists are
// compared as wholes after the drag, so an extra or missing event from any earlier step shows up
// there.
TEST(XamlNavigation, TabsSelectCloseAddAndMoveByDrag) {
    run([] {
        driver::Driver d(600, 200);
        muxc::TabView tabs;
        tabs.Height(48);
        tabs.CanDragTabs(true);
        std::vector<muxc::TabViewItem> made;
        for (const char16_t* title : {u"One", u"Two", u"Three"}) {
            muxc::TabViewItem tab;
            tab.Header(box_value(title));
            tabs.TabItems().Append(tab);
            made.push_back(tab);
        }
        std::vector<std::int32_t> selections;
        std::vector<std::string> events;
        // Tab 0 is selected after the first frame, yet this list later holds just the 1 from the
        // click. The initial selection must not reach the handler.
        tabs.SelectionChanged([&](auto&&...) { selections.push_back(tabs.SelectedIndex()); });
        tabs.TabCloseRequested([&](const muxc::TabView&, const muxc::TabViewTabCloseRequestedEventArgs& e) {
            events.push_back("close " + ::xaml::to_string(unbox_value<hstring>(e.Tab().Header()).str()));
        });
        tabs.AddTabButtonClick([&](auto&&...) { events.push_back("add"); });
        tabs.TabDragStarting([&](const muxc::TabView&, const muxc::TabViewTabDragStartingEventArgs& e) {
            events.push_back("drag " + ::xaml::to_string(unbox_value<hstring>(e.Tab().Header()).str()));
        });
        // The index is looked up while the handler runs, so it gives the tab's place at the moment
        // the drop is reported.
        tabs.TabDragCompleted([&](const muxc::TabView&, const muxc::TabViewTabDragCompletedEventArgs& e) {
            std::uint32_t at = 0;
            tabs.TabItems().IndexOf(e.Item(), at);
            events.push_back("dropped at " + std::to_string(at));
        });
        d.root().Children().Append(tabs);
        d.frame();
        EXPECT_EQ(tabs.SelectedIndex(), 0) << "the first tab";

        d.click(made[1]);
        EXPECT_EQ(selections, (std::vector<std::int32_t>{1}));
        // The handlers record the requests and change nothing, so three tabs must remain: the
        // control neither removes Three nor adds a tab of its own.
        d.click(named<muxc::Button>(made[2], u"CloseButton"));
        d.click(named<muxc::Button>(tabs, u"AddButton"));
        EXPECT_EQ(tabs.TabItems().Size(), 3u) << "closing is the owner's choice";

        // Two dragged in front of One: it moves, stays selected, and no selection change is reported.
        Point from = driver::centre_of(made[1]), to = driver::centre_of(made[0]);
        // The centre of One less half its width is its left edge, and 2 more is just inside it, so
        // Two is let go in front of One and not behind it.
        d.drag(from.X, from.Y, to.X - made[0].ActualWidth() / 2 + 2, to.Y);
        EXPECT_EQ(headers(tabs), (std::vector<hstring>{u"Two", u"One", u"Three"}));
        EXPECT_EQ(tabs.SelectedIndex(), 0);
        // Two was selected at index 1 and now sits at index 0. The index has changed but the
        // selected tab has not, so the list must still hold the one click.
        EXPECT_EQ(selections, (std::vector<std::int32_t>{1}));
        EXPECT_EQ(events, (std::vector<std::string>{"close Three", "add", "drag Two", "dropped at 0"}));

        // Removing the selected tab selects the one that takes its place.
        tabs.TabItems().RemoveAt(0);
        EXPECT_EQ(tabs.SelectedIndex(), 0);
        // The index is 0 before and after the removal, so it cannot tell the tabs apart. Comparing
        // the item shows that One has taken over from Two.
        EXPECT_EQ(tabs.SelectedItem(), IInspectable(made[0]));
        tabs.IsAddTabButtonVisible(false);
        EXPECT_EQ(named<muxc::Button>(tabs, u"AddButton").Visibility(), mux::Visibility::Collapsed);
        try {
            tabs.SelectedIndex(5);
            ADD_FAILURE() << "selected a tab that is not there";
        } catch (const hresult_error& e) {
            EXPECT_EQ(e.code(), E_INVALIDARG);
        }
    });
}

muxc::TreeViewNode tree_node(const char16_t* title) {
    muxc::TreeViewNode n;
    n.Content(box_value(title));
    return n;
}

// Work starts collapsed with Mail inside it and Home after it. The test expands it by its chevron
// and collapses it from code, following rows, events and containers through both.
TEST(XamlNavigation, ATreeShowsRowsForExpandedNodesAndReportsItsContainers) {
    run([] {
        driver::Driver d(400, 400);
        muxc::TreeView tree = sized(muxc::TreeView(), 400, 400);
        tree.ItemTemplate(mux::Markup::XamlReader::Load(
                              u"<DataTemplate xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\">"
                              u"<Grid/></DataTemplate>")
                              .as<mux::DataTemplate>());
        auto work = tree_node(u"Work"), home = tree_node(u"Home"), mail = tree_node(u"Mail");
        work.Children().Append(mail);
        tree.RootNodes().Append(work);
        tree.RootNodes().Append(home);
        std::vector<std::string> events;
        auto title = [](const muxc::TreeViewNode& n) { return ::xaml::to_string(unbox_value<hstring>(n.Content()).str()); };
        tree.Expanding([&](auto&&, const muxc::TreeViewExpandingEventArgs& e) { events.push_back("expanding " + title(e.Node())); });
        tree.Collapsed([&](auto&&, const muxc::TreeViewCollapsedEventArgs& e) { events.push_back("collapsed " + title(e.Node())); });
        d.root().Children().Append(tree);
        d.frame();
        // The inner list is the first ListViewBase below the tree, as the shim looks for it.
        muxc::ListViewBase inner(nullptr);
        // Goes down the first child at each level until an element is a ListViewBase or has no
        // children. A list placed under a later sibling would not be found, and the assertion
        // after the loop would stop the test.
        for (auto e = mux::Media::VisualTreeHelper::GetChild(tree, 0); e && !inner;
             e = mux::Media::VisualTreeHelper::GetChildrenCount(e) ? mux::Media::VisualTreeHelper::GetChild(e, 0) : nullptr)
            inner = e.try_as<muxc::ListViewBase>();
        ASSERT_TRUE(inner);
        // Connected after the first frame, when Work and Home already have their rows, so the
        // record begins with the expansion and not with their realisation.
        inner.ContainerContentChanging([&](auto&&, const muxc::ContainerContentChangingEventArgs& e) {
            events.push_back(std::string(e.InRecycleQueue() ? "recycled " : "realised ") +
                             title(e.Item().as<muxc::TreeViewNode>()));
        });

        EXPECT_EQ(tree.ContainerFromNode(mail), nullptr) << "inside a collapsed node";
        auto work_row = tree.ContainerFromNode(work).as<muxc::TreeViewItem>();
        EXPECT_EQ(mail.Parent(), work);
        EXPECT_EQ(mail.Depth(), 1);
        // The row's own chevron is clicked because that is the part that expands a node. Mail's
        // container is looked up after the following frame.
        d.click(named<muxc::ContentControl>(work_row, u"ExpandCollapseChevron"));
        d.frame();
        auto mail_row = tree.ContainerFromNode(mail).as<muxc::TreeViewItem>();
        ASSERT_TRUE(mail_row);
        EXPECT_TRUE(mail_row.ContentTemplateRoot().try_as<muxc::Grid>());
        EXPECT_NE(mail_row.ContentTemplateRoot(), work_row.ContentTemplateRoot()) << "one template root per row";
        EXPECT_EQ(tree.NodeFromContainer(mail_row), mail);
        EXPECT_GT(slot_of(mail_row, nullptr).y, slot_of(work_row, nullptr).y);
        EXPECT_LT(slot_of(mail_row, nullptr).y, slot_of(tree.ContainerFromNode(home).as<muxc::TreeViewItem>(), nullptr).y);

        work.IsExpanded(false);  // from code too
        // No frame comes between: once the node is collapsed from code, its child must have no
        // container straight away.
        EXPECT_EQ(tree.ContainerFromNode(mail), nullptr);
        // The order is part of the check: the tree announces the expansion before it realises
        // Mail's row, and the collapse before it recycles that row.
        EXPECT_EQ(events, (std::vector<std::string>{"expanding Work", "realised Mail", "collapsed Work", "recycled Mail"}));

        // Rows that stay are left in place: their content is not loaded again.
        int loads = 0;
        // Work's template root has already loaded when this handler is connected, so a count above
        // 0 would mean the row was taken out of the tree and put back while its child came and
        // went.
        work_row.ContentTemplateRoot().as<mux::FrameworkElement>().Loaded([&](auto&&...) { ++loads; });
        work.IsExpanded(true);
        d.frame();
        work.IsExpanded(false);
        d.frame();
        EXPECT_EQ(loads, 0);
        EXPECT_EQ(tree.ContainerFromNode(work), work_row);
    });
}

// Every selection change goes into one list that is compared at the end, so the steps must keep
// their order, and a change of mode that raised an event would show as an extra entry.
TEST(XamlNavigation, ATreeSelectsByItsModeFromClicksAndFromCode) {
    run([] {
        driver::Driver d(400, 400);
        muxc::TreeView tree = sized(muxc::TreeView(), 400, 400);
        auto a = tree_node(u"A"), b = tree_node(u"B");
        tree.RootNodes().Append(a);
        tree.RootNodes().Append(b);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> changes;  // (added, removed)
        tree.SelectionChanged([&](auto&&, const muxc::TreeViewSelectionChangedEventArgs& e) {
            changes.emplace_back(e.AddedItems().Size(), e.RemovedItems().Size());
        });
        d.root().Children().Append(tree);
        d.frame();
        // Looks the container up anew at each use, so no step relies on a row kept from an earlier
        // one.
        auto row = [&](const muxc::TreeViewNode& n) { return tree.ContainerFromNode(n).as<muxc::TreeViewItem>(); };
        d.click(row(a));
        d.click(row(b));
        EXPECT_EQ(tree.SelectedNodes().Size(), 1u);
        EXPECT_EQ(tree.SelectedNodes().GetAt(0), b);
        EXPECT_TRUE(row(b).IsSelected());
        EXPECT_FALSE(row(a).IsSelected());

        tree.SelectionMode(muxc::TreeViewSelectionMode::Multiple);
        // B is still selected from single mode. Clicking A adds to it, and clicking B then takes B
        // out, which leaves A alone.
        d.click(row(a));
        d.click(row(b));  // toggles off
        EXPECT_EQ(tree.SelectedNodes().Size(), 1u);
        tree.SelectedNodes().Clear();
        tree.SelectedNodes().Append(b);
        tree.SelectionMode(muxc::TreeViewSelectionMode::None);
        d.click(row(a));
        // In order: A clicked, B replacing A, A added, B toggled off, A cleared, B appended from
        // code. The click on A in mode None adds no seventh entry.
        EXPECT_EQ(changes, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                               {1, 0}, {1, 1}, {1, 0}, {0, 1}, {0, 1}, {1, 0}}));
    });
}

// A row of a list with one leading action, as the shim builds it.
struct SwipeRow {
    muxc::SwipeControl swipe = sized(muxc::SwipeControl(), 300, 40);
    muxc::Canvas content;
    muxc::SwipeItems leading;
    muxc::SwipeItem remove;
    std::vector<IInspectable> invoked;
    explicit SwipeRow(driver::Driver& d) {
        // A panel without a background is not hit by the pointer. A fully transparent brush makes
        // the content take presses and drags without painting anything.
        content.Background(media::SolidColorBrush(argb(0)));
        swipe.Content(content);
        remove.Text(u"Delete");
        remove.Background(media::SolidColorBrush(argb(0xFFC42B1C)));
        // Keeps the control named by the event, so a test can check how often the action ran and
        // for which swipe. The handler captures this, so the row must stay where it was built.
        remove.Invoked([this](const muxc::SwipeItem&, const muxc::SwipeItemInvokedEventArgs& e) {
            invoked.push_back(e.SwipeControl());
        });
        leading.Append(remove);
        swipe.LeftItems(leading);
        d.root().Children().Append(swipe);
        d.frame();
    }
};

// One row is swiped again and again, and the count of invocations only grows: 1 after the revealed
// action is clicked, 2 after the executing swipe, and still 2 through every way of closing.
TEST(XamlNavigation, ASwipeRevealsItsActionsInvokesOneAndCloses) {
    run([] {
        driver::Driver d(400, 100);
        SwipeRow row(d);
        // A drag of 20 is less than 34, half the action's 68, so the content must return to 0. The
        // 70 of the later drags is past that half and leaves the action open.
        d.drag(100, 20, 120, 20);  // short: springs back
        d.frame();
        EXPECT_EQ(slot_of(row.content, nullptr).x, 0);
        EXPECT_TRUE(row.invoked.empty());

        d.drag(100, 20, 170, 20);  // past half the 68 of the action
        d.frame();
        d.click_at(30, 20);  // the revealed action at the leading edge
        ASSERT_EQ(row.invoked.size(), 1u);
        EXPECT_EQ(row.invoked[0], IInspectable(row.swipe));
        d.click_at(30, 20);  // closed again: the content's, not the action's
        EXPECT_EQ(row.invoked.size(), 1u);

        row.leading.Mode(muxc::SwipeMode::Execute);
        d.drag(100, 20, 170, 20);
        EXPECT_EQ(row.invoked.size(), 2u) << "an executing swipe invokes on release";

        // Back to Reveal first, or the next drag would itself invoke the action on release and
        // spoil the count.
        row.leading.Mode(muxc::SwipeMode::Reveal);
        d.drag(100, 20, 170, 20);
        // Closing from code must work as a click does: the press at 30 then lands on the content,
        // where the action was a moment before.
        row.swipe.Close();
        d.click_at(30, 20);
        EXPECT_EQ(row.invoked.size(), 2u);
        d.drag(100, 20, 170, 20);
        d.click_at(250, 20);  // the content: closes
        d.click_at(30, 20);
        EXPECT_EQ(row.invoked.size(), 2u);
        d.drag(200, 20, 120, 20);  // towards the trailing edge, which has no actions
        // An action revealed at the trailing edge would lie under 290 in the 300 wide row, so a
        // click there that invokes nothing shows that none was.
        d.click_at(290, 20);
        EXPECT_EQ(row.invoked.size(), 2u);
    });
}

}  // namespace
}  // namespace xaml_tests
