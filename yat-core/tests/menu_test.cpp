/*
 * Checks how menu actions are numbered, run and removed, and how a menu bar is adjusted before the
 * host receives it. A test registers handlers, puts the returned ids into items and passes the bar
 * to set_menu_bar(); it then looks at menu_bar_snapshot() or at the bars caught through a replaced
 * host answer. Some cases write ids straight into window_group() or menu_group(), because the bar
 * code reads its reserved ids and counters from there. Composed and default menus are checked on
 * the values returned, without installing them.
 */
#include <gtest/gtest.h>

#include "core_state.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/menu/menu_registry.hpp"
#include "yat/core/testing/core_test.hpp"
#include "yat/reactive/reactive.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::core {
namespace {

using spec::MenuItem;
using spec::MenuSeparator;
using spec::MenuSubmenu;
using testing::CoreTest;
using Bar = std::vector<MenuEntry>;

class Menus : public CoreTest {};

// An action of 0 stands for an item with no id yet. If such an item has a role, the bar code can
// bind the matching id to it.
MenuEntry item(std::string title, MenuActionId action, std::optional<MenuRole> role = std::nullopt) {
    MenuItem i;
    i.title = std::move(title);
    i.action = action;
    i.role = role;
    return {std::move(i)};
}
MenuEntry submenu(std::string title, Bar children, std::optional<StandardMenu> standard = std::nullopt) {
    return {MenuSubmenu{std::move(title), std::move(children), standard}};
}
MenuEntry separator() { return {MenuSeparator{}}; }

YAT_CORE_TEST(Menus, ActionIdsStartAtOneAndSkipZero) {
    EXPECT_EQ(register_menu_action([] {}), 1u);
    EXPECT_EQ(register_menu_action([] {}), 2u);
    // Puts the counter at the largest 64-bit value, so the id after it would wrap to 0. As 0 means
    // no action, the counter goes on to 1 instead.
    menu_group().next_menu_action_id = ~std::uint64_t{0};
    EXPECT_EQ(register_menu_action([] {}), ~std::uint64_t{0});
    EXPECT_EQ(next_action_id(), 1u);
}

YAT_CORE_TEST(Menus, PerformRunsTheHandlerInABatchOrWarns) {
    auto count = reactive::create_signal(0);
    std::vector<int> seen;
    // The effect runs once on creation, which is where the leading 0 in the expected list comes
    // from.
    reactive::create_effect([&] { seen.push_back(count.get()); });
    const auto id = register_menu_action([&] {
        count.set(1);
        count.set(2);  // one batch: the effect sees only the last value
    });
    perform_menu_action(id);
    EXPECT_EQ(seen, (std::vector<int>{0, 2}));

    yat::testing::LogCapture log;
    // Takes the event route instead of calling perform_menu_action() directly. No handler has the
    // id 999, so the outcome is one warning and nothing runs.
    post_event(CoreEvent::untargeted, ev::ActionInvoked{999});
    EXPECT_EQ(log.count("menu action 999 has no handler — the build that registered it was disposed"), 1u);
}

YAT_CORE_TEST(Menus, OwnedActionsGoWithTheirScope) {
    const auto scope = reactive::create_child_scope();
    // The registration belongs to the scope made current by with_owner(), so disposing of that
    // scope removes the handler. The plain registration below has no such tie and outlives it.
    const auto id = reactive::with_owner(scope, [] { return register_owned_menu_action([] {}); });
    const auto kept = register_menu_action([] {});
    EXPECT_TRUE((menu_action_handler(id) != nullptr));
    reactive::dispose_scope(scope);
    EXPECT_FALSE((menu_action_handler(id) != nullptr));
    EXPECT_TRUE((menu_action_handler(kept) != nullptr));
}

YAT_CORE_TEST(Menus, ABarDifferingOnlyInIdsKeepsTheNativeIds) {
    std::vector<Bar> sent;
    // Every bar that reaches the host is stored here, so the size of sent tells how often the
    // native menu was replaced.
    self.host->answers.set_menu_bar = [&](std::vector<MenuEntry> entries) { sent.push_back(std::move(entries)); };
    std::vector<std::string> ran;
    const auto first = register_menu_action([&] { ran.push_back("first"); });
    set_menu_bar({submenu("App", {item("Go", first)})});
    ASSERT_EQ(sent.size(), 1u);

    const auto second = register_menu_action([&] { ran.push_back("second"); });
    // Same titles, new id: the host keeps the old bar, so the new handler has to move under the id
    // the host already holds. That is why performing first runs the second handler and the
    // snapshot still shows first.
    set_menu_bar({submenu("App", {item("Go", second)})});
    EXPECT_EQ(sent.size(), 1u) << "nothing visible changed";
    perform_menu_action(first);  // the id the native menu holds
    EXPECT_EQ(ran, std::vector<std::string>{"second"});
    EXPECT_EQ(menu_bar_snapshot(), (Bar{submenu("App", {item("Go", first)})}));

    // A changed title is sent, and the replaced bar's unused actions go.
    const auto third = register_menu_action([] {});
    set_menu_bar({submenu("App", {item("Went", third)})});
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_FALSE((menu_action_handler(first) != nullptr));
    EXPECT_TRUE((menu_action_handler(third) != nullptr));
}

YAT_CORE_TEST(Menus, ReservedIdsSurviveABarChange) {
    auto& windows = window_group();
    // An id noted in window_group() is reserved, so it has to outlive bar changes even though
    // neither bar below names it.
    windows.about_action = register_menu_action([] {});
    const auto cut = builtin_action(0);
    // Asking again for the same code gives the same id, so bars built at different times agree on
    // it.
    EXPECT_EQ(builtin_action(0), cut);
    EXPECT_NE(builtin_toggle_action(false), builtin_toggle_action(true));
    set_menu_bar({submenu("Edit", {item("", cut, MenuRole::Cut)}), submenu("Help", {}, StandardMenu::Help)});
    // No item uses cut any more after this. An ordinary action would be dropped at this point, as
    // the replaced bar's actions are in the test above; a built-in one stays.
    set_menu_bar({submenu("Other", {})});
    EXPECT_TRUE((menu_action_handler(cut) != nullptr));
    EXPECT_TRUE((menu_action_handler(windows.about_action) != nullptr));
}

YAT_CORE_TEST(Menus, BuiltInActionsForwardToTheInstalledHandlers) {
    // The code 4 is refused with a panic, so no id is handed out for a command that the edit
    // handler could not be given.
    EXPECT_THROW(builtin_action(4), Panic);
    const auto paste = builtin_action(2);
    const auto undo = builtin_toggle_action(false), redo = builtin_toggle_action(true);
    EXPECT_EQ(builtin_action(2), paste);
    perform_menu_action(paste);  // nothing installed: nothing happens
    // The false result tells the caller that no handler was there to run.
    EXPECT_FALSE(try_invoke_undo(false));

    std::vector<std::string> seen;
    auto log = [&](std::string name) {
        return std::make_shared<const std::function<void(std::uint8_t)>>(
            [&seen, name](std::uint8_t code) { seen.push_back(name + std::to_string(code)); });
    };
    // A handler that replaces itself while it runs.
    set_edit_command_handler(std::make_shared<const std::function<void(std::uint8_t)>>([&](std::uint8_t code) {
        seen.push_back("first" + std::to_string(code));
        // This gives up the installed reference to the very function that is running. Whoever
        // calls it needs a shared pointer of its own until the call returns, or the closure would
        // be destroyed while still in use.
        set_edit_command_handler(log("second"));
    }));
    set_undo_handler(log("undo"));
    perform_menu_action(paste);
    perform_menu_action(builtin_action(0));
    perform_menu_action(redo);
    perform_menu_action(undo);
    EXPECT_TRUE(try_invoke_undo(true));
    // Paste passes code 2 to the first handler, which swaps itself out, so code 0 reaches the
    // second. Redo passes 1 and undo passes 0; the direct call with true adds the last 1.
    EXPECT_EQ(seen, (std::vector<std::string>{"first2", "second0", "undo1", "undo0", "undo1"}));
}

YAT_CORE_TEST(Menus, PreferencesAreAddedOrBound) {
    auto& windows = window_group();
    // No handler is registered for 40. Binding only copies the number into the item, so the test
    // needs no real action.
    windows.preferences_action = 40;
    MenuItem prefs;
    prefs.action = 40;
    prefs.role = MenuRole::Preferences;
    prefs.key_equivalent = spec::KeyEquivalent{",", true, false, false, false};

    set_menu_bar({item("Sync", 0)});
    EXPECT_EQ(menu_bar_snapshot(), (Bar{item("Sync", 0), {prefs}})) << "no submenu: at the top level";

    // The new item goes to the end of the first submenu, behind a separator, and File stays empty.
    set_menu_bar({submenu("App", {item("Sync", 0)}), submenu("File", {})});
    EXPECT_EQ(menu_bar_snapshot(), (Bar{submenu("App", {item("Sync", 0), separator(), {prefs}}), submenu("File", {})}));

    // An item that already has the role gets the id where it stands, here in the second submenu.
    // It keeps its own title and gains no key equivalent, and App receives no second Preferences
    // item.
    set_menu_bar({submenu("App", {}), submenu("File", {item("Settings", 0, MenuRole::Preferences)})});
    EXPECT_EQ(menu_bar_snapshot(),
              (Bar{submenu("App", {}), submenu("File", {item("Settings", 40, MenuRole::Preferences)})}));
}

YAT_CORE_TEST(Menus, AboutGoesIntoTheHelpMenu) {
    std::vector<Bar> sent;
    self.host->answers.set_menu_bar = [&](std::vector<MenuEntry> entries) { sent.push_back(std::move(entries)); };
    set_menu_bar({submenu("App", {})});
    window_group().about_action = 50;
    // The id was written after the bar had been set, so the bar has to be worked through again
    // before the id can have any effect.
    refresh_menu_bar();
    EXPECT_EQ(menu_bar_snapshot(), (Bar{submenu("App", {})})) << "no Help menu: left to the composition";

    // No StandardMenu value is passed for this submenu, so its title is enough to mark it as the
    // Help menu.
    set_menu_bar({submenu("App", {}), submenu("Help", {})});
    EXPECT_EQ(menu_bar_snapshot(), (Bar{submenu("App", {}), submenu("Help", {item("", 50, MenuRole::About)})}));

    // Binding a newly registered id to an item that had none reaches the native menu.
    window_group().updates_action = 60;
    set_menu_bar({submenu("Help", {item("", 0, MenuRole::CheckForUpdates)})});
    const auto before = sent.size();
    window_group().updates_action = 61;
    set_menu_bar({submenu("Help", {item("", 0, MenuRole::About), item("", 0, MenuRole::CheckForUpdates)})});
    window_group().about_action = 0;
    window_group().updates_action = 0;
    set_menu_bar({submenu("Help", {item("", 0, MenuRole::About), item("", 0, MenuRole::CheckForUpdates)})});
    // Both later calls send a bar: one for the pair of items, and one when their ids fall back to
    // 0. Losing an id counts as a change, unlike a swap between two ids on an item that looks the
    // same.
    EXPECT_EQ(sent.size(), before + 2);
}

YAT_CORE_TEST(Menus, ARefreshThatOnlyBindsAnIdIsSent) {
    std::vector<Bar> sent;
    self.host->answers.set_menu_bar = [&](std::vector<MenuEntry> entries) { sent.push_back(std::move(entries)); };
    set_menu_bar({submenu("App", {item("", 0, MenuRole::Preferences)})});
    window_group().preferences_action = 70;
    refresh_menu_bar();
    // Only the id differs, 0 against 70, yet a second bar goes out. The host had no id for this
    // item, so there was none under which the handler could be kept.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent.back(), (Bar{submenu("App", {item("", 70, MenuRole::Preferences)})}));
}

YAT_CORE_TEST(Menus, ComposedBarsFollowTheStyle) {
    auto titles = [](const Bar& bar) {
        std::vector<std::string> out;
        // std::get throws if a top-level entry is anything but a submenu, so a stray item in a
        // composed bar also fails the test.
        for (const auto& e : bar) out.push_back(std::get<MenuSubmenu>(e.value).title);
        return out;
    };
    // The ampersand and the trailing space do not keep this title from being recognised as Edit,
    // so no default Edit menu is added.
    auto app_edit = submenu("&Edit ", {item("Mine", 3)});
    auto bar = compose_menu_bar(MenuBarStyle::Style3, {submenu("App", {}), app_edit,
                                                       submenu("Win", {}, StandardMenu::Window)});
    // Edit and View lead, the application's own App follows, and Help and the menu tagged Window
    // close the bar. View and Help were not passed in and are generated.
    EXPECT_EQ(titles(bar), (std::vector<std::string>{"&Edit ", "View", "App", "Help", "Win"}));
    EXPECT_EQ(bar[0], app_edit) << "the application's Edit menu, unchanged";
    EXPECT_EQ(std::get<MenuSubmenu>(bar[1].value).children, (Bar{item("", full_screen_action(), MenuRole::FullScreen)}));
    EXPECT_EQ(std::get<MenuSubmenu>(bar[3].value).children, (Bar{item("", 0, MenuRole::About)}));

    // Here the tag alone makes Mine the Edit menu, whatever its title says. The generated Help
    // menu is empty in this style, whereas Style3 put an About item into it.
    bar = compose_menu_bar(MenuBarStyle::Style0, {submenu("Mine", {}, StandardMenu::Edit)});
    EXPECT_EQ(titles(bar), (std::vector<std::string>{"Mine", "View", "Help"}));
    EXPECT_TRUE(std::get<MenuSubmenu>(bar[2].value).children.empty());

    auto edit = default_standard_menu(StandardMenu::Edit, MenuBarStyle::Style3);
    ASSERT_TRUE(edit);
    EXPECT_EQ(std::get<MenuSubmenu>(edit->value).children.size(), 8u);
    // A kind can have no default, as File has none here, so callers must test the result before
    // using it.
    EXPECT_FALSE(default_standard_menu(StandardMenu::File, MenuBarStyle::Style3));
    EXPECT_EQ(menu_role_label_key(MenuRole::CheckForUpdates), "yat_check_for_updates");
}

TEST(StandardMenus, BuiltForEachKindInOrderSkippingNone) {
    const StandardMenu kinds[] = {StandardMenu::Help, StandardMenu::File, StandardMenu::Edit};
    // A kind for which the builder returns nullopt leaves no gap. The rest keep the order of
    // kinds, so Help stays ahead of Edit.
    const auto menus = standard_menus_for_kinds(kinds, [](StandardMenu kind) -> std::optional<MenuEntry> {
        if (kind == StandardMenu::File) return std::nullopt;
        return submenu(kind == StandardMenu::Help ? "Help" : "Edit", {});
    });
    EXPECT_EQ(menus, (Bar{submenu("Help", {}), submenu("Edit", {})}));
}

YAT_CORE_TEST(Menus, MenuElementIdsAreCollectedByName) {
    MenuItem keyed;
    keyed.element_id = "yat_menu_item:3";
    MenuItem plain;
    plain.element_id = "sync_now";
    std::vector<std::string> ids;
    // The part from the colon on is cut off, so yat_menu_item:3 yields yat_menu_item. Submenus are
    // searched too, while the separator and the item without an element id add nothing.
    collect_menu_element_ids(Bar{{keyed}, submenu("S", {separator(), {plain}, item("x", 0)})}, ids);
    EXPECT_EQ(ids, (std::vector<std::string>{"yat_menu_item", "sync_now"}));
}

YAT_CORE_TEST(Menus, LauncherMenuIsSentOnlyWhenThereIsOne) {
    install_launcher_menu({});
    EXPECT_EQ(self.host->count(TreeOp::set_extra_menu), 0u);
    *menu_group().menu_list_c.write() = {item("Open", 5)};
    install_launcher_menu({item("New task", 6)});
    // The count covers the whole test, so the empty install above added no call.
    EXPECT_EQ(self.host->count(TreeOp::set_extra_menu), 1u);
    EXPECT_TRUE(menu_group().menu_bar_shown);
}

}  // namespace
}  // namespace yat::core
