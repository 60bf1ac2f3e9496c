// The workspace as a user meets it: the empty Inbox, making items by capture, keys
// and toolbar, finishing and trashing them from their rows, the header's count,
// search and the orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "planner_driver.hpp"
#include "yat/base/panic.hpp"
#include "yat/core/automation/element_lookup.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/tree/native_props.hpp"

namespace tavrin::e2e {
namespace {

// The texts of every row the item list shows, realised as a tall window would.
std::vector<std::vector<std::string>> rows_of(Planner& p) {
    // Cells exist for realised rows alone, so the list is realised and the planner settled before
    // any text is read; `row_node` follows the same order because it needs a cell to return.
    ListDriver& list = p.list("item_list");
    list.realize(0, 50, 370);
    p.settle();
    std::vector<std::vector<std::string>> out;
    // The mirror's size counts rows, not items: an empty Inbox still has one row, the one that
    // says it is clear. Use `header_count` to count items.
    for (std::uint64_t row = 0; row < list.mirror.size(); ++row) out.push_back(p.row_texts(list, row));
    return out;
}

// The cell of the row at `index`, from which a step can find the row's buttons or open its menu.
// An index belongs to the list as it stands now, so look it up again after any step that moves or
// removes a row.
NodeId row_node(Planner& p, std::uint64_t index) {
    ListDriver& list = p.list("item_list");
    list.realize(0, 50, 370);
    p.settle();
    const auto cell = p.row_cell(list, index);
    if (!cell) {
        // The panic's message has no index, so the failure is recorded first to name the row. The
        // panic then ends the step, as there is no node to return.
        ADD_FAILURE() << "row " << index << " is not realised";
        yat::panic("a step needs a row the list does not show");
    }
    return *cell;
}

// The header card's count, the text after the view's title.
std::string header_count(Planner& p) {
    // Found by position: texts()[0] is the view's title ("Inbox") and texts()[1] the count ("0
    // items"). A text placed between the two in the window would break the tests that read the
    // count. With fewer than two texts the result is empty, which equals no expected count.
    const auto all = p.texts();
    return all.size() > 1 ? all[1] : std::string();
}

// Points into `documents`, which must outlive the map.
std::map<std::string, const Document*> by_title(Documents&&) = delete;
// The pointers lead into the caller's documents, which is why the overload for temporaries is
// deleted: pass a named variable. Of two documents with one title the later in the iteration wins,
// so the map's size counts distinct titles, not documents.
std::map<std::string, const Document*> by_title(const Documents& documents) {
    std::map<std::string, const Document*> out;
    for (const auto& [id, document] : documents) out[std::string(document.value("title"))] = &document;
    return out;
}

TEST(PlannerItems, AnEmptyFileShowsTheClearInbox) {
    PlannerHome home;
    run_turn(home, [&](Planner& p) {
        EXPECT_EQ(p.texts().front(), "Inbox");
        EXPECT_EQ(header_count(p), "0 items");
        // The list has one row while the header says "0 items": the placeholder is a row of its
        // own with a heading and a hint.
        EXPECT_EQ(rows_of(p), (std::vector<std::vector<std::string>>{
                                  {"Your inbox is clear", "Capture a task above or start a note."}}));
        // The sidebar opens on the Inbox; Tools holds two rows, the last of the bar.
        const auto& sidebar = p.sidebar();
        EXPECT_EQ(sidebar.selected, p.sidebar_row("Inbox"));
        const auto& headers = sidebar.rows.header_titles;
        const auto tools = std::ranges::find(headers, std::optional<std::string>("Tools"));
        // A failed ASSERT returns from the enclosing lambda, not from the test. Here it keeps the
        // distance below from being taken with a header that was not found; any checks after
        // `run_turn` would still run.
        ASSERT_NE(tools, headers.end());
        // The distance from the titled entry to the end counts the rows from "Tools" on: with the
        // title at index 7 of 9 entries, 9 - 7 = 2. A section added below Tools would change it.
        EXPECT_EQ(headers.end() - tools, 2);
        const auto bar = p.toolbar_item_ids();
        EXPECT_NE(std::ranges::find(bar, "new_task"), bar.end());
        EXPECT_NE(std::ranges::find(bar, "new_note"), bar.end());
    });
}

TEST(PlannerItems, QuickCaptureByEnterAndByTheButtonAndTheToolbarsNewItems) {
    PlannerHome home;
    run_turn(home, [&](Planner& p) {
        p.type("quick_capture", "Milk");
        p.submit("quick_capture");
        EXPECT_EQ(header_count(p), "One item");
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"Milk"}));
        // Blank text captures nothing; the button captures as Enter does.
        p.type("quick_capture", "  ");
        p.click("capture");
        EXPECT_EQ(header_count(p), "One item");
        p.type("quick_capture", "Bread");
        p.click("capture");
        EXPECT_EQ(header_count(p), "2 items");
        // Neither button is given a title, yet both items count at once: 2 + 2 = 4. The note is
        // recognised below by its default title.
        p.click_toolbar_item("new_task");
        p.click_toolbar_item("new_note");
        EXPECT_EQ(header_count(p), "4 items");
        const auto titles = list_titles(p);
        EXPECT_EQ(std::ranges::count(titles, "Untitled note"), 1) << ::testing::PrintToString(titles);
    });
    // Read after the turn has returned, so these checks are about what was stored, not about what
    // the window showed. The result needs a name because `by_title` refuses a temporary.
    const auto stored = home.stored_documents();
    std::map<Kind, int> kinds;
    for (const auto& [id, document] : stored) ++kinds[document.kind];
    // Comparing the whole map also rules out documents of any other kind. The three tasks are
    // Milk, Bread and the toolbar's; the note is the toolbar's too.
    EXPECT_EQ(kinds, (std::map<Kind, int>{{Kind::Task, 3}, {Kind::Note, 1}}));
    const auto titled = by_title(stored);
    EXPECT_TRUE(titled.contains("Milk"));
    EXPECT_TRUE(titled.contains("Bread"));
}

// The badge the sidebar shows beside the row titled `title` ("" for none).
std::string badge_of(Planner& p, std::string_view title) {
    const auto row = p.sidebar_row(title);
    if (!row) {
        ADD_FAILURE() << "no sidebar row " << title;
        // Differs from a count and from the "" of a row without a badge, so a missing row cannot
        // meet an expectation of no badge.
        return "?";
    }
    return p.sidebar().rows.badges.at(*row).value_or("");
}

TEST(PlannerItems, DoneFromTheRowTrashFromItsMenuAndRestoreFromTrash) {
    PlannerHome home;
    run_turn(home, [&](Planner& p) {
        capture(p, {"Milk", "Bread", "Eggs"});
        EXPECT_EQ(header_count(p), "3 items");
        EXPECT_EQ(badge_of(p, "Inbox"), "3");
        const auto titles = list_titles(p);
        // Turns a title into its row index in the list as read just above. A title that is not
        // there gives titles.size(), one past the last title.
        const auto at = [&](std::string_view title) {
            return static_cast<std::uint64_t>(std::ranges::find(titles, title) - titles.begin());
        };
        // The row's done button finishes the task: it leaves the Inbox for Completed.
        const auto done = p.find_under(row_node(p, at("Milk")), "row_done");
        ASSERT_TRUE(done);
        // Pressing the node itself finishes the task without selecting the row or going through
        // the editor.
        p.emit(*done, yat::core::ev::Pressed{});
        EXPECT_EQ(header_count(p), "2 items");
        EXPECT_EQ(badge_of(p, "Inbox"), "2");
        // The row's context menu moves one to the Trash.
        const auto left = list_titles(p);
        // Looked up in a fresh list, since the indexes in `titles` date from before Milk left. Had
        // the order been Milk, Bread, Eggs, Bread would have moved from row 1 to row 0.
        const auto bread = static_cast<std::uint64_t>(std::ranges::find(left, "Bread") - left.begin());
        p.choose_in_context_menu(row_node(p, bread), "Move to Trash");
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"Eggs"}));
        EXPECT_EQ(header_count(p), "One item");
        EXPECT_EQ(badge_of(p, "Inbox"), "1");

        p.choose_in_sidebar("Completed");
        EXPECT_EQ(p.texts().front(), "Completed");
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"Milk"}));
        p.choose_in_sidebar("Trash");
        EXPECT_EQ(p.texts().front(), "Trash");
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"Bread"}));
        // The whole menu is compared, so an item in the Trash offers Restore and nothing else.
        // Bread is the lone row here, hence index 0.
        EXPECT_EQ(p.context_menu_titles(row_node(p, 0)), (std::vector<std::string>{"Restore"}));
        p.choose_in_context_menu(row_node(p, 0), "Restore");
        // Still the Trash view, which Bread has just left. The Inbox then counts Bread and Eggs;
        // Milk stays in Completed.
        EXPECT_EQ(header_count(p), "0 items");
        p.choose_in_sidebar("Inbox");
        EXPECT_EQ(header_count(p), "2 items");
        EXPECT_EQ(badge_of(p, "Inbox"), "2");
    });
    const auto stored = home.stored_documents();
    const auto titled = by_title(stored);
    ASSERT_EQ(titled.size(), 3u);
    EXPECT_EQ(titled.at("Milk")->value("done"), "1");
    // Tested as "not 1" instead of against one exact text, so a value that was cleared and one
    // that was never set both pass.
    EXPECT_NE(titled.at("Bread")->value("trash"), "1");
    EXPECT_NE(titled.at("Eggs")->value("done"), "1");
}

TEST(PlannerItems, SearchFiltersAndTheOrdersSort) {
    PlannerHome home;
    run_turn(home, [&](Planner& p) {
        capture(p, {"Pears", "apples", "Milk"});
        const auto first = list_titles(p);
        p.pick("sort", 1);
        // The title order ignores case. By bytes, "Milk" and "Pears" would come before "apples",
        // because capital letters sort below small ones.
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"apples", "Milk", "Pears"}));
        p.pick("sort", 0);
        EXPECT_EQ(list_titles(p), first);
        // Matches inside a title and regardless of case: "Pears" and "apples" both hold a p,
        // "Milk" does not, which makes two.
        p.type_search("p");
        EXPECT_EQ(header_count(p), "2 items");
        // Typing goes on from "p". Of the two titles left, "Pears" holds "ea" and "apples" does
        // not.
        p.type_search("ea", "p");
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"Pears"}));
        p.type_search("zz");
        // The header counts what the search lets through, not what the Inbox holds, which is still
        // three items.
        EXPECT_EQ(header_count(p), "0 items");
    });
}

TEST(PlannerItems, TheThreeOrdersSortStarsDatesAndTitles) {
    PlannerHome home;
    run_turn(home, [&](Planner& p) {
        capture(p, {"Pears", "apples", "Milk"});
        select_title(p, "Pears");
        // The switch comes before the date because the `item_due` picker is not there until the
        // task is scheduled. Both act on the selected item, so the title has to be selected first.
        p.toggle("schedule", true);
        p.pick_date("item_due", "2030-05-17");
        select_title(p, "Milk");
        p.toggle("schedule", true);
        p.pick_date("item_due", "2025-01-01");
        select_title(p, "Pears");
        p.toggle("item_star", true);
        // Focus: starred first, then by day, the undated last; Due: by day alone.
        p.pick("sort", 0);
        // Pears leads by its star although its day, in 2030, is later than Milk's in 2025; apples
        // has neither star nor date. In the Due order below the star no longer counts, so Milk and
        // Pears change places.
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"Pears", "Milk", "apples"}));
        p.pick("sort", 2);
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"Milk", "Pears", "apples"}));
        p.pick("sort", 1);
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"apples", "Milk", "Pears"}));
        select_title(p, "Milk");
        // Milk is still scheduled, so its picker is there without another toggle. The new day,
        // 2031-01-01, falls after Pears' 2030-05-17 and turns the Due order of the two round;
        // undated apples stays last.
        p.pick_date("item_due", "2031-01-01");
        p.pick("sort", 2);
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"Pears", "Milk", "apples"}));
    });
}

TEST(PlannerEditor, NewItemsMoveTheViewAndTheEditorTypesFinishesAndTrashes) {
    PlannerHome home;
    run_turn(home, [&](Planner& p) {
        // Ctrl+N from a view a new task cannot join opens it in the Inbox, in the editor.
        p.choose_in_sidebar("Completed");
        // Completed cannot show an open task, so the view has to change. The sidebar's selection
        // is checked along with the title, since the two could disagree.
        p.press_key("n");
        EXPECT_EQ(p.texts().front(), "Inbox");
        EXPECT_EQ(p.sidebar().selected, p.sidebar_row("Inbox"));
        p.type("item_title", "Buy milk");
        p.leave("item_title");
        p.type("item_body", "Two litres");
        p.leave("item_body");
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"Buy milk"}));
        // Ctrl+Shift+N from Trash opens the note in the Inbox too.
        p.choose_in_sidebar("Trash");
        // The second argument adds Shift, which makes a note where the plain key makes a task; the
        // stored kinds at the end tell the two apart.
        p.press_key("n", true);
        EXPECT_EQ(p.sidebar().selected, p.sidebar_row("Inbox"));
        p.type("item_title", "Ideas");
        p.submit("item_title");
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"Buy milk", "Ideas"}));
    });
    run_turn(home, [&](Planner& p) {
        // A second turn on the same home starts from what the first one stored. This is an ASSERT
        // because the next step picks row 0 and relies on that being "Buy milk".
        ASSERT_EQ(list_titles(p), (std::vector<std::string>{"Buy milk", "Ideas"}));
        p.list("item_list").select(0);
        // `select` acts on the list's driver, so the planner is settled by hand before the
        // editor's fields are used for the new selection.
        p.settle();
        p.toggle("item_done", true);
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"Ideas"}));
        p.choose_in_sidebar("Notes");
        // Notes shows notes alone, so the first row is "Ideas". Trashing it from the editor
        // empties this view.
        p.list("item_list").select(0);
        p.settle();
        p.click("item_trash");
        EXPECT_EQ(header_count(p), "0 items");
        p.choose_in_sidebar("Trash");
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"Ideas"}));
    });
    const Documents stored = home.stored_documents();
    const auto titled = by_title(stored);
    ASSERT_EQ(titled.size(), 2u);
    EXPECT_EQ(titled.at("Buy milk")->kind, Kind::Task);
    EXPECT_EQ(titled.at("Buy milk")->value("body"), "Two litres");
    EXPECT_EQ(titled.at("Buy milk")->value("done"), "1");
    EXPECT_EQ(titled.at("Ideas")->kind, Kind::Note);
    EXPECT_EQ(titled.at("Ideas")->value("trash"), "1");
}

TEST(PlannerEditor, WithoutAContentColumnTheEditorStandsBesideTheList) {
    PlannerHome home;
    TurnOptions options;
    // Runs the same kind of edits in the other layout, where list and editor share the space
    // instead of having a column each.
    options.split_view = false;
    run_turn(home, options, [&](Planner& p) {
        p.type("quick_capture", "Milk");
        p.submit("quick_capture");
        ASSERT_EQ(list_titles(p), (std::vector<std::string>{"Milk"}));
        p.list("item_list").select(0);
        p.settle();
        p.type("item_title", "Oat milk");
        p.leave("item_title");
        p.type("item_body", "Two litres");
        p.leave("item_body");
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"Oat milk"})) << "the list beside the editor follows it";
        p.toggle("item_done", true);
        EXPECT_EQ(header_count(p), "0 items");
    });
    const Documents stored = home.stored_documents();
    // One document means that renaming changed the captured task and did not add a second. It also
    // makes begin() valid on the next line.
    ASSERT_EQ(stored.size(), 1u);
    const Document& task = stored.begin()->second;
    EXPECT_EQ(task.value("title"), "Oat milk");
    EXPECT_EQ(task.value("body"), "Two litres");
    EXPECT_EQ(task.value("done"), "1");
}

TEST(PlannerEditor, StarAndMyDayShowInTheirViewsAndAnOverLongTitleIsCutOrRefused) {
    PlannerHome home;
    run_turn(home, [&](Planner& p) {
        p.type("quick_capture", "Milk");
        p.submit("quick_capture");
        // A view with nothing in it has no badge at all, not a "0".
        EXPECT_EQ(badge_of(p, "Important"), "");
        EXPECT_EQ(badge_of(p, "My Day"), "");
        p.list("item_list").select(0);
        p.settle();
        p.toggle("item_star", true);
        p.toggle("item_today", true);
        EXPECT_EQ(badge_of(p, "Important"), "1");
        EXPECT_EQ(badge_of(p, "My Day"), "1");
        // Reads the window's texts anew on each call, so it can be asked before and after an edit.
        // It matches the first sentence of the notice and leaves the rest free; the apostrophe is
        // the curly one, U+2019.
        auto notice_shown = [&] {
            return std::ranges::any_of(p.texts(), [](const std::string& text) {
                return text.starts_with("Couldn\u2019t save this edit.");
            });
        };
        // One keystroke past the longest title: the field keeps what fits, and
        // the store keeps it.
        p.type("item_title", "y", std::string(4096, 'x'));
        EXPECT_EQ(p.text_of(p.need("item_title")), std::string(4096, 'x'));
        EXPECT_FALSE(notice_shown());
        // Puts a short, known title back in the store, so that the refused edit below has
        // something recognisable to fall back to.
        p.type("item_title", "Milk");
        // Characters of two bytes fit the field's count but not the store's bytes:
        // the edit is refused, said so, and the field shows the stored title again.
        std::string wide;
        for (int i = 0; i < 3000; ++i) wide += "\u00e9";
        // 3000 such characters and the "y" make 3001, within the 4096 the field takes, but in
        // UTF-8 they are 2 x 3000 + 1 = 6001 bytes. So the field lets the text pass and the store
        // turns it down.
        p.type("item_title", "y", wide);
        EXPECT_TRUE(notice_shown());
        EXPECT_EQ(p.text_of(p.need("item_title")), "Milk");
        p.choose_in_sidebar("Important");
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"Milk"}));
        p.choose_in_sidebar("My Day");
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"Milk"}));
    });
    const Documents stored = home.stored_documents();
    const auto titled = by_title(stored);
    ASSERT_EQ(titled.size(), 1u);
    // Neither the row of x nor the refused text is left as the title: the last accepted edit is
    // what the store holds.
    EXPECT_EQ(titled.begin()->first, "Milk");
    EXPECT_EQ(titled.begin()->second->value("star"), "1");
}

TEST(PlannerEditor, TagsStepsColourAndTheSwipe) {
    PlannerHome home;
    run_turn(home, [&](Planner& p) {
        capture(p, {"Milk", "Bread"});
        select_title(p, "Milk");
        p.type("tag_input", "home");
        p.click("add_tag");
        p.type("step_input", "Pour");
        p.click("add_step");
        // The third choice of the picker, counted from 0; it is stored by name, as "rose", not by
        // its index.
        p.pick("item_color", 2);
        // The tag shows as the row's detail and gets a sidebar row of its own.
        EXPECT_EQ(p.row_texts(p.list("item_list"), row_titled(p, "Milk")).back(), "home");
        EXPECT_TRUE(p.sidebar_row("home"));
        p.choose_in_sidebar("home");
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"Milk"}));
        // Swiping a row's leading edge runs its one action: the task is done.
        p.choose_in_sidebar("Inbox");
        const auto now = list_titles(p);
        // The index is taken after the return to the Inbox. The tag's view listed Milk alone, so a
        // position from there would not fit this list.
        const auto bread = static_cast<std::uint64_t>(std::ranges::find(now, "Bread") - now.begin());
        EXPECT_TRUE(p.list("item_list").swipe(bread, 0, 0));
        p.settle();
        // Bread is gone, and the step "Pour" does not appear either: it is stored as a document of
        // its own kind but is not a row of the Inbox.
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"Milk"}));
    });
    Documents stored = home.stored_documents();
    const auto titled = by_title(stored);
    ASSERT_TRUE(titled.contains("Milk"));
    ASSERT_TRUE(titled.contains("Bread"));
    ASSERT_TRUE(titled.contains("Pour"));
    EXPECT_EQ(titled.at("Milk")->tags(), (std::vector<std::string>{"home"}));
    EXPECT_EQ(titled.at("Milk")->value("color"), "rose");
    EXPECT_EQ(titled.at("Pour")->kind, Kind::Step);
    EXPECT_EQ(titled.at("Bread")->value("done"), "1");
}

TEST(PlannerItems, FindFocusesTheSearchAndTypingThereFilters) {
    PlannerHome home;
    run_turn(home, [&](Planner& p) {
        capture(p, {"Milk", "Bread"});
        EXPECT_FALSE(p.search_focused());
        // The caret is in the capture field; Ctrl+F takes it to the search.
        p.emit(p.need("quick_capture"), yat::core::ev::FocusChanged{true});
        EXPECT_FALSE(p.search_focused());
        p.press_key("f");
        EXPECT_TRUE(p.search_focused());
        p.type_search("mi");
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"Milk"}));
        // Away and back again: Find works every time, from any view.
        p.emit(p.need("quick_capture"), yat::core::ev::FocusChanged{true});
        // The second Find starts from another view and after the focus has been elsewhere, so a
        // search that took the focus just once would fail here.
        p.choose_in_sidebar("Completed");
        p.press_key("f");
        EXPECT_TRUE(p.search_focused());
    });
}

// The detail line of the row titled `title`: the text after the title ("" for none).
std::string detail_of(Planner& p, std::string_view title) {
    const auto titles = list_titles(p);
    const auto at = std::ranges::find(titles, title);
    // Not "", which is the answer for a row without a detail: a missing row must not pass for an
    // undated task.
    if (at == titles.end()) return "(no row " + std::string(title) + ")";
    const auto texts = p.row_texts(p.list("item_list"), static_cast<std::uint64_t>(at - titles.begin()));
    // The title is searched for among the row's texts, so other texts may stand before it. The
    // check on `shown + 1` covers a title that is the last text, as on an undated row.
    const auto shown = std::ranges::find(texts, title);
    return shown != texts.end() && shown + 1 != texts.end() ? *(shown + 1) : std::string();
}

TEST(PlannerEditor, ScheduleWithAPickedDate) {
    PlannerHome home;
    run_turn(home, [&](Planner& p) {
        capture(p, {"Milk", "Bread"});
        select_title(p, "Milk");
        EXPECT_FALSE(p.find("item_due")) << "no date picker before the task is scheduled";
        // Scheduling alone dates it today: in My Day and Scheduled.
        p.toggle("schedule", true);
        ASSERT_TRUE(p.find("item_due"));
        // Only the start is compared, since the rest is the day on which the test runs.
        EXPECT_TRUE(detail_of(p, "Milk").starts_with("Due ")) << detail_of(p, "Milk");
        EXPECT_EQ(badge_of(p, "My Day"), "1");
        EXPECT_EQ(badge_of(p, "Scheduled"), "1");
        // A later day leaves My Day; an earlier one is overdue and back in it.
        p.pick_date("item_due", "2030-05-17");
        // The row writes month, day and year without leading zeros, while the store keeps
        // 2030-05-17. "Due" and the empty My Day badge hold as long as the test runs before that
        // day.
        EXPECT_EQ(detail_of(p, "Milk"), "Due 5/17/2030");
        EXPECT_EQ(badge_of(p, "My Day"), "");
        EXPECT_EQ(badge_of(p, "Scheduled"), "1");
        // 2020 is a leap year, so 29 February is a real day and is taken; 30 February, tried next,
        // exists in no year.
        p.pick_date("item_due", "2020-02-29");
        EXPECT_EQ(detail_of(p, "Milk"), "Overdue \u00B7 2/29/2020");
        EXPECT_EQ(badge_of(p, "My Day"), "1");
        // A text that names no day changes nothing.
        p.pick_date("item_due", "2021-02-30");
        EXPECT_EQ(detail_of(p, "Milk"), "Overdue \u00B7 2/29/2020");
        // Leaves a later day behind, which the Scheduled view, the stored value and the second
        // turn all check.
        p.pick_date("item_due", "2030-05-17");
        EXPECT_EQ(detail_of(p, "Bread"), "") << "the other task stays undated";
        p.choose_in_sidebar("Scheduled");
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"Milk"}));
        EXPECT_EQ(header_count(p), "One item");
    });
    {
        const Documents stored = home.stored_documents();
        const auto titled = by_title(stored);
        ASSERT_TRUE(titled.contains("Milk"));
        // The date is stored year first, whatever form the row shows; an undated task gives an
        // empty value.
        EXPECT_EQ(titled.at("Milk")->value("due"), "2030-05-17");
        EXPECT_EQ(titled.at("Bread")->value("due"), "");
    }
    run_turn(home, [&](Planner& p) {
        EXPECT_EQ(detail_of(p, "Milk"), "Due 5/17/2030");
        select_title(p, "Milk");
        ASSERT_TRUE(p.find("item_due"));
        // Unscheduling clears the date: the picker and the badge go.
        p.toggle("schedule", false);
        EXPECT_FALSE(p.find("item_due"));
        EXPECT_EQ(badge_of(p, "Scheduled"), "");
        EXPECT_EQ(detail_of(p, "Milk"), "");
    });
    const Documents stored = home.stored_documents();
    // The map may be a temporary here, unlike its argument: its pointers lead into `stored`, which
    // lives to the end of the test.
    EXPECT_EQ(by_title(stored).at("Milk")->value("due"), "");
}

TEST(PlannerEditor, TheParentListMovesAnItemBetweenLists) {
    PlannerHome home;
    run_turn(home, [&](Planner& p) {
        p.choose_in_sidebar("Manage lists and groups");
        // Made in the reverse of title order, so the picker's "Errands" before "Groceries" proves
        // sorting and not order of creation.
        for (const char* name : {"Groceries", "Errands"}) {
            p.type("list_name", name);
            p.click("new_list");
        }
        ASSERT_TRUE(p.sidebar_row("Groceries"));
        ASSERT_TRUE(p.sidebar_row("Errands"));
        EXPECT_EQ(badge_of(p, "Errands"), "") << "lists have no count";
        p.choose_in_sidebar("Inbox");
        capture(p, {"Milk", "Bread"});
        EXPECT_EQ(badge_of(p, "Inbox"), "2");
        select_title(p, "Milk");
        EXPECT_EQ(p.text_of(p.need("parent_picker")), "Inbox");
        // The picker offers the Inbox, then the lists by title.
        EXPECT_EQ(p.picker_options("parent_picker"), (std::vector<std::string>{"Inbox", "Errands", "Groceries"}));
        // Choices count from the Inbox at 0, so 1 is Errands and 2 is Groceries. Moving the item
        // takes it out of the view on display at once, which is why the test follows it through
        // the sidebar.
        p.pick("parent_picker", 1);
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"Bread"}));
        EXPECT_EQ(header_count(p), "One item");
        EXPECT_EQ(badge_of(p, "Inbox"), "1");
        p.choose_in_sidebar("Errands");
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"Milk"}));
        EXPECT_EQ(header_count(p), "One item");
        p.list("item_list").select(0);
        p.settle();
        EXPECT_EQ(p.text_of(p.need("parent_picker")), "Errands");
        p.pick("parent_picker", 2);
        EXPECT_EQ(header_count(p), "0 items");
        p.choose_in_sidebar("Groceries");
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"Milk"}));
        EXPECT_EQ(badge_of(p, "Inbox"), "1");
        // This view counts across lists: Bread in the Inbox and Milk in Groceries make two, while
        // the Inbox's own badge stays at one.
        EXPECT_EQ(badge_of(p, "All open items"), "2");
    });
    std::string groceries;
    {
        const Documents stored = home.stored_documents();
        for (const auto& [id, document] : stored)
            if (document.kind == Kind::List && document.value("title") == "Groceries") groceries = id;
        // An empty id must stop the test here. An item in the Inbox has an empty parent, so
        // comparing with "" would accept a Milk that never moved.
        ASSERT_FALSE(groceries.empty());
        const auto titled = by_title(stored);
        // The parent is the list document's id, not its title, so the id is looked up by kind and
        // title first.
        EXPECT_EQ(titled.at("Milk")->value("parent"), groceries);
        EXPECT_EQ(titled.at("Bread")->value("parent"), "");
    }
    run_turn(home, [&](Planner& p) {
        EXPECT_EQ(badge_of(p, "Inbox"), "1");
        p.choose_in_sidebar("Groceries");
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"Milk"}));
        // Back to the Inbox through the picker's first choice.
        p.list("item_list").select(0);
        p.settle();
        p.pick("parent_picker", 0);
        EXPECT_EQ(header_count(p), "0 items");
        EXPECT_EQ(badge_of(p, "Inbox"), "2");
    });
    const Documents stored = home.stored_documents();
    EXPECT_EQ(by_title(stored).at("Milk")->value("parent"), "");
}

// Whether any file under `folder` holds `text`.
bool some_file_holds(const std::filesystem::path& folder, std::string_view text) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        // Read in binary and whole, so bytes are compared as they lie on disk and a match cannot
        // be split between two reads.
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (bytes.find(text) != std::string::npos) return true;
    }
    return false;
}

TEST(PlannerServers, ATypedPasswordReachesNoObserver) {
    PlannerHome home;
    const std::string secret = "hunter2";
    run_turn(home, [&](Planner& p) {
        p.choose_in_sidebar("Sync servers");
        // The node is fetched before anything is typed, so the events recorded later can be sorted
        // by the field they came from.
        const NodeId password = p.need("server_password");
        // The recorder's view of the events, and every text patch the native views get.
        std::vector<std::pair<std::uint64_t, std::string>> observed;
        // The observer fills a local vector by reference, so it has to be removed before this
        // lambda ends. The same holds for the fake's `update_observer`.
        yat::core::install_event_observer([&](std::uint64_t node, const yat::core::NativeEvent& event) {
            if (const auto* typed = std::get_if<yat::core::ev::TextChanged>(&event)) observed.emplace_back(node, typed->text);
        });
        std::vector<std::pair<std::uint64_t, std::string>> patched;
        p.fake().update_observer = [&](yat::core::NativeHandle view, std::string_view, const yat::core::BoxedProps& patch) {
            const auto* shown = p.fake().view(view);
            // A patch names a native view, not a node, so the fake is asked which node the view
            // stands for; 0 marks a view it does not know. The number serves the failure message
            // alone.
            const std::uint64_t node = shown ? shown->node : 0;
            if (const auto* field = patch.get<yat::core::TextFieldPatch>())
                if (const auto* text = std::get_if<yat::core::text_field_patch::Text>(field))
                    patched.emplace_back(node, text->text);
            if (const auto* label = patch.get<yat::core::LabelPatch>())
                if (const auto* text = std::get_if<yat::core::label_patch::Text>(label)) patched.emplace_back(node, text->text);
        };
        // An address that is not HTTPS stops the page at its own check, whose message is expected
        // below. That message gives the absence checks their worth: they would also pass if the
        // form had never been used.
        p.type("server_url", "ftp://nowhere");
        p.type("server_user", "ann");
        p.type("server_password", secret);
        p.click("connect");
        yat::core::remove_event_observer();
        p.fake().update_observer = nullptr;

        // The password was typed and used: the page checked the address next.
        EXPECT_TRUE(p.shows("Enter a valid HTTPS WebDAV collection URL."));
        std::vector<std::string> typed_there;
        for (const auto& [node, text] : observed) {
            EXPECT_EQ(text.find(secret), std::string::npos) << "the observer saw " << text;
            if (node == password.bits()) typed_there.push_back(text);
        }
        // One masked change per keystroke: not even the first letter shows.
        EXPECT_EQ(typed_there, std::vector<std::string>(secret.size(), yat::core::secure_text_mask));
        // No native view is told the password, not even its own field, which
        // shows what was typed already.
        for (const auto& [node, text] : patched)
            EXPECT_EQ(text.find(secret), std::string::npos) << "the secret went to node " << node;
        for (const auto& text : p.texts()) EXPECT_EQ(text.find(secret), std::string::npos) << "the window shows " << text;
        EXPECT_EQ(p.text_of(password), yat::core::secure_text_mask);
        EXPECT_EQ(yat::core::node_label(password).value_or("").find(secret), std::string::npos);
        EXPECT_EQ(p.fake().log_text().find(secret), std::string::npos);
    });
    // Searched once the turn is over, so whatever the planner wrote while closing is included.
    EXPECT_FALSE(some_file_holds(home.path(), secret));
}

}  // namespace
}  // namespace tavrin::e2e
