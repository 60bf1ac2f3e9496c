// The planner from its start: an empty file, a file that cannot be opened and
// Retry, the menu bar's commands, and restarts that keep what was made.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "planner_driver.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/tree_access/with_tree.hpp"

namespace tavrin::e2e {
namespace {

const std::string storage_failed = "Couldn\u2019t open or update the planner database.";

// The kinds and titles of the stored documents, counted.
std::map<std::pair<Kind, std::string>, int> kinds_and_titles(const Documents& documents) {
    std::map<std::pair<Kind, std::string>, int> out;
    for (const auto& [id, document] : documents) ++out[{document.kind, std::string(document.value("title"))}];
    return out;
}

// The titles of the bar's menus and of their items ("" for a separator), as the
// native bar holds them.
std::vector<std::vector<std::string>> menu_titles() {
    std::vector<std::vector<std::string>> out;
    for (const auto& entry : yat::core::menu_bar_snapshot()) {
        const auto* menu = std::get_if<yat::spec::MenuSubmenu>(&entry.value);
        if (!menu) continue;
        std::vector<std::string> titles{menu->title};
        for (const auto& child : menu->children) {
            const auto* item = std::get_if<yat::spec::MenuItem>(&child.value);
            titles.push_back(item ? item->title : "");
        }
        out.push_back(std::move(titles));
    }
    return out;
}

TEST(PlannerStartUp, AnEmptyFileOpensTheWorkspaceWithItsMenus) {
    PlannerHome home;
    run_turn(home, [&](Planner& p) {
        EXPECT_FALSE(p.find("retry_storage"));
        EXPECT_FALSE(p.shows(storage_failed));
        const auto root = yat::core::with_tree([](yat::core::TreeHost& tree) { return tree.frame(tree.main_root()); });
        ASSERT_TRUE(root);
        EXPECT_EQ(root->width, 1220.0);
        EXPECT_EQ(root->height, 800.0);
        // The File and Edit menus lead the bar; the framework's standard menus follow.
        const auto bar = menu_titles();
        ASSERT_GE(bar.size(), 2u);
        EXPECT_EQ(bar[0].front(), "File");
        EXPECT_EQ(bar[1].front(), "Edit");
        EXPECT_TRUE(p.menu_action("n"));
        EXPECT_TRUE(p.menu_action("n", true));
        EXPECT_TRUE(p.menu_action("f"));
    });
    EXPECT_TRUE(std::filesystem::is_regular_file(home.planner_file()));
    EXPECT_TRUE(home.stored_documents().empty());
}

TEST(PlannerStartUp, AnUnusableFileShowsTheFailureUntilRetryOpensIt) {
    PlannerHome home;
    // A directory where the file belongs: no permission bits to lose under root.
    std::filesystem::create_directories(home.planner_file());
    run_turn(home, [&](Planner& p) {
        EXPECT_EQ(p.texts(), (std::vector<std::string>{storage_failed, "Retry"}));
        EXPECT_TRUE(yat::core::menu_bar_snapshot().empty() || !p.menu_action("n")) << "no menus without a planner";
        for (int press = 0; press < 2; ++press) {
            p.click("retry_storage");
            EXPECT_EQ(p.texts(), (std::vector<std::string>{storage_failed, "Retry"})) << press;
            EXPECT_EQ(p.loop().delayed(), 0u) << "no sync loop waits for its tick";
        }
        std::filesystem::remove_all(home.planner_file());
        p.click("retry_storage");
        EXPECT_FALSE(p.find("retry_storage"));
        EXPECT_FALSE(p.shows(storage_failed));
        EXPECT_TRUE(p.menu_action("n")) << "the workspace installs its menus";
        EXPECT_EQ(p.loop().delayed(), 1u) << "one sync loop waits for its tick";
        // Works as any start does: Ctrl+N makes a task in the file just opened.
        p.press_key("n");
    });
    EXPECT_EQ(kinds_and_titles(home.stored_documents()),
              (std::map<std::pair<Kind, std::string>, int>{{{Kind::Task, ""}, 1}}));
}

TEST(PlannerStartUp, CtrlNAndCtrlShiftNCreateAndARestartKeepsEverything) {
    PlannerHome home;
    run_turn(home, [&](Planner& p) {
        p.press_key("n");
        p.press_key("n", true);
        p.press_key("n");
    });
    const Documents first = home.stored_documents();
    EXPECT_EQ(kinds_and_titles(first),
              (std::map<std::pair<Kind, std::string>, int>{{{Kind::Task, ""}, 2}, {{Kind::Note, ""}, 1}}));
    // The restart opens the same file; what it adds joins what was there.
    run_turn(home, [&](Planner& p) {
        EXPECT_FALSE(p.find("retry_storage"));
        p.press_key("n", true);
    });
    const Documents second = home.stored_documents();
    EXPECT_EQ(kinds_and_titles(second),
              (std::map<std::pair<Kind, std::string>, int>{{{Kind::Task, ""}, 2}, {{Kind::Note, ""}, 2}}));
    for (const auto& [id, document] : first) {
        auto kept = second.find(id);
        ASSERT_NE(kept, second.end()) << id;
        EXPECT_EQ(kept->second, document) << id;
    }
}

}  // namespace
}  // namespace tavrin::e2e
