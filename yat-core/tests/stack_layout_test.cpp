/*
 * Checks how a stack measures, places and aligns its children, using scripted children instead of
 * real nodes. Each test adds children with fixed, shrinking or filling sizes to a ScriptedChildren
 * context, then passes that context to the layout. The context records proposals, placed
 * rectangles and overflows, so a test can check what the layout asked for as well as what it
 * returned. Contexts are built anew for each test or table case, because these records accumulate.
 * The expected numbers are small sums of child extents, spacing and free space.
 */
#include <gtest/gtest.h>

#include <limits>

#include "scripted_children.hpp"
#include "yat/core/layout/stack_layout.hpp"

namespace yat::core {
namespace {

using namespace yat::core::testing;

const StackLayout column(double spacing = 0, StackAlignment a = StackAlignment::start) {
    return StackLayout(spacing, a, StackAxis::vertical);
}
const StackLayout row(double spacing = 0, StackAlignment a = StackAlignment::start) {
    return StackLayout(spacing, a, StackAxis::horizontal);
}

TEST(StackLayout, EmptyStackMeasuresZeroPlacesNothingHasNoBaseline) {
    ScriptedChildren cx;
    // Covers both axes, and baseline alignment too, where no child exists to supply an ascent. The
    // spacing of 8 must not show up in the size, as there are no gaps.
    for (const StackLayout& s : {column(8), row(8, StackAlignment::baseline)}) {
        EXPECT_EQ(s.measure(cx, {}, Proposal{100, 100}), (Size{0, 0}));
        s.place(cx, {}, Rect{0, 0, 100, 100});
        EXPECT_EQ(s.baseline(cx, {}, 100, 100), std::nullopt);
    }
    EXPECT_TRUE(cx.placed.empty());
    EXPECT_TRUE(cx.measured.empty());
}

TEST(StackLayout, VerticalFixedChildrenAddUpWithSpacing) {
    ScriptedChildren cx;
    std::vector<NodeId> kids{cx.add(rigid(50, 20)), cx.add(rigid(70, 30)), cx.add(rigid(60, 40))};
    const StackLayout s = column(8);
    // The width is the widest child, 70. The height is 20 + 30 + 40 plus two gaps of 8, which is
    // 106.
    EXPECT_EQ(s.measure(cx, kids, Proposal{}), (Size{70, 106}));

    s.place(cx, kids, Rect{0, 0, 70, 106});
    // Each child starts after the previous one and a gap: 0, then 20 + 8 = 28, then 28 + 30 + 8 =
    // 66. Start alignment leaves each child its own width.
    EXPECT_EQ(cx.rect_of(kids[0]), (Rect{0, 0, 50, 20}));
    EXPECT_EQ(cx.rect_of(kids[1]), (Rect{0, 28, 70, 30}));
    EXPECT_EQ(cx.rect_of(kids[2]), (Rect{0, 66, 60, 40}));
    EXPECT_TRUE(cx.overflows.empty());
}

TEST(StackLayout, LaterFixedChildrenAreSqueezedEarlierOnesKeepTheirExtent) {
    ScriptedChildren cx;
    NodeId a = cx.add(shrinking(60, 10));
    NodeId b = cx.add(shrinking(70, 10));
    std::vector<NodeId> kids{a, b};
    const StackLayout s = row(10);
    s.place(cx, kids, Rect{0, 0, 100, 10});
    // Both children are first asked without a width. `a` keeps its 60, which leaves 100 - 60 - 10
    // = 30 for `b`. As `b` wanted 70, it is asked a second time with 30.
    EXPECT_EQ(cx.proposals_of(a), (std::vector<Proposal>{{std::nullopt, 10}}));
    EXPECT_EQ(cx.proposals_of(b), (std::vector<Proposal>{{std::nullopt, 10}, {30, 10}}));
    EXPECT_EQ(cx.rect_of(a), (Rect{0, 0, 60, 10}));
    EXPECT_EQ(cx.rect_of(b), (Rect{70, 0, 30, 10}));
}

TEST(StackLayout, FlexibleChildrenShareFreeSpaceByWeight) {
    struct Case {
        const char* name;
        double w1, w2;
        double want1, want2;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The free width is 80. With weights 0 and 3 the split is 20 to 60, the same as 1 to 3, so a
    // zero weight also counts as 1.
    for (const Case& c : {Case{"weights 0 and 3", 0, 3, 20, 60}, Case{"equal weights", 2, 2, 40, 40},
                          Case{"negative counts as 1", -5, 1, 40, 40}, Case{"NaN counts as 1", nan, 3, 20, 60}}) {
        ScriptedChildren cx;
        NodeId a = cx.add(filling(5, 10), fills(true, false, c.w1));
        NodeId b = cx.add(filling(5, 10), fills(true, false, c.w2));
        std::vector<NodeId> kids{a, b};
        row().place(cx, kids, Rect{0, 0, 80, 10});
        EXPECT_EQ(cx.rect_of(a), (Rect{0, 0, c.want1, 10})) << c.name;
        EXPECT_EQ(cx.rect_of(b), (Rect{c.want1, 0, c.want2, 10})) << c.name;
    }
}

TEST(StackLayout, SpacerTakesItsShareWithoutBeingMeasured) {
    ScriptedChildren cx;
    NodeId fixed = cx.add(rigid(30, 10));
    // The size of 999 would show up in the results if the layout ever measured the spacer.
    NodeId gap = cx.add(rigid(999, 999), spacer());
    std::vector<NodeId> kids{fixed, gap};

    auto sizes = measure_stack_children(cx, 10, StackAxis::horizontal, kids, Proposal{100, 20});
    // The spacer gets what the fixed child and the gap leave: 100 - 30 - 10 = 60. Its cross extent
    // is zero.
    EXPECT_EQ(sizes[1], (Size{60, 0}));
    sizes = measure_stack_children(cx, 10, StackAxis::vertical, kids, Proposal{100, 100});
    // Along the vertical axis the fixed child takes only 10, so 100 - 10 - 10 = 80 remains.
    EXPECT_EQ(sizes[1], (Size{0, 80}));
    // Without a width proposal there is no free space to share, so the spacer collapses to zero.
    sizes = measure_stack_children(cx, 10, StackAxis::horizontal, kids, Proposal{std::nullopt, 20});
    EXPECT_EQ(sizes[1], (Size{0, 0}));
    EXPECT_TRUE(cx.proposals_of(gap).empty());
}

TEST(StackLayout, MainExtentGrowsToTheProposalOnlyWithAFlexibleChild) {
    ScriptedChildren cx;
    NodeId a = cx.add(rigid(120, 10));
    NodeId b = cx.add(rigid(80, 10));
    NodeId gap = cx.add(rigid(0, 0), spacer());
    // Fixed children alone give 120 + 80 = 200 and ignore the wider proposal. The spacer in the
    // next check takes the missing 100.
    EXPECT_EQ(row().measure(cx, std::vector<NodeId>{a, b}, Proposal{300, std::nullopt}).width, 200);
    EXPECT_EQ(row().measure(cx, std::vector<NodeId>{a, gap, b}, Proposal{300, std::nullopt}).width, 300);
    // Filling along the cross axis makes the cross extent exactly the proposal's.
    NodeId tall = cx.add(filling(10, 5), fills(false, true));
    // `tall` fills only the cross axis, so the width stays at 120 + 10 = 130 while the height
    // becomes the proposed 44. Without a proposed height, the tallest child decides: 10.
    EXPECT_EQ(row().measure(cx, std::vector<NodeId>{a, tall}, Proposal{300, 44}), (Size{130, 44}));
    EXPECT_EQ(row().measure(cx, std::vector<NodeId>{a, tall}, Proposal{300, std::nullopt}), (Size{130, 10}));
}

TEST(StackLayout, TakesRemainingHeightIsMeasuredWithWhatIsLeft) {
    ScriptedChildren cx;
    NodeId head = cx.add(rigid(100, 30));
    LayoutParams rest;
    rest.takes_remaining_height = true;
    NodeId body = cx.add(filling(100, 10), rest);
    NodeId foot = cx.add(rigid(100, 20));
    std::vector<NodeId> kids{head, body, foot};
    column(5).place(cx, kids, Rect{0, 0, 100, 200});
    // The body is asked once, with 200 - 30 - 20 - 2 * 5 = 140. For that the foot must be measured
    // before the body, although it is placed after it.
    EXPECT_EQ(cx.proposals_of(body), (std::vector<Proposal>{{100, 140}}));
    // 30 + 5 + 140 + 5 = 180, so the foot ends exactly at 200.
    EXPECT_EQ(cx.rect_of(foot), (Rect{0, 180, 100, 20}));
    // Without a main proposal the remaining child gets none.
    EXPECT_EQ(column(5).measure(cx, kids, Proposal{100, std::nullopt}).height, 70);
}

TEST(StackLayout, CrossAlignmentNeverGoesNegative) {
    struct Case {
        StackAlignment a;
        double small_y, big_y;
    };
    // The row is 40 high. The small child has 30 to spare, so it sits at 0, 15 or 30. The big one
    // is 80 high, and plain arithmetic would put it at -20 when centered and -40 at the end; both
    // are held at 0.
    for (Case c : {Case{StackAlignment::start, 0, 0}, Case{StackAlignment::center, 15, 0},
                   Case{StackAlignment::end, 30, 0}}) {
        ScriptedChildren cx;
        NodeId small = cx.add(rigid(10, 10));
        NodeId big = cx.add(rigid(10, 80));
        row(0, c.a).place(cx, std::vector<NodeId>{small, big}, Rect{0, 0, 20, 40});
        EXPECT_EQ(cx.rect_of(small)->y, c.small_y) << int(c.a);
        EXPECT_EQ(cx.rect_of(big)->y, c.big_y) << int(c.a);
    }
}

TEST(StackLayout, BaselineAlignmentLinesUpBaselinesAndCentersTheRest) {
    ScriptedChildren cx;
    NodeId a = cx.add(ScriptedChild{rigid(10, 20), {}, [](double, double) { return 15.0; }});
    NodeId b = cx.add(ScriptedChild{rigid(10, 30), {}, [](double, double) { return 10.0; }});
    NodeId plain = cx.add(rigid(10, 4));
    std::vector<NodeId> kids{a, b, plain};
    const StackLayout s = row(0, StackAlignment::baseline);
    // Ascent 15, descent max(5, 20) = 20: 35, more than the tallest child.
    EXPECT_EQ(s.measure(cx, kids, Proposal{}), (Size{30, 35}));
    s.place(cx, kids, Rect{0, 0, 30, 40});
    // The shared baseline lies at 15, so `a` starts at 15 - 15 = 0 and `b` at 15 - 10 = 5. `plain`
    // has no baseline and is centered in the 40 given, not in the measured 35: (40 - 4) / 2 = 18.
    EXPECT_EQ(cx.rect_of(a)->y, 0);
    EXPECT_EQ(cx.rect_of(b)->y, 5);
    EXPECT_EQ(cx.rect_of(plain)->y, 18);
    EXPECT_EQ(s.baseline(cx, kids, 30, 40), 15.0);
}

TEST(StackLayout, BaselineOfTheFirstChildThatHasOne) {
    auto with_baseline = [](ScriptedChildren& cx, double h, double b) {
        return cx.add(ScriptedChild{rigid(10, h), {}, [b](double, double) { return b; }});
    };
    {
        ScriptedChildren cx;
        std::vector<NodeId> kids{cx.add(rigid(10, 20)), with_baseline(cx, 10, 7), with_baseline(cx, 10, 3)};
        // The first child has no baseline and is passed over, but its height and the gap still
        // count. The third child's baseline of 3 is not used.
        EXPECT_EQ(column(4).baseline(cx, kids, 10, 100), 31.0);  // 20 + 4 + 7
    }
    struct Case {
        StackAlignment a;
        double want;
    };
    // The child with a baseline is 10 high in a row of 20, so its top is at 0, 5 or 10 and its
    // baseline of 7 is added to that.
    for (Case c : {Case{StackAlignment::start, 7}, Case{StackAlignment::center, 12}, Case{StackAlignment::end, 17}}) {
        ScriptedChildren cx;
        std::vector<NodeId> kids{cx.add(rigid(10, 40)), with_baseline(cx, 10, 7)};
        EXPECT_EQ(row(0, c.a).baseline(cx, kids, 20, 20), c.want) << int(c.a);
    }
    ScriptedChildren cx;
    EXPECT_EQ(row().baseline(cx, std::vector<NodeId>{cx.add(rigid(1, 1))}, 5, 5), std::nullopt);
}

TEST(StackLayout, TransparentChildrenAreFlattenedInPlace) {
    ScriptedChildren cx;
    NodeId first = cx.add(rigid(10, 10));
    NodeId x = cx.add(rigid(10, 10));
    NodeId y = cx.add(rigid(10, 10));
    NodeId nested_z = cx.add(rigid(10, 10));
    LayoutParams see_through;
    see_through.transparent = true;
    NodeId inner = cx.add(ScriptedChild{rigid(0, 0), see_through, {}, {nested_z}});
    NodeId region = cx.add(ScriptedChild{rigid(0, 0), see_through, {}, {x, y, inner}});
    NodeId last = cx.add(rigid(10, 10));
    std::vector<NodeId> kids{first, region, last};
    // The children of `region`, and those of `inner` within it, take the place of their parent,
    // between `first` and `last`.
    EXPECT_EQ(flatten_children(cx, kids), (std::vector<NodeId>{first, x, y, nested_z, last}));
    column().place(cx, kids, Rect{0, 0, 10, 50});
    // Three children of height 10 come before it in the flattened order. `region` itself is never
    // given a rectangle.
    EXPECT_EQ(cx.rect_of(nested_z), (Rect{0, 30, 10, 10}));
    EXPECT_FALSE(cx.rect_of(region));
}

TEST(StackLayout, OverflowIsReportedBeyondHalfAUnit) {
    // The children need 100. At 99.5 the excess is exactly 0.5 and is tolerated; at 99.4 it is 0.6
    // and is reported.
    for (auto [height, reported] : {std::pair{100.0, false}, std::pair{99.5, false}, std::pair{99.4, true}}) {
        ScriptedChildren cx;
        std::vector<NodeId> kids{cx.add(rigid(10, 60)), cx.add(rigid(10, 40))};
        column().place(cx, kids, Rect{0, 0, 10, height});
        EXPECT_EQ(!cx.overflows.empty(), reported) << height;
    }
}

TEST(StackLayout, StaleChildMeasuresZero) {
    ScriptedChildren cx;
    // The first id was never added to the context. It contributes no size but still counts as a
    // child for the spacing: 0 + 2 + 10 = 12.
    std::vector<NodeId> kids{NodeId{3, 77}, cx.add(rigid(10, 10))};
    EXPECT_EQ(column(2).measure(cx, kids, Proposal{}), (Size{10, 12}));
}

}  // namespace
}  // namespace yat::core
