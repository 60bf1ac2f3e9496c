// The settings window's two page stacks over their signals: the window's stack
// keeps the pages it shares with a new list and reports the settings route, and
// the framed About window's own stack starts empty at every opening, pushes and
// pops from native events, and never touches the window's stack.
#include <gtest/gtest.h>

#include <algorithm>

#include "pages_fixture.hpp"
#include "settings_test_support.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/piece_settings/settings_window.hpp"
#include "yat/pieces/leaves/label.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::piece_settings {
namespace {

using core::Cap;
using testing::answer_unsupported;
using testing::PagesTest;

class SettingsStacksTest : public PagesTest {
public:
    State stacked() {
        start();
        answer_unsupported(*fake, {Cap::MultiWindow, Cap::AppMenu});
        install_settings_window();
        return testing::three_titled_groups().with_about(SettingsAbout{}).build();
    }
    // The live pages above the stack's root under `root`, in creation order.
    std::vector<NodeId> pages(NodeId root) const {
        std::vector<NodeId> out = of_kind(root, "yat.nav_page");
        if (!out.empty()) out.erase(out.begin());
        return out;
    }
    std::vector<std::string> titles(NodeId root) const {
        std::vector<std::string> out;
        for (NodeId page : pages(root)) out.push_back(props<core::NavPageProps>(page)->title);
        return out;
    }
};

YAT_LOOP_TEST(SettingsStacksTest, TheWindowsStackKeepsTheSharedPagesAndReportsTheSettingsRoute) {
    const auto state = self.stacked();
    std::vector<std::string> routes;
    core::set_route_observer([&](const std::string& route, const std::optional<std::string>&) { routes.push_back(route); });
    const NodeId root = self.build(settings_root_page(state, false));
    loop.run_pending();
    const NodeId nav = self.get("settings_stack");

    state->page_stack.set(PageStack{"general", "sync"});
    loop.run_pending();
    const auto first = self.pages(root);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(self.titles(root), (std::vector<std::string>{"Title of general", "Title of sync"}));

    state->page_stack.set(PageStack{"general", std::nullopt});
    loop.run_pending();
    const auto second = self.pages(root);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0], first[0]) << "the shared first page stays";
    EXPECT_NE(second[1], first[1]);
    EXPECT_EQ(self.titles(root), (std::vector<std::string>{"Title of general", settings_page_title(std::nullopt)}));
    const std::size_t built = self.nodes.size();
    state->page_stack.set(PageStack{"general", std::nullopt});  // the same list: nothing moves
    loop.run_pending();
    EXPECT_EQ(self.nodes.size(), built);
    EXPECT_EQ(self.pages(root), second);

    // The route the core reports is the stack's path, the About page's segment
    // being "about".
    state->page_stack.set(PageStack{std::nullopt, "backup"});
    loop.run_pending();
    core::reconcile_reported_route();
    ASSERT_FALSE(routes.empty());
    EXPECT_EQ(routes.back(), "about/backup");
    self.fake->emit(nav, core::ev::Back{0});
    loop.run_pending();
    EXPECT_EQ(routes.back(), "about");
    EXPECT_EQ(self.titles(root), std::vector<std::string>{settings_page_title(std::nullopt)});
    core::set_route_observer(nullptr);
}

YAT_LOOP_TEST(SettingsStacksTest, TheAboutWindowsOwnStackStartsEmptyAndEndsWithItsWindow) {
    const auto state = self.stacked();
    const AboutContent framed{localization::LocalizedText("yat_about_app"), state, true};
    const ScopeKey window = reactive::create_child_scope();
    const NodeId root = reactive::with_owner(window, [&] { return self.build(settings_about_content(framed)); });
    loop.run_pending();
    const auto navs = self.of_kind(root, "yat.nav");
    ASSERT_EQ(navs.size(), 1u);
    const NodeId nav = navs.front();
    EXPECT_TRUE(self.pages(root).empty());
    // At its root neither back nor the empty route moves it, and it never
    // writes the window's stack.
    self.fake->emit(nav, core::ev::Back{0});
    self.fake->emit(nav, core::ev::RouteRequested{""});
    loop.run_pending();
    EXPECT_TRUE(self.pages(root).empty());
    EXPECT_TRUE(state->page_stack.get_untracked().empty());
    EXPECT_EQ(self.props<core::NavPageProps>(self.of_kind(root, "yat.nav_page").front())->title,
              pieces::read_untracked(pieces::localized(framed.title)));

    // The window closes: its stack and the handlers on its nodes go with it.
    reactive::dispose_scope(window);
    self.fake->emit(nav, core::ev::Back{0});
    loop.run_pending();
    EXPECT_TRUE(state->page_stack.get_untracked().empty());

    // A new opening has a stack of its own, at the About page.
    const NodeId again = self.build(settings_about_content(framed));
    loop.run_pending();
    EXPECT_TRUE(self.pages(again).empty());
}

// What is pushed onto the framed About window's stack shows: the About page for
// the "about" route, a named page for its route, and the text page a row of the
// About page opens; none of it reaches the settings window's stack.
YAT_LOOP_TEST(SettingsStacksTest, TheAboutWindowsStackShowsThePagesPushedOntoIt) {
    self.start();
    answer_unsupported(*self.fake, {Cap::MultiWindow, Cap::AppMenu});
    install_settings_window();
    SettingsAbout about;
    about.acknowledgements = TextSource(std::string("Thanks to all"));
    const auto state = testing::three_titled_groups().with_about(std::move(about)).build();
    register_settings_page("x", std::make_shared<const std::function<core::BoxedPiece()>>(
                                    [] { return std::make_unique<pieces::Label>(TextSource(std::string("Page x"))); }));
    self.build(settings_root_page(state, false));
    loop.run_pending();
    self.fake->emit(self.get("settings_stack"), core::ev::RouteRequested{"about/about/page:x"});
    loop.run_pending();
    const auto window = core::window_node("yat.about");
    ASSERT_TRUE(window);
    const auto pages = self.pages(*window);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(std::ranges::count(self.element_ids(pages[0]), "about_page"), 1) << "the About page";
    EXPECT_EQ(self.texts(pages[1]), std::vector<std::string>{"Page x"});

    // The row on the pushed About page opens its text page on this stack.
    const auto labels = self.of_kind(pages[0], "yat.label");
    const auto row = std::ranges::find_if(
        labels, [&](NodeId label) { return self.props<core::LabelProps>(label)->text == "Acknowledgements"; });
    ASSERT_NE(row, labels.end());
    for (std::optional<NodeId> at = *row; at && self.pages(*window).size() == 2u; at = self.tree->parent(*at)) {
        self.fake->emit(*at, core::ev::Tap{});
        loop.run_pending();
    }
    const auto opened = self.pages(*window);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(self.texts(opened[2]), std::vector<std::string>{"Thanks to all"});
    EXPECT_TRUE(state->page_stack.get_untracked().empty()) << "the settings window's stack is untouched";
}

YAT_LOOP_TEST(SettingsStacksTest, ARouteIntoTheAboutWindowPushesOntoItsOwnStack) {
    const auto state = self.stacked();
    const NodeId root = self.build(settings_root_page(state, false));
    loop.run_pending();
    self.fake->emit(self.get("settings_stack"), core::ev::RouteRequested{"about/page:x"});
    loop.run_pending();
    const auto about = core::window_node("yat.about");
    ASSERT_TRUE(about);
    EXPECT_TRUE(state->page_stack.get_untracked().empty()) << "the window's stack stays at its root";
    EXPECT_TRUE(self.pages(root).empty());
    EXPECT_EQ(self.titles(*about), std::vector<std::string>{settings_page_title(std::string("page:x"))});
    const auto navs = self.of_kind(*about, "yat.nav");
    ASSERT_EQ(navs.size(), 1u);
    self.fake->emit(navs.front(), core::ev::Back{0});
    loop.run_pending();
    EXPECT_TRUE(self.pages(*about).empty());
    self.fake->emit(navs.front(), core::ev::Back{0});  // at the About page: nothing to pop
    loop.run_pending();
    EXPECT_TRUE(self.pages(*about).empty());
    EXPECT_TRUE(core::window_node("yat.about")) << "back at the root leaves the window open";
}

}  // namespace
}  // namespace yat::piece_settings
