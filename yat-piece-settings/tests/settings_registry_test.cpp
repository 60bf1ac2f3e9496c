// The registry: merging and ordering groups, its error lines, the layouts, the
// windows and the route hosts it registers, and the questions it answers.
#include "yat/piece_settings/settings_registry.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "settings_test_support.hpp"
#include "yat/base/log.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/localization/translate.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::piece_settings {
namespace {

using core::Cap;
using core::testing::TreeFixture;
using testing::answer_unsupported;
using testing::install_recording_entries;
using yat::testing::LogCapture;

// The title is composed before the id is moved from; swapping the two steps would build it from a
// moved-from string.
SettingsGroup group_of(std::string id, std::int32_t order = 0) {
    SettingsGroup group;
    group.title = TextSource("Title of " + id);
    group.id = std::move(id);
    group.order = order;
    return group;
}

// Leaves the linked providers out, so a test that uses it sees only the groups it adds itself.
SettingsBuilder unlinked() {
    SettingsBuilder builder;
    builder.skip_linked_providers = true;
    return builder;
}

std::vector<std::string> ids_of(const SettingsState& state) {
    std::vector<std::string> ids;
    for (const auto& group : state.groups) ids.push_back(group.id);
    return ids;
}

// Providers are static records; each counts the calls of its functions.
struct ProviderCalls {
    // Plain globals rather than captures, because the providers are constexpr and their functions
    // are captureless lambdas. SetUp zeroes them for each test.
    int enabled = 0, install = 0, group = 0;
};
ProviderCalls news_calls, extra_calls, off_calls, twin_calls;

// The comma expressions count the call and then yield the result. The group asks for order 5 while
// the provider says 800, so a test can tell which of the two orders won.
constexpr SettingsProvider news{"news",
                                [] { return ++news_calls.enabled, true; },
                                [] { return ++news_calls.group, group_of("news", 5); },
                                [] { ++news_calls.install; },
                                800};
// Order -1 sorts it ahead of groups with the default order 0. Its install function is null, so a
// build that keeps this provider has to get by without one.
constexpr SettingsProvider extra{"extra", [] { return ++extra_calls.enabled, true; },
                                 [] { return ++extra_calls.group, group_of("extra"); }, nullptr, -1};
// Reports itself as not enabled, so neither its group nor its install function may be called; both
// are counted to prove it.
constexpr SettingsProvider off{"off", [] { return ++off_calls.enabled, false; },
                               [] { return ++off_calls.group, group_of("off"); }, [] { ++off_calls.install; }, 0};
// Contributes a group under the id "news" too.
constexpr SettingsProvider twin{"twin", [] { return ++twin_calls.enabled, true; },
                                [] { return ++twin_calls.group, group_of("news"); }, nullptr, 900};

// Only these two are linked. The other two providers take part in a build only when a test passes
// them to provider().
const SettingsProvider* const linked_table[] = {&news, &off};

// Runs the message through the same log formatter, so comparing with the captured lines checks the
// level and the target as well as the words.
std::string error_line(std::string_view message) {
    return format_log_line(LogLevel::error, "yat_piece_settings", message);
}

// Swaps in the small linked table for the length of a test and puts the earlier providers back
// afterwards. The registration is shared state, so a test that skipped the restoring step would
// change what later tests build. The calls vector collects the names of the window entries that
// the recording table was asked to run.
class SettingsRegistryTest : public TreeFixture {
public:
    void SetUp() override {
        news_calls = extra_calls = off_calls = twin_calls = {};
        const SettingsProviderTable tables[] = {linked_table};
        // Registering hands back the providers that were there before; they are kept for TearDown.
        previous_ = register_settings_provider_tables(tables);
    }
    void TearDown() override {
        // The earlier providers return as a single table.
        const SettingsProviderTable tables[] = {previous_};
        register_settings_provider_tables(tables);
    }
    std::vector<const SettingsProvider*> previous_;
    std::vector<std::string> calls;
};

// Runs a series of builds and compares the resulting id order, the exact error lines and the
// published state. The provider counters are left to add up over the whole series and are checked
// once at the end, so adding a case with linked providers changes those totals.
YAT_LOOP_TEST(SettingsRegistryTest, MergesProviderAndAppGroupsInOrder) {
    self.make_tree();
    struct Case {
        const char* name;
        std::function<SettingsBuilder()> builder;
        std::vector<std::string> ids;
        std::vector<std::string> errors;
    };
    // Sorting is by order, then by source. In the second case extra has -1, general 0 and news
    // 800, while news is both linked and added explicitly yet appears once without an error. In
    // the third case late and news both have 800 and the app's group comes first. An id clash
    // drops the later group with one error line per dropped group, so two app groups named news
    // give two lines; against a provider the app's group loses whatever the call order.
    const std::vector<Case> cases = {
        {"no groups, no providers", [] { return unlinked(); }, {}, {}},
        {"linked first, an explicit repeat taken once, a provider order replaces the group's",
         [] { return SettingsBuilder{}.provider(news).provider(extra).group(group_of("general")); },
         {"extra", "general", "news"},
         {}},
        {"an app group of order 800 precedes the provider's",
         [] { return SettingsBuilder{}.group(group_of("late", 800)).group(group_of("general")); },
         {"general", "late", "news"},
         {}},
        {"the provider keeps its id even when the app's group came first",
         [] { return SettingsBuilder{}.group(group_of("news")).group(group_of("news")); },
         {"news"},
         {"yat-piece-settings: the group id news belongs to a provider's group; the app's group under that id is "
          "left out, give it another id",
          "yat-piece-settings: the group id news belongs to a provider's group; the app's group under that id is "
          "left out, give it another id"}},
        {"two app groups under one id",
         [] { return unlinked().group(group_of("a", 2)).group(group_of("a", 1)); },
         {"a"},
         {"yat-piece-settings: two groups have the id a; the second is left out"}},
        {"two providers under one id",
         [] { return SettingsBuilder{}.provider(twin); },
         {"news"},
         {"yat-piece-settings: two providers contribute a group with the id news; the second is left out"}},
        {"a disabled provider",
         [] { return SettingsBuilder{}.disable_provider("news").disable_provider("off"); },
         {},
         {}},
    };
    for (const auto& c : cases) {
        install_recording_entries(self.calls);
        // A capture per case, so the lines of one build are not compared with those of another.
        LogCapture log(LogLevel::error);
        const auto state = c.builder().build();
        EXPECT_EQ(ids_of(*state), c.ids) << c.name;
        std::vector<std::string> expected;
        for (const auto& line : c.errors) expected.push_back(error_line(line));
        EXPECT_EQ(log.lines(), expected) << c.name;
        // Compares the handles, so the build has to publish the very state it returns, not an
        // equal one.
        EXPECT_EQ(current_settings_state(), state) << c.name;
        EXPECT_TRUE(core::preferences_registration()) << c.name << ": the preferences window is registered";
    }
    // Four builds consult the linked providers and one of them disables both.
    EXPECT_EQ(off_calls.enabled, 4) << "asked once per build, never while disabled";
    // The counters only grow, so a sum of zero means that both are zero.
    EXPECT_EQ(off_calls.install + off_calls.group, 0);
    // The build that also adds news explicitly counts once here, which shows that the repeat is
    // dropped before the provider's functions run.
    EXPECT_EQ(news_calls.enabled, 4);
    EXPECT_EQ(news_calls.install, 4) << "installed once per build that keeps it";
    EXPECT_EQ(news_calls.group, 4);
}

// Builds inside a child scope and disposes it before reading the signals. If the state's signals
// belonged to the scope that happened to be current during build, they would have gone with it.
YAT_LOOP_TEST(SettingsRegistryTest, SignalsBelongToTheRootScopeWhoeverBuilds) {
    self.make_tree();
    const auto builder_scope = reactive::create_child_scope();
    const auto state = reactive::with_owner(builder_scope, [] { return SettingsBuilder{}.build(); });
    reactive::dispose_scope(builder_scope);
    EXPECT_EQ(state->selected_group.get_untracked(), "");
    EXPECT_EQ(state->page_stack.get_untracked(), PageStack{});
    ASSERT_EQ(state->groups.size(), 1u);
    EXPECT_EQ(state->groups[0].order, 800) << "the provider's order replaces the group's";
}

// One layout: the capabilities the backend denies, the builder's own choice of compact if it makes
// one, and what must follow from them. An empty preferences_size means that no preferences window
// may be registered, and the routes then have to be served by the in-app host.
struct LayoutCase {
    const char* name;
    std::vector<Cap> unsupported;
    std::optional<bool> compact;
    bool expect_compact;
    std::optional<spec::WindowSize> preferences_size;  // none: no preferences window
    bool fit;
    // route -> (handled, entry calls)
    std::vector<std::tuple<std::string, bool, std::vector<std::string>>> routes;
};

// Checks how missing capabilities and the builder's choice settle the layout, and that the
// registered window and the route handling agree with it.
TEST_F(SettingsRegistryTest, LayoutsWindowsAndRouteHosts) {
    // Without a choice by the builder, a missing MultiWindow or a missing AppMenu each leads to
    // the compact layout. Only the compact layout without AppMenu goes without a preferences
    // window: a split forced by the builder keeps its 560 by 640 window even then. The compact
    // window is 480 wide and does not fit itself to its content.
    const std::vector<LayoutCase> cases = {
        {"everything supported: split",
         {},
         std::nullopt,
         false,
         spec::WindowSize{560, 640},
         true,
         {{"settings", true, {"split_view"}},
          {"general", true, {"open_at general"}},
          {"settings/general", true, {"open_at general"}},  // the window is open already
          {"hidden", false, {}},
          {"nowhere", false, {}},
          {"about", true, {"about_content"}}}},
        {"no multi-window: stack in a window",
         {Cap::MultiWindow},
         std::nullopt,
         true,
         spec::WindowSize{480, 640},
         false,
         {{"settings", true, {"root_page presented"}},
          {"general", true, {"open_at general"}},
          {"about", true, {"about_content framed"}}}},
        {"no app menu: no preferences window, one host",
         {Cap::AppMenu},
         std::nullopt,
         true,
         std::nullopt,
         false,
         {{"settings", true, {"open_settings_window"}},
          {"general", true, {"open_settings_window"}},
          {"settings/general", true, {"open_settings_window"}},
          {"hidden", false, {}},
          {"about", true, {"about_content"}}}},
        {"the builder's choice holds", {}, true, true, spec::WindowSize{480, 640}, false, {}},
        {"the builder's split holds without a menu", {Cap::AppMenu}, false, false, spec::WindowSize{560, 640}, true,
         {}},
    };
    for (const auto& c : cases) {
        run([&](reactive::testing::ManualLoop& loop) {
            // Each case makes its own tree inside its own run, so windows opened by the routes of
            // one layout are not found open by the next.
            make_tree();
            std::vector<Cap> asked;
            // Records each capability the build asks about, in order, besides answering it.
            answer_unsupported(*fake, c.unsupported, &asked);
            install_recording_entries(calls);
            // Cleared because the vector belongs to the fixture and still holds the calls of the
            // previous case.
            calls.clear();
            SettingsGroup hidden = group_of("hidden");
            // The group is part of the state but its predicate says no, so navigating to its id
            // must be refused just like an unknown route.
            hidden.available = std::make_shared<const std::function<bool()>>([] { return false; });
            SettingsBuilder builder = unlinked();
            builder.compact = c.compact;
            const auto state = std::move(builder)
                                   .with_about(SettingsAbout::create("1.0.2", "63"))
                                   .group(group_of("general"))
                                   .group(std::move(hidden))
                                   .build();
            // The order and number of questions are the same in each case, also when the builder
            // has already chosen the layout.
            EXPECT_EQ(asked, (std::vector<Cap>{Cap::MultiWindow, Cap::AppMenu, Cap::AppMenu})) << c.name;
            EXPECT_EQ(state->compact, c.expect_compact) << c.name;
            // In-app settings are needed only when both hold: the layout is compact and there is
            // no preferences window to show it.
            EXPECT_EQ(needs_in_app_settings(*state), c.expect_compact && !c.preferences_size) << c.name;
            const auto registration = core::preferences_registration();
            ASSERT_EQ(registration.has_value(), c.preferences_size.has_value()) << c.name;
            if (registration) {
                EXPECT_EQ(registration->description.window_id, "yat.preferences") << c.name;
                EXPECT_EQ(registration->description.default_size, *c.preferences_size) << c.name;
                EXPECT_EQ(registration->description.fit_to_content, c.fit) << c.name;
                EXPECT_EQ(registration->description.title, "Settings") << c.name;
            }
            for (const auto& [route, handled, expected_calls] : c.routes) {
                calls.clear();
                // Starts each route from the root page; otherwise a group pushed by the previous
                // route would still be on the stack.
                state->page_stack.set({});
                EXPECT_EQ(core::navigate(route), handled) << c.name << ": " << route;
                // Whether the route was handled is known at once, but the entry calls are compared
                // only after pending work has run.
                loop.run_pending();
                EXPECT_EQ(calls, expected_calls) << c.name << ": " << route;
                // Matches both "general" and "settings/general". Without a preferences window the
                // group is reached by pushing its id onto the page stack, so either route leaves
                // exactly that one page there.
                if (route.ends_with("general") && !c.preferences_size) {
                    EXPECT_EQ(state->page_stack.get_untracked(), (PageStack{"general"})) << c.name;
                }
            }
            if (!c.preferences_size && c.expect_compact) {
                // Embedding marks the settings as shown by the app itself. The same "settings"
                // route that was handled a moment ago must now be declined, with no entry called.
                state->embedded = true;
                calls.clear();
                EXPECT_FALSE(core::navigate("settings")) << c.name << ": the host is off once embedded";
                EXPECT_TRUE(calls.empty()) << c.name;
            }
        });
    }
}

YAT_LOOP_TEST(SettingsRegistryTest, AboutWindowIsTitledForTheApp) {
    self.make_tree();
    install_recording_entries(self.calls);
    auto state = unlinked().with_about(SettingsAbout::create("1", "2")).build();
    std::vector<core::WindowOptions> opened;
    // Answers the backend's request to open a window and keeps a copy of the options, which is how
    // the title and size become visible to the test.
    self.fake->answers.open_window = [&](const core::WindowOptions& options, NodeId, bool) {
        opened.push_back(options);
        return core::NativeWindowOpening{};
    };
    ASSERT_TRUE(core::open_about());
    // Asserted before indexing, since reading the first element of an empty vector would be
    // undefined.
    ASSERT_EQ(opened.size(), 1u);
    // The app's name is put between directional isolates, so a name in a script of the other
    // direction does not reorder the words around it.
    EXPECT_EQ(opened[0].title, "About \u2068Tavrin\u2069");
    EXPECT_EQ(opened[0].width, 320);
    EXPECT_EQ(opened[0].height, 480);

    // A second build replaces the current state.
    unlinked().build();
    EXPECT_NE(current_settings_state(), state);
}

// A route whose window needs an entry point that is missing opens nothing: it is
// refused with an error line naming the entry, whether no table was installed or
// the table lacks the entry.
TEST_F(SettingsRegistryTest, ARouteNeedingAMissingEntryOpensNothing) {
    struct Case {
        const char* name;
        std::vector<Cap> unsupported;
        std::vector<std::pair<std::string, std::string>> routes;  // route, the entry it needs
    };
    const std::vector<Case> cases = {
        {"split", {}, {{"settings", "split_view"}, {"general", "open_at"}, {"about", "about_content"}}},
        {"stack in a window",
         {Cap::MultiWindow},
         {{"settings", "root_page"}, {"general", "open_at"}, {"about", "about_content"}}},
        {"no app menu",
         {Cap::AppMenu},
         {{"settings", "open_settings_window"}, {"general", "open_settings_window"}, {"about", "about_content"}}},
    };
    for (const auto& c : cases) {
        run([&](reactive::testing::ManualLoop& loop) {
            make_tree();
            answer_unsupported(*fake, c.unsupported);
            const auto state =
                unlinked().with_about(SettingsAbout::create("1.0.2", "63")).group(group_of("general")).build();
            // Two passes over the same routes. The empty table is installed at the end of a pass,
            // so the second one runs with a table present whose entries are all unset. Both must
            // give the same error line.
            for (const char* table : {"none installed", "an empty table"}) {
                for (const auto& [route, entry] : c.routes) {
                    // Scoped to one route, so the comparison below demands exactly one line for
                    // each refused navigation.
                    LogCapture log(LogLevel::error);
                    EXPECT_FALSE(core::navigate(route)) << c.name << ", " << table << ": " << route;
                    loop.run_pending();
                    EXPECT_EQ(log.lines(), std::vector<std::string>{error_line(fmt::format(
                                               "yat-piece-settings: the settings window's entry point {} is not "
                                               "installed on this thread; nothing is opened",
                                               entry))})
                        << c.name << ", " << table << ": " << route;
                }
                // A refused route must leave no trace: neither window has a node, and the group's
                // page was not pushed although "general" names a real group.
                EXPECT_FALSE(core::window_node("yat.preferences")) << c.name << ", " << table;
                EXPECT_FALSE(core::window_node("yat.about")) << c.name << ", " << table;
                EXPECT_TRUE(state->page_stack.get_untracked().empty()) << c.name << ", " << table;
                install_settings_window_entries(SettingsWindowEntries{});
            }
        });
    }
}

// Each build leaves exactly its own windows registered: a window the previous
// build registered and this one does not is unregistered; a registration the
// settings never made is not theirs to drop.
YAT_LOOP_TEST(SettingsRegistryTest, ARebuildLeavesExactlyItsOwnWindows) {
    self.make_tree();
    install_recording_entries(self.calls);
    int app_about = 0;
    // Registered by the app before the settings build anything, so it is not theirs to drop.
    core::register_about(std::make_shared<const std::function<void()>>([&] { ++app_about; }));
    // Has no about record, so this build registers no About window and has none of its own to
    // withdraw.
    unlinked().build();
    EXPECT_TRUE(core::open_about()) << "the app's own About stays";
    EXPECT_EQ(app_about, 1);

    // This build does have an about record, and its registration takes the place of the app's:
    // opening About now reaches the recorded entry.
    unlinked().with_about(SettingsAbout::create("1", "2")).build();
    ASSERT_TRUE(core::preferences_registration());
    EXPECT_TRUE(core::open_about());
    EXPECT_EQ(self.calls, std::vector<std::string>{"about_content"});

    // Dropping the settings' About does not bring back the app's earlier one, so there is nothing
    // left to open.
    unlinked().build();
    EXPECT_FALSE(core::open_about()) << "the first build's About is gone";
    EXPECT_TRUE(core::preferences_registration());

    // Takes the menu away between builds. The next build becomes compact without a window, so it
    // has to withdraw the preferences registration that the previous build left behind.
    answer_unsupported(*self.fake, {Cap::AppMenu});
    unlinked().build();  // the stack layout without an application menu registers no window
    EXPECT_FALSE(core::preferences_registration());
    EXPECT_FALSE(core::open_preferences());

    // With the capability back, the same sequence has to register the windows again, so the
    // withdrawal is not permanent.
    answer_unsupported(*self.fake, {});
    unlinked().with_about(SettingsAbout::create("1", "2")).build();
    EXPECT_TRUE(core::preferences_registration());
    // Forgets the about_content call from earlier, so the comparison sees only what opening the
    // preferences does.
    self.calls.clear();
    ASSERT_TRUE(core::open_preferences());
    EXPECT_EQ(self.calls, std::vector<std::string>{"split_view"});
}

// A page is named by nothing (the about page), by "page:" plus a title, or by a group id. Whatever
// resolves to no visible group shows its own name.
YAT_LOOP_TEST(SettingsRegistryTest, PageTitles) {
    self.make_tree();
    SettingsGroup hidden = group_of("hidden");
    hidden.available = std::make_shared<const std::function<bool()>>([] { return false; });
    EXPECT_EQ(settings_page_title(std::string("general")), "general") << "no state yet";
    unlinked().group(group_of("general")).group(std::move(hidden)).build();
    struct Case {
        std::optional<std::string> page;
        std::string title;
    };
    // The prefix is cut off, so "page:x" gives "x" and a bare "page:" gives an empty title. The
    // group under "hidden" exists, but its title is not used while it is unavailable. "ab" is
    // shorter than the prefix and must come through unchanged.
    const std::vector<Case> cases = {
        {std::nullopt, localization::translate("yat_about")},
        {"page:", ""},
        {"page:x", "x"},
        {"general", "Title of general"},
        {"hidden", "hidden"},
        {"ab", "ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(settings_page_title(c.page), c.title) << c.page.value_or("(none)");
}

YAT_LOOP_TEST(SettingsRegistryTest, DefaultTitleFollowsTheBackendAndTheLocale) {
    self.make_tree();
    EXPECT_EQ(default_settings_title(), "Settings");
    localization::set_locale("de");
    // Asks only for a change from the English text, so the wording of the translation can be
    // edited without breaking the test.
    EXPECT_NE(default_settings_title(), "Settings");
}

YAT_LOOP_TEST(SettingsRegistryTest, NamedPagesAreFoundByName) {
    EXPECT_FALSE(find_settings_page("x"));
    // Both builders return null, so only the identity of the pointer tells which registration was
    // kept.
    auto first = std::make_shared<const std::function<core::BoxedPiece()>>([] { return nullptr; });
    auto second = std::make_shared<const std::function<core::BoxedPiece()>>([] { return nullptr; });
    register_settings_page("x", first);
    // Registering a name again replaces the earlier page instead of being refused or keeping both.
    register_settings_page("x", second);
    EXPECT_EQ(find_settings_page("x"), second);
    EXPECT_FALSE(find_settings_page("y"));
}

}  // namespace
}  // namespace yat::piece_settings
