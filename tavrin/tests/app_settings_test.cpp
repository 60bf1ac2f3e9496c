// The planner's settings window end to end over the in-memory toolkit: the
// Preferences command, the groups and about record it shows, and a theme chosen
// there kept across a restart.
#include <gtest/gtest.h>

#include "tavrin/app.hpp"
#include "tavrin/catalog.hpp"
#include "tree_queries.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/run/run.hpp"
#include "yat/core/testing/core_test.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/piece_orbel/feed/feed_state.hpp"
#include "yat/piece_settings/settings_registry.hpp"
#include "yat/piece_settings/settings_window.hpp"
#include "yat/pieces/menus/app_menu.hpp"
#include "yat/preferences/file_store.hpp"
#include "yat/preferences/typed_preference.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/temp_dir.hpp"

namespace tavrin {
namespace {

using yat::core::testing::FakeBackend;
using yat::testing::EnvGuard;

class AppSettingsTest : public yat::core::testing::CoreTest {
public:
    AppSettingsTest() { install_host = false; }
    yat::testing::TempDir data;
};

using testing::find_id;
using testing::shown_texts;

// The action of the menu bar's item with the role, with its key.
std::optional<std::pair<yat::core::MenuActionId, std::string>> item_with_role(
    const std::vector<yat::spec::MenuEntry>& entries, yat::spec::MenuRole role) {
    for (const auto& entry : entries) {
        if (const auto* item = std::get_if<yat::spec::MenuItem>(&entry.value)) {
            if (item->role == role)
                return std::pair(item->action, item->key_equivalent ? item->key_equivalent->key : std::string());
        } else if (const auto* sub = std::get_if<yat::spec::MenuSubmenu>(&entry.value)) {
            if (auto found = item_with_role(sub->children, role)) return found;
        }
    }
    return std::nullopt;
}

// Runs the planner once over a fake toolkit; `while_shown` runs inside its loop.
void run_once(const std::function<void(FakeBackend&)>& while_shown) {
    // The maker's feed asks no name of any resolver here.
    yat::piece_orbel::FeedSurroundings feed = yat::piece_orbel::default_feed_surroundings();
    feed.endpoint = "https://127.0.0.1:1/api/v1/apps.json";
    yat::piece_orbel::set_feed_surroundings(std::move(feed));
    auto fake_box = std::make_unique<FakeBackend>();
    FakeBackend* fake = fake_box.get();
    fake->message_loop = [&] {
        while_shown(*fake);
        yat::core::quit_app();
    };
    run_planner(std::move(fake_box));
    yat::pieces::withdraw_app_menu(yat::pieces::app_menu_slot());
    if (yat::core::tree_installed()) yat::core::uninstall_tree();
}

TEST_F(AppSettingsTest, PreferencesOpenTheSettingsAndKeepTheTheme) {
    EnvGuard data_dir("YAT_DATA_DIR", data.path().string());
    EnvGuard prefs_dir("YAT_PREFS_DIR", (data.path() / "prefs").string());
    EnvGuard walkthrough("TAVRIN_WALKTHROUGH", "1");
    EnvGuard theme("YAT_THEME", std::nullopt);
    run([&](yat::reactive::testing::ManualLoop& loop) {
        run_once([&](FakeBackend& fake) {
            loop.run_pending();
            const auto item = item_with_role(yat::core::menu_bar_snapshot(), yat::spec::MenuRole::Preferences);
            ASSERT_TRUE(item);
            EXPECT_EQ(item->second, ",");
            yat::core::perform_menu_action(item->first);
            loop.run_pending();
            ASSERT_TRUE(yat::core::window_node("yat.preferences"));
            const auto state = yat::piece_settings::current_settings_state();
            ASSERT_TRUE(state);
            std::vector<std::string> groups;
            for (const auto& group : state->groups) groups.push_back(group.id);
            EXPECT_EQ(groups, (std::vector<std::string>{"general", "orbel"}));
            ASSERT_TRUE(state->about);
            EXPECT_EQ(state->about->version, "1.0.2");
            EXPECT_EQ(state->about->build, "63");
            const auto picker = find_id("theme_picker");
            ASSERT_TRUE(picker);
            ASSERT_TRUE(find_id("language_picker"));
            fake.emit(*picker, yat::core::ev::Selected{1});  // dark
            loop.run_pending();

            // The about page shows the version and build.
            ASSERT_TRUE(yat::piece_settings::show_settings_group("about"));
            loop.run_pending();
            const auto texts = shown_texts();
            for (std::string_view shown : {"Version \u20681.0.2\u2069 (63)", "Website"})
                EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << ::testing::PrintToString(texts);
        });
        EXPECT_EQ(yat::preferences::FileStore{}.get("yat.appearance"), "dark");
    });
    // A restart on a fresh thread: the stored theme is the picker's choice again.
    run([&](yat::reactive::testing::ManualLoop& loop) {
        run_once([&](FakeBackend&) {
            loop.run_pending();
            EXPECT_EQ(yat::preferences::APPEARANCE.signal().get_untracked(), yat::spec::Appearance::Dark);
        });
    });
}

}  // namespace
}  // namespace tavrin
