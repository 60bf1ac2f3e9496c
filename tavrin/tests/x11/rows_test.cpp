// The item list's rows in a person's hands: a row's menu from the pointer and
// the keyboard, worked by the keys and standing off the page in both themes, and
// a row's own button, which acts on that row and selects nothing. Judged from
// the window's pixels and the database file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "planner_on_display.hpp"
#include "yat/platform/testing/contrast.hpp"
#include "yat/platform/testing/x11_look.hpp"

namespace tavrin::x11_tests {
namespace {

using yat::platform::testing::contrast_ratio;
using yat::platform::testing::dominant_colour;
using yat::platform::testing::region_changed;
using yat::platform::testing::text_bands;

// The first row's check button, in the Inbox and in Completed (which has no
// capture field), and the list's first rows.
constexpr Point kFirstRowsCheckButton{305, 319}, kFirstCompletedRowsCheckButton{280, 287};
constexpr Rect kListedRows{250, 260, 370, 180};
// The list's column below its header, where a row's menu shows over the rows.
constexpr Rect kListColumn{244, 290, 380, 300};
// The editor's column shows this many lines of text and more while it edits an item.
constexpr std::size_t kEditorLines = 8;

// A menu that opened over the page between two shots: the box its fill covers
// (inside its rim and its shadow), and the lines of text in it, top first. The
// fill is the colour at `inside`, a point of the menu's padding, or else the
// most common grey of the pixels that changed: a menu is grey in either theme,
// while the row it opened from changes to its tinted selection, or loses its hover.
struct OpenedMenu {
    Rect box;
    std::uint32_t fill = 0;
    std::vector<Band> lines;
};
OpenedMenu opened_menu(const Shot& before, const Shot& after, Rect region, std::optional<Point> inside = std::nullopt) {
    auto for_each_changed = [&](const std::function<void(int, int)>& visit) {
        for (int y = region.y; y < region.y + region.height; ++y)
            for (int x = region.x; x < region.x + region.width; ++x)
                if (before.at(x, y) != after.at(x, y)) visit(x, y);
    };
    OpenedMenu menu;
    if (inside) {
        menu.fill = after.at(inside->x, inside->y);
    } else {
        std::map<std::uint32_t, int> changed;
        for_each_changed([&](int x, int y) {
            const std::uint32_t c = after.at(x, y) & 0xFFFFFF;
            if ((c >> 16) == (c & 0xFF) && ((c >> 8) & 0xFF) == (c & 0xFF)) ++changed[after.at(x, y)];
        });
        if (changed.empty()) return menu;
        menu.fill = std::ranges::max_element(changed, {}, [](const auto& colour) { return colour.second; })->first;
    }
    int left = region.x + region.width, right = region.x, top = region.y + region.height, bottom = region.y;
    for_each_changed([&](int x, int y) {
        if (after.at(x, y) == menu.fill)
            left = std::min(left, x), right = std::max(right, x + 1), top = std::min(top, y), bottom = std::max(bottom, y + 1);
    });
    if (right <= left) return menu;
    menu.box = {left, top, right - left, bottom - top};
    menu.lines = text_bands(after, {left + 2, top + 2, right - left - 4, bottom - top - 4});
    return menu;
}

// Where a menu opened at the first row shows below the row, with its shadow:
// what the row itself shows (its selection, its hover) stays out of it.
Rect below_the_row(const OpenedMenu& menu) {
    const int top = kFirstRow.y + 35, bottom = menu.box.y + menu.box.height + 12;
    return {menu.box.x - 10, top, menu.box.width + 20, bottom - top};
}

// The menu's edge stands out from the page on every side: its outermost line,
// just outside its fill, against the page's colour a little further out before
// the menu opened.
void expect_menu_stands_off_the_page(const Shot& before, const Shot& after, const OpenedMenu& menu) {
    const Rect& b = menu.box;
    struct Side {
        const char* name;
        Point edge;
        int dx, dy;  // outwards
    };
    const Side sides[] = {{"left", {b.x - 1, b.y + b.height / 2}, -1, 0},
                          {"right", {b.x + b.width, b.y + b.height / 2}, 1, 0},
                          {"top", {b.x + b.width / 2, b.y - 1}, 0, -1},
                          {"bottom", {b.x + b.width / 2, b.y + b.height}, 0, 1}};
    for (const Side& side : sides) {
        const std::uint32_t page = dominant_colour(before, {side.edge.x + 4 * side.dx - 2, side.edge.y + 4 * side.dy - 2, 5, 5});
        EXPECT_GE(contrast_ratio(after.at(side.edge.x, side.edge.y), page), 1.5)
            << side.name << " edge " << std::hex << after.at(side.edge.x, side.edge.y) << " on the page's " << page;
    }
}

// A row's menu from the pointer, the Menu key and Shift+F10: the same lines, by
// the keys under the row. Worked by the keys (the first item highlighted, Down,
// Enter) it stores its choice and goes, and the next click acts; it stands off
// the light page on every side.
TEST(PlannerRows, ARowsMenuOpensByThePointerAndTheKeysAndTheKeysWorkIt) {
    PlannerOnDisplay planner;
    planner.capture({"Call the bank"});
    planner.click(kFirstRow);
    planner.wait_for_pixels("the task's editor", [](const Shot& shot) {
        return text_bands(shot, kEditor).size() >= kEditorLines;
    });
    const std::vector<Band> sidebar = planner.sidebar_rows();
    auto open_menu = [&](std::string_view how, const std::function<void()>& open, std::optional<Point> inside) {
        const Shot before = planner.shot();
        open();
        const Shot shown = planner.wait_for_pixels(std::string("the row's menu by ") + std::string(how), [&](const Shot& shot) {
            return opened_menu(before, shot, kListColumn, inside).lines.size() >= 2;
        });
        return std::tuple(opened_menu(before, shown, kListColumn, inside), before, shown);
    };
    auto close_menu = [&](const Shot& before, const OpenedMenu& menu) {
        planner.press(keys::escape);
        planner.wait_for_pixels("the menu closed", [&](const Shot& shot) { return !region_changed(before, shot, below_the_row(menu)); });
    };

    // The pointer's menu, from a right click on the row: its two lines.
    const Point corner_padding{kFirstRow.x + 3, kFirstRow.y + 12};
    const auto [by_pointer, pointer_rest, pointer_shown] =
        open_menu("the pointer", [&] { planner.user().click(planner.window(), kFirstRow, 3); }, corner_padding);
    ASSERT_EQ(by_pointer.lines.size(), 2u) << "Complete, Move to Trash";
    close_menu(pointer_rest, by_pointer);

    // The keys' menu: the same lines.
    const auto [by_menu_key, menu_key_rest, menu_key_shown] =
        open_menu("the Menu key", [&] { planner.press(0xff67); }, std::nullopt);
    // Under the row's title, which stays in sight.
    auto under_the_row = [](const OpenedMenu& menu) { return menu.box.y > kFirstRow.y + 10 && menu.box.y < kFirstRow.y + 40; };
    EXPECT_EQ(by_menu_key.lines.size(), 2u);
    EXPECT_TRUE(under_the_row(by_menu_key)) << by_menu_key.box.y;
    close_menu(menu_key_rest, by_menu_key);
    const auto [by_keys, rest, shown] =
        open_menu("Shift+F10", [&] { planner.press(0xffc7, {keys::shift}); }, std::nullopt);
    ASSERT_EQ(by_keys.lines.size(), 2u);
    EXPECT_TRUE(under_the_row(by_keys)) << by_keys.box.y;
    expect_menu_stands_off_the_page(rest, shown, by_keys);

    // Down to its second line, Enter: that line's choice, and the menu gone.
    planner.press(keys::down);
    planner.press(keys::enter);
    planner.wait_for_document("the task in the trash", [](const std::string& json) {
        return is_titled(json, "task", "Call the bank") && field_of(json, "trash") == "1";
    });
    const Shot gone = planner.wait_for_pixels("the menu gone", [&](const Shot& shot) {
        return dominant_colour(shot, by_keys.box) != by_keys.fill;
    });
    // The next click is the sidebar's: Trash shows the task.
    planner.click({60, sidebar[7].middle()});
    planner.wait_for_pixels("the task in the Trash", [&](const Shot& shot) {
        return region_changed(gone, shot, kListedRows) && !text_bands(shot, kListedRows).empty();
    });
    planner.close();
}

// Escape closes a row's menu opened by the pointer, and the focus stays on the
// row; in the dark theme the menu stands off the page on every side too. That is
// judged on the keys' menu, which opens under its row: every side of it lies
// over the page, while one at the pointer lies partly over its row.
TEST(PlannerRows, EscapeClosesARowsMenuThatStandsOffTheDarkPage) {
    PlannerOnDisplay planner({"YAT_THEME=dark"});
    planner.capture({"Row with a menu"});
    // The store has the task before the list shows it: the click waits for its row.
    planner.wait_for_pixels("the row listed", [](const Shot& shot) { return !text_bands(shot, kListedRows).empty(); });
    auto open_menu = [&](std::string_view how, const std::function<void()>& open) {
        const Shot before = planner.wait_for_still_pixels("the page at rest", [](const Shot&) { return true; }, 3, kListColumn);
        open();
        const Shot shown = planner.wait_for_pixels(std::string("the row's menu by ") + std::string(how), [&](const Shot& shot) {
            return opened_menu(before, shot, kListColumn).lines.size() >= 2;
        });
        const OpenedMenu menu = opened_menu(before, shown, kListColumn);
        EXPECT_EQ(menu.lines.size(), 2u) << "Complete, Move to Trash";
        return std::tuple(menu, before, shown);
    };
    const auto [by_pointer, pointer_rest, pointer_shown] =
        open_menu("the pointer", [&] { planner.user().click(planner.window(), kFirstRow, 3); });
    planner.press(keys::escape);
    planner.wait_for_pixels("the pointer's menu closed",
                            [&](const Shot& shot) { return !region_changed(pointer_rest, shot, below_the_row(by_pointer)); });
    const auto [by_keys, rest, shown] = open_menu("Shift+F10", [&] { planner.press(0xffc7, {keys::shift}); });
    expect_menu_stands_off_the_page(rest, shown, by_keys);
    planner.press(keys::escape);
    planner.wait_for_pixels("the keys' menu closed", [&](const Shot& shot) { return !region_changed(rest, shot, below_the_row(by_keys)); });
    planner.close();
}

TEST(PlannerRows, ReopeningARowInCompletedSelectsNothing) {
    PlannerOnDisplay planner;
    planner.capture({"First", "Second", "Third"});
    planner.wait_for_pixels("the three rows listed", [](const Shot& shot) { return text_bands(shot, kListedRows).size() >= 3; });
    // Completed one by one at the top of the Inbox, each leaving it.
    auto wait_for_done = [&](int count, std::string_view what) {
        planner.wait_for_document(what, [&](const std::string&) {
            int done = 0;
            for (const std::string& json : planner.documents()) done += field_of(json, "done") == "1";
            return done == count;
        });
    };
    for (int done = 1; done <= 3; ++done) {
        const Shot listed = planner.shot();
        planner.click(kFirstRowsCheckButton);
        wait_for_done(done, "one more task done");
        planner.wait_for_change(listed, kListedRows, "the done row gone from the list");
    }
    const std::vector<Band> sidebar = planner.wait_for_sidebar_rows();
    const Shot inbox = planner.shot();
    planner.click({60, sidebar[6].middle()});  // Completed
    planner.wait_for_change(inbox, kListedRows, "the completed tasks");
    // What the window shows once the planner has taken everything before a
    // later input: the hover of a sidebar row the pointer then rests on.
    auto settled = [&] {
        const Shot before = planner.shot();
        planner.user().move_to(planner.window(), {100, sidebar[5].middle()});
        planner.wait_for_change(before, {0, sidebar[5].top, 240, sidebar[5].bottom - sidebar[5].top}, "the hover");
        const Shot shot = planner.shot();
        planner.user().move_to(planner.window(), kPointerAtRest);
        return shot;
    };
    for (int reopened = 1; reopened <= 2; ++reopened) {
        SCOPED_TRACE(reopened);
        const Shot listed = planner.shot();
        planner.click(kFirstCompletedRowsCheckButton);
        wait_for_done(3 - reopened, "one more task reopened");
        planner.wait_for_change(listed, kListedRows, "the row gone from the list");
        EXPECT_LT(text_bands(settled(), kEditor).size(), kEditorLines) << "an editor opened";
    }
    planner.close();
}

}  // namespace
}  // namespace tavrin::x11_tests
