// The workspace sidebar as the split view flattens it: sections, list grouping and
// order, tags, badges following the documents, the settings item and the choice of
// the content column.
#include <gtest/gtest.h>

#include "accounts_fixture.hpp"
#include "fixtures.hpp"
#include "tavrin/navigation/sidebar.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/piece_settings/settings_registry.hpp"
#include "yat/pieces/leaves/empty_piece.hpp"
#include "yat/pieces/nav/nav_columns.hpp"
#include "yat/pieces/nav/sidebar_entries.hpp"

namespace tavrin {
namespace {

using testing::id_of;
using testing::make_document;
using yat::pieces::SidebarEntry;

// Reads the sidebar as a flat list of headers and items, the form in which the split view shows
// it. `entries` builds the sections from the scene and flattens them anew on each call, so a test
// changes documents first and then takes a fresh list. `lines` and `badge_of` turn that list into
// text for comparison. The remaining tests cover the optional settings item, the bindings that
// read and write the scene's view and selection, and the view keys that replace the item list.
class SidebarTest : public yat::core::testing::TreeFixture, public testing::AccountsSetup {
public:
    // The sidebar's entries as the split view would show them now.
    static std::vector<SidebarEntry> entries(const Scene& scene,
                                             std::optional<yat::pieces::NavItem> settings = std::nullopt) {
        // The tool pages are empty pieces because the tests look at the entries alone, not at what
        // an entry opens.
        auto none = [] { return yat::pieces::empty_piece(); };
        auto rows = yat::pieces::make_nav_rows(workspace_sections(scene, ToolPages{none, none}, std::move(settings)));
        return yat::pieces::nav_sidebar_entries(yat::pieces::nav_flatten_rows(*rows));
    }
    // "key title [badge]" per entry, headers as "# title".
    static std::vector<std::string> lines(const std::vector<SidebarEntry>& list) {
        std::vector<std::string> out;
        for (const SidebarEntry& e : list) {
            // Headers are handled first because `item_id` is dereferenced without a check for
            // everything that follows.
            if (e.is_header()) {
                out.push_back("# " + e.title);
                continue;
            }
            std::string line = *e.item_id + " " + e.title;
            // A missing badge and an empty one give the same line: "inbox Inbox" for either,
            // "inbox Inbox [1]" with a count.
            if (e.badge && !e.badge->empty()) line += " [" + *e.badge + "]";
            out.push_back(line);
        }
        return out;
    }
    static std::string badge_of(const std::vector<SidebarEntry>& list, const std::string& id) {
        for (const SidebarEntry& e : list)
            if (e.item_id == id) return e.badge.value_or("");
        // Tells an item that is not in the list from one whose badge is empty, which answers "".
        // Headers cannot match, because an unset `item_id` equals no string.
        return "<none>";
    }
};

// The order is part of the expectation. Other tests copy this list and change it by position, 1
// being the inbox and 5 all open items, so a new view here shifts those positions.
const std::vector<std::string> workspace_lines = {
    "# Workspace",       "inbox Inbox", "today My Day",        "planned Scheduled", "starred Important",
    "all All open items", "notes Notes", "completed Completed", "trash Trash"};

YAT_CORE_TEST(SidebarTest, AnEmptyPlannerShowsTheViewsAndTools) {
    const Scene scene = self.open_scene();
    std::vector<std::string> expected = workspace_lines;
    // A planner without documents has no list or tag sections at all, not even empty headers.
    expected.insert(expected.end(), {"# Tools", "organize Manage lists and groups", "servers Sync servers"});
    const auto list = self.entries(scene);
    EXPECT_EQ(self.lines(list), expected);
    // Entry 0 is the "Workspace" header, so entry 1 is the inbox.
    EXPECT_EQ(list[1].symbol, smart_view_style("inbox").symbol);
    EXPECT_EQ(list[1].tint, smart_view_style("inbox").tint);
    EXPECT_EQ(list.back().symbol, "cloud");
}

YAT_CORE_TEST(SidebarTest, ListsStandUnderTheirGroupsInTitleOrder) {
    const Scene scene = self.open_scene();
    using F = std::initializer_list<std::pair<std::string, std::string>>;
    // Documents are put in directly, not created through the scene, so that their ids are fixed.
    // The order of groups with equal titles and the expected lines both depend on those ids.
    auto put = [&](char id, Kind kind, F fields) { scene.put_document(make_document(id, kind, fields)); };
    put('1', Kind::Group, {{"title", "Zeta"}});
    // Two groups share the title "Alpha". They must stay two sections, and with the titles equal,
    // id '2' comes before id '3'.
    put('2', Kind::Group, {{"title", "Alpha"}});
    put('3', Kind::Group, {{"title", "Alpha"}});
    // A group in the trash gets no header, and its list 'd' moves to the ungrouped bucket.
    put('4', Kind::Group, {{"title", "Beta"}, {"trash", "1"}});
    // This group has the same title as the bucket for ungrouped lists, so two "Lists" headers are
    // expected, the bucket's first.
    put('5', Kind::Group, {{"title", "Lists"}});
    // The group's only list, '7', is in the trash, so nothing is left to show under it and its
    // header is absent.
    put('6', Kind::Group, {{"title", "Empty"}});
    put('a', Kind::List, {{"title", "in zeta"}, {"parent", id_of('1')}, {"color", "rose"}});
    put('b', Kind::List, {{"title", "in alpha 3"}, {"parent", id_of('3')}});
    put('c', Kind::List, {{"title", "in alpha 2"}, {"parent", id_of('2')}});
    put('d', Kind::List, {{"title", "trashed group"}, {"parent", id_of('4')}});
    put('e', Kind::List, {{"title", "no parent"}});
    put('f', Kind::List, {{"title", "named lists"}, {"parent", id_of('5')}});
    put('7', Kind::List, {{"title", "trashed"}, {"parent", id_of('6')}, {"trash", "1"}});
    put('8', Kind::List, {{"title", ""}, {"parent", testing::fmt_id(12345)}});  // parent names nothing
    // Only a group counts as a parent. This one is a task, so the list is treated like one without
    // a parent, even though the id names a real document.
    put('9', Kind::List, {{"title", "task parent"}, {"parent", id_of('0')}});
    put('0', Kind::Task, {{"title", "a task"}});

    std::vector<std::string> expected = workspace_lines;
    // The one open task accounts for both counts. The groups and lists put in above add nothing to
    // them.
    expected[1] = "inbox Inbox [1]";
    expected[5] = "all All open items [1]";
    const std::vector<std::string> lists = {
        "# Alpha",         id_of('c') + " in alpha 2",    "# Alpha",    id_of('b') + " in alpha 3",
        "# Lists",         id_of('8') + " Untitled list", id_of('e') + " no parent", id_of('9') + " task parent",
        id_of('d') + " trashed group",                    "# Lists",    id_of('f') + " named lists",
        "# Zeta",          id_of('a') + " in zeta"};
    expected.insert(expected.end(), lists.begin(), lists.end());
    expected.insert(expected.end(), {"# Tools", "organize Manage lists and groups", "servers Sync servers"});
    const auto list = self.entries(scene);
    EXPECT_EQ(self.lines(list), expected);
    // The ungrouped bucket's header is "group-" alone; a list's tint follows its colour.
    std::vector<std::string> header_keys;
    for (const SidebarEntry& e : list)
        if (e.is_header() && e.section_id && e.section_id->starts_with("group-")) header_keys.push_back(*e.section_id);
    // The keys hold the group's id, so sections with equal titles stay distinct. The sequence also
    // fixes the order: Alpha '2', Alpha '3', the bucket, the group named "Lists", then Zeta.
    EXPECT_EQ(header_keys, (std::vector<std::string>{"group-" + id_of('2'), "group-" + id_of('3'), "group-",
                                                     "group-" + id_of('5'), "group-" + id_of('1')}));
    // The lines compared above already prove that list 'a' is present, so this loop does reach its
    // checks.
    for (const SidebarEntry& e : list)
        if (e.item_id == id_of('a')) {
            EXPECT_EQ(e.tint, color_rgb("rose"));
            EXPECT_EQ(e.symbol, "stack");
        }
}

YAT_CORE_TEST(SidebarTest, TagsInUseOnLiveDocumentsOnce) {
    const Scene scene = self.open_scene();
    // Of the five tags below, three are shown. "work" is on two documents but listed once, "off"
    // has the value 0 and so is not in use, and "gone" is only on a document in the trash. The
    // rest come out by name: errand, home, work.
    scene.put_document(make_document('1', Kind::Task, {{"tag:work", "1"}, {"tag:home", "1"}}));
    scene.put_document(make_document('2', Kind::Note, {{"tag:work", "1"}, {"tag:off", "0"}}));
    scene.put_document(make_document('3', Kind::Task, {{"tag:gone", "1"}, {"trash", "1"}}));
    scene.put_document(make_document('4', Kind::Note, {{"tag:errand", "1"}}));
    std::vector<std::string> shown;
    bool in_tags = false;
    for (const SidebarEntry& e : self.entries(scene)) {
        // The flag is set anew at each header, so collecting starts at "Tags", includes that
        // header, and stops at the next one.
        if (e.is_header()) in_tags = e.title == "Tags";
        if (in_tags) shown.push_back(e.is_header() ? "# " + e.title : *e.item_id + " " + e.title + " " + *e.symbol);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"# Tags", "tag:errand errand tag", "tag:home home tag",
                                               "tag:work work tag"}));
}

YAT_CORE_TEST(SidebarTest, BadgesMoveWithDoneAndTrash) {
    const Scene scene = self.open_scene();
    const auto id = scene.create_item(Kind::Task, "one", "");
    ASSERT_TRUE(id);
    // The steps build on one another, each editing the same task as the last one left it; a null
    // field means checking without an edit.
    struct Step {
        const char* field;
        const char* value;
        std::vector<std::pair<std::string, std::string>> badges;
    };
    // Trash outweighs done. After done=1 and trash=1 the task counts only in the trash, and done=0
    // changes no badge there. Once it is restored, that edit shows: the task is open again and
    // counts in the inbox and in all.
    const std::vector<Step> steps = {
        {nullptr, nullptr, {{"inbox", "1"}, {"all", "1"}, {"completed", ""}, {"trash", ""}}},
        {"done", "1", {{"inbox", ""}, {"all", ""}, {"completed", "1"}, {"trash", ""}}},
        {"trash", "1", {{"inbox", ""}, {"all", ""}, {"completed", ""}, {"trash", "1"}}},
        {"done", "0", {{"inbox", ""}, {"all", ""}, {"completed", ""}, {"trash", "1"}}},
        {"trash", "0", {{"inbox", "1"}, {"all", "1"}, {"completed", ""}, {"trash", ""}}},
    };
    for (const Step& step : steps) {
        if (step.field) {
            ASSERT_TRUE(scene.edit(*id, step.field, step.value));
        }
        const auto list = self.entries(scene);
        for (const auto& [view, badge] : step.badges)
            EXPECT_EQ(self.badge_of(list, view), badge) << (step.field ? step.field : "start") << " " << view;
    }
}

YAT_CORE_TEST(SidebarTest, TheSettingsItemOnlyWithoutAnApplicationMenu) {
    // The tree is made first because the fake backend, whose capability answers are replaced
    // below, comes with it.
    self.make_tree();
    const Scene scene = self.open_scene();
    auto state = std::make_shared<yat::piece_settings::SettingsState>();
    state->title = std::string("Preferences");
    using yat::core::SupportLevel;
    // The item needs two things: the platform must report the capability as unsupported, and the
    // item must be offered. Partial support counts as having it, so the second case shows nothing
    // although the item is offered.
    struct Case {
        SupportLevel level;
        bool offered;
        bool shown;
    };
    for (const Case& c : {Case{SupportLevel::Supported, true, false}, Case{SupportLevel::Partial, true, false},
                          Case{SupportLevel::Unsupported, false, false}, Case{SupportLevel::Unsupported, true, true}}) {
        self.fake->answers.supports = [&](yat::core::Cap) { return c.level; };
        auto item = settings_nav_item(state, c.offered, "settings");
        EXPECT_EQ(item.has_value(), c.shown) << static_cast<int>(c.level) << c.offered;
        // The same state object serves all four cases, so the flag has to be written on refusal
        // too, not just set when an item is made.
        EXPECT_EQ(state->embedded, c.shown);
        if (!item) continue;
        // The item is moved into the sections, so its presence is checked before this line. It
        // must come after the tools, as the last entry.
        const auto list = self.entries(scene, std::move(item));
        EXPECT_EQ(list.back().item_id, "settings");
        EXPECT_EQ(list.back().title, "Preferences");
        EXPECT_FALSE(list.back().symbol);
    }
    EXPECT_FALSE(settings_nav_item(nullptr, true, "settings")) << "no registry: two tools";
}

YAT_CORE_TEST(SidebarTest, SelectionBindingsFollowTheScene) {
    const Scene scene = self.open_scene();
    const ViewSelection selection(scene);
    const ItemSelected item_selected(scene);
    EXPECT_EQ(selection.get_untracked(), "inbox");
    // Both values are set to something other than their defaults, so that the checks below can
    // tell kept from cleared.
    scene.selected.set(std::string("x"));
    scene.search.set(std::string("milk"));
    EXPECT_TRUE(item_selected.get_untracked());
    // Choosing the shown view again keeps the selected item and the search.
    selection.set("inbox");
    EXPECT_EQ(scene.selected.get_untracked(), "x");
    EXPECT_EQ(scene.search.get_untracked(), "milk");
    item_selected.set(true);
    EXPECT_EQ(scene.selected.get_untracked(), "x") << "true selects nothing";
    // A different view drops both the selected item and the search, unlike choosing the same view
    // again.
    selection.set("today");
    EXPECT_EQ(scene.view.get_untracked(), "today");
    EXPECT_FALSE(item_selected.get_untracked());
    EXPECT_EQ(scene.search.get_untracked(), "");
    scene.selected.set(std::string("y"));
    // False clears the selection, while true has no item to name and so changes nothing.
    item_selected.set(false);
    EXPECT_FALSE(scene.selected.get_untracked());
    // An empty key stands for no view in both directions: it is stored as nullopt and read back as
    // "".
    selection.set("");
    EXPECT_EQ(scene.view.get_untracked(), std::nullopt);
    EXPECT_EQ(selection.get_untracked(), "");
}

TEST(UsesItemList, ToolPagesReplaceTheList) {
    // Keys are matched exactly and by case, so "Servers" is not the servers tool and keeps the
    // list, as do an empty key and no key at all.
    const std::vector<std::pair<std::optional<std::string>, bool>> cases = {
        {std::nullopt, true}, {"inbox", true},    {"tag:x", true},     {"servers", false},
        {"organize", false},  {"settings", false}, {"Servers", true}, {"", true}};
    for (const auto& [key, uses] : cases) EXPECT_EQ(uses_item_list(key), uses) << key.value_or("(none)");
}

}  // namespace
}  // namespace tavrin
