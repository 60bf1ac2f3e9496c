// The planner in a person's hands: each scenario is what a person does with the
// mouse and the keyboard on the window, judged by what the window shows and by
// what the database file keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "planner_on_display.hpp"
#include "yat/platform/testing/contrast.hpp"
#include "yat/testing/hang_guard.hpp"

namespace tavrin::x11_tests {
namespace {

// Where things are in the 1220 x 800 window of a fresh start.
constexpr Point kNewNote{914, 63};
// The title field of a task's editor.
constexpr Point kTitleField{900, 150};
// Everything right of the sidebar, below the toolbar.
constexpr Rect kViewArea{250, 90, 970, 700};

TEST(PlannerInHand, ATaskTypedIntoTheCaptureFieldIsKept) {
    PlannerOnDisplay planner;
    planner.click(kCaptureField);
    planner.type("Buy milk");
    planner.press(keys::enter);
    planner.wait_for_document("the captured task", [](const std::string& json) { return is_titled(json, "task", "Buy milk"); });
    planner.close();
}

// What is typed into the capture field and not yet added stays there while the
// window is narrow and when it is wide again, and is what Enter then adds.
TEST(PlannerInHand, TextTypedIntoTheCaptureFieldOutlivesANarrowWindow) {
    PlannerOnDisplay planner;
    planner.click(kCaptureField);
    planner.type("Draft not yet added");
    const Rect field{kCaptureField.x - 120, kCaptureField.y - 12, 240, 24};
    planner.wait_for_pixels("the typed text", [&](const Shot& shot) {
        return yat::platform::testing::ink_runs(shot, field).size() >= 4;
    });
    planner.resize(320, 700);
    planner.resize(1220, 800);
    // Settled, as a person sees the window before aiming at the field: frames
    // on the way to the wide layout may show something else where it will be.
    // The field keeps the focus, so its caret blinks after the last word: the
    // words before it are what must stand still.
    std::vector<std::pair<int, int>> last;
    int alike = 0;
    planner.wait_for_pixels("the capture field at 1220 again", [&](const Shot& shot) {
        const std::vector<Band> words = yat::platform::testing::ink_runs(shot, field);
        std::vector<std::pair<int, int>> now;
        for (std::size_t i = 0; i < 3 && words.size() >= 4; ++i) now.emplace_back(words[i].left, words[i].right);
        alike = !now.empty() && now == last ? alike + 1 : 0;
        last = std::move(now);
        return alike >= 4;
    });
    planner.click(kCaptureField);
    planner.press(keys::end);
    planner.press(keys::enter);
    planner.wait_for_document("the task the kept text adds",
                              [](const std::string& json) { return is_titled(json, "task", "Draft not yet added"); });
    planner.close();
}

// The sidebar's scenarios keep the file as it was and put back the view and the
// window: they borrow a shared start.
class PlannerSidebar : public SharedPlanner {};

// Nothing a person aims at moves under the pointer: the sidebar's rows stand
// where they stood, on the pages with the toolbar and on the Tools pages without.
TEST_F(PlannerSidebar, EverySidebarRowSelectsOnAClickAnywhereOnItAndStaysInPlace) {
    PlannerOnDisplay& planner = light();
    struct Case {
        const char* row;
        std::size_t index;
        int x;
        bool twice;
    };
    const std::vector<Band> rows = planner.sidebar_rows();
    ASSERT_EQ(rows.size(), 10u);
    // Each row differs from the one before, so each shows a view of its own.
    for (const Case& c : {Case{"My Day", 1, 60, false}, Case{"Completed", 6, 200, false},
                          Case{"Trash", 7, 120, true}, Case{"Manage lists and groups", 8, 60, false},
                          Case{"Sync servers", 9, 220, true}, Case{"Inbox", 0, 60, false}}) {
        SCOPED_TRACE(c.row);
        const Shot before = planner.shot();
        const Point at{c.x, rows[c.index].middle()};
        if (c.twice)
            planner.user().double_click(planner.window(), at);
        else
            planner.click(at);
        planner.wait_for_change(before, kViewArea, std::string("the view of ") + c.row);
        const bool tools = c.index >= 8;
        planner.wait_for_pixels(tools ? "the page without the toolbar" : "the page with the toolbar",
                                [&](const Shot& shot) { return yat::platform::testing::region_blank(shot, kToolbarEnd) == tools; });
        const std::vector<Band> now = planner.sidebar_rows();
        ASSERT_EQ(now.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(now[i].top, rows[i].top) << "row " << i;
    }
}

TEST_F(PlannerSidebar, TheSidebarScrollsInAShortWindowToItsLastRowsAndTheHoverFollowsIt) {
    PlannerOnDisplay& planner = light();
    planner.user().resize(planner.window(), 1220, 450);
    // Once the sidebar knows it is taller than its room, its scroll bar's thumb shows at its right edge.
    planner.wait_for_pixels("the sidebar's scroll bar", [](const Shot& shot) {
        return shot.height == 450 && yat::platform::testing::text_bands(shot, {229, 120, 8, 320}).size() == 1;
    });
    const std::vector<Band> shown = planner.sidebar_rows();
    ASSERT_LT(shown.size(), 10u) << "the Tools rows are below the window's edge";
    // The pointer rests on a row: its hover fill shows at its end, right of the
    // titles and left of the scroll bar.
    constexpr int kFillColumn = 224;
    const Band& rested = *std::ranges::min_element(shown, {}, [](const Band& b) { return std::abs(b.middle() - 300); });
    const Point rest{100, rested.middle()};
    const std::uint32_t pane = planner.shot().at(kFillColumn, rest.y);
    planner.user().move_to(planner.window(), rest);
    const Shot before = planner.wait_for_pixels("the hover on the row under the pointer", [&](const Shot& shot) {
        return shot.at(kFillColumn, rest.y) != pane;
    });
    const std::uint32_t hover = before.at(kFillColumn, rest.y);
    // One notch: the hovered row moves up, still in view. Left of the sidebar's
    // scroll bar, whose thumb moves too.
    planner.user().wheel(planner.window(), rest, 1);
    const Rect moving{0, 130, 220, 60};
    planner.wait_for_pixels("the sidebar scrolled", [&](const Shot& shot) {
        return yat::platform::testing::moved_up(before, shot, moving, 40);
    });
    // The row that went up from under the pointer has lost its hover; the row
    // now under it, unless the pointer rests between two, shows it.
    planner.wait_for_pixels("the hover only on the row under the pointer", [&](const Shot& shot) {
        int top = shot.height, bottom = -1;
        for (int y = 90; y < shot.height; ++y)
            if (shot.at(kFillColumn, y) == hover) top = std::min(top, y), bottom = std::max(bottom, y);
        if (bottom >= 0 && (top > rest.y || bottom < rest.y)) return false;  // a hover fill off the pointer
        for (const Band& row : planner.sidebar_rows(shot))
            if (std::abs(row.middle() - rest.y) < 14 && shot.at(kFillColumn, rest.y) != hover) return false;
        return true;
    });
    // Four more take it to its end: its scroll bar's thumb reaches the window's bottom.
    planner.user().wheel(planner.window(), rest, 4);
    planner.wait_for_pixels("the sidebar scrolled to its end", [&](const Shot& shot) {
        const std::vector<Band> thumb = yat::platform::testing::text_bands(shot, {229, 90, 8, shot.height - 90});
        return thumb.size() == 1 && thumb.front().bottom >= shot.height - 6;
    });
    // Its last row now is a Tools row: its page has no toolbar.
    const std::vector<Band> rows = planner.sidebar_rows();
    ASSERT_FALSE(rows.empty());
    planner.click({60, rows.back().middle()});
    planner.wait_for_pixels("a Tools page", [](const Shot& shot) {
        return yat::platform::testing::region_blank(shot, kToolbarEnd);
    });
    // Back to the size and the view of the start.
    planner.resize(1220, 800);
    planner.click({60, planner.wait_for_sidebar_rows()[0].middle()});
}

TEST(PlannerInHand, NewTaskAndNewNoteTakeTheTitleTypedRightAfter) {
    PlannerOnDisplay planner;
    struct Case {
        const char* button;
        Point at;
        const char* kind;
        const char* title;
    };
    for (const Case& c : {Case{"New task", kNewTask, "task", "Call mum"}, Case{"New note", kNewNote, "note", "Ideas"}}) {
        SCOPED_TRACE(c.button);
        planner.click(c.at);
        planner.type(c.title);
        planner.wait_for_document(std::string("the ") + c.kind + " titled as typed",
                                  [&](const std::string& json) { return is_titled(json, c.kind, c.title); });
    }
    planner.close();
}

TEST(PlannerInHand, ShortcutsStillWorkAfterSettingsIsClosedByTheWindowManager) {
    PlannerOnDisplay planner;
    expect_names_the_planner(planner, planner.window());
    planner.press(',', {keys::control});
    const xcb_window_t settings = planner.wait_for_window("Settings");
    expect_names_the_planner(planner, settings);
    // A person closes it once its content shows.
    yat::platform::testing::wait_for_pixels(planner.user(), settings, "the content of Settings", shows_settings_page);
    planner.user().ask_to_close(settings);
    yat::testing::wait_until("Settings to close", [&] { return !planner.user().viewable(settings); });

    planner.click(kCaptureField);
    planner.press('n', {keys::control});
    planner.type("After settings");
    planner.wait_for_document("the task of Ctrl+N", [](const std::string& json) {
        return is_titled(json, "task", "After settings");
    });
    planner.press('n', {keys::control, keys::shift});
    planner.type("A note");
    planner.wait_for_document("the note of Ctrl+Shift+N",
                              [](const std::string& json) { return is_titled(json, "note", "A note"); });
    planner.press(',', {keys::control});
    yat::testing::wait_until("Settings to show again", [&] {
        auto shown = planner.user().window_titled("Settings");
        return shown && planner.user().viewable(*shown);
    });
    planner.close();
}

TEST_F(PlannerSidebar, TheSidebarSelectsByUpDownAndEnterOnceItHasTheFocus) {
    PlannerOnDisplay& planner = light();
    const std::vector<Band> rows = planner.sidebar_rows();
    ASSERT_EQ(rows.size(), 10u);
    // A click on Inbox, the row already selected, gives the list the focus and changes nothing.
    planner.click({60, rows[0].middle()});
    // The keys show where they are: a ring round My Day, whole on both its sides inside the sidebar.
    planner.press(keys::down);
    planner.wait_for_pixels("the focus ring round My Day", [&](const Shot& shot) {
        auto stroke_in = [&](int x0, int x1) {
            for (int x = x0; x < x1; ++x)
                if (yat::platform::testing::relative_luminance(shot.at(x, rows[1].middle())) < 0.2) return true;
            return false;
        };
        return stroke_in(0, 4) && stroke_in(234, 240);
    });
    planner.press(keys::up);
    for (const char* step : {"Down and Enter", "Up and Space"}) {
        SCOPED_TRACE(step);
        const Shot before = planner.shot();
        if (step[0] == 'D') {
            planner.press(keys::down);
            planner.press(keys::enter);
        } else {
            planner.press(keys::up);
            planner.press(keys::space);
        }
        planner.wait_for_change(before, kViewArea, std::string("the view chosen by ") + step);
    }
    // Inbox again; a click takes the keys' focus ring away.
    planner.click({60, rows[0].middle()});
}

// A list entered with nothing selected takes Down at its first row and Up at
// its last, as the toolkit's list does. A view chosen in the sidebar shows its
// list with nothing selected; from the sidebar the list is four Tabs on (past
// the capture field, the Add button and the sort picker).
TEST(PlannerInHand, AListWithNothingSelectedTakesDownAtItsFirstRowAndUpAtItsLast) {
    PlannerOnDisplay planner;
    planner.capture({"Alma", "Bravo"});
    const std::vector<Band> rows = planner.sidebar_rows();
    ASSERT_EQ(rows.size(), 10u);
    // Right of the rows' titles, where a row shows only its fill.
    const Rect first_row{500, kFirstRow.y - 8, 90, 24}, second_row{500, kFirstRow.y + 40, 90, 24};
    using yat::platform::testing::dominant_colour;
    struct Case {
        const char* key_name;
        xcb_keysym_t key;
        Rect chosen, other;
    };
    for (const Case& c : {Case{"Down", keys::down, first_row, second_row}, Case{"Up", keys::up, second_row, first_row}}) {
        SCOPED_TRACE(c.key_name);
        planner.click({60, rows[4].middle()});  // All open items, then Inbox: nothing selected
        planner.click({60, rows[0].middle()});
        const Shot unselected = planner.wait_for_pixels("the Inbox with nothing selected", [&](const Shot& shot) {
            return dominant_colour(shot, first_row) == dominant_colour(shot, second_row) &&
                   !yat::platform::testing::text_bands(shot, {250, kFirstRow.y - 12, 350, 80}).empty();
        });
        const std::uint32_t plain = dominant_colour(unselected, first_row);
        for (int i = 0; i < 4; ++i) planner.press(keys::tab);
        planner.press(c.key);
        planner.wait_for_pixels(std::string("the row ") + c.key_name + " chose", [&](const Shot& shot) {
            return dominant_colour(shot, c.chosen) != plain && dominant_colour(shot, c.other) == plain;
        });
    }
    planner.close();
}

TEST(PlannerInHand, TabMovesFromTheTitleToTheNote) {
    PlannerOnDisplay planner;
    planner.click(kNewTask);
    planner.type("Titled");
    planner.press(keys::tab);
    planner.type("Noted");
    planner.wait_for_document("the task with its note", [](const std::string& json) {
        return is_titled(json, "task", "Titled") && json.find(":\"Noted\"") != std::string::npos;
    });
    planner.close();
}

// A list and the sidebar are one tab stop each, whose arrows move within: from
// the editor's title the list is one Shift+Tab away, and the sidebar four more
// (past the sort picker, the Add button and the capture field).
TEST(PlannerInHand, ShiftTabReachesTheListAndTheSidebarAsOneStopEach) {
    PlannerOnDisplay planner;
    const std::vector<Band> rows = planner.sidebar_rows();
    ASSERT_EQ(rows.size(), 10u);
    // Right of the rows' titles, where a row shows only its fill.
    const Rect inbox_row{150, rows[0].middle() - 6, 80, 12}, my_day_row{150, rows[1].middle() - 6, 80, 12};
    const std::uint32_t nav_unselected = yat::platform::testing::dominant_colour(planner.shot(), my_day_row);
    planner.capture({"Alpha", "Bravo"});
    const Rect first_row{500, kFirstRow.y - 8, 90, 24}, second_row{500, kFirstRow.y + 40, 90, 24};
    planner.click(kFirstRow);
    const Shot alpha = planner.wait_for_pixels("the first row selected", [&](const Shot& shot) {
        return yat::platform::testing::dominant_colour(shot, first_row) !=
               yat::platform::testing::dominant_colour(shot, second_row);
    });
    const std::uint32_t row_unselected = yat::platform::testing::dominant_colour(alpha, second_row);
    planner.click(kTitleField);

    // Beside the list's right edge, where only its focus ring draws.
    const Rect list_ring{610, 450, 3, 100};
    const Shot before = planner.shot();
    planner.press(keys::tab, {keys::shift});
    planner.wait_for_change(before, list_ring, "the list's focus");
    planner.press(keys::down);
    planner.wait_for_pixels("the second row selected instead of the first", [&](const Shot& shot) {
        return yat::platform::testing::dominant_colour(shot, second_row) != row_unselected &&
               yat::platform::testing::dominant_colour(shot, first_row) == row_unselected;
    });

    for (int i = 0; i < 4; ++i) planner.press(keys::tab, {keys::shift});
    planner.press(keys::down);
    planner.press(keys::enter);
    planner.wait_for_pixels("My Day chosen in the sidebar instead of Inbox", [&](const Shot& shot) {
        return yat::platform::testing::dominant_colour(shot, my_day_row) != nav_unselected &&
               yat::platform::testing::dominant_colour(shot, inbox_row) == nav_unselected;
    });
    planner.close();
}

TEST(PlannerInHand, TheWheelScrollsTheItemEditorToItsEnd) {
    PlannerOnDisplay planner;
    planner.click(kNewTask);
    // The editor's column, right of the list; its lower half moves when it scrolls.
    const Rect editor{630, 90, 580, 700};
    const Rect lower_half{640, 300, 560, 200};
    const Shot before = planner.wait_for_pixels("the new task's editor", [&](const Shot& shot) {
        return yat::platform::testing::text_bands(shot, editor).size() >= 8;
    });
    planner.user().wheel(planner.window(), lower_half.centre(), 5);
    planner.wait_for_pixels("the editor scrolled by more than a few rows", [&](const Shot& shot) {
        return yat::platform::testing::moved_up(before, shot, lower_half, 40);
    });
    planner.close();
}

bool shows_an_editor(const Shot& shot) {
    return shot.width >= kEditor.x + kEditor.width && yat::platform::testing::text_bands(shot, kEditor).size() >= 8;
}

TEST(PlannerInHand, AnEditorStillShowsAfterTheWindowWasNarrowAndWideAgain) {
    using yat::platform::testing::dominant_colour;
    PlannerOnDisplay planner;
    planner.click(kNewTask);
    planner.type("First");
    const Shot wide = planner.wait_for_pixels("the first task's editor", shows_an_editor);
    const std::uint32_t card = dominant_colour(wide, {300, 140, 40, 20});

    planner.user().resize(planner.window(), 480, 700);
    // At 480 the toolbar's buttons move to the window's left edge.
    const Rect toolbar_start{5, 50, 100, 26};
    planner.wait_for_pixels("the planner laid out at 480", [&](const Shot& shot) {
        return shot.width == 480 && !yat::platform::testing::region_blank(shot, toolbar_start);
    });
    // The pane toggle, twice: the pane opens over the view's header card and
    // closes off it again. Each click waits for the state the one before it left:
    // a change alone may be the toggle's hover, drawn a frame before the pane.
    auto card_at = [&](const Shot& shot, int x) { return dominant_colour(shot, {x, 150, 6, 20}) == card; };
    planner.wait_for_pixels("the header card at 480", [&](const Shot& shot) { return card_at(shot, 100); });
    planner.click({17, 103});
    planner.wait_for_pixels("the pane over the header card", [&](const Shot& shot) { return !card_at(shot, 100); });
    planner.click({17, 103});
    planner.wait_for_pixels("the pane closed off the header card", [&](const Shot& shot) { return card_at(shot, 100); });
    planner.user().resize(planner.window(), 1220, 800);
    const Shot first = planner.wait_for_pixels("the first task's editor at 1220 again", shows_an_editor);

    // The new task's editor takes the place of the first one's: its title reads
    // otherwise, and the rest of it is there.
    planner.click(kNewTask);
    planner.type("Second");
    planner.wait_for_document("the second task", [](const std::string& json) { return is_titled(json, "task", "Second"); });
    const Rect title{690, 135, 500, 30};
    planner.wait_for_pixels("the second task's editor", [&](const Shot& shot) {
        return shows_an_editor(shot) && yat::platform::testing::region_changed(first, shot, title);
    });
    planner.close();
}

TEST(PlannerInHand, ANarrowWindowKeepsTheListAndTheEditorInsideAndOpensThePaneOverThem) {
    using yat::platform::testing::dominant_colour;
    using yat::platform::testing::text_bands;
    PlannerOnDisplay planner;
    planner.click(kNewTask);
    planner.type("First");
    // The view's header card, in its own colour.
    const Shot wide = planner.wait_for_pixels("the first task's editor", shows_an_editor);
    const std::uint32_t card = dominant_colour(wide, {300, 140, 40, 20});

    // At 640 the sidebar is a strip of symbols: the editor stands beside the list, inside the window.
    planner.user().resize(planner.window(), 640, 700);
    planner.wait_for_pixels("the editor inside a 640 window", [](const Shot& shot) {
        return shot.width == 640 && text_bands(shot, {400, 130, 230, 560}).size() >= 8;
    });

    // At 480 only the pane's toggle is left of the list: its header card is whole,
    // and the editor stands below the list.
    planner.user().resize(planner.window(), 480, 700);
    auto card_at = [&](const Shot& shot, int x) { return dominant_colour(shot, {x, 150, 6, 20}) == card; };
    // Left of the editor's scroll bar, whose thumb would join its lines into one band while it shows.
    planner.wait_for_pixels("the whole header card and the editor below at 480", [&](const Shot& shot) {
        return shot.width == 480 && card_at(shot, 20) && card_at(shot, 346) &&
               text_bands(shot, {0, 400, 460, 300}).size() >= 4;
    });

    // The toggle opens the pane over the list, on a ground of its own.
    planner.click({17, 103});
    const Rect pane_titles{kRowIndent, 130, 190, 520};
    auto pane_open = [&](const Shot& shot) { return text_bands(shot, pane_titles).size() >= 10 && !card_at(shot, 100); };
    const Shot open = planner.wait_for_pixels("the pane over the list", pane_open);
    std::vector<Band> rows;
    for (const Band& band : text_bands(open, pane_titles))
        if (band.left > kRowIndent + 4) rows.push_back(band);
    ASSERT_EQ(rows.size(), 10u) << "the pane's rows";

    // A row chosen there shows its view, and the pane closes off the list again.
    planner.click({60, rows[6].middle()});
    planner.wait_for_pixels("Completed, with the pane closed", [&](const Shot& shot) {
        return card_at(shot, 20) && card_at(shot, 100) && yat::platform::testing::region_changed(open, shot, {16, 136, 338, 88});
    });

    // By the keys too: Tab from the search field reaches the toggle, Enter opens
    // the pane, Tab goes on to its places, Down and Enter choose the next one.
    const Shot completed = planner.shot();
    planner.click({350, 63});
    planner.press(keys::tab);
    planner.press(keys::enter);
    planner.wait_for_pixels("the pane opened by the keys", pane_open);
    planner.press(keys::tab);
    planner.press(keys::down);
    planner.press(keys::enter);
    planner.wait_for_pixels("Trash, with the pane closed", [&](const Shot& shot) {
        return card_at(shot, 100) && yat::platform::testing::region_changed(completed, shot, {16, 136, 338, 88});
    });

    planner.user().resize(planner.window(), 1220, 800);
    planner.wait_for_pixels("the sidebar beside the list again", [](const Shot& shot) {
        return shot.width == 1220 && text_bands(shot, kSidebarTitles).size() >= 12;
    });
    planner.close();
}

}  // namespace
}  // namespace tavrin::x11_tests
