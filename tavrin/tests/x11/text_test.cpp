// Text as a person edits it in the planner: the caret where the mouse put it,
// selections by keys and by the mouse that show and are replaced, undo, and the
// Edit menu acting on the box being edited. Judged from the database file and
// from the window's pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "planner_on_display.hpp"

namespace tavrin::x11_tests {
namespace {

using yat::platform::testing::ink_runs;

// The title field of a task's editor in the 1220 x 800 window: its text row.
constexpr Rect kTitleText{690, 138, 500, 24};
// The Edit menu's title on the menu bar, and the column its items' texts stand in once open.
constexpr Point kEditMenu{67, 8};
constexpr Rect kEditItems{50, 20, 80, 190};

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
    planner.click(kEditMenu);
    std::vector<Band> items;
    planner.wait_for_pixels("the Edit menu's five items", [&](const Shot& shot) {
        items = yat::platform::testing::text_bands(shot, kEditItems);
        return items.size() == 5;
    });
    planner.click({kEditItems.x + 20, items[4].middle()});  // Find, Cut, Copy, Paste, Select All
    planner.type("Walk");
    wait_for_title(planner, "Walk");
    planner.close();
}

}  // namespace
}  // namespace tavrin::x11_tests
