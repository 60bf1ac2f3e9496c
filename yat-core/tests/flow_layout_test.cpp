/*
 * Checks a layout that sets children in lines, wrapping at the given width, or in grid columns of
 * equal width. Line breaking yields index ranges, line heights and child sizes, while the scripted
 * children record the proposals and rectangles they receive. In flow mode a child keeps its own
 * width unless it fills, while grid cells share one width.
 */
#include <gtest/gtest.h>

#include "scripted_children.hpp"
#include "yat/core/layout/flow_layout.hpp"

namespace yat::core {
namespace {

using namespace yat::core::testing;

std::vector<std::size_t> line_lengths(const FlowLines& r) {
    std::vector<std::size_t> out;
    for (const FlowLine& l : r.lines) out.push_back(l.end - l.first);
    return out;
}

TEST(FlowLayout, NoChildrenMeasureZeroAndPlaceNothing) {
    ScriptedChildren cx;
    for (bool grid : {false, true}) {
        FlowLayout f(10, 5, StackAlignment::start, grid);
        EXPECT_EQ(f.measure(cx, {}, Proposal{100, std::nullopt}), (Size{}));
        f.place(cx, {}, Rect{0, 0, 100, 100});
    }
    EXPECT_TRUE(cx.placed.empty());
}

TEST(FlowLayout, BreaksLinesPastHalfAUnitOfTolerance) {
    struct Case {
        const char* name;
        std::vector<double> widths;
        std::optional<double> width;
        std::vector<std::size_t> lines;
    };
    // A line may reach 100.5 for a width of 100: 45 + 10 + 45.5 is exactly that and fits, while
    // 45.6 makes 100.6 and breaks. The 150 wide child is over the limit by itself, so it gets its
    // own line at full width.
    const Case cases[] = {
        {"two of 40 fit in 100", {40, 40, 40}, 100, {2, 1}},
        {"100.5 still fits", {45, 45.5}, 100, {2}},
        {"100.6 breaks", {45, 45.6}, 100, {1, 1}},
        {"a wide child stays alone", {150, 20}, 100, {1, 1}},
        {"no width: one line", {400, 400, 400}, std::nullopt, {3}},
    };
    for (const Case& c : cases) {
        ScriptedChildren cx;
        std::vector<NodeId> kids;
        for (double w : c.widths) kids.push_back(cx.add(rigid(w, 10)));
        const FlowLines r = break_flow_lines(cx, 10, false, kids, c.width);
        EXPECT_EQ(line_lengths(r), c.lines) << c.name;
        EXPECT_EQ(r.sizes.front().width, c.widths.front()) << c.name << ": never shrunk";
    }
}

TEST(FlowLayout, MeasureAndPlaceWrappedLines) {
    ScriptedChildren cx;
    std::vector<NodeId> kids{cx.add(rigid(40, 10)), cx.add(rigid(40, 20)), cx.add(rigid(40, 15))};
    FlowLayout f(10, 5, StackAlignment::end, false);
    EXPECT_EQ(f.measure(cx, kids, Proposal{100, std::nullopt}), (Size{100, 40}));  // 20 + 5 + 15
    EXPECT_EQ(f.measure(cx, kids, Proposal{}), (Size{140, 20}));                  // one line
    // End alignment works inside each line: the 10 high child in the 20 high first line starts at
    // y 10. The second line starts at 20 + 5 = 25.
    f.place(cx, kids, Rect{0, 0, 100, 40});
    EXPECT_EQ(cx.rect_of(kids[0]), (Rect{0, 10, 40, 10}));
    EXPECT_EQ(cx.rect_of(kids[1]), (Rect{50, 0, 40, 20}));
    EXPECT_EQ(cx.rect_of(kids[2]), (Rect{0, 25, 40, 15}));
}

TEST(FlowLayout, FillingChildrenShareALinesFreeWidth) {
    ScriptedChildren cx;
    NodeId a = cx.add(rigid(30, 10));
    NodeId b = cx.add(filling(50, 10), fills(true, false, 1.0));
    // A spacer that fills the width takes no share.
    LayoutParams gap = fills(true, false);
    gap.is_spacer = true;
    NodeId s = cx.add(rigid(0, 0), gap);
    // 30 + 10 + 50 leaves 10 of the 100 free, and b takes it to reach 60. With the spacer added,
    // the second gap uses those 10, so b stays at 50.
    const FlowLines r = break_flow_lines(cx, 10, false, std::vector<NodeId>{a, b}, 100);
    EXPECT_EQ(r.sizes[1], (Size{60, 10}));
    EXPECT_EQ(cx.proposals_of(b).back(), (Proposal{60, std::nullopt}));
    const FlowLines r2 = break_flow_lines(cx, 10, false, std::vector<NodeId>{a, b, s}, 100);
    EXPECT_EQ(r2.sizes[1], (Size{50, 10}));
    EXPECT_EQ(r2.sizes[2], (Size{0, 0}));
}

TEST(FlowLayout, GridColumnsFollowTheWidestChild) {
    ScriptedChildren cx;
    std::vector<NodeId> kids;
    for (double w : {70, 50, 60, 40, 30}) kids.push_back(cx.add(filling(w, 10)));
    FlowLines r = break_flow_lines(cx, 10, true, kids, 320);
    EXPECT_EQ(line_lengths(r), (std::vector<std::size_t>{4, 1}));  // floor(330 / 80)
    EXPECT_EQ(r.sizes[1], (Size{70, 10}));

    // One filling child is enough to widen the cells: four columns with three gaps of 10 share
    // 320, so the first child is offered 72.5 in place of 70 although it does not fill.
    kids.push_back(cx.add(filling(10, 10), fills(true, false)));
    r = break_flow_lines(cx, 10, true, kids, 320);
    EXPECT_EQ(r.sizes[0].width, 72.5);  // (320 - 30) / 4
    EXPECT_EQ(cx.proposals_of(kids[0]).back(), (Proposal{72.5, std::nullopt}));

    // A cell never exceeds the width.
    r = break_flow_lines(cx, 10, true, std::vector<NodeId>{kids[0]}, 50);
    // A width of 50 holds no full 70 wide cell, yet one column remains and is cut to 50.
    EXPECT_EQ(r.sizes[0].width, 50);
}

TEST(FlowLayout, GridOfZeroWidthChildrenIsOneRow) {
    ScriptedChildren cx;
    std::vector<NodeId> kids{cx.add(rigid(0, 5)), cx.add(rigid(0, 9)), cx.add(rigid(0, 7))};
    // The gap keeps the column count finite: (100 + 10) / (0 + 10) gives 11 columns, more than the
    // three children need.
    const FlowLines r = break_flow_lines(cx, 10, true, kids, 100);
    EXPECT_EQ(line_lengths(r), (std::vector<std::size_t>{3}));
    EXPECT_EQ(r.lines[0].height, 9);
}

TEST(FlowLayout, BaselineAlignmentCentresLikeCenter) {
    for (StackAlignment a : {StackAlignment::center, StackAlignment::baseline}) {
        ScriptedChildren cx;
        std::vector<NodeId> kids{cx.add(rigid(10, 10)), cx.add(rigid(10, 30))};
        FlowLayout(0, 0, a, false).place(cx, kids, Rect{0, 0, 100, 30});
        // The spare height is 30 - 10 = 20, and half of it goes above the child for both
        // alignments.
        EXPECT_EQ(cx.rect_of(kids[0])->y, 10) << int(a);
    }
}

}  // namespace
}  // namespace yat::core
