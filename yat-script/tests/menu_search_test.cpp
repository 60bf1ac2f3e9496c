/*
 * Checks which entries of a menu tree a query finds, in what order, and what each match reports.
 * Small builders make the entries of a constant tree in which the same titles recur at several
 * depths, and each action number occurs once there, so a list of numbers identifies both the items
 * found and their order. Most expectations run a query over that tree and compare such lists; the
 * one on role labels searches a small menu bar of its own, and the last compares a whole match.
 */
#include <gtest/gtest.h>

#include "yat/core/menu/menu.hpp"
#include "yat/script/menu/menu_search.hpp"

namespace {

using namespace yat::script;
using yat::spec::MenuEntry;
using yat::spec::MenuItem;
using yat::spec::MenuRole;
using yat::spec::MenuSeparator;
using yat::spec::MenuSubmenu;

MenuEntry item(std::string title, yat::spec::MenuActionId action, std::optional<std::string> id = {},
               std::optional<MenuRole> role = {}, bool enabled = true) {
    MenuItem i;
    i.title = std::move(title);
    i.action = action;
    i.element_id = std::move(id);
    i.role = role;
    i.enabled = enabled;
    return MenuEntry{i};
}

MenuEntry submenu(std::string title, std::vector<MenuEntry> children, bool enabled = true) {
    return MenuEntry{MenuSubmenu{std::move(title), std::move(children), std::nullopt, enabled}};
}

// Nested submenus with the same titles at several depths: an "Export" under
// "File" and another under "File" > "Share", and a disabled "Recent".
const std::vector<MenuEntry> model = {
    item("", 1),
    submenu("File",
            {item("Export", 2, "export_file"), MenuEntry{MenuSeparator{}},
             submenu("Share", {item("Export", 3), item("Beenden", 4, std::nullopt, MenuRole::Quit)}),
             submenu("Recent", {item("Export", 5, std::nullopt, std::nullopt, false)}, false)}),
    submenu("Share", {item("Export", 6)}),
};

// Keeps the order in which the search returns its matches, so the expectations fix that order as
// well as the set.
std::vector<yat::spec::MenuActionId> actions(const MenuQuery& query) {
    std::vector<yat::spec::MenuActionId> found;
    for (const auto& match : find_menu_items(model, query)) found.push_back(match.action);
    return found;
}

using Ids = std::vector<yat::spec::MenuActionId>;

// Matches come in menu order, going down into a submenu before moving on to the entry after it,
// and a disabled item such as 5 is still found. An element id that no item has finds nothing, even
// where the title alone would match. A command id works through the item's role: "yat_quit" finds
// item 4, although its title is "Beenden" and not "Quit".
TEST(MenuSearchTest, ByTitleIdAndCommand) {
    EXPECT_EQ(actions({.title = "Export"}), (Ids{2, 3, 5, 6}));
    // The first entry of the tree has an empty title, so this shows that an empty query does not
    // match it.
    EXPECT_EQ(actions({.title = ""}), Ids{});
    EXPECT_EQ(actions({.title = "export"}), Ids{});  // exact bytes, no case folding
    EXPECT_EQ(actions({.title = "Export", .element_id = "export_file"}), (Ids{2}));
    EXPECT_EQ(actions({.title = "Export", .element_id = "other"}), Ids{});
    EXPECT_EQ(actions({.title = "Quit", .command_id = "yat_quit"}), (Ids{4}));
    EXPECT_EQ(actions({.title = "", .command_id = "yat_close"}), Ids{});
}

// A role item with no title of its own is found by the label the menu shows.
TEST(MenuSearchTest, UntitledRoleItemsMatchTheirShownLabel) {
    const std::vector<MenuEntry> bar = {
        submenu("File", {item("", 7, std::nullopt, MenuRole::Preferences), item("", 8, std::nullopt, MenuRole::Quit)})};
    const auto found = [&](std::string_view title) {
        Ids ids;
        for (const auto& match : find_menu_items(bar, {.title = title})) ids.push_back(match.action);
        return ids;
    };
    EXPECT_EQ(found(yat::core::menu_role_shown_label(MenuRole::Preferences)), (Ids{7}));
    EXPECT_EQ(found(yat::core::menu_role_shown_label(MenuRole::Quit)), (Ids{8}));
    EXPECT_EQ(found("Settings"), (Ids{7}));  // no backend named: the Windows word
    EXPECT_EQ(found("yat_preferences"), Ids{});
    EXPECT_EQ(found(""), Ids{});
}

// Each segment carries two spellings and either may match, so {"Datei", "File"} fits the submenu
// "File". The segments are compared with the innermost submenus in order: "Share" alone fits both
// File > Share and the top-level Share, giving 3 and 6. A path with more segments than the item
// has submenus above it cannot match.
TEST(MenuSearchTest, PathsNameTheSubmenusRightAboveTheItem) {
    const std::vector<PathSegment> share = {{"Share", "Teilen"}};
    EXPECT_EQ(actions({.title = "Export", .path = share}), (Ids{3, 6}));
    const std::vector<PathSegment> localized = {{"Datei", "File"}, {"Teilen", "Share"}};
    EXPECT_EQ(actions({.title = "Export", .path = localized}), (Ids{3}));
    const std::vector<PathSegment> wrong_order = {{"Share", "Share"}, {"File", "File"}};
    EXPECT_EQ(actions({.title = "Export", .path = wrong_order}), Ids{});
    const std::vector<PathSegment> too_deep = {{"x", "x"}, {"File", "File"}, {"Share", "Share"}};
    EXPECT_EQ(actions({.title = "Export", .path = too_deep}), Ids{});

    // The query names only "Recent", yet the match lists the whole way down from the top. Its
    // second field is false here, where both the item and its submenu are disabled.
    const auto matches = find_menu_items(model, {.title = "Export", .path = std::vector<PathSegment>{{"Recent", "Recent"}}});
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0], (MenuMatch{5, false, {"File", "Recent"}}));
}

}  // namespace
