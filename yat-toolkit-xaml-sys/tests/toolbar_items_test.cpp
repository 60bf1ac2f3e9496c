// Window toolbars built from toolbar lines on the stand-in: order and
// overflow, every item kind, what the user's clicks and typing report, the
// setters by id, and the bar brought into and out of its window.
#include <string>
#include <vector>

#include "nav/nav_lists.hpp"
#include "surfaces_support.hpp"
#include "toolbar/toolbar_state.hpp"
#include "window/window_records.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/automation.hpp"
#include "yat/platform/xaml/commands.hpp"
#include "yat/platform/xaml/imagery.hpp"

namespace surfaces_tests {
namespace {

// The handlers are plain functions without a context argument, so what they receive is kept here.
// Being thread_local, the list starts empty on each test's fresh thread.
thread_local std::vector<std::string> toolbar_reports;
// A report reads "tag kind value text". In these tests kind 0 is a toggle with its new state, 1 a
// changed search text, 2 a chosen segment with its index and 3 a submitted search. With an empty
// text the entry ends in a space, which the expected strings must have too.
void record_toolbar(std::uint64_t tag, std::int32_t kind, std::int32_t value, const char* text) {
    toolbar_reports.push_back(std::to_string(tag) + " " + std::to_string(kind) + " " + std::to_string(value) + " " +
                              text);
}
void record_toolbar_command(std::uint64_t action) { toolbar_reports.push_back("command " + std::to_string(action)); }

// A line of 15 fields from the ones that matter here.
std::string line(const std::string& kind, const std::string& id, std::uint64_t tag, const std::string& placement,
                 const std::string& label = "", const std::string& state = "0", const std::string& glyph = "",
                 const std::string& display = "", const std::string& image = "") {
    // Counted from 0, the fields are kind 0, id 1, tag 2, state 4, glyph 5, image 6, the label in
    // 7 and 8, placement 13 and display 14. Fields 9 to 12 stay empty here; search lines, which
    // use 10 and 11, are written out in full by the tests.
    return kind + "\t" + id + "\t" + std::to_string(tag) + "\t1\t" + state + "\t" + glyph + "\t" + image + "\t" +
           label + "\t" + label + "\t\t\t\t\t" + placement + "\t" + display + "\n";
}

// Turns a command into a short text so that a whole bar can be compared as one list. A container
// counts as "search" only when it holds an AutoSuggestBox, and "?" makes an unexpected type show
// up in the comparison.
std::string label_of(const ::xaml::IInspectable& command) {
    if (auto b = command.try_as<muxc::AppBarButton>()) return ::xaml::to_string(b.Label().str());
    if (auto t = command.try_as<muxc::AppBarToggleButton>()) return ::xaml::to_string(t.Label().str());
    if (command.try_as<muxc::AppBarSeparator>()) return "|";
    if (auto c = command.try_as<muxc::AppBarElementContainer>()) {
        if (c.Content().try_as<muxc::AutoSuggestBox>()) return "search";
        return "group";
    }
    return "?";
}

struct ToolbarScene {
    // The driver is the first member and so the last to be destroyed: the record and the content
    // are gone before it.
    driver::Driver d{600, 300};
    yat::xaml::SecondaryWindow record;
    muxc::Canvas content;
    // The toolbar's state is kept under this address, which points into the scene itself, so a
    // scene must not be moved or copied while it is in use.
    void* window = &record;
    ToolbarScene() {
        toolbar_reports.clear();
        yat_xaml_set_toolbar_handler(record_toolbar);
        yat_xaml_set_command_handler(record_toolbar_command);
        // The record is filled by hand with the parts of the driver's window, which lets the
        // toolbar calls work without a real secondary window.
        record.window = d.window();
        record.root = d.root();
        record.content = content;
        d.root().Children().Append(content);
    }
    ~ToolbarScene() {
        yat_xaml_set_toolbar_handler(nullptr);
        yat_xaml_set_command_handler(nullptr);
        // This drops the state kept for the record's address before the record goes away. Left in
        // place, it would hold on to the bar's elements, and `run` checks at the end that none are
        // alive.
        yat::xaml::forget_toolbar(window);
    }
    void insert(int index, const std::string& text) { yat_xaml_toolbar_insert(window, 1, index, text.c_str()); }
    // Updating decides whether the bar stands in the window, and the frame then lays it out, so
    // checks on order, position or clicks come after this.
    void sync() {
        yat_xaml_toolbar_update_visibility(window, 1);
        d.frame();
    }
    // The bar is looked up in the live tree, so the result is null while it is not shown.
    // `primary` reads its commands without a check and needs a visible bar.
    muxc::CommandBar bar() const { return d.root().FindName(u"yat_toolbar").try_as<muxc::CommandBar>(); }
    std::vector<std::string> primary() const {
        std::vector<std::string> labels;
        auto commands = bar().PrimaryCommands();
        for (std::uint32_t i = 0; i < commands.Size(); ++i) labels.push_back(label_of(commands.GetAt(i)));
        return labels;
    }
    template <class T>
    T item(const char* id) const {
        // Gives null both for an unknown id and for an item of another type, which lets the tests
        // check that an item is gone.
        return yat::xaml::find_toolbar_element(window, id).try_as<T>();
    }
};

using Labels = std::vector<std::string>;

TEST(ToolbarItems, ItemsKeepTheBackendsOrderAndTheSearchFieldStaysLast) {
    run([] {
        ToolbarScene scene;
        scene.insert(0, line("B", "a", 1, "primary", "A"));
        scene.insert(1, line("B", "b", 2, "primary", "B"));
        // The search line asks for "secondary", yet the field is expected among the primary
        // commands. It holds position 2 in the backend's order, even though it is shown last.
        scene.insert(2, "F\tfind\t3\t1\t0\t\t\t\t\t\t\t\t\tsecondary\t\n");
        scene.insert(1, line("B", "c", 4, "automatic", "C"));
        // Position 4 comes after the search field in the backend's order a, c, b, find, d, but the
        // bar still shows D before the search.
        scene.insert(4, line("T", "d", 5, "primary", "D"));
        // A negative index inserts at the front, and an unknown placement counts as primary. The
        // next line's index 9 lies past the end and appends.
        scene.insert(-3, line("B", "e", 6, "bogus", "E"));
        scene.insert(9, line("B", "f", 7, "secondary", "F"));
        EXPECT_EQ(scene.primary(), (Labels{"E", "A", "C", "B", "D", "search"}));
        ASSERT_EQ(scene.bar().SecondaryCommands().Size(), 1u);
        EXPECT_EQ(label_of(scene.bar().SecondaryCommands().GetAt(0)), "F");

        yat_xaml_toolbar_remove(scene.window, "never inserted");
        yat_xaml_toolbar_remove(scene.window, nullptr);
        yat_xaml_toolbar_remove(scene.window, "find");
        // Six entries are left, e, a, c, b, d and f, so index 6 is the end. G follows D because F,
        // the entry between them, sits in the secondary commands.
        scene.insert(6, line("B", "g", 8, "primary", "G"));
        EXPECT_EQ(scene.primary(), (Labels{"E", "A", "C", "B", "D", "G"})) << "no search container left";
        EXPECT_FALSE(scene.item<muxc::AutoSuggestBox>("find"));
    });
}

TEST(ToolbarItems, OverflowOrdersLeaveRightmostAutomaticFirstAndSeparatorsWithTheirLeftCommand) {
    run([] {
        ToolbarScene scene;
        const char* ids[] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i) scene.insert(i, line("B", ids[i], 1, "automatic", ids[i]));
        scene.insert(3, line("B", "d", 1, "primary", "d"));
        scene.insert(4, "F\tfind\t3\t1\t0\t\t\t\t\t\t\t\t\tprimary\t\n");
        scene.insert(5, line("B", "x", 1, "other", "x"));
        scene.sync();
        // An id finds the item's own element. For the search that is the box and not a command, so
        // the number is read from the container around it, which is the last primary command.
        auto order = [&](const char* id) {
            auto element = yat::xaml::find_toolbar_element(scene.window, id);
            if (auto b = element.try_as<muxc::AppBarButton>()) return b.DynamicOverflowOrder();
            if (auto s = element.try_as<muxc::AppBarSeparator>()) return s.DynamicOverflowOrder();
            auto commands = scene.bar().PrimaryCommands();
            return commands.GetAt(commands.Size() - 1).as<muxc::AppBarElementContainer>().DynamicOverflowOrder();
        };
        // Low numbers leave first: the automatic items from right to left, then the primary
        // button, then the search. The item with an unknown placement gets no number and stays at
        // 0.
        const std::pair<const char*, int> expected[] = {{"c", 1}, {"b", 2}, {"a", 3}, {"d", 4}, {"find", 5}, {"x", 0}};
        for (auto [id, number] : expected) EXPECT_EQ(order(id), number) << id;

        // Index 2 puts the separator between b and c. The numbers are worked out again on the
        // sync, so the check compares it with b and not with a fixed value.
        scene.insert(2, line("-", "sep", 0, "automatic"));
        scene.sync();
        EXPECT_EQ(scene.primary(), (Labels{"a", "b", "|", "c", "d", "x", "search"}));
        EXPECT_EQ(order("sep"), order("b")) << "a separator leaves with the command on its left";
    });
}

TEST(ToolbarItems, ButtonsTogglesMenusLabelsAndSeparatorsReportAndShowAsTheirLinesSay) {
    run([] {
        ToolbarScene scene;
        scene.insert(0, line("B", "go", 7, "primary", "Go", "0", "E710", "icon"));
        scene.insert(1, line("T", "bold", 8, "primary", "Bold", "1", "E711", "title"));
        scene.insert(2, "T\tmute\t-1\t1\t0\t\t\tMute\tMute\t\t\t\t\tprimary\t\n");  // a signed tag reads 0
        // The lines after the first describe the menu. The "A" line makes its one item and the "X"
        // line ends the list, hence the single item expected below.
        scene.insert(3, line("M", "more", 9, "primary", "More") + "A\t5\t-1\t0\t0\t1\tFive\t\t-1\nX\t\n");
        scene.insert(4, line("B", "after", 10, "primary", "After"));
        // A label goes to the content panel even when its line says "primary": it is missing from
        // the primary commands and is the first of the panel's three children.
        scene.insert(5, line("L", "hint", 0, "primary", "Hint"));
        scene.insert(6, line("-", "rule", 0, "content"));
        scene.insert(7, line("B", "pic", 11, "content", "Pic", "0", "", "", "star.png"));
        scene.sync();
        EXPECT_EQ(scene.primary(), (Labels{"Go", "Bold", "Mute", "More", "After"}));

        auto go = scene.item<muxc::AppBarButton>("go");
        EXPECT_EQ(go.LabelPosition(), muxc::CommandBarLabelPosition::Collapsed) << "display icon";
        auto bold = scene.item<muxc::AppBarToggleButton>("bold");
        // The line has both a glyph and a title, so a missing icon shows that the display field
        // wins over the glyph.
        EXPECT_FALSE(bold.Icon()) << "display title drops the glyph";
        EXPECT_EQ(bold.LabelPosition(), muxc::CommandBarLabelPosition::Default);
        auto pic = scene.item<muxc::AppBarButton>("pic");
        auto bitmap = pic.Icon().try_as<muxc::BitmapIcon>();
        ASSERT_TRUE(bitmap) << "field 6 names a file of the images folder";
        EXPECT_EQ(::xaml::to_string(bitmap.UriSource().RawUri().str()), "ms-appx:///images/star.png");
        EXPECT_EQ(pic.LabelPosition(), muxc::CommandBarLabelPosition::Collapsed) << "content with an icon";
        auto panel = scene.bar().Content().as<muxc::StackPanel>();
        ASSERT_EQ(panel.Children().Size(), 3u);
        EXPECT_EQ(::xaml::to_string(panel.Children().GetAt(0).as<muxc::TextBlock>().Text().str()), "Hint");
        auto rule = panel.Children().GetAt(1).as<muxc::Border>();
        EXPECT_EQ(rule.Width(), 1);
        EXPECT_EQ(rule.Height(), 20);
        auto more = scene.item<muxc::AppBarButton>("more");
        auto menu = more.Flyout().try_as<muxc::MenuFlyout>();
        ASSERT_TRUE(menu);
        ASSERT_EQ(menu.Items().Size(), 1u);

        // A plain button reports through the command handler and a toggle through the toolbar
        // handler. Bold starts checked, so its two clicks report 0 and then 1.
        scene.d.click(go);
        scene.d.click(bold);
        scene.d.click(bold);
        scene.d.click(scene.item<muxc::AppBarToggleButton>("mute"));
        scene.d.frame();
        EXPECT_EQ(toolbar_reports, (Labels{"command 7", "8 0 0 ", "8 0 1 "})) << "tag 0 reports nothing";

        toolbar_reports.clear();
        yat_xaml_toolbar_set_checked(scene.window, "bold", 1);
        EXPECT_TRUE(bold.IsChecked().Value());
        yat_xaml_toolbar_set_checked(scene.window, "bold", 0);
        EXPECT_FALSE(bold.IsChecked().Value());
        // "go" is a plain button without a checked state; the call has to pass without effect and
        // without a report.
        yat_xaml_toolbar_set_checked(scene.window, "go", 1);
        yat_xaml_toolbar_set_enabled(scene.window, "go", 0);
        EXPECT_FALSE(go.IsEnabled());
        EXPECT_TRUE(toolbar_reports.empty()) << "the shim's own changes are not reported";
    });
}

TEST(ToolbarItems, SegmentedGroupsActAsRadioGroupsInlineAndAsAMenuInTheOverflow) {
    run([] {
        ToolbarScene scene;
        // Each "g" line is a segment with an optional glyph and a label, and "X" ends them. List
        // has a glyph and Grid has none, which is why the two are read back as different button
        // types.
        const std::string segments = "g\tE710\t\tList\ng\t\t\tGrid\nX\t\n";
        scene.insert(0, line("G", "view", 4, "primary", "View", "0") + segments);
        // The same segments placed in the overflow become one button with a menu. State 1 chooses
        // the second of them, so the button shows "Grid" and not its own label "Sort".
        scene.insert(1, line("G", "sort", 5, "secondary", "Sort", "1") + segments);
        scene.sync();
        auto group = scene.item<muxc::AppBarElementContainer>("view").Content().as<muxc::StackPanel>();
        auto list = group.Children().GetAt(0).as<muxc::AppBarToggleButton>();
        auto grid = group.Children().GetAt(1).as<muxc::Primitives::ToggleButton>();
        EXPECT_TRUE(list.IsChecked().Value());
        // A click on a checked toggle button would uncheck it and leave the group without a
        // choice. It has to be checked again, and as the choice did not change, nothing is
        // reported.
        scene.d.click(list);
        scene.d.frame();
        EXPECT_TRUE(list.IsChecked().Value()) << "the chosen segment stays";
        EXPECT_TRUE(toolbar_reports.empty());
        scene.d.click(grid);
        scene.d.frame();
        EXPECT_FALSE(list.IsChecked().Value());
        // Tag 4, kind 2, segment index 1: one report for the new choice and none for the segment
        // that was switched off.
        EXPECT_EQ(toolbar_reports, Labels{"4 2 1 "});

        toolbar_reports.clear();
        // An index outside the segments is ignored and the choice stays. -1 does not mean "none
        // chosen".
        yat_xaml_toolbar_set_state(scene.window, "view", -1);
        EXPECT_TRUE(grid.IsChecked().Value());
        yat_xaml_toolbar_set_state(scene.window, "view", 0);
        EXPECT_TRUE(list.IsChecked().Value());
        EXPECT_FALSE(grid.IsChecked().Value());

        auto sort = scene.item<muxc::AppBarButton>("sort");
        EXPECT_EQ(::xaml::to_string(sort.Label().str()), "Grid");
        auto items = sort.Flyout().as<muxc::MenuFlyout>().Items();
        // With two segments the valid indexes are 0 and 1, so neither call may change the label or
        // the choice.
        yat_xaml_toolbar_set_state(scene.window, "sort", -1);
        yat_xaml_toolbar_set_state(scene.window, "sort", 7);
        EXPECT_EQ(::xaml::to_string(sort.Label().str()), "Grid");
        yat_xaml_toolbar_set_state(scene.window, "sort", 0);
        EXPECT_EQ(::xaml::to_string(sort.Label().str()), "List");
        EXPECT_TRUE(items.GetAt(0).as<muxc::ToggleMenuFlyoutItem>().IsChecked());
        EXPECT_TRUE(toolbar_reports.empty());

        // The menu is opened first, as its items can be clicked only while it is on screen.
        sort.Flyout().ShowAt(scene.bar());
        scene.d.frame();
        scene.d.click(items.GetAt(1).as<muxc::ToggleMenuFlyoutItem>());
        scene.d.frame();
        EXPECT_EQ(::xaml::to_string(sort.Label().str()), "Grid");
        EXPECT_EQ(toolbar_reports, Labels{"5 2 1 "});
    });
}

TEST(ToolbarItems, TheSearchFieldReportsTypedAndSubmittedTextAndTakesSettersSilently) {
    run([] {
        ToolbarScene scene;
        // Field 10 is the placeholder and field 11 the suggestions, parted by 0x1F. "one", "",
        // "two" and "" leave two entries.
        scene.insert(0, "F\tfind\t3\t1\t0\t\t\t\t\t\tSearch notes\tone\x1F\x1Ftwo\x1F\t\tprimary\t\n");
        scene.insert(1, "F\tquiet\t0\t1\t0\t\t\tQuiet\t\t\t\t\t\tcontent\t\n");
        scene.sync();
        auto field = scene.item<muxc::AutoSuggestBox>("find");
        ASSERT_TRUE(field);
        EXPECT_EQ(field.ItemsSource().Size(), 2u) << "empty pieces are dropped";
        // The line has no label, so the name for assistive tools comes from the placeholder.
        EXPECT_EQ(::xaml::to_string(mux::Automation::AutomationProperties::GetName(field).str()), "Search notes");
        field.TextBoxPart().Focus(mux::FocusState::Programmatic);
        scene.d.type(u"ab");
        scene.d.press(VK_RETURN);
        scene.d.frame();
        // Each key reports the whole text so far, not the letter typed, and Enter adds the
        // submitted text as kind 3.
        EXPECT_EQ(toolbar_reports, (Labels{"3 1 0 a", "3 1 0 ab", "3 3 0 ab"}));

        toolbar_reports.clear();
        // The field already holds "ab", so this call changes nothing. The next one does, and the
        // null suggestions empty the list.
        yat_xaml_toolbar_set_search_text(scene.window, "find", "ab");
        yat_xaml_toolbar_set_search_text(scene.window, "find", "new");
        yat_xaml_toolbar_set_suggestions(scene.window, "find", nullptr);
        scene.d.frame();
        EXPECT_EQ(::xaml::to_string(field.Text().str()), "new");
        EXPECT_EQ(field.ItemsSource().Size(), 0u);
        scene.d.press(VK_RETURN);
        scene.d.frame();
        // After Enter there is a kind 1 report with the set text ahead of the submission, so a
        // backend that follows the typed text knows it before the search runs. The repeated "ab"
        // left no report.
        EXPECT_EQ(toolbar_reports, (Labels{"3 1 0 new", "3 3 0 new"})) << "a set text differs from the last typed";

        // The keyboard's way into the bar: the field takes the focus, an unknown id changes nothing.
        yat_xaml_toolbar_focus_item(scene.window, "quiet");
        const auto quiet_box = scene.item<muxc::AutoSuggestBox>("quiet").TextBoxPart();
        EXPECT_EQ(quiet_box.FocusState(), mux::FocusState::Programmatic);
        yat_xaml_toolbar_focus_item(scene.window, "missing");
        EXPECT_EQ(quiet_box.FocusState(), mux::FocusState::Programmatic);

        toolbar_reports.clear();
        auto quiet = scene.item<muxc::AutoSuggestBox>("quiet");
        quiet.TextBoxPart().Focus(mux::FocusState::Programmatic);
        // The text goes into the field as usual; with tag 0 neither the typing nor the Enter is
        // reported.
        scene.d.type(u"x");
        scene.d.press(VK_RETURN);
        scene.d.frame();
        EXPECT_EQ(::xaml::to_string(quiet.Text().str()), "x");
        EXPECT_TRUE(toolbar_reports.empty()) << "tag 0";
    });
}

TEST(ToolbarItems, LabelsAndPlaceholdersChangeInPlace) {
    run([] {
        ToolbarScene scene;
        scene.insert(0, line("B", "go", 7, "primary", "Go"));
        scene.insert(1, line("L", "hint", 0, "content", "Hint"));
        scene.insert(2, "F\tfind\t3\t1\t0\t\t\t\t\t\tSearch\t\t\tprimary\t\n");
        auto go = scene.item<muxc::AppBarButton>("go");
        // A null tooltip does not keep the old one: the new label takes its place.
        yat_xaml_toolbar_set_label(scene.window, "go", "Los", nullptr);
        EXPECT_EQ(::xaml::to_string(go.Label().str()), "Los");
        auto tip = [](const mux::UIElement& e) {
            return ::xaml::to_string(::xaml::unbox_value<::xaml::hstring>(muxc::ToolTipService::GetToolTip(e)).str());
        };
        EXPECT_EQ(tip(go), "Los") << "no tooltip: the label";
        yat_xaml_toolbar_set_label(scene.window, "go", "Los", "Gehen");
        EXPECT_EQ(tip(go), "Gehen");
        // The same setter serves a label item, where it replaces the text of the TextBlock.
        yat_xaml_toolbar_set_label(scene.window, "hint", "Tipp", nullptr);
        EXPECT_EQ(::xaml::to_string(scene.item<muxc::TextBlock>("hint").Text().str()), "Tipp");
        yat_xaml_toolbar_set_placeholder(scene.window, "find", "Suchen");
        EXPECT_EQ(::xaml::to_string(scene.item<muxc::AutoSuggestBox>("find").PlaceholderText().str()), "Suchen");
        // A button has no placeholder and the next id does not exist. Both calls must simply
        // return, so there is nothing to check after them.
        yat_xaml_toolbar_set_placeholder(scene.window, "go", "ignored");
        yat_xaml_toolbar_set_label(scene.window, "missing", "x", nullptr);
    });
}

// The bar comes with its first item and moves the content below it; gone
// again, it leaves its row empty, so nothing below moves back up under the
// pointer.
TEST(ToolbarItems, TheBarComesAndGoesWithItsItemsAndItsRowStays) {
    run([] {
        ToolbarScene scene;
        // The sidebar toggle is known by this id. It is stored like other items but does not count
        // towards showing the bar, nor does it appear among the commands once the bar is there.
        scene.insert(0, line("B", "yat::sidebar_toggle", 1, "primary", "Sidebar"));
        scene.sync();
        EXPECT_FALSE(scene.bar()) << "the sidebar toggle alone shows no bar";
        EXPECT_FALSE(scene.record.toolbar);
        scene.insert(1, line("B", "go", 7, "primary", "Go"));
        scene.sync();
        ASSERT_TRUE(scene.bar());
        EXPECT_TRUE(scene.record.toolbar);
        // The height of the bar's row is read from the content's top edge, which must be the same
        // after the bar has gone.
        const double row = muxc::Canvas::GetTop(scene.content);
        EXPECT_GT(row, 0);
        EXPECT_EQ(scene.primary(), Labels{"Go"});
        // A second update with nothing changed must not add the bar again; in the list below "-"
        // is the unnamed content.
        scene.sync();
        EXPECT_EQ(child_names(scene.d.root()), (std::vector<std::string>{"-", "yat_toolbar"})) << "added once";

        yat_xaml_toolbar_remove(scene.window, "go");
        scene.sync();
        EXPECT_FALSE(scene.bar());
        EXPECT_FALSE(yat::xaml::find_toolbar_element(scene.window, "go"));
        // With the toggle gone the last entry goes too. The state must be freed here already,
        // before the scene's destructor drops it.
        yat_xaml_toolbar_remove(scene.window, "yat::sidebar_toggle");
        scene.sync();
        EXPECT_EQ(muxc::Canvas::GetTop(scene.content), row) << "the empty row keeps its height";
        EXPECT_EQ(yat::xaml::toolbar_states().count(scene.window), 0u) << "no entries left: the state is freed";
        yat_xaml_toolbar_update_visibility(nullptr, 0);
    });
}

TEST(ToolbarItems, TheSidebarToggleSwitchesTheFirstLiveNavigationView) {
    run([] {
        driver::Driver d{400, 300};
        // 0 means that there was no view to switch; here none has been listed yet.
        EXPECT_EQ(yat_xaml_toggle_sidebar(), 0);
        muxc::NavigationView gone;
        muxc::NavigationView view;
        view.PaneDisplayMode(muxc::NavigationViewPaneDisplayMode::Left);
        d.root().Children().Append(view);
        d.frame();
        // The view outside the tree is listed first on purpose: the toggle has to pass over it and
        // reach the second one.
        yat::xaml::list_sidebar_nav_view(gone);
        yat::xaml::list_sidebar_nav_view(view);
        EXPECT_EQ(yat_xaml_toggle_sidebar(), 1);
        EXPECT_EQ(view.PaneDisplayMode(), muxc::NavigationViewPaneDisplayMode::LeftMinimal);
        EXPECT_FALSE(view.IsPaneOpen());
        EXPECT_EQ(yat_xaml_toggle_sidebar(), 1);
        // Showing does not restore the Left it had before hiding. The view comes back as Auto with
        // a pane length of 240.
        EXPECT_EQ(view.PaneDisplayMode(), muxc::NavigationViewPaneDisplayMode::Auto) << "shown, it follows its width";
        EXPECT_EQ(view.OpenPaneLength(), 240);
        EXPECT_EQ(yat_xaml_toggle_sidebar(), 1);
        EXPECT_EQ(view.PaneDisplayMode(), muxc::NavigationViewPaneDisplayMode::LeftMinimal) << "Auto hides as Left";
        EXPECT_EQ(yat_xaml_toggle_sidebar(), 1);
        EXPECT_EQ(yat::xaml::sidebar_nav_view_count(), 1u) << "views in no live tree are dropped";
        // The view still exists through its handle, but it is no longer in the tree and so counts
        // as gone.
        d.root().Children().Clear();
        EXPECT_EQ(yat_xaml_toggle_sidebar(), 0);
    });
}

}  // namespace
}  // namespace surfaces_tests
