// The item list over the real tree and the fake toolkit: search, header, count,
// quick capture, empty states, toolbar items, selection, and the rows with their
// detail lines, buttons, context menus and swipe actions.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "tavrin/navigation/item_list.hpp"
#include "tavrin/scene/document_reads.hpp"
#include "view_fixture.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/pieces/menus/menu_item.hpp"

namespace tavrin {
namespace {

using testing::ViewTest;
using testing::new_document;
using testing::store_field;
using yat::NodeId;

// Reads the titles in row order, so a comparison with its result checks the sort as well as the
// filter. The loop stays below size(), which is what allows the unchecked dereference of id_at.
std::vector<std::string> listed_item_titles(const Scene& scene) {
    std::vector<std::string> out;
    const Documents documents = scene.documents.get_untracked();
    const std::shared_ptr<const VisibleItems> items = scene.visible_items();
    for (std::size_t row = 0; row < items->size(); ++row)
        out.push_back(std::string(documents.at(*items->id_at(row)).value("title")));
    return out;
}

// Puts the same word in a title, a body and a tag, each on a different item, so a search that
// skips one of those places loses exactly one title from the first case. The fourth item never
// matches.
YAT_CORE_TEST(ViewTest, SearchTrimsAndLowerCasesOverTitleBodyAndTags) {
    const Scene scene = self.start();
    scene.view.set(std::optional<std::string>("all"));
    const std::string a = new_document(scene, Kind::Task, "Buy milk");
    const std::string b = new_document(scene, Kind::Note, "Recipe");
    store_field(scene, b, "body", "Two cups of MILK");
    const std::string c = new_document(scene, Kind::Task, "Groceries");
    store_field(scene, c, "tag:milk", "1");
    new_document(scene, Kind::Task, "Bread");
    struct Case {
        std::string search;
        std::vector<std::string> titles;
    };
    // " Milk " becomes "milk" and finds the upper-case body text too. Three spaces trim to nothing
    // and so filter nothing out, while the space inside "cups of" has to survive the trim. The
    // expected titles are alphabetical, not in order of creation.
    const std::vector<Case> cases = {
        {" Milk ", {"Buy milk", "Groceries", "Recipe"}},
        {"   ", {"Bread", "Buy milk", "Groceries", "Recipe"}},
        {"cups of", {"Recipe"}},
        {"butter", {}},
    };
    for (const Case& c : cases) {
        scene.search.set(c.search);
        EXPECT_EQ(listed_item_titles(scene), c.titles) << "'" << c.search << "'";
    }
    // Only spaces in an empty view: the search message, no hint.
    scene.view.set(std::optional<std::string>("trash"));
    // In the table above, spaces alone leave the list unfiltered, yet here they still count as a
    // search when the message is chosen. The two rules therefore look at different things: the
    // filter at the trimmed text, the message at the text as typed.
    scene.search.set("  ");
    EXPECT_EQ(empty_message(scene), "No matching items");
    EXPECT_FALSE(empty_hint(scene));
}

YAT_CORE_TEST(ViewTest, HeaderTitleCountAndEmptyStatesFollowTheView) {
    const Scene scene = self.start();
    const std::string list = new_document(scene, Kind::List, "Errands");
    const std::string blank = new_document(scene, Kind::List, "  ");
    // The task's parent is the list, so it counts there and not in the inbox, which is why the
    // inbox case below expects 0 while the Errands case expects one.
    const std::string task = new_document(scene, Kind::Task, "Call", list);
    struct Case {
        std::string view;
        std::string title;
        std::string count;
        std::string message;
        std::optional<std::string> hint;
    };
    // A count of one is written in words, and other counts are digits between the Unicode isolate
    // marks U+2068 and U+2069, which must match exactly. A tag view takes its title from the text
    // after "tag:", a list with a blank title gets a substitute, and an unknown view borrows the
    // Inbox title but not the inbox's own message.
    const std::vector<Case> cases = {
        {"inbox", "Inbox", "\u2068" "0\u2069 items", "Your inbox is clear", "Capture a task above or start a note."},
        {"today", "My Day", "\u2068" "0\u2069 items", "Nothing planned for today",
         "Add a task here, or add an existing item to My Day."},
        {"trash", "Trash", "\u2068" "0\u2069 items", "No items in this view", std::nullopt},
        {"completed", "Completed", "\u2068" "0\u2069 items", "No items in this view", std::nullopt},
        {"tag:work", "work", "\u2068" "0\u2069 items", "No items in this view", "Capture a task above or start a note."},
        {list, "Errands", "One item", "No items in this view", "Capture a task above or start a note."},
        {blank, "Untitled list", "\u2068" "0\u2069 items", "No items in this view", "Capture a task above or start a note."},
        {"nonsense", "Inbox", "\u2068" "0\u2069 items", "No items in this view", "Capture a task above or start a note."},
    };
    // The message and hint are worked out from the view and the search alone. Errands holds an
    // item and still gets an empty-state text here, so a caller has to decide for itself whether
    // the list is empty.
    for (const Case& c : cases) {
        scene.view.set(std::optional<std::string>(c.view));
        EXPECT_EQ(view_title(scene), c.title) << c.view;
        EXPECT_EQ(item_count_text(scene), c.count) << c.view;
        EXPECT_EQ(empty_message(scene), c.message) << c.view;
        EXPECT_EQ(empty_hint(scene), c.hint) << c.view;
    }
    // A second item in the same list moves the count from the worded singular to the plural form
    // with a number.
    store_field(scene, new_document(scene, Kind::Task, "Second", list), "star", "1");
    scene.view.set(std::optional<std::string>(list));
    EXPECT_EQ(item_count_text(scene), "\u2068" "2" "\u2069 items");
    (void)task;
}

YAT_CORE_TEST(ViewTest, TheBuiltViewShowsHeaderEmptyStateAndFollowsTheScene) {
    const Scene scene = self.start();
    const NodeId root = self.build(item_list_view(scene));
    loop.run_pending();
    // The labels are a copy taken at this moment, so they are collected again after the view
    // changes below. Scene changes reach the built nodes only once the loop has run.
    auto labels = self.labels_under(self.tree->main_root());
    EXPECT_NE(std::ranges::find(labels, "Inbox"), labels.end());
    EXPECT_NE(std::ranges::find(labels, "\u2068" "0\u2069 items"), labels.end());
    EXPECT_TRUE(self.find("quick_capture"));
    EXPECT_EQ(self.show("sort").options, (std::vector<std::string>{"Importance", "Title", "Due date"}));

    scene.select_view(std::optional<std::string>("trash"));
    loop.run_pending();
    EXPECT_FALSE(self.find("quick_capture")) << "no capture in the trash";
    labels = self.labels_under(self.tree->main_root());
    EXPECT_NE(std::ranges::find(labels, "Trash"), labels.end());
    scene.select_view(std::optional<std::string>("today"));
    loop.run_pending();
    EXPECT_TRUE(self.find("quick_capture"));

    // The choice is an index into the options checked above: 0 is Importance, 1 is Title and 2 is
    // Due date, so reordering the options changes what this selects.
    self.choose(self.node("sort"), 2);
    loop.run_pending();
    EXPECT_EQ(scene.sort.get_untracked(), SortOrder::Due);
    (void)root;
}

YAT_CORE_TEST(ViewTest, QuickCaptureCreatesWhereTheUserLooksAndKeepsARefusedText) {
    const Scene scene = self.start();
    const std::string list = new_document(scene, Kind::List, "Errands");
    const std::string group = new_document(scene, Kind::Group, "Home");
    const std::string trashed = new_document(scene, Kind::List, "Old");
    store_field(scene, trashed, "trash", "1");
    self.build(item_list_view(scene));
    loop.run_pending();
    struct Case {
        std::string view;
        std::string landing;
        std::string parent;
    };
    // Each case gives the starting view, the view after the capture and the new task's parent.
    // Notes cannot show a task, so the view moves to the inbox. A live list becomes the parent; a
    // group or a trashed list keeps the view but leaves the parent empty.
    const std::vector<Case> cases = {
        {"notes", "inbox", ""}, {list, list, list}, {group, group, ""}, {trashed, trashed, ""}, {"inbox", "inbox", ""}};
    for (const Case& c : cases) {
        scene.select_view(std::optional<std::string>(c.view));
        // "Buy bread" contains no x, so a search left in place would hide the new task. Setting
        // one on every pass makes the check for an emptied search below mean something.
        scene.search.set("x");
        loop.run_pending();
        const NodeId field = self.node("quick_capture");
        self.type(field, "  Buy bread ");
        self.submit(field);
        loop.run_pending();
        // A capture selects what it creates, and that selection is how the test learns the new
        // item's id.
        const std::optional<std::string> selected = scene.selected.get_untracked();
        ASSERT_TRUE(selected) << c.view;
        const Document made = scene.documents.get_untracked().at(*selected);
        EXPECT_EQ(made.kind, Kind::Task) << c.view;
        EXPECT_EQ(made.value("title"), "Buy bread") << c.view;
        EXPECT_EQ(made.value("parent"), c.parent) << c.view;
        EXPECT_EQ(scene.view.get_untracked(), c.landing) << c.view;
        EXPECT_EQ(scene.search.get_untracked(), "") << c.view;
        // The field is looked up again because the capture may have changed the view, and the
        // earlier node need not have outlived that.
        EXPECT_EQ(self.show(self.node("quick_capture")).text, "") << c.view;
        scene.edit(*selected, "trash", "1");
    }

    // Blank text does nothing; a refused capture keeps the text for another try.
    const std::size_t before = scene.documents.get_untracked().size();
    // The last pass began and ended in the inbox, and nothing below changes the view, so this one
    // node serves for the rest of the test. These captures use the button, where the loop above
    // submitted the field.
    NodeId field = self.node("quick_capture");
    self.type(field, "   ");
    self.press(self.node("capture"));
    loop.run_pending();
    EXPECT_EQ(scene.documents.get_untracked().size(), before);
    // Blank text is ignored silently: it leaves no notice, unlike the refused write that follows.
    EXPECT_EQ(scene.notice.get_untracked(), "");
    self.type(field, "Kept");
    self.refuse_writes(true);
    self.press(self.node("capture"));
    loop.run_pending();
    EXPECT_EQ(scene.documents.get_untracked().size(), before);
    EXPECT_EQ(scene.notice.get_untracked(), "Couldn’t save this edit. Check its length and the storage available on this device.");
    EXPECT_EQ(self.show(field).text, "Kept");
    self.refuse_writes(false);
    // Nothing is typed before this second press, so the document it adds can only come from the
    // text kept after the refusal.
    self.press(self.node("capture"));
    loop.run_pending();
    EXPECT_EQ(scene.documents.get_untracked().size(), before + 1);
    EXPECT_EQ(self.show(field).text, "");
}

YAT_CORE_TEST(ViewTest, ToolbarItemsCreateATaskAndANote) {
    const Scene scene = self.start();
    scene.select_view(std::optional<std::string>("notes"));
    self.build(item_list_view(scene));
    loop.run_pending();
    std::vector<std::string> ids;
    for (const auto& item : yat::core::all_toolbar_items()) ids.push_back(item.id);
    ASSERT_EQ(ids, (std::vector<std::string>{"new_task", "new_note", "yat::search"}));
    // Finds the item by id, resolves its key to an action and performs it as a menu action. The
    // new document is then read through the selection, and value() throws if the action selected
    // nothing.
    auto run = [&](const std::string& id) {
        for (const auto& item : yat::core::all_toolbar_items())
            if (item.id == id) yat::core::perform_menu_action(yat::core::resolve_toolbar_key(item.action));
        loop.run_pending();
        return scene.documents.get_untracked().at(scene.selected.get_untracked().value());
    };
    // The note has to come first. Creating it leaves the view on Notes, whereas creating the task
    // moves the view to the inbox, after which the check on Notes would no longer hold.
    const Document note = run("new_note");
    EXPECT_EQ(note.kind, Kind::Note);
    EXPECT_EQ(scene.view.get_untracked(), "notes");
    const Document task = run("new_task");
    EXPECT_EQ(task.kind, Kind::Task);
    EXPECT_EQ(scene.view.get_untracked(), "inbox") << "Notes holds no task";
}

// ---- Rows ------------------------------------------------------------------------------

YAT_CORE_TEST(ViewTest, RowDetailTexts) {
    const Scene scene = self.start();  // today is 2024-05-10
    using testing::make_document;
    const std::string long_line(200, 'x');
    struct Case {
        const char* name;
        Document document;
        std::string detail;
    };
    const std::vector<Case> cases = {
        {"overdue", make_document('1', Kind::Task, {{"due", "2024-05-09"}}), "Overdue \u00b7 \u20685/9/2024\u2069"},
        {"done", make_document('1', Kind::Task, {{"due", "2024-05-09"}, {"done", "1"}}), "Due \u20685/9/2024\u2069"},
        {"today", make_document('1', Kind::Task, {{"due", "2024-05-10"}}), "Due \u20685/10/2024\u2069"},
        {"note", make_document('1', Kind::Note, {{"due", "2024-01-01"}}), "Overdue \u00b7 \u20681/1/2024\u2069"},
        {"tags", make_document('1', Kind::Task, {{"tag:work", "1"}, {"tag:home", "1"}, {"body", "b"}}), "home, work"},
        {"leading LF", make_document('1', Kind::Note, {{"body", "\nsecond"}}), ""},
        {"CR LF", make_document('1', Kind::Note, {{"body", "first\r\nsecond"}}), "first"},
        {"long", make_document('1', Kind::Note, {{"body", long_line + "\n"}}), std::string(120, 'x')},
        {"scalars", make_document('1', Kind::Note, {{"body", std::string(130, 'a') + "\u00e9"}}), std::string(120, 'a')},
        {"empty", make_document('1', Kind::Task), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(row_detail_text(c.document, scene), c.detail) << c.name;
    // The 119 letters take 119 bytes and each é takes two in UTF-8. Keeping 120 scalars keeps one
    // whole é, 121 bytes in all; a cut at 120 bytes would split it and leave invalid text.
    const Document wide = make_document('1', Kind::Note, {{"body", std::string(119, 'a') + "\u00e9\u00e9"}});
    EXPECT_EQ(row_detail_text(wide, scene), std::string(119, 'a') + "\u00e9") << "cut at scalars, not bytes";
}

// Goes through the same conversion to entries that a menu uses. std::get throws if an entry is
// something other than a plain item, so the helper suits only menus made up of plain items.
std::vector<std::string> titles_of(const std::vector<yat::pieces::MenuItemSpec>& specs) {
    std::vector<std::string> out;
    for (const auto& entry : yat::pieces::menu_items_into_entries(specs))
        out.push_back(std::get<yat::spec::MenuItem>(entry.value).title);
    return out;
}

YAT_CORE_TEST(ViewTest, RowActionsAndSwipeByKindAndTrash) {
    const Scene scene = self.start();
    using testing::make_document;
    struct Case {
        const char* name;
        Document document;
        std::vector<std::string> menu;
    };
    // Trash is decided before kind: a trashed task offers neither Complete nor Reopen, only
    // Restore, just like a trashed note.
    const std::vector<Case> cases = {
        {"open task", make_document('1', Kind::Task), {"Complete", "Move to Trash"}},
        {"done task", make_document('1', Kind::Task, {{"done", "1"}}), {"Reopen", "Move to Trash"}},
        {"trashed task", make_document('1', Kind::Task, {{"trash", "1"}}), {"Restore"}},
        {"note", make_document('1', Kind::Note), {"Move to Trash"}},
        {"trashed note", make_document('1', Kind::Note, {{"trash", "1"}}), {"Restore"}},
    };
    for (const Case& c : cases) EXPECT_EQ(titles_of(row_actions(c.document, scene)), c.menu) << c.name;

    scene.view.set(std::optional<std::string>("all"));
    const std::string task = new_document(scene, Kind::Task, "a task");
    new_document(scene, Kind::Note, "b note");
    // Swipe actions are looked up by row in the current view. Here the titles put the task in row
    // 0 and the note in row 1, so row 2 is past the end and must yield nothing.
    auto swipe = row_swipe_actions(0, scene);
    ASSERT_EQ(swipe.size(), 1u);
    EXPECT_EQ(yat::pieces::read(swipe[0].title), "Complete");
    EXPECT_EQ(swipe[0].icon, yat::spec::SymbolIcon{43});
    EXPECT_TRUE(row_swipe_actions(1, scene).empty()) << "a note";
    EXPECT_TRUE(row_swipe_actions(2, scene).empty()) << "past the end";
    // The handler writes straight away, so the document can be read on the next line without
    // running the loop.
    swipe[0].handler();
    EXPECT_EQ(scene.documents.get_untracked().at(task).value("done"), "1");
    scene.view.set(std::optional<std::string>("completed"));
    auto reopen = row_swipe_actions(0, scene);
    ASSERT_EQ(reopen.size(), 1u);
    EXPECT_EQ(yat::pieces::read(reopen[0].title), "Reopen");
    reopen[0].handler();
    // Reopening stores "0" and does not remove the field, so code that tests for done must compare
    // the value, not check that the field exists.
    EXPECT_EQ(scene.documents.get_untracked().at(task).value("done"), "0") << "the row's copy holds its done";
    scene.view.set(std::optional<std::string>("trash"));
    // With the trash view already chosen, this puts the task in row 0. The empty result below is
    // then due to the trash and not to a missing row.
    store_field(scene, task, "trash", "1");
    EXPECT_TRUE(row_swipe_actions(0, scene).empty()) << "in the trash";
}

// Only the rows the native list realises are built, and a realised row follows
// its own document when another one changes around it.
YAT_CORE_TEST(ViewTest, OnlyRealisedRowsAreBuilt) {
    const Scene scene = self.start();
    scene.view.set(std::optional<std::string>("all"));
    std::vector<std::string> tasks;
    // The numbers run from 100 to 159, all three digits long, so title order equals numeric order
    // and tasks[i] sits in row i. Numbers of mixed length would put "Task 10" before "Task 2".
    for (int i = 0; i < 60; ++i) tasks.push_back(new_document(scene, Kind::Task, "Task " + std::to_string(100 + i)));
    self.build(item_list_view(scene));
    loop.run_pending();
    auto& native = self.fake->list(self.view_of(self.node("item_list")));
    ASSERT_EQ(native.mirror.size(), 60u);
    // Counts built rows by their done buttons, which works because every document here is a task;
    // a note's row has no such button.
    const auto built = [&] {
        return std::ranges::count_if(tasks, [&](const std::string& id) { return self.find("row_done:" + id).has_value(); });
    };
    EXPECT_EQ(built(), 0) << "nothing realised yet";
    // Both ends are included, so rows 0 to 9 make the ten built rows expected below.
    native.realize(0, 9, 400);
    loop.run_pending();
    EXPECT_EQ(built(), 10);

    store_field(scene, tasks[30], "title", "Task 130 renamed");  // outside the realised rows
    // Neither rename moves a row: "Task 100 renamed" still sorts before "Task 101", and "Task 130
    // renamed" before "Task 131". The count of built rows therefore stays at ten.
    store_field(scene, tasks[0], "title", "Task 100 renamed");
    loop.run_pending();
    EXPECT_EQ(built(), 10);
    const auto shows = [&](const std::string& text) {
        return std::ranges::any_of(self.shown, [&](const auto& entry) { return entry.second.text == text; });
    };
    EXPECT_TRUE(shows("Task 100 renamed")) << "the realised row follows its document";
    EXPECT_FALSE(shows("Task 130 renamed")) << "an unrealised row shows nothing";
}

YAT_CORE_TEST(ViewTest, ANotesRowShowsItsFirstLineAsTheNoteChanges) {
    const Scene scene = self.start();
    scene.view.set(std::optional<std::string>("all"));
    const std::string note = new_document(scene, Kind::Note, "Beta");
    store_field(scene, note, "body", "first\nrest");
    self.build(item_list_view(scene));
    loop.run_pending();
    self.fake->list(self.view_of(self.node("item_list"))).realize(0, 0, 400);
    loop.run_pending();
    // Collects every matching text instead of stopping at the first, so a stale detail left beside
    // the new one would show up as an extra entry. The title "Beta" matches neither prefix.
    const auto shown_detail = [&] {
        std::vector<std::string> texts;
        for (const auto& [node, shown] : self.shown)
            if (shown.text.starts_with("first") || shown.text.starts_with("First")) texts.push_back(shown.text);
        return texts;
    };
    EXPECT_EQ(shown_detail(), std::vector<std::string>{"first"});
    // The steps change only the text after the first line, then empty it, then change the first
    // line, then remove the line feed altogether. The detail must stay put for the first two and
    // follow the last two.
    for (const char* body : {"first\nrest and more", "first\n", "First line\nrest", "First line"}) {
        store_field(scene, note, "body", body);
        loop.run_pending();
        const std::string_view text(body);
        // Without a line feed, find returns npos and substr then takes the whole body, which is
        // what the last step expects.
        EXPECT_EQ(shown_detail(), std::vector<std::string>{std::string(text.substr(0, text.find('\n')))}) << body;
    }
}

YAT_CORE_TEST(ViewTest, RowsFollowTheirDocumentsAndActThroughTheScene) {
    const Scene scene = self.start();
    scene.view.set(std::optional<std::string>("all"));
    const std::string task = new_document(scene, Kind::Task, "Alpha");
    const std::string note = new_document(scene, Kind::Note, "Beta");
    self.build(item_list_view(scene));
    loop.run_pending();
    auto& native = self.fake->list(self.view_of(self.node("item_list")));
    ASSERT_EQ(native.mirror.size(), 2u);
    native.realize(0, 1, 400);
    loop.run_pending();

    const NodeId done = self.node("row_done:" + task);
    EXPECT_EQ(self.show(done).text, "Complete");
    EXPECT_FALSE(self.find("row_done:" + note)) << "a note has no done button";
    self.press(done);
    loop.run_pending();
    EXPECT_EQ(scene.documents.get_untracked().at(task).value("done"), "1");
    EXPECT_EQ(native.mirror.size(), 1u) << "a done task leaves All";

    // Selection: the user's choice writes the id; the scene's selection shows.
    native.select(0);
    loop.run_pending();
    // Row 0 was the task until it was done and left the view; the note has moved up into its
    // place, so the native row number must be resolved against the current list.
    EXPECT_EQ(scene.selected.get_untracked(), note);
    scene.selected.set(std::optional<std::string>(task));
    // The done task is still a valid selection but has no row in All. The answer is an empty set
    // of rows, and the selected id is left alone.
    EXPECT_TRUE(selected_item_rows(scene).empty()) << "a selected item that is not listed";
    scene.selected.set(std::optional<std::string>(note));
    EXPECT_EQ(selected_item_rows(scene), std::vector<std::uint64_t>{0});

    // The context menu acts on the row's current document: the note's offers
    // only the trash.
    std::vector<yat::spec::MenuEntry> entries;
    // Walks every node and keeps a menu with exactly one entry. A task outside the trash offers
    // two, so the single-entry menu belongs to the note.
    for (NodeId n : self.tree->all_nodes())
        if (const yat::core::ContextMenuProvider menu = self.tree->context_menu_provider_for(n))
            if (auto offered = (*menu)(1, 1); offered.size() == 1) entries = offered;
    ASSERT_EQ(entries.size(), 1u);
    // This reference points into entries, so entries must stay unchanged until the action has been
    // performed.
    const auto& trash = std::get<yat::spec::MenuItem>(entries[0].value);
    EXPECT_EQ(trash.title, "Move to Trash");
    yat::core::perform_menu_action(trash.action);
    loop.run_pending();
    EXPECT_EQ(scene.documents.get_untracked().at(note).value("trash"), "1");
    // All is now empty for two reasons: the task is done and the note is in the trash.
    EXPECT_TRUE(scene.visible_items()->empty());
    // The list now shows its empty state, reloaded as its one row.
    EXPECT_EQ(native.steps.back(), "reload");
}

}  // namespace
}  // namespace tavrin
