// The settings window: opening and opening at a group, the stack layout and its
// Done item, named pages, the page for each path entry, the root list, the About
// page and its framed window, and the reserved group ids.
#include "yat/piece_settings/settings_window.hpp"

#include <gtest/gtest.h>

#include "pages_fixture.hpp"
#include "settings_test_support.hpp"
#include "yat/base/log.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/piece_settings/about_page.hpp"
#include "yat/pieces/leaves/empty_piece.hpp"
#include "yat/pieces/leaves/label.hpp"
#include "yat/pieces/decorators/sidebar_symbols.hpp"
#include "yat/platform/settings_xaml_record.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::piece_settings {
namespace {

using core::Cap;
using testing::answer_unsupported;
using testing::PagesTest;
using yat::testing::LogCapture;

// Makes states from a few groups and an optional About page, then opens the settings or builds one
// of their pieces, and checks the stack, the selection, the open windows and the texts shown.
// build_state does more than return a state: the opening functions act on what was built last, so
// some tests drop its result. Tests that open a window install the entry points first, and set the
// host's capability answers before the state is built, since an unset layout depends on them.
SettingsGroup titled_group(std::string id, std::vector<std::string> notes = {}) {
    SettingsGroup group;
    group.title = TextSource("Title of " + id);
    group.id = std::move(id);
    // row() is called on the moved group and its result assigned back, so the group is whole again
    // before the next note is added.
    for (auto& note : notes) group = std::move(group).row(SettingsRow::note(TextSource(std::move(note))));
    return group;
}

// As a group's available predicate this hides the group: it stays in the state but is treated as
// if it were not there.
Predicate never() { return std::make_shared<const std::function<bool()>>([] { return false; }); }

PageBuilder label_page(std::string text) {
    // The text is captured by value and a new label is made at each call, so one builder can serve
    // several builds and outlive the caller's string.
    return std::make_shared<const std::function<core::BoxedPiece()>>(
        [text] { return std::make_unique<pieces::Label>(TextSource(text)); });
}

// Filled by position in the tests: the layout, the groups, the About page. For the layout, true is
// the page stack, false the split view, and nullopt leaves the choice to the host's capabilities.
struct StateOf {
    std::optional<bool> compact;
    std::vector<SettingsGroup> groups;
    std::optional<SettingsAbout> about;
};

// Takes its argument by value so that groups and About page can be moved into the builder; groups
// keep the order given, which decides the first group selected and the order of rows.
State build_state(StateOf b) {
    SettingsBuilder builder;
    builder.skip_linked_providers = true;
    builder.compact = b.compact;
    for (auto& group : b.groups) builder = std::move(builder).group(std::move(group));
    if (b.about) builder = std::move(builder).with_about(std::move(*b.about));
    return std::move(builder).build();
}

// Runs the action of the toolbar item with this id, as a click would. It returns with the first
// match, so the list is not walked further once the action has run. A missing item records a
// failure but does not stop the calling test.
void press(const std::string& item) {
    for (const auto& shown : core::all_toolbar_items())
        if (shown.id == item) return core::perform_menu_action(core::resolve_toolbar_key(shown.action));
    ADD_FAILURE() << "no toolbar item " << item;
}

YAT_LOOP_TEST(PagesTest, OpenBeforeAnyBuildWarnsAndOpenAtSaysNothing) {
    self.start();
    // Captures before both calls, since the point is the count: two refused calls, yet one line,
    // the one from open().
    LogCapture log(LogLevel::warn);
    EXPECT_FALSE(open());
    EXPECT_FALSE(show_settings_group("general"));
    EXPECT_EQ(log.lines(), std::vector<std::string>{format_log_line(LogLevel::warn, "yat_piece_settings",
                                                                    "yat-piece-settings: open() before "
                                                                    "Preferences::install()")});
}

YAT_LOOP_TEST(PagesTest, OpenAtInTheSplitLayoutSelectsTheFirstSegment) {
    self.start();
    install_settings_window();
    SettingsGroup hidden = titled_group("hidden");
    hidden.available = never();
    int about_runs = 0;
    const auto state = build_state({false, {titled_group("general"), std::move(hidden)}, std::nullopt});
    // The state has no About page of its own, so a handler that only counts its runs stands for
    // it.
    core::register_about(std::make_shared<const std::function<void()>>([&] { ++about_runs; }));

    // Only the part before the first slash picks the group: "general/more" selects "general".
    EXPECT_TRUE(show_settings_group("general/more"));
    EXPECT_EQ(state->selected_group.get_untracked(), "general");
    EXPECT_TRUE(core::window_node("yat.preferences")) << "the preferences window is open";
    // Emptied so that a refused route which still touched the selection would show, even if it
    // chose "general" again.
    state->selected_group.set("");
    // An id no group has, the id of a group that is not available, and an empty route are all
    // refused, and the selection stays as it was.
    for (const char* refused : {"nowhere", "hidden", ""}) {
        EXPECT_FALSE(show_settings_group(refused)) << refused;
        EXPECT_EQ(state->selected_group.get_untracked(), "") << refused;
    }
    EXPECT_TRUE(show_settings_group("about")) << "the About handler runs though no group is called about";
    EXPECT_TRUE(show_settings_group("about/more"));
    // One run for "about" and one for "about/more": what follows the first segment does not keep
    // the handler from running.
    EXPECT_EQ(about_runs, 2);
}

YAT_LOOP_TEST(PagesTest, OpenAtUnderTheSettingsRouteOnlyResetsThePageStack) {
    self.start();
    install_settings_window();
    const auto state = build_state({true, {titled_group("general"), titled_group("sync")}, std::nullopt});
    std::vector<std::string> offered;
    // A host whose current path starts with "settings" counts as showing the settings already. Its
    // navigate_to records every route offered and then, after the comma, accepts only "settings",
    // so an attempt to open them again would leave a trace in the list.
    core::register_nav_host(core::NavHost{
        .navigate_to = [&](const std::string& route) { return offered.push_back(route), route == "settings"; },
        .current_path = [] { return std::vector<std::string>{"settings", "x"}; },
        .priority = [] { return std::uint64_t{100}; }});
    // Two entries deep to begin with: the call must replace the whole stack, giving "general"
    // alone, and not push onto it.
    state->page_stack.set(PageStack{"sync", "page:x"});
    EXPECT_TRUE(show_settings_group("general"));
    EXPECT_TRUE(offered.empty()) << "the settings are shown already: not opened again";
    EXPECT_EQ(state->page_stack.get_untracked(), PageStack{"general"});
}

YAT_LOOP_TEST(PagesTest, TheOwnWindowKeepsItsStackWhileOpenAndDoneClosesIt) {
    self.start();
    // The missing app menu is enough to give the stack layout when compact is unset; further
    // windows are still supported, so the settings can have one of their own.
    answer_unsupported(*self.fake, {Cap::AppMenu});
    install_settings_window();
    const auto state = build_state({std::nullopt, {titled_group("general"), titled_group("sync")}, std::nullopt});
    ASSERT_TRUE(state->compact);
    // A stack left over from before the window exists; open() must clear it, or the new window
    // would start on the "sync" page.
    state->page_stack.set(PageStack{"sync"});
    EXPECT_TRUE(open()) << "no host shows the settings: their own window";
    const auto window = core::window_node("yat.preferences");
    ASSERT_TRUE(window);
    EXPECT_EQ(state->page_stack.get_untracked(), PageStack{}) << "a new window starts at the root";
    EXPECT_TRUE(self.find("settings_stack"));
    EXPECT_TRUE(self.find("settings_root"));

    EXPECT_TRUE(show_settings_group("general"));
    EXPECT_EQ(state->page_stack.get_untracked(), PageStack{"general"});
    // The stack holds its new value at once, while the page for it is looked up only after the
    // loop has run.
    loop.run_pending();
    EXPECT_TRUE(self.find("prefs_group:general")) << "the group's page is pushed";
    EXPECT_TRUE(open());
    EXPECT_EQ(state->page_stack.get_untracked(), PageStack{"general"}) << "an open window keeps its page";

    state->page_stack.set(PageStack{});  // back at the root, where the Done item stands
    loop.run_pending();
    // Closing by the Done item ends the window, so the next open() makes a new one instead of
    // keeping the one that was there.
    press("settings_done");
    loop.run_pending();
    EXPECT_FALSE(core::window_node("yat.preferences"));
    EXPECT_TRUE(open());
    EXPECT_EQ(state->page_stack.get_untracked(), PageStack{}) << "a reopened window starts at the root";
}

YAT_LOOP_TEST(PagesTest, NamedPagesArePushedOrOpenedInTheirOwnWindow) {
    self.start();
    install_settings_window();
    const auto compact = build_state({true, {titled_group("general")}, std::nullopt});
    open_settings_page(compact, "Licences", label_page("first"));
    // The same name twice gives two equal stack entries, but a name has only one builder, and the
    // later one replaces the earlier.
    open_settings_page(compact, "Licences", label_page("second"));
    // The extra parentheses keep the comma inside the braces from splitting the macro's argument.
    EXPECT_EQ(compact->page_stack.get_untracked(), (PageStack{"page:Licences", "page:Licences"}));
    const NodeId page = self.build(page_for_path_entry(compact, std::string("page:Licences")));
    EXPECT_EQ(self.texts(page), std::vector<std::string>{"second"}) << "both entries are served by the later builder";

    const auto split = build_state({false, {titled_group("general")}, std::nullopt});
    // In the split layout a named page does not go on the stack; it gets a window whose id ends in
    // the page's name.
    open_settings_page(split, "Credits", label_page("credits"));
    EXPECT_EQ(split->page_stack.get_untracked(), PageStack{});
    EXPECT_TRUE(core::window_node("yat.settings.Credits"));
}

YAT_LOOP_TEST(PagesTest, ThePageForEachPathEntry) {
    self.start();
    SettingsGroup hidden = titled_group("hidden", {"secret"});
    hidden.available = never();
    const auto state = build_state({true, {titled_group("general", {"shown"}), std::move(hidden)},
                              SettingsAbout::create("1.0.2", "63")});
    register_settings_page("x", label_page("named"));
    struct Case {
        std::optional<std::string> entry;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {std::nullopt, {"Tavrin", "Version \u20681.0.2\u2069 (63)"}},
        {"general", {"shown"}},
        {"page:x", {"named"}},
        {"page:y", {}},
        {"hidden", {}},
        {"nowhere", {}},
    };
    for (const auto& c : cases) {
        const NodeId page = self.build(page_for_path_entry(state, c.entry));
        EXPECT_EQ(self.texts(page), c.texts) << c.entry.value_or("(about)");
    }
    const NodeId compact_page = self.build(page_for_path_entry(state, std::string("general")));
    EXPECT_EQ(self.spacing(self.get("prefs_group:general")), 16.0);
    (void)compact_page;
}

// A route without an id is written "about" and read back from it, so a group with that id could
// not be told apart. The "page:" prefix stays part of the id, and an empty segment parses to an
// empty id, not to the About page.
TEST(SettingsRouteTest, AboutIsItsOwnSegmentAndEveryOtherParses) {
    EXPECT_EQ(SettingsRoute().segment(), "about");
    EXPECT_EQ(SettingsRoute("general").segment(), "general");
    EXPECT_EQ(SettingsRoute::parse("about"), SettingsRoute());
    EXPECT_EQ(SettingsRoute::parse("page:x"), SettingsRoute("page:x"));
    EXPECT_EQ(SettingsRoute::parse(""), SettingsRoute(""));
}

YAT_LOOP_TEST(PagesTest, TheRootListShowsOneGroupInlineAndSeveralAsRows) {
    self.start();
    // Its note must never appear: among several groups the root list shows only a row with the
    // title.
    SettingsGroup own = titled_group("account", {"unused"});
    // Added last in its case below, yet listed ahead of the other groups because it has its own
    // card.
    own.own_card = true;
    struct Case {
        const char* name;
        std::vector<SettingsGroup> groups;
        bool about;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, false, {}},
        {"one group inline", {titled_group("general", {"a", "b"})}, false, {"a", "b"}},
        {"about and an own card first", {titled_group("general", {"a"}), titled_group("sync"), own}, true,
         {"Tavrin", "Version \u20681.0.2\u2069 (63)", "Title of account", "\u203A", "Title of general", "\u203A", "Title of sync",
          "\u203A"}},
    };
    for (const auto& c : cases) {
        std::optional<SettingsAbout> about;
        if (c.about) about = SettingsAbout::create("1.0.2", "63");
        const auto state = build_state({true, c.groups, about});
        const NodeId root = self.build(settings_root_list(state));
        EXPECT_EQ(self.texts(root), c.texts) << c.name;
        EXPECT_EQ(self.spacing(self.get("settings_root")), 16.0) << c.name;
        EXPECT_EQ(self.find("settings_about").has_value(), c.about) << c.name;
        // The cases build the same ids, so each tree is removed before the next; otherwise
        // settings_about from one case could be found in another.
        self.tree->remove_node(root);
    }
    // A tap on a group row pushes its page; one on the about card the About page.
    const auto state = build_state({true, {titled_group("general"), titled_group("sync")}, SettingsAbout::create("1", "2")});
    // The list is built without a stack around it, so nothing shows the pushed pages and both
    // entries stay tappable; the two taps add up to two entries, in tap order.
    self.build(settings_root_list(state));
    self.fake->emit(self.get("prefs_group:sync"), core::ev::Tap{});
    self.fake->emit(self.get("settings_about"), core::ev::Tap{});
    loop.run_pending();
    EXPECT_EQ(state->page_stack.get_untracked(), (PageStack{"sync", std::nullopt}));
}

YAT_LOOP_TEST(PagesTest, TheApplicationsAboutPage) {
    self.start();
    // create() sets the version and build number, and link() adds one more row. The groups are
    // empty, as the About page does not need any.
    const auto state = build_state({true, {}, SettingsAbout::create("1.0.2", "63").link(
                                            pieces::localized(localization::LocalizedText("yat_about_website")),
                                            "https://example.org/tavrin")});
    const NodeId page = self.build(settings_about_page(state));
    EXPECT_EQ(self.texts(page), (std::vector<std::string>{"Tavrin", "Version \u20681.0.2\u2069 (63)", "Website"}));
    EXPECT_EQ(self.props<core::LabelProps>(self.get("about_name"))->font.text_style, 2);
    EXPECT_EQ(self.props<core::LabelProps>(self.get("about_version"))->text, "Version \u20681.0.2\u2069 (63)");
    EXPECT_EQ(self.props<core::LabelProps>(self.get("about_link:0"))->text, "Website");
    // Parts that were never set have no node at all, rather than an empty one.
    for (const char* absent : {"about_privacy", "about_tagline", "about_copyright"})
        EXPECT_FALSE(self.find(absent)) << absent;
    EXPECT_EQ(self.of_kind(page, "yat.scroll").size(), 1u);
}

YAT_LOOP_TEST(PagesTest, AboutPageParts) {
    self.start();
    install_settings_window();
    // An empty build number drops the parentheses: "1" and "" read "Version 1", while "1" and "2"
    // below read "Version 1 (2)".
    SettingsAbout bare = SettingsAbout::create("1", "");
    const NodeId no_links = self.build(settings_about_page(build_state({true, {}, bare})));
    EXPECT_FALSE(self.find("about_link:0"));
    EXPECT_EQ(self.texts(no_links), (std::vector<std::string>{"Tavrin", "Version \u20681\u2069"})) << "no links card";

    // Links are numbered from 0 in the order added, so "B" is about_link:1.
    SettingsAbout full = SettingsAbout::create("1", "2").link(TextSource("A"), "a").link(TextSource("B"), "b");
    full.privacy_url = "https://example.org/privacy";
    full.licenses = TextSource("MIT");
    full.acknowledgements = TextSource("Thanks");
    full.copyright = TextSource("(c) us");
    // A custom page may decline by returning no piece; the standard page is then built from the
    // fields above.
    full.custom_page = std::make_shared<const std::function<core::BoxedPiece()>>([] { return core::BoxedPiece(); });
    const auto state = build_state({true, {}, std::move(full)});
    const NodeId page = self.build(settings_about_page(state));
    EXPECT_EQ(self.texts(page), (std::vector<std::string>{"Tavrin", "Version \u20681\u2069 (2)", "A", "B", "Privacy Policy",
                                                          "Acknowledgements", "\u203A", "Licenses", "\u203A", "(c) us"}))
        << "a custom page giving none leaves the standard one";
    EXPECT_TRUE(self.find("about_link:1"));
    EXPECT_EQ(self.props<core::LabelProps>(self.get("about_copyright"))->font.text_style, 8);

    // The licences page: its text padded 16 in a scroll.
    const SettingsRow licences = text_page_row("yat_about_licenses", TextSource("MIT"), true);
    // The row must be of the Navigation kind, or std::get throws. Its page is a shared builder,
    // called here directly to get the text page without a tap.
    const NodeId text_page = self.build((*std::get<kind::Navigation>(licences.kind).page)());
    EXPECT_EQ(self.tree->kind(text_page), "yat.scroll");
    EXPECT_EQ(self.texts(text_page), std::vector<std::string>{"MIT"});

    // Here the builder does return a piece, and it replaces the whole page, name and version
    // included.
    SettingsAbout custom = SettingsAbout::create("1", "2");
    custom.custom_page = label_page("custom");
    const NodeId replaced = self.build(settings_about_page(build_state({true, {}, std::move(custom)})));
    EXPECT_EQ(self.texts(replaced), std::vector<std::string>{"custom"});
}

YAT_LOOP_TEST(PagesTest, TheAboutWindowIsFramedWhereThereAreNoFurtherWindows) {
    self.start();
    // Without further windows the About page is framed with a Done item of its own; the exact list
    // below shows that it is the only toolbar item.
    answer_unsupported(*self.fake, {Cap::MultiWindow});
    install_settings_window();
    // The state itself is not needed: building it with an About page is what lets open_about()
    // succeed.
    build_state({std::nullopt, {}, SettingsAbout::create("1.0.2", "63")});
    ASSERT_TRUE(core::open_about());
    loop.run_pending();
    std::vector<std::string> items;
    for (const auto& item : core::all_toolbar_items()) items.push_back(item.id);
    EXPECT_EQ(items, std::vector<std::string>{"about_done"});
    EXPECT_TRUE(self.find("about_name"));
    press("about_done");
    loop.run_pending();
    EXPECT_FALSE(core::window_node("yat.about"));
}

YAT_LOOP_TEST(PagesTest, TheAboutWindowShowsThePageAloneWhereWindowsAbound) {
    self.start();
    install_settings_window();
    build_state({std::nullopt, {}, SettingsAbout::create("1.0.2", "63")});
    ASSERT_TRUE(core::open_about());
    loop.run_pending();
    // No toolbar items means that no frame with a Done item was put around the page.
    EXPECT_TRUE(core::all_toolbar_items().empty());
    EXPECT_TRUE(self.find("about_page"));
}

YAT_LOOP_TEST(PagesTest, TheSplitLayoutWithNoneOneOrSeveralGroups) {
    self.start();
    install_settings_window();
    // Without groups the split view still builds, but with no text and no sidebar.
    const NodeId none = self.build(settings_split_view(build_state({false, {}, std::nullopt})));
    EXPECT_TRUE(self.texts(none).empty());
    EXPECT_FALSE(self.find("prefs_nav"));

    // Two groups, one of them unavailable, count as one: the sidebar appears only when there is
    // more than one group to choose from.
    SettingsGroup hidden = titled_group("hidden", {"secret"});
    hidden.available = never();
    const NodeId one =
        self.build(settings_split_view(build_state({false, {titled_group("general", {"a"}), hidden}, std::nullopt})));
    EXPECT_EQ(self.texts(one), std::vector<std::string>{"a"}) << "the one group's page, no sidebar";
    EXPECT_FALSE(self.find("prefs_nav"));
    self.tree->remove_node(one);
}

YAT_LOOP_TEST(PagesTest, TheSplitLayoutSelectsTheFirstGroupAndShowsTheSelectedPage) {
    self.start();
    install_settings_window();
    // The predicate below refers to this variable, so the test can make the group unavailable
    // after the window is built.
    bool sync_available = true;
    SettingsGroup general = titled_group("general", {"a"});
    general.symbol = spec::SymbolIcon{11};
    SettingsGroup sync = titled_group("sync", {"b"});
    sync.symbol = std::string("sync.png");
    sync.available = std::make_shared<const std::function<bool()>>([&] { return sync_available; });
    const auto state = build_state({false, {std::move(general), std::move(sync)}, std::nullopt});
    platform::clear_sidebar_symbols_calls();
    // The sidebar hands over its symbols while it is built, so the sink must be in place before
    // that, and the record emptied of earlier calls.
    pieces::set_sidebar_symbols_sink(&platform::record_sidebar_symbols);
    self.build(settings_split_view(state));
    loop.run_pending();
    EXPECT_EQ(state->selected_group.get_untracked(), "general");
    EXPECT_EQ(self.tree->kind(self.get("prefs_nav")), "yat.nav");
    EXPECT_TRUE(self.find("prefs_group:general")) << "the selected group's page, padded";
    const auto calls = platform::sidebar_symbols_calls();
    // Taken out before the assertion that follows, which would leave the test on failure with the
    // sink still set.
    pieces::set_sidebar_symbols_sink(nullptr);
    ASSERT_EQ(calls.size(), 1u);
    // One call covers both rows: the path for "general", then \x1F and nothing after it, since the
    // symbol of "sync" is a file name and adds no path.
    EXPECT_EQ(calls[0].second, std::string(*spec::SymbolIcon::path(11)) + "\x1F");

    state->selected_group.set("sync");
    loop.run_pending();
    EXPECT_TRUE(self.find("prefs_group:sync"));

    // A group gone meanwhile shows an empty page when it is built again.
    sync_available = false;
    // Selecting "general" and then "sync" again makes the page for "sync" be built anew, and only
    // then does the changed predicate take effect.
    state->selected_group.set("general");
    loop.run_pending();
    state->selected_group.set("sync");
    loop.run_pending();
    EXPECT_FALSE(self.find("prefs_group:sync"));
}

YAT_LOOP_TEST(PagesTest, ReservedGroupIdsAreLeftOutWithAnErrorLine) {
    self.start();
    install_settings_window();
    // Starts before the state is built, because the error lines are written during the build.
    LogCapture log(LogLevel::error);
    int about_runs = 0;
    // "about" is the About page's own route segment and "page:" the prefix of named pages, so
    // groups with such ids could never be reached by a route. Only "g1", between the two, is kept.
    const auto state = build_state({false, {titled_group("about"), titled_group("g1"), titled_group("page:x")}, std::nullopt});
    core::register_about(std::make_shared<const std::function<void()>>([&] { ++about_runs; }));
    std::vector<std::string> ids;
    for (const auto& group : state->groups) ids.push_back(group.id);
    EXPECT_EQ(ids, std::vector<std::string>{"g1"});
    const auto line = [](const char* id) {
        return format_log_line(LogLevel::error, "yat_piece_settings",
                               fmt::format("yat-piece-settings: the group id {} is reserved for the settings window's "
                                           "own pages; the group is left out, give it another id",
                                           id));
    };
    // One line for each group left out, in the order they were added.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{line("about"), line("page:x")}));
    // The first segment decides: the About handler runs, although the second segment is the id of
    // a real group.
    EXPECT_TRUE(core::navigate("about/g1"));
    loop.run_pending();
    EXPECT_EQ(about_runs, 1) << "the About page, not a group";
    // The group that was kept can still be opened under its own id.
    EXPECT_TRUE(show_settings_group("g1"));
    EXPECT_EQ(state->selected_group.get_untracked(), "g1");
}

}  // namespace
}  // namespace yat::piece_settings
