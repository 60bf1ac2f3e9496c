// Text and boxes where a person reads them as one line or one column: a row's
// title on the line of its Complete button's text, a step's field beside its
// button with its text whole in a narrow window, the servers form's boxes on
// one column. Judged from the window's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "planner_on_display.hpp"
#include "yat/platform/testing/contrast.hpp"

namespace tavrin::x11_tests::lines {
namespace {

namespace look = yat::platform::testing;

// The step field of a task's editor at 1220 x 800, with no step yet.
constexpr Point kStepInput{870, 683};

bool inked(const Shot& shot, int x, int y, std::uint32_t ground) { return look::contrast_ratio(shot.at(x, y), ground) > 2; }

// The first row of `box` holding ink against the box's most common colour.
std::optional<int> ink_top(const Shot& shot, Rect box) {
    const std::uint32_t ground = look::dominant_colour(shot, box);
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            if (inked(shot, x, y, ground)) return y;
    return std::nullopt;
}

// The runs of columns with ink across `band`, between x0 and x1, split where
// 10 columns or more stay clear: a switch, a field's text, a button's symbol.
struct InkRun {
    int left, right;
    int width() const { return right - left; }
    bool operator==(const InkRun&) const = default;
};
std::vector<InkRun> ink_runs(const Shot& shot, const Band& band, int x0, int x1) {
    const std::uint32_t ground = look::dominant_colour(shot, {x0, band.top, x1 - x0, band.bottom - band.top});
    std::vector<InkRun> runs;
    int clear = 1 << 20;
    for (int x = x0; x < x1; ++x) {
        bool ink = false;
        for (int y = band.top; y < band.bottom && !ink; ++y) ink = inked(shot, x, y, ground);
        if (!ink) {
            ++clear;
            continue;
        }
        if (clear >= 10) runs.push_back({x, x + 1});
        runs.back().right = x + 1;
        clear = 0;
    }
    return runs;
}

// A step's row in `column`: the first line that starts with its done switch,
// a run of a switch's size (40 by 20), taller than a line of text.
std::optional<std::vector<InkRun>> step_row(const Shot& shot, Rect column) {
    for (const Band& band : look::text_bands(shot, column)) {
        std::vector<InkRun> runs = ink_runs(shot, band, column.x, column.x + column.width);
        if (runs.size() < 2 || runs[0].width() < 36 || runs[0].width() > 44) continue;
        const Rect first{runs[0].left, band.top, runs[0].width(), band.bottom - band.top};
        const std::uint32_t ground = look::dominant_colour(shot, {column.x, band.top, column.width, band.bottom - band.top});
        int top = band.bottom, bottom = band.top;
        for (int y = first.y; y < first.y + first.height; ++y)
            for (int x = first.x; x < first.x + first.width; ++x)
                if (inked(shot, x, y, ground)) top = std::min(top, y), bottom = std::max(bottom, y + 1);
        if (bottom - top >= 16) return runs;
    }
    return std::nullopt;
}

// The step's row once two shots in a row show it alike: the first frames of a
// new row may show part of its text, and the field below it blinks its caret,
// so the whole picture is never still for long.
std::vector<InkRun> settled_step_row(PlannerOnDisplay& planner, Rect column, std::string_view what) {
    std::optional<std::vector<InkRun>> last;
    const Shot shot = planner.wait_for_pixels(what, [&](const Shot& now) {
        std::optional<std::vector<InkRun>> row = step_row(now, column);
        const bool same = row && row == last;
        last = std::move(row);
        return same;
    });
    return *step_row(shot, column);
}

TEST(PlannerLines, TextAndBoxesLineUpAndAStepsFieldKeepsItsTextBesideItsButtonWhenNarrow) {
    PlannerOnDisplay planner;
    planner.capture({"Alma", "Bravo"});

    // Each row's title stands on the line of its Complete button's text.
    const Rect list{256, 290, 350, 110};
    const Shot rows = planner.wait_for_pixels("both rows", [&](const Shot& shot) { return look::text_bands(shot, list).size() == 2; });
    for (const Band& row : look::text_bands(rows, list)) {
        const std::optional<int> button = ink_top(rows, {264, row.top - 4, 84, row.bottom - row.top + 8});
        const std::optional<int> title = ink_top(rows, {358, row.top - 4, 200, row.bottom - row.top + 8});
        ASSERT_TRUE(button && title) << "the row at " << row.top;
        EXPECT_LE(std::abs(*title - *button), 1) << "the row at " << row.top;
    }

    // The last capture's editor: a step, then the window at 640, its editor scrolled to the steps.
    planner.click(kStepInput);
    planner.type("Pick the shop");
    planner.press(keys::enter);
    const Rect steps{640, 600, 560, 200};
    const std::vector<InkRun> at_1220 = settled_step_row(planner, steps, "the step's row");
    planner.resize(640, 700);
    const Rect editor{398, 90, 230, 610};
    planner.wait_for_pixels("the editor beside the list at 640",
                            [&](const Shot& shot) { return look::text_bands(shot, editor).size() >= 8; });
    planner.user().wheel(planner.window(), {500, 500}, 10);
    const std::vector<InkRun> at_640 = settled_step_row(planner, editor, "the step's row at 640");
    ASSERT_GE(at_640.size(), 3u) << "the switch, the step's text and its button's symbol";
    EXPECT_EQ(at_640[1].width(), at_1220[1].width()) << "the step's text whole, uncovered";
    EXPECT_GE(at_640[2].left - at_640[1].right, 10) << "the button clear of it";

    // The servers form's boxes start on one column, whatever their labels' widths.
    planner.resize(1220, 800);
    const std::vector<Band> sidebar = planner.wait_for_sidebar_rows();
    planner.click({60, sidebar[9].middle()});
    const Rect labels{268, 170, 110, 130};
    const Shot form = planner.wait_for_pixels("the servers form's three rows", [&](const Shot& shot) {
        return look::region_blank(shot, kToolbarEnd) && look::text_bands(shot, labels).size() == 3;
    });
    std::vector<int> starts;
    for (const Band& label : look::text_bands(form, labels)) {
        const int y = label.middle(), from = label.right + 2;
        const std::uint32_t card = form.at(from, y);
        int x = from;
        while (x < from + 120 && form.at(x, y) == card) ++x;
        starts.push_back(x);
    }
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[1], starts[0]) << "Username's box";
    EXPECT_EQ(starts[2], starts[0]) << "App password's box";
    planner.close();
}

}  // namespace
}  // namespace tavrin::x11_tests::lines
