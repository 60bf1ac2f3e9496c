// The item list's rows in a person's hands: a row's menu from the keyboard, and
// a row's own button, which acts on that row and selects nothing. Judged from
// the window's pixels and the database file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

// The runs of rows of `region` where text came or went between the two shots
// (pixels of a clearly different colour; a fill close to the one it covers does
// not count), each with the columns it did so in, as high as a line of text: the
// lines of a menu that opened over a still view.
std::vector<Band> changed_lines(const Shot& before, const Shot& after, Rect region) {
    std::vector<Band> bands;
    for (int y = region.y; y < region.y + region.height; ++y) {
        int left = region.x + region.width, right = region.x;
        for (int x = region.x; x < region.x + region.width; ++x)
            if (contrast_ratio(before.at(x, y), after.at(x, y)) > 1.5) left = std::min(left, x), right = std::max(right, x + 1);
        if (right <= left) continue;
        if (!bands.empty() && bands.back().bottom == y) {
            Band& band = bands.back();
            band.bottom = y + 1, band.left = std::min(band.left, left), band.right = std::max(band.right, right);
        } else {
            bands.push_back({y, y + 1, left, right});
        }
    }
    std::erase_if(bands, [](const Band& band) { return band.bottom - band.top < 5; });
    return bands;
}

TEST(PlannerRows, TheContextKeyOnASelectedRowOpensTheMenuARightClickOpens) {
    PlannerOnDisplay planner;
    planner.capture({"Call the bank"});
    planner.click(kFirstRow);
    planner.wait_for_pixels("the task's editor", [](const Shot& shot) {
        return text_bands(shot, kEditor).size() >= kEditorLines;
    });
    auto open_menu = [&](std::string_view how, const std::function<void()>& open) {
        const Shot before = planner.shot();
        open();
        const Shot menu = planner.wait_for_change(before, kListColumn, std::string("the row's menu by ") + std::string(how));
        return std::pair(changed_lines(before, menu, kListColumn), before);
    };
    auto close_menu = [&](const Shot& before) {
        planner.press(keys::escape);
        planner.wait_for_pixels("the menu closed", [&](const Shot& shot) { return !region_changed(before, shot, kListColumn); });
    };

    // The pointer's menu, from a right click on the row: its two lines.
    const auto [by_pointer, pointer_rest] = open_menu("the pointer", [&] { planner.user().click(planner.window(), kFirstRow, 3); });
    ASSERT_EQ(by_pointer.size(), 2u) << "Complete, Move to Trash";
    close_menu(pointer_rest);

    // The keys' menu: the same lines, opened at the row.
    std::vector<Band> by_keys;
    for (const bool shift_f10 : {true, false}) {
        SCOPED_TRACE(shift_f10 ? "Shift+F10" : "the Menu key");
        Shot rest;
        std::tie(by_keys, rest) = open_menu("the keys", [&] {
            if (shift_f10)
                planner.press(0xffc7, {keys::shift});
            else
                planner.press(0xff67);
        });
        ASSERT_EQ(by_keys.size(), by_pointer.size());
        EXPECT_NEAR(by_keys[0].top, kFirstRow.y, 30) << "at the row";
        if (shift_f10) close_menu(rest);
    }
    // Its second line does what the pointer's does.
    planner.click({(by_keys[1].left + by_keys[1].right) / 2, by_keys[1].middle()});
    planner.wait_for_document("the task in the trash", [](const std::string& json) {
        return is_titled(json, "task", "Call the bank") && field_of(json, "trash") == "1";
    });
    planner.close();
}

TEST(PlannerRows, ReopeningARowInCompletedSelectsNothing) {
    PlannerOnDisplay planner;
    planner.capture({"First", "Second", "Third"});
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
