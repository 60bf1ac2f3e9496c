// Launcher shortcuts: the run-time list and link-time lists as menu items, one
// action per route, and what performing it does.
#include <gtest/gtest.h>

#include "core_state.hpp"
#include "yat/core/menu/menu_registry.hpp"
#include "yat/core/shortcuts/shortcuts.hpp"
#include "yat/core/testing/core_test.hpp"
#include "yat/core/urls/open_urls.hpp"
#include "yat/localization/translate.hpp"
#include "yat/spec/pending_link.hpp"

namespace yat::core {
namespace {

class Shortcuts : public testing::CoreTest {};

std::size_t registered_actions() { return menu_group().menu_actions.read()->size(); }

// Throws std::bad_variant_access when the entry holds something other than a menu item, which
// fails the calling test.
const spec::MenuItem& item(const spec::MenuEntry& entry) { return std::get<spec::MenuItem>(entry.value); }

YAT_CORE_TEST(Shortcuts, NoShortcutsGiveNoEntriesAndNoActions) {
    EXPECT_TRUE(link_time_shortcuts().empty()) << "this program declares none";
    EXPECT_TRUE(launcher_shortcut_entries().empty());
    // Listing comes before this check, so it also shows that asking for the entries of an empty
    // list binds nothing.
    EXPECT_EQ(registered_actions(), 0u);
}

YAT_CORE_TEST(Shortcuts, RunTimeFirstThenLinkTimeOneActionPerRoute) {
    static constexpr LauncherShortcut library_a[] = {{"inbox", "shortcut_inbox"}};
    static constexpr LauncherShortcut library_b[] = {{"new-task", "shortcut_new"}, {"today", "shortcut_today"}};
    static constexpr LauncherShortcutList table[] = {library_a, {}, library_b};
    // The lists hold 1, 0 and 2 shortcuts. They are joined in table order, so index 1 is the first
    // entry of `library_b`.
    const std::vector<LauncherShortcut> link_time = concat_shortcut_lists(table);
    ASSERT_EQ(link_time.size(), 3u) << "an empty list contributes nothing";
    EXPECT_EQ(link_time[1].route, "new-task");

    add_launcher_shortcut("new-task", "Write a task");
    // An empty route is accepted and still gets a menu entry; only performing it has no effect, as
    // the last test shows.
    add_launcher_shortcut("", "Nowhere");
    const std::vector<RuntimeShortcut> runtime = *shortcut_group().launcher_shortcuts.read();
    const auto entries = launcher_shortcut_items(runtime, link_time);
    // Two run-time entries come first, then three link-time ones: new-task, the empty route,
    // inbox, new-task, today.
    ASSERT_EQ(entries.size(), 5u);

    EXPECT_EQ(item(entries[0]).title, "Write a task") << "a run-time title is used unchanged";
    EXPECT_EQ(item(entries[0]).element_id, "\tshortcut:new-task");
    EXPECT_EQ(item(entries[2]).title, localization::translate("shortcut_inbox")) << "a link-time title is translated";
    // Entry 0 comes from the run-time list and entry 3 from `library_b`. Both stay listed, but the
    // route alone decides the element id and the action.
    EXPECT_EQ(item(entries[3]).element_id, item(entries[0]).element_id) << "the same route twice";
    EXPECT_EQ(item(entries[3]).action, item(entries[0]).action);
    for (const auto& entry : entries) {
        const spec::MenuItem& it = item(entry);
        EXPECT_TRUE(it.enabled);
        EXPECT_FALSE(it.key_equivalent || it.image || it.check_state || it.role) << it.title;
        EXPECT_NE(it.action, 0u);
    }
    // Five entries share four routes: new-task, the empty one, inbox and today.
    EXPECT_EQ(registered_actions(), 4u) << "one action per distinct route";
    (void)launcher_shortcut_items(runtime, link_time);
    EXPECT_EQ(registered_actions(), 4u) << "listing again binds nothing new";
}

YAT_CORE_TEST(Shortcuts, PerformingAnActionQueuesItsRoute) {
    std::vector<std::string> opened;
    // Records each URL it is offered and declines only the last one, which therefore stays pending
    // after the drain and has to be taken at the end.
    add_url_handler(std::make_shared<const std::function<bool(const std::string&)>>([&](const std::string& url) {
        opened.push_back(url);
        return url != "tavrin://myday";
    }));
    add_launcher_shortcut("new-task", "New task");
    add_launcher_shortcut("", "Nowhere");
    const auto entries = launcher_shortcut_entries();
    ASSERT_EQ(entries.size(), 2u);
    // Asking by route gives the action the listing already bound, not a second one.
    EXPECT_EQ(shortcut_action("new-task"), item(entries[0]).action);

    (*menu_action_handler(item(entries[0]).action))();
    (*menu_action_handler(item(entries[1]).action))();
    (*menu_action_handler(shortcut_action("tavrin://myday")))();
    // Performing an action only queues its route. The handler runs here, and sees the routes in
    // the order they were performed.
    drain_open_urls();
    EXPECT_EQ(opened, (std::vector<std::string>{"new-task", "tavrin://myday"})) << "the empty route is ignored";
    (void)spec::take_pending_link();  // the route nobody took; process-wide
}

}  // namespace
}  // namespace yat::core
