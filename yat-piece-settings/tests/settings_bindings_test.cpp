// The settings window's bindings as its instances make them, driven by native
// events: the sidebar reports a chosen group's route before the selection moves
// and never resends its rows for a selection alone; routes that name no group
// leave the selection; and the controls of a row send their enabled state once
// at the build while their value waits for a change.
#include <gtest/gtest.h>

#include "pages_fixture.hpp"
#include "settings_test_support.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/piece_settings/element_ids.hpp"
#include "yat/piece_settings/settings_pages.hpp"
#include "yat/piece_settings/settings_window.hpp"

namespace yat::piece_settings {
namespace {

using testing::PagesTest;

// Adds a log of the navigation menu's updates to the page fixture, whose own lists do not keep
// that type. split() builds the state for the wide window and puts its hook over the fixture's, so
// a test can count row updates apart from selection updates.
class SettingsBindingsTest : public PagesTest {
public:
    std::vector<std::pair<NodeId, core::NavMenuUpdate>> menu_updates;

    State split() {
        start();
        install_settings_window();
        // `next` copies the fixture's answer before the assignment replaces it. Calling through
        // `recording` inside the lambda would come back to this same lambda. The update is copied
        // before `props` is moved on.
        recording->answers.update_props = [this, next = recording->answers.update_props](
                                              NodeId node, core::BoxedProps props, bool relayout) {
            if (const auto* update = props.get<core::NavMenuUpdate>()) menu_updates.emplace_back(node, *update);
            next(node, std::move(props), relayout);
        };
        SettingsBuilder builder = testing::three_titled_groups();
        builder.compact = false;
        return std::move(builder).build();
    }
    // Counts over all nodes, so it suits a tree with a single menu.
    template <class Kind>
    std::size_t menu_updates_of() const {
        std::size_t n = 0;
        for (const auto& [node, update] : menu_updates) n += std::holds_alternative<Kind>(update) ? 1 : 0;
        return n;
    }
};

YAT_LOOP_TEST(SettingsBindingsTest, TheSidebarReportsTheRouteFirstAndKeepsItsRowsForASelection) {
    const auto state = self.split();
    std::vector<std::pair<std::string, std::string>> reports;  // (route, the selection when it was reported)
    // The observer holds references to this test's locals, so it is cleared at the end, before
    // they go.
    core::set_route_observer([&](const std::string& route, const std::optional<std::string>&) {
        reports.emplace_back(route, state->selected_group.get_untracked());
    });
    self.build(settings_split_view(state));
    loop.run_pending();
    const NodeId menu = self.get("nav_menu");
    const NodeId nav = self.get("prefs_nav");
    // The rows sent by the build are the baseline; the selection changes below must not raise it.
    const std::size_t rows_sent = self.menu_updates_of<core::nav_menu_update::Rows>();

    core::reconcile_reported_route();
    // Drops the reports made so far, so that front() is the first one caused by the choice.
    reports.clear();
    // Index 2 is "backup". The observer reads the selection while it is told the route, and must
    // still find "general" there.
    self.fake->emit(menu, core::ev::Selected{2});
    loop.run_pending();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(), (std::pair<std::string, std::string>{"backup", "general"}))
        << "the route is out before the selection moves";
    EXPECT_EQ(state->selected_group.get_untracked(), "backup");
    EXPECT_TRUE(self.find("prefs_group:backup"));
    self.fake->emit(menu, core::ev::Selected{1});
    loop.run_pending();
    state->selected_group.set("general");  // from code
    loop.run_pending();
    EXPECT_TRUE(self.find("prefs_group:general"));
    EXPECT_EQ(self.menu_updates_of<core::nav_menu_update::Rows>(), rows_sent) << "a selection alone sends no rows";

    // A segment that names no group is not the sidebar's: the selection stays.
    self.fake->emit(nav, core::ev::RouteRequested{"nosuch"});
    loop.run_pending();
    // The request for "nosuch" is dropped: neither the selection nor the shown group changes.
    EXPECT_EQ(state->selected_group.get_untracked(), "general");
    EXPECT_TRUE(self.find("prefs_group:general"));
    core::set_route_observer(nullptr);
}

// Runs the same steps for a toggle, a slider and a text field. The signals already hold the values
// the controls are built with, so a value patch at the build would be an extra one.
YAT_LOOP_TEST(PagesTest, ARowsControlSendsItsEnabledStateOnceAtTheBuildAndItsValueOnlyOnAChange) {
    self.start();
    SettingsBuilder builder;
    builder.skip_linked_providers = true;
    const State state = std::move(builder).build();
    auto on = reactive::create_signal(true);
    auto level = reactive::create_signal(2.0);
    auto name = reactive::create_signal(std::string("x"));
    auto allowed = reactive::create_signal(true);
    struct Case {
        const char* name;
        SettingsRowKind kind;
        // `enabled_sent` counts the Enabled parts and `all_sent` every patch of the control's
        // type. Both being 1 proves that the only patch sent was the enabled state.
        std::function<std::size_t(const PagesTest&, NodeId)> enabled_sent;
        std::function<std::size_t(const PagesTest&, NodeId)> all_sent;
    };
    // `marker` is passed for its type alone; its value is not looked at.
    const auto enabled_count = [](auto patches, auto marker) {
        std::size_t n = 0;
        for (const auto& patch : patches) n += std::holds_alternative<decltype(marker)>(patch) ? 1 : 0;
        return n;
    };
    const Case cases[] = {
        {"toggle", kind::Toggle{on},
         [&](const PagesTest& t, NodeId n) {
             return enabled_count(t.sent<core::TogglePatch>(n), core::toggle_patch::Enabled{});
         },
         [](const PagesTest& t, NodeId n) { return t.sent<core::TogglePatch>(n).size(); }},
        {"slider", kind::Slider{level, 0, 10, 1, nullptr},
         [&](const PagesTest& t, NodeId n) {
             return enabled_count(t.sent<core::SliderPatch>(n), core::slider_patch::Enabled{});
         },
         [](const PagesTest& t, NodeId n) { return t.sent<core::SliderPatch>(n).size(); }},
        {"text field", kind::TextField{name, std::nullopt, false},
         [&](const PagesTest& t, NodeId n) {
             return enabled_count(t.sent<core::TextFieldPatch>(n), core::text_field_patch::Enabled{});
         },
         [](const PagesTest& t, NodeId n) { return t.sent<core::TextFieldPatch>(n).size(); }},
    };
    for (const Case& c : cases) {
        SettingsRow row;
        row.label = TextSource(std::string("Title"));
        row.kind = c.kind;
        // All cases share `allowed`, so each must find it true when its row is built.
        row.enabled = pieces::computed([allowed] { return allowed.get(); });
        row.element_id = core::static_element_id(declared_element_id("theme_picker"));
        const NodeId built = self.build(render_settings_row(state, row));
        loop.run_pending();
        // The row and its control are different nodes: patches are counted on the control, while
        // the row is what gets removed.
        const NodeId control = self.get("theme_picker");
        EXPECT_EQ(c.enabled_sent(self, control), 1u) << c.name << ": sent though the node was built enabled";
        EXPECT_EQ(c.all_sent(self, control), 1u) << c.name << ": the value waits for a change";
        allowed.set(true);  // the same state: nothing
        loop.run_pending();
        allowed.set(false);
        loop.run_pending();
        // One from the build and one for the change to false. Writing true over true added none.
        EXPECT_EQ(c.enabled_sent(self, control), 2u) << c.name;
        // Puts the shared signal back for the next case.
        allowed.set(true);
        loop.run_pending();
        // The next case uses the same element id, so this row has to go before get() looks for it
        // again.
        self.tree->remove_node(built);
    }
}

// A weak pointer watches the action while the nodes go and the owner stays, so the release must
// come from removing the nodes and not from disposing a scope.
YAT_LOOP_TEST(PagesTest, RemovingARowsNodesReleasesWhatTheirHandlersHoldWhileTheOwnerLives) {
    self.start();
    SettingsBuilder builder;
    builder.skip_linked_providers = true;
    const State state = std::move(builder).build();
    int runs = 0;
    std::weak_ptr<const std::function<void()>> held;
    NodeId built;
    {
        // The block ends the life of both `action` and `row`, so afterwards the local copies no
        // longer keep the function alive.
        auto action = std::make_shared<const std::function<void()>>([&runs] { ++runs; });
        held = action;
        SettingsRow row;
        row.label = TextSource(std::string("Run"));
        row.kind = kind::Action{action, std::nullopt, std::nullopt, std::nullopt};
        row.element_id = core::static_element_id(declared_element_id("theme_picker"));
        built = self.build(render_settings_row(state, row));
    }
    loop.run_pending();
    self.fake->emit(self.get("theme_picker"), core::ev::Pressed{});
    loop.run_pending();
    EXPECT_EQ(runs, 1);
    // Checked first, because otherwise the expiry below would prove nothing: the action might have
    // been gone before the removal.
    ASSERT_FALSE(held.expired()) << "the button's handler holds the action";
    self.tree->remove_node(built);
    // Drained before the check, so that work left pending by the removal is done too.
    loop.run_pending();
    EXPECT_TRUE(held.expired());
}

}  // namespace
}  // namespace yat::piece_settings
