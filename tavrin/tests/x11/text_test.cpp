// Text as a person edits it in the planner: the caret where the mouse put it,
// selections by keys and by the mouse that show and are replaced, undo, and the
// Edit menu acting on the box being edited. Judged from the database file and
// from the window's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "planner_on_display.hpp"
#include "yat/platform/testing/x11_clipboard.hpp"
#include "yat/testing/hang_guard.hpp"

namespace tavrin::x11_tests {
namespace {

using yat::platform::testing::ink_runs;
using yat::platform::testing::region_changed;

// The title field of a task's editor in the 1220 x 800 window: its text row.
constexpr Rect kTitleText{690, 138, 500, 24};
// The note box below the title: a point in it, its text (left of its scroll
// bar) and the column over its right edge where its scroll bar's thumb shows.
constexpr Point kNoteField{900, 220};
constexpr Rect kNoteText{650, 178, 500, 86};
constexpr Rect kNoteBar{1165, 178, 28, 86};
// The part of that column right of where a long line's last letters may reach,
// inside the box's border: on the focused box's white the border reads as ink,
// and a band from the top down to the thumb would be taken for the thumb.
constexpr Rect kNoteThumbs{1186, 178, 7, 86};
// The editor's details below the note, which move only with the page.
constexpr Rect kEditorDetails{640, 300, 560, 200};
// The Edit menu's title on the menu bar, and the column its items' texts stand in once open.
constexpr Point kEditMenu{67, 8};
constexpr Rect kEditItems{50, 40, 80, 170};

// Pixels of the theme's selection fill in the light theme.
int selected_pixels(const Shot& shot, Rect region) {
    int count = 0;
    for (int y = region.y; y < region.y + region.height; ++y)
        for (int x = region.x; x < region.x + region.width; ++x) count += shot.at(x, y) == 0x005FB8;
    return count;
}

// The words of the title as the window shows them, left first.
std::vector<Band> title_words(PlannerOnDisplay& planner, std::size_t count) {
    std::vector<Band> words;
    planner.wait_for_pixels("the title's words", [&](const Shot& shot) {
        words = ink_runs(shot, kTitleText);
        return words.size() == count;
    });
    return words;
}

// Opens the Edit menu with the mouse: its items' text bands, top first (Find,
// Cut, Copy, Paste, Select All).
std::vector<Band> open_edit_menu(PlannerOnDisplay& planner) {
    planner.click(kEditMenu);
    std::vector<Band> items;
    planner.wait_for_pixels("the Edit menu's five items", [&](const Shot& shot) {
        items = yat::platform::testing::text_bands(shot, kEditItems);
        return items.size() == 5;
    });
    return items;
}

void wait_for_title(PlannerOnDisplay& planner, const std::string& title) {
    planner.wait_for_document("the task titled \"" + title + "\"",
                              [&](const std::string& json) { return is_titled(json, "task", title); });
}

TEST(EditingText, TheCaretSelectionUndoAndTheEditMenuWorkInATitle) {
    PlannerOnDisplay planner;
    planner.click(kNewTask);
    planner.type("Call the dentist");
    wait_for_title(planner, "Call the dentist");

    // A press just inside a word's left edge puts the caret before the word.
    std::vector<Band> words = title_words(planner, 3);
    planner.click({words[1].left + 1, words[1].middle()});
    planner.type("Dr ");
    wait_for_title(planner, "Call Dr the dentist");
    // A press past the end of the text puts it at the end.
    words = title_words(planner, 4);
    planner.click({words.back().right + 60, words.back().middle()});
    planner.type(" tomorrow");
    wait_for_title(planner, "Call Dr the dentist tomorrow");

    // Shift+Home selects back to the start; the selection shows, its text in
    // a colour that reads on the fill; typing replaces it.
    planner.press(keys::home, {keys::shift});
    planner.wait_for_pixels("the selection's fill", [](const Shot& shot) {
        return selected_pixels(shot, kTitleText) > 500;
    });
    planner.type("Ring the vet");
    wait_for_title(planner, "Ring the vet");

    // A double click selects a word, which typing replaces; Ctrl+Z takes the replacement back.
    words = title_words(planner, 3);
    planner.user().double_click(planner.window(), {(words[2].left + words[2].right) / 2, words[2].middle()});
    planner.type("dentist");
    wait_for_title(planner, "Ring the dentist");
    planner.press('z', {keys::control});
    wait_for_title(planner, "Ring the vet");

    // A drag from inside the first word to inside the last selects across them.
    words = title_words(planner, 3);
    planner.user().move_to(planner.window(), {words[0].left + 1, words[0].middle()});
    planner.user().button(1, true);
    planner.user().move_to(planner.window(), {words[2].right - 1, words[2].middle()});
    planner.user().button(1, false);
    planner.type("Visit");
    wait_for_title(planner, "Visit");

    // Edit > Select All chosen with the mouse leaves the focus in the title.
    planner.type(" the zoo");
    wait_for_title(planner, "Visit the zoo");
    planner.click({kEditItems.x + 20, open_edit_menu(planner)[4].middle()});  // Select All
    planner.type("Walk");
    wait_for_title(planner, "Walk");
    planner.close();
}

// A new task's editor, once it shows.
void open_new_task(PlannerOnDisplay& planner) {
    planner.click(kNewTask);
    planner.wait_for_pixels("the new task's editor", [](const Shot& shot) {
        return yat::platform::testing::text_bands(shot, kEditor).size() >= 8;
    });
}

// The words typed into a field, Enter between its lines.
void type_lines(PlannerOnDisplay& planner, const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) planner.press(keys::enter);
        planner.type(lines[i]);
    }
}

// `size` bytes of words, as a long text another program offers.
std::string lorem(std::size_t size) {
    std::string words;
    while (words.size() < size) words += "lorem ipsum dolor sit amet ";
    words.resize(size);
    return words;
}

// Whether a stored task holds the text `note` (with a JSON string's escapes, as the file keeps it).
bool has_note(const std::string& json, const std::string& note) {
    return json.find("\"kind\":\"task\"") != std::string::npos && json.find(":\"" + note + "\"") != std::string::npos;
}

TEST(EditingText, TextTravelsToAndFromAnotherProgramThroughTheClipboard) {
    PlannerOnDisplay planner;
    yat::platform::testing::X11Clipboard other(planner.display());
    planner.click(kNewTask);
    planner.type("Call the dentist");
    wait_for_title(planner, "Call the dentist");

    // Copied here, read there.
    planner.press('a', {keys::control});
    planner.press('c', {keys::control});
    yat::testing::wait_until("the other program to read the title", [&] {
        return other.read_text() == std::optional<std::string>("Call the dentist");
    });
    // Cut: gone here, there in the other program.
    planner.press('x', {keys::control});
    wait_for_title(planner, "");

    // Copied there, pasted here: a note keeps its lines, a title its first line.
    other.own_text("Gr\u00fc\u00dfe aus dem Terminal\nzweite Zeile");
    planner.click(kNoteField);
    planner.press('v', {keys::control});
    planner.wait_for_document("the pasted note", [](const std::string& json) {
        return has_note(json, "Gr\u00fc\u00dfe aus dem Terminal\\nzweite Zeile");
    });
    planner.click({900, 150});
    planner.press('v', {keys::control});
    wait_for_title(planner, "Gr\u00fc\u00dfe aus dem Terminal");

    // A million characters arrive in pieces and the window goes on answering. The
    // note keeps what the store can hold of them, as a box with a length limit
    // does: the first 262,144 bytes.
    const std::string big = lorem(1'000'000);
    other.own_text(big);
    planner.click(kNoteField);
    planner.press('a', {keys::control});
    planner.press('v', {keys::control});
    yat::testing::wait_until("the paste to read the million characters",
                             [&] { return other.incremental_answers() >= 1; });
    const std::string kept = big.substr(0, 262'144);
    planner.wait_for_document("the note's first 262,144 bytes",
                              [&](const std::string& json) { return has_note(json, kept); });
    planner.click({900, 150});
    planner.press(keys::end);
    planner.type(" later");
    wait_for_title(planner, "Gr\u00fc\u00dfe aus dem Terminal later");
    planner.close();
}

// Checks what another program reads of the clipboard in each text target once
// the planner has taken it over from `other`'s own text `theirs`.
void expect_read_everywhere(yat::platform::testing::X11Clipboard& other, const std::string& theirs,
                            const std::string& what, const std::string& expected) {
    yat::testing::wait_until("the planner to take the clipboard with " + what, [&] {
        return other.read_text() != std::optional<std::string>(theirs);
    });
    for (const char* target : {"UTF8_STRING", "text/plain;charset=utf-8", "STRING"}) {
        std::optional<yat::platform::testing::X11Selection> read = other.convert(target);
        ASSERT_TRUE(read) << what << " as " << target;
        EXPECT_EQ(read->bytes, expected) << what << " as " << target;
    }
}

// The note's box keeps its line breaks as CR; another program reads them as LF
// in every text target, whether the lines were copied by Ctrl+C, by Edit > Copy
// or cut by Ctrl+X, so a terminal or an editor pastes them as lines.
TEST(EditingText, ANotesLinesReachAnotherProgramEndedByLineFeeds) {
    PlannerOnDisplay planner;
    yat::platform::testing::X11Clipboard other(planner.display());
    planner.click(kNewTask);
    planner.type("Lines");
    wait_for_title(planner, "Lines");
    planner.click(kNoteField);
    planner.type("line one");
    planner.press(keys::enter);
    planner.type("line two");
    planner.wait_for_document("the note of two lines",
                              [](const std::string& json) { return has_note(json, "line one\\nline two"); });

    other.own_text("theirs");
    planner.press('a', {keys::control});
    planner.press('c', {keys::control});
    expect_read_everywhere(other, "theirs", "the lines copied by Ctrl+C", "line one\nline two");

    other.own_text("theirs again");
    planner.click({kEditItems.x + 20, open_edit_menu(planner)[2].middle()});  // Copy
    expect_read_everywhere(other, "theirs again", "the lines copied by Edit > Copy", "line one\nline two");

    other.own_text("theirs once more");
    planner.press('x', {keys::control});
    expect_read_everywhere(other, "theirs once more", "the lines cut by Ctrl+X", "line one\nline two");
    planner.wait_for_document("the note cut away", [](const std::string& json) {
        return is_titled(json, "task", "Lines") && json.find("line one") == std::string::npos;
    });
    planner.close();
}

TEST(EditingText, ATripleClickSelectsTheParagraphOfANoteAndAllOfATitle) {
    struct Row {
        const char* field;
        Point at;
        Rect text;                       // the field's lines, as the window shows them
        std::vector<std::string> typed;  // Enter between them
        std::size_t line;                // the line triple-clicked
        std::string replaced, stored;    // typed over the selection, and the task's field then
    } rows[] = {
        {"a note", kNoteField, kNoteText, {"first line", "second line", "third line"}, 1, "2nd",
         "first line\\n2nd\\nthird line"},
        {"a title", {900, 150}, kTitleText, {"Call the dentist"}, 0, "Walk", "Walk"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        PlannerOnDisplay planner;
        open_new_task(planner);
        planner.click(row.at);
        type_lines(planner, row.typed);
        std::vector<Band> lines;
        planner.wait_for_pixels("the field's lines", [&](const Shot& shot) {
            lines = yat::platform::testing::text_bands(shot, row.text);
            return lines.size() == row.typed.size();
        });
        const Point on{(lines[row.line].left + lines[row.line].right) / 2, lines[row.line].middle()};
        planner.user().double_click(planner.window(), on);
        planner.user().button(1, true);
        planner.user().button(1, false);
        planner.type(row.replaced);
        planner.wait_for_document("the task with the selection replaced", [&](const std::string& json) {
            return has_note(json, row.stored) || is_titled(json, "task", row.stored);
        });
        planner.close();
    }
}

// The thumb of the note's scroll bar, when it shows one; `bar` is clear of
// the note's text where its lines reach the bar.
std::optional<Band> note_thumb(const Shot& shot, Rect bar = kNoteBar) {
    const std::vector<Band> bands = yat::platform::testing::text_bands(shot, bar);
    if (bands.size() != 1) return std::nullopt;
    return bands.front();
}

TEST(EditingText, ANoteLongerThanItsBoxScrollsByTheWheelBeforeThePageDoes) {
    PlannerOnDisplay planner;
    open_new_task(planner);
    planner.click(kNoteField);
    std::vector<std::string> lines;
    for (int i = 1; i <= 20; ++i) lines.push_back("line " + std::to_string(i));
    type_lines(planner, lines);
    planner.wait_for_document("the note's last line",
                              [](const std::string& json) { return json.find("line 20\"") != std::string::npos; });

    // Its first lines left the box: its scroll bar shows the end of its lines.
    Band at_end;
    const Shot typed = planner.wait_for_pixels("the note's scroll bar at its end", [&](const Shot& shot) {
        const std::optional<Band> thumb = note_thumb(shot);
        if (thumb) at_end = *thumb;
        return thumb && thumb->bottom >= kNoteBar.y + kNoteBar.height - 4;
    });
    // A notch up over the note scrolls its lines, and the page stays.
    planner.user().wheel(planner.window(), kNoteField, -1);
    const Shot scrolled = planner.wait_for_pixels("the note's lines scrolled back", [&](const Shot& shot) {
        const std::optional<Band> thumb = note_thumb(shot);
        return thumb && thumb->top < at_end.top - 5 && yat::platform::testing::region_changed(typed, shot, kNoteText);
    });
    EXPECT_FALSE(yat::platform::testing::region_changed(typed, scrolled, kEditorDetails)) << "the page moved";
    // Down to the end of its lines and on: at their end the page scrolls.
    planner.user().wheel(planner.window(), kNoteField, 3);
    planner.wait_for_pixels("the page scrolled", [&](const Shot& shot) {
        return yat::platform::testing::moved_up(scrolled, shot, kEditorDetails, 20);
    });
    planner.close();
}

// A note far longer than its box: its scroll bar's thumb, held and dragged,
// carries the lines with it, also while the pointer strays off the box and off
// the window.
TEST(EditingText, ALongNotesThumbDragsItsLines) {
    PlannerOnDisplay planner;
    yat::platform::testing::X11Clipboard other(planner.display());
    open_new_task(planner);
    const std::string note = lorem(100'000);
    other.own_text(note);
    planner.click(kNoteField);
    planner.press('v', {keys::control});
    planner.wait_for_document("the long note", [](const std::string& json) {
        return json.find("lorem ipsum") != std::string::npos && json.size() > 100'000;
    });
    planner.click({900, 150});
    Band thumb;
    const Shot at_end = planner.wait_for_pixels("the note's thumb at its end", [&](const Shot& shot) {
        const std::optional<Band> now = note_thumb(shot, kNoteThumbs);
        if (now) thumb = *now;
        return now && now->bottom >= kNoteBar.y + kNoteBar.height - 6;
    });
    const int x = (thumb.left + thumb.right) / 2;
    planner.user().move_to(planner.window(), {x, thumb.middle()});
    planner.user().button(1, true);
    // Off the box and past the window's right edge at once, then up in small steps there.
    for (int step = 0; step <= 6; ++step) planner.user().move_to(planner.window(), {1400, thumb.middle() - 5 * step});
    planner.user().button(1, false);
    planner.wait_for_pixels("the note's lines following the thumb", [&](const Shot& shot) {
        const std::optional<Band> now = note_thumb(shot, kNoteThumbs);
        return now && now->top <= thumb.top - 25 && yat::platform::testing::region_changed(at_end, shot, kNoteText);
    });
    planner.close();
}

// A note's last key, typed just before the window is closed, is in the file
// once the planner has ended: the planner writes a note's text a little after
// its keys, and at its end what it has not written yet.
TEST(EditingText, ANotesLastKeyBeforeTheWindowClosesIsKept) {
    PlannerOnDisplay planner;
    planner.click(kNewTask);
    planner.type("Last key");
    wait_for_title(planner, "Last key");
    planner.click(kNoteField);
    planner.type("almost");
    planner.wait_for_document("the note typed so far", [](const std::string& json) { return has_note(json, "almost"); });
    const Shot before = planner.shot();
    planner.type("w");
    // Shown, the key has reached the planner: the window's close comes after it.
    planner.wait_for_change(before, kNoteText, "the last key in the note");
    planner.close();
    const std::vector<std::string> documents = planner.documents();
    EXPECT_TRUE(std::ranges::any_of(documents, [](const std::string& json) { return has_note(json, "almostw"); }))
        << ::testing::PrintToString(documents);
}

// A paste longer than any text box holds is cut like a shorter one: the note
// keeps what the store can hold, the first 262,144 bytes, and the notice below
// the panes says that not all of it was kept.
TEST(EditingText, APasteLongerThanAnyBoxHoldsLeavesTheNoteWhatTheStoreKeepsAndSaysSo) {
    PlannerOnDisplay planner;
    yat::platform::testing::X11Clipboard other(planner.display());
    open_new_task(planner);
    // Below the list, where the panes end when the notice shows below them.
    const Rect below_list{250, 770, 370, 30};
    ASSERT_TRUE(yat::platform::testing::region_blank(planner.shot(), below_list)) << "a notice at the start";
    const std::string big = lorem(2'100'000);
    other.own_text(big);
    planner.click(kNoteField);
    planner.press('v', {keys::control});
    const std::string kept = big.substr(0, 262'144);
    planner.wait_for_document("the note's first 262,144 bytes",
                              [&](const std::string& json) { return has_note(json, kept); });
    planner.wait_for_pixels("the notice below the panes", [&](const Shot& shot) {
        return !yat::platform::testing::region_blank(shot, below_list);
    });
    planner.close();
}

// A paste past the title's limit keeps what fits, as a box with a length limit
// does; a title the store still refuses (characters of two bytes, fewer than
// the limit but more bytes) shows the notice below the panes, and nothing a
// person points at moves.
TEST(EditingText, APasteLongerThanATitleMayBeIsCutAtTheLimitAndARefusalMovesNothing) {
    PlannerOnDisplay planner;
    yat::platform::testing::X11Clipboard other(planner.display());
    planner.click(kNewTask);
    planner.type("Call the dentist");
    wait_for_title(planner, "Call the dentist");

    std::string big;
    while (big.size() < 100 * 1024) big += "lorem ipsum dolor sit amet ";
    other.own_text(big);
    planner.press(keys::end);
    planner.press('v', {keys::control});
    const std::string kept = "Call the dentist" + big.substr(0, 4096 - std::string("Call the dentist").size());
    planner.wait_for_document("the title with the paste's first 4080 bytes",
                              [&](const std::string& json) { return is_titled(json, "task", kept); });

    const Rect sidebar{0, 0, 240, 760}, below_panes{250, 760, 970, 40}, first_row{250, 296, 350, 48};
    const Shot before = planner.wait_for_pixels("the task's row", [&](const Shot& shot) {
        return PlannerOnDisplay::sidebar_rows(shot).size() == 10 && !yat::platform::testing::text_bands(shot, first_row).empty();
    });
    const std::vector<Band> rows = PlannerOnDisplay::sidebar_rows(before);
    std::string wide;
    for (int i = 0; i < 3000; ++i) wide += "\u00e9";
    other.own_text(wide);
    planner.press('a', {keys::control});
    planner.press('v', {keys::control});
    const Shot noticed = planner.wait_for_pixels("the notice", [&](const Shot& shot) {
        return region_changed(before, shot, sidebar) || region_changed(before, shot, below_panes);
    });
    EXPECT_FALSE(yat::platform::testing::text_bands(noticed, below_panes).empty()) << "the notice below the panes";
    const std::vector<Band> now = PlannerOnDisplay::sidebar_rows(noticed);
    ASSERT_EQ(now.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(now[i].top, rows[i].top) << "sidebar row " << i;
    EXPECT_FALSE(region_changed(before, noticed, sidebar)) << "the sidebar moved";
    const std::vector<std::string> stored = planner.documents();
    EXPECT_EQ(std::ranges::count_if(stored, [&](const std::string& json) { return is_titled(json, "task", kept); }), 1)
        << "the refused title kept as it was";
    planner.close();
}

}  // namespace
}  // namespace tavrin::x11_tests
