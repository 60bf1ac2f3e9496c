// The settings window driven only by what the native views report: the sidebar,
// routes and pages in the split layout, and the page stack in the stack layout.
#include <gtest/gtest.h>

#include <algorithm>

#include "pages_fixture.hpp"
#include "settings_test_support.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/piece_settings/settings_window.hpp"

namespace yat::piece_settings {
namespace {

using core::Cap;
using testing::answer_unsupported;
using testing::PagesTest;

// Builds a small settings state, emits backend events at the nodes built for it, and compares the
// state with the nodes that result. The split-layout test follows the selected group and the
// routes reported to an observer; the stack-layout test follows the page stack and the titles of
// the live pages. Both install the window's entry points before they build a piece, and run the
// loop after each emitted event before they read what it changed.
SettingsGroup group_of(std::string id, std::string note) {
    SettingsGroup group;
    // The title has to be made before the next line moves the id away.
    group.title = TextSource("Title of " + id);
    group.id = std::move(id);
    return std::move(group).row(SettingsRow::note(TextSource(std::move(note))));
}

State two_groups(std::optional<bool> compact) {
    SettingsBuilder builder;
    // Leaves just the two groups below, so that sidebar row 0 is "general" and row 1 is "sync";
    // the selection events in the split test count on these indexes.
    builder.skip_linked_providers = true;
    builder.compact = compact;
    builder = std::move(builder).group(group_of("general", "a")).group(group_of("sync", "b"));
    return std::move(builder).build();
}

// The titles of the live pages under `root`, in creation order.
std::vector<std::string> page_titles(const PagesTest& test, NodeId root) {
    std::vector<std::string> titles;
    // The root page is counted too, so callers compare with a list taken at the root, not with an
    // empty one.
    for (NodeId page : test.of_kind(root, "yat.nav_page")) titles.push_back(test.props<core::NavPageProps>(page)->title);
    return titles;
}

YAT_LOOP_TEST(PagesTest, TheSplitLayoutFollowsRoutesAndTheSidebar) {
    self.start();
    install_settings_window();
    const auto state = two_groups(false);
    std::vector<std::string> routes;
    core::set_route_observer([&](const std::string& route, const std::optional<std::string>&) { routes.push_back(route); });
    self.build(settings_split_view(state));
    loop.run_pending();
    EXPECT_EQ(state->selected_group.get_untracked(), "general") << "chosen before the build";
    const NodeId nav = self.get("prefs_nav");
    const NodeId menu = self.get("nav_menu");

    // First a route to the group already selected, which must change nothing, then one to the
    // other group.
    self.fake->emit(nav, core::ev::RouteRequested{"general"});
    loop.run_pending();
    EXPECT_EQ(state->selected_group.get_untracked(), "general");
    EXPECT_TRUE(self.find("prefs_group:general"));
    self.fake->emit(nav, core::ev::RouteRequested{"sync"});
    loop.run_pending();
    EXPECT_EQ(state->selected_group.get_untracked(), "sync");
    EXPECT_TRUE(self.find("prefs_group:sync"));

    // Drops what the two route requests may have reported, so the comparison below sees the
    // sidebar's report alone.
    routes.clear();
    self.fake->emit(menu, core::ev::Selected{0});
    loop.run_pending();
    EXPECT_EQ(routes, std::vector<std::string>{"general"});
    EXPECT_EQ(state->selected_group.get_untracked(), "general");
    EXPECT_TRUE(self.find("prefs_group:general"));
    EXPECT_FALSE(self.find("prefs_group:sync"));

    // With two rows, 2 is the first index out of range. The route list is not cleared before this
    // event, so its single entry also shows that nothing more was reported.
    self.fake->emit(menu, core::ev::Selected{2});  // past the rows
    loop.run_pending();
    EXPECT_EQ(routes, std::vector<std::string>{"general"});
    EXPECT_EQ(state->selected_group.get_untracked(), "general");
    // The observer refers to the local list of routes and must not outlive it.
    core::set_route_observer(nullptr);
}

// The stack goes from empty to "sync", back to empty, to the About entry and back to empty; each
// push adds one page title and each Back takes one away.
YAT_LOOP_TEST(PagesTest, TheStackLayoutPushesAndPopsFromRowTapsAndBack) {
    self.start();
    // The builder's compact stays unset here, so the layout follows from the host's answers, which
    // must be in place before build().
    answer_unsupported(*self.fake, {Cap::MultiWindow, Cap::AppMenu});
    install_settings_window();
    SettingsBuilder builder;
    builder.skip_linked_providers = true;
    builder = std::move(builder).group(group_of("general", "a")).group(group_of("sync", "b")).with_about(SettingsAbout{});
    const auto state = std::move(builder).build();
    ASSERT_TRUE(state->compact);
    const NodeId root = self.build(settings_root_page(state, false));
    loop.run_pending();
    const NodeId nav = self.get("settings_stack");
    const auto depth = [&] { return state->page_stack.get_untracked().size(); };
    // Titles before any push: a push must add one at the end, and a pop must give back this same
    // list.
    const auto at_root = page_titles(self, root);

    self.fake->emit(self.get("prefs_group:sync"), core::ev::Tap{});
    loop.run_pending();
    EXPECT_EQ(state->page_stack.get_untracked(), PageStack{"sync"});
    auto titles = page_titles(self, root);
    ASSERT_EQ(titles.size(), at_root.size() + 1);
    EXPECT_EQ(titles.back(), settings_page_title(std::string("sync")));
    EXPECT_TRUE(self.find("prefs_group:sync"));

    self.fake->emit(nav, core::ev::Back{0});
    loop.run_pending();
    EXPECT_EQ(depth(), 0u);
    EXPECT_EQ(page_titles(self, root), at_root);

    self.fake->emit(self.get("settings_about"), core::ev::Tap{});
    loop.run_pending();
    EXPECT_EQ(state->page_stack.get_untracked(), (PageStack{std::nullopt})) << "the About entry has no text";
    EXPECT_EQ(depth(), 1u);
    titles = page_titles(self, root);
    ASSERT_EQ(titles.size(), at_root.size() + 1);
    EXPECT_EQ(titles.back(), settings_page_title(std::nullopt));
    self.fake->emit(nav, core::ev::Back{0});
    loop.run_pending();
    EXPECT_EQ(depth(), 0u);
    self.fake->emit(nav, core::ev::Back{0});  // at the root: nothing to pop
    loop.run_pending();
    EXPECT_EQ(depth(), 0u);
}

}  // namespace
}  // namespace yat::piece_settings
