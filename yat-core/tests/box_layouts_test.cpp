/*
 * Checks the size and position arithmetic of the box, list cell, scroll and split view layouts by
 * running them against ScriptedChildren, a context that answers and records instead of drawing. A
 * test adds children with a known sizing behaviour, calls measure or place on a layout, and reads
 * back the proposals a child received and the rectangle it was given. Either side of a proposal
 * may be unset, which leaves that side to the child or to the layout's own default. The context
 * keeps its records between calls, so a check on the latest proposal or rectangle has to follow
 * directly after the call it is about. Some layouts also read shared cells, which tests rewrite to
 * change the result of an existing layout.
 */
#include <gtest/gtest.h>

#include "scripted_children.hpp"
#include "yat/core/layout/box_layouts.hpp"
#include "yat/core/layout/cell_and_scroll_layouts.hpp"
#include "yat/core/layout/split_view_layout.hpp"

namespace yat::core {
namespace {

using namespace yat::core::testing;

TEST(BoxLayouts, AlignmentFactors) {
    // Indexed by the numeric value of BoxAlignment, with the horizontal factor changing fastest:
    // value 5 is {1, 0.5}, the far side horizontally and the middle vertically. Reordering the
    // enumerators would break this table.
    const AlignmentFactors want[] = {{0, 0},   {0.5, 0},   {1, 0},   {0, 0.5}, {0.5, 0.5},
                                     {1, 0.5}, {0, 1},     {0.5, 1}, {1, 1}};
    for (std::uint8_t v = 0; v <= 8; ++v) {
        const AlignmentFactors f = alignment_factors(BoxAlignment{v});
        EXPECT_EQ(f.fx, want[v].fx) << int(v);
        EXPECT_EQ(f.fy, want[v].fy) << int(v);
    }
}

// The vertical insets come first in EdgeInsets: 10 ends up in y and 20 in x. Measuring adds both
// sides, so 100 x 50 becomes 140 x 70.
TEST(BoxLayouts, PaddingAddsInsetsAndShrinksTheProposal) {
    ScriptedChildren cx;
    NodeId child = cx.add(filling(100, 50));
    std::vector<NodeId> kids{child};
    const PaddingLayout pad(EdgeInsets{10, 20, 10, 20});
    EXPECT_EQ(pad.measure(cx, kids, Proposal{}), (Size{140, 70}));
    // The insets need 40 of the 30 offered, so the child is offered 0 and not -10. The unset
    // height stays unset instead of turning into a number.
    pad.measure(cx, kids, Proposal{30, std::nullopt});
    EXPECT_EQ(cx.proposals_of(child).back(), (Proposal{0, std::nullopt}));
    EXPECT_EQ(pad.measure(cx, {}, Proposal{}), (Size{40, 20}));

    pad.place(cx, kids, Rect{0, 0, 200, 100});
    EXPECT_EQ(cx.rect_of(child), (Rect{20, 10, 160, 80}));
}

// The first flag is the horizontal axis. Only that axis takes the offered 300; the height stays at
// the child's own 20 although 40 is available.
TEST(BoxLayouts, ExpandStretchesAlongItsFillAxes) {
    ScriptedChildren cx;
    NodeId child = cx.add(rigid(120, 20));
    std::vector<NodeId> kids{child};
    const ExpandLayout expand(true, false);
    expand.place(cx, kids, Rect{0, 0, 300, 40});
    EXPECT_EQ(cx.rect_of(child), (Rect{0, 0, 300, 20}));
    EXPECT_EQ(expand.measure(cx, kids, Proposal{300, 40}), (Size{300, 20}));
    // With nothing proposed there is no length to fill, so even the stretching axis falls back to
    // the child's 120.
    EXPECT_EQ(expand.measure(cx, kids, Proposal{}), (Size{120, 20}));
}

// The offset is the free space times the alignment factor. For a 20 x 10 child at the bottom
// trailing corner that is 100 - 20 = 80 and 50 - 10 = 40. The 150 x 80 child has negative free
// space, and its offset stops at 0 so that it overflows on the far sides only.
TEST(BoxLayouts, AlignPlacesWithinTheRectangleClampedAtTheOrigin) {
    struct Case {
        BoxAlignment a;
        Size child;
        Rect want;
    };
    const Case cases[] = {
        {BoxAlignment::bottom_trailing, {20, 10}, {80, 40, 20, 10}},
        {BoxAlignment::center, {20, 10}, {40, 20, 20, 10}},
        {BoxAlignment::bottom_trailing, {150, 80}, {0, 0, 150, 80}},
    };
    for (const Case& c : cases) {
        ScriptedChildren cx;
        NodeId child = cx.add(rigid(c.child.width, c.child.height));
        AlignLayout(c.a).place(cx, std::vector<NodeId>{child}, Rect{0, 0, 100, 50});
        EXPECT_EQ(cx.rect_of(child), c.want) << int(c.a);
    }
    ScriptedChildren cx;
    NodeId text = cx.add(ScriptedChild{rigid(20, 10), {}, [](double, double) { return 8.0; }});
    // The child's own baseline is shifted by where the child is placed: a 10 high child at the
    // bottom of 50 starts at 40, and 40 + 8 = 48.
    EXPECT_EQ(AlignLayout(BoxAlignment::bottom).baseline(cx, std::vector<NodeId>{text}, 100, 50), 48.0);
}

TEST(BoxLayouts, OverlayOverhangsEvenlyAndSizesByFirstOrAll) {
    ScriptedChildren cx;
    NodeId small = cx.add(rigid(40, 20));
    NodeId big = cx.add(rigid(120, 30));
    std::vector<NodeId> kids{small, big};
    // The flag picks whose size counts: true reports the first child alone, false makes room for
    // the larger second child too.
    EXPECT_EQ(OverlayLayout(true, BoxAlignment::center).measure(cx, kids, Proposal{}), (Size{40, 20}));
    EXPECT_EQ(OverlayLayout(false, BoxAlignment::center).measure(cx, kids, Proposal{}), (Size{120, 30}));
    OverlayLayout(false, BoxAlignment::center).place(cx, kids, Rect{0, 0, 100, 20});
    EXPECT_EQ(cx.rect_of(small), (Rect{30, 0, 40, 20}));
    // Unlike AlignLayout, an overlay keeps negative offsets, so a child that is too big sticks out
    // equally on both sides: (100 - 120) / 2 = -10 and (20 - 30) / 2 = -5.
    EXPECT_EQ(cx.rect_of(big), (Rect{-10, -5, 120, 30}));
}

TEST(BoxLayouts, MaximumAndMinimumWidth) {
    ScriptedChildren cx;
    NodeId child = cx.add(filling(50, 10));
    std::vector<NodeId> kids{child};
    auto bound = make_shared_cell(200.0);
    const MaxWidthLayout max(bound);
    // An unset width is replaced by the bound before the child is asked, so a filling child grows
    // to 200 instead of using its own 50.
    EXPECT_EQ(max.measure(cx, kids, Proposal{}), (Size{200, 10}));
    EXPECT_EQ(cx.proposals_of(child).back(), (Proposal{200, std::nullopt}));
    // The bound is only an upper limit: a proposal of 120 is already below 200 and reaches the
    // child unchanged.
    EXPECT_EQ(max.measure(cx, kids, Proposal{120, 5}), (Size{120, 5}));
    max.place(cx, kids, Rect{0, 0, 500, 10});
    EXPECT_EQ(cx.rect_of(child), (Rect{0, 0, 200, 10}));
    *bound->write() = 150;  // the decorator moves the bound
    // The same layout object now places at 150, because it reads the shared cell on each call and
    // keeps no copy of the number from its construction.
    max.place(cx, kids, Rect{0, 0, 500, 10});
    EXPECT_EQ(cx.rect_of(child), (Rect{0, 0, 150, 10}));

    const MinWidthLayout min(make_shared_cell(200.0));
    EXPECT_EQ(min.measure(cx, kids, Proposal{}), (Size{200, 10}));
    // The minimum is not passed down: the child still sees an unset proposal and answers 50, and
    // the result is raised to 200 afterwards.
    EXPECT_EQ(cx.proposals_of(child).back(), (Proposal{}));
    EXPECT_EQ(min.measure(cx, {}, Proposal{}), (Size{200, 0}));
    // The minimum wins over the rectangle handed in, so the child is 200 wide inside 120 and
    // overhangs by 80.
    min.place(cx, kids, Rect{0, 0, 120, 10});
    EXPECT_EQ(cx.rect_of(child), (Rect{0, 0, 200, 10}));
}

TEST(BoxLayouts, ReadingABoundWhileItIsWrittenIsABorrowFailure) {
    ScriptedChildren cx;
    auto bound = make_shared_cell(200.0);
    std::vector<NodeId> kids{cx.add(rigid(1, 1))};
    // The guard has to stay in a named variable. As a temporary it would end with its statement,
    // the cell would be free again, and measure would have nothing to collide with.
    auto writing = bound->write();
    EXPECT_THROW(MaxWidthLayout(bound).measure(cx, kids, Proposal{}), Panic);
}

TEST(BoxLayouts, FrameFixesItsComponents) {
    ScriptedChildren cx;
    NodeId child = cx.add(filling(30, 40));
    std::vector<NodeId> kids{child};
    const FrameLayout frame(100, std::nullopt);
    // The fixed width of 100 replaces the proposed 10, while the side without a fixed value passes
    // the proposed 20 through.
    EXPECT_EQ(frame.measure(cx, kids, Proposal{10, 20}), (Size{100, 20}));
    EXPECT_EQ(cx.proposals_of(child).back(), (Proposal{100, 20}));
    EXPECT_EQ(frame.measure(cx, {}, Proposal{}), (Size{100, 0}));
    // Fixed sides matter when measuring only. Placing hands the child the whole rectangle, even
    // one of 7 x 9.
    frame.place(cx, kids, Rect{0, 0, 7, 9});
    EXPECT_EQ(cx.rect_of(child), (Rect{0, 0, 7, 9}));
}

// The ratio is width over height, and the tighter side decides. In 300 x 100 a width of 300 would
// need a height of 150, so the height limits the result to 200 x 100. With one side given, the
// other follows from it.
TEST(BoxLayouts, AspectFitsTheRatio) {
    struct Case {
        Proposal p;
        Size want;
    };
    const Case cases[] = {
        {{300, 100}, {200, 100}}, {{100, 300}, {100, 50}}, {{80, std::nullopt}, {80, 40}}, {{std::nullopt, 30}, {60, 30}},
        {{}, {11, 12}},  // the native intrinsic size
    };
    for (const Case& c : cases) {
        ScriptedChildren cx;
        cx.intrinsic = Size{11, 12};
        EXPECT_EQ(AspectLayout(2.0).measure(cx, {}, c.p), c.want);
    }
}

// The context-menu wrapper: the piece fills it; the overlay region after it takes
// no room.
TEST(BoxLayouts, FirstChildFillsAndLaterChildrenGetNoSize) {
    ScriptedChildren cx;
    NodeId piece = cx.add(rigid(40, 20));
    NodeId overlay = cx.add(rigid(300, 300));
    std::vector<NodeId> kids{piece, overlay};
    const FirstChildLayout layout;
    EXPECT_EQ(layout.measure(cx, kids, Proposal{}), (Size{40, 20}));
    // Without a child the result is zero, and the proposed 10 x 10 is not used as a fallback.
    EXPECT_EQ(layout.measure(cx, {}, Proposal{10, 10}), (Size{}));
    layout.place(cx, kids, Rect{5, 5, 100, 60});
    // The container sits at 5, 5 but the child is placed at 0, 0, because child rectangles are
    // relative to the container's own origin.
    EXPECT_EQ(cx.rect_of(piece), (Rect{0, 0, 100, 60}));
    EXPECT_EQ(cx.rect_of(overlay), (Rect{0, 0, 0, 0}));
}

TEST(BoxLayouts, OriginCenterFillAndStoredSize) {
    ScriptedChildren cx;
    NodeId child = cx.add(shrinking(60, 80));
    std::vector<NodeId> kids{child};
    OriginLayout().place(cx, kids, Rect{0, 0, 100, 50});
    // The child is measured against the rectangle first, so its 80 is cut to the available 50
    // while its width stays at 60 instead of filling 100.
    EXPECT_EQ(cx.rect_of(child), (Rect{0, 0, 60, 50}));
    CenterLayout().place(cx, kids, Rect{0, 0, 100, 100});
    // Centring works on the vertical axis alone: y is (100 - 80) / 2 = 10, while x stays 0 despite
    // 40 of free width.
    EXPECT_EQ(cx.rect_of(child), (Rect{0, 10, 60, 80}));
    FillLayout().place(cx, kids, Rect{0, 0, 100, 100});
    EXPECT_EQ(cx.rect_of(child), (Rect{0, 0, 100, 100}));
    EXPECT_EQ(OriginLayout().measure(cx, {}, Proposal{5, 5}), (Size{}));
    // A region at the origin lines up on its content's text.
    NodeId text = cx.add(ScriptedChild{rigid(20, 10), {}, [](double, double) { return 8.0; }});
    EXPECT_EQ(OriginLayout().baseline(cx, std::vector<NodeId>{text}, 100, 50), 8.0);
    EXPECT_EQ(OriginLayout().baseline(cx, {}, 100, 50), std::nullopt);

    auto stored = make_shared_cell<std::optional<Size>>(std::nullopt);
    const StoredSizeLayout nav(stored);
    // The earlier placements have to be dropped, or the check below could not show that an empty
    // cell makes place do nothing at all.
    cx.placed.clear();
    nav.place(cx, kids, Rect{0, 0, 100, 100});
    EXPECT_TRUE(cx.placed.empty());
    *stored->write() = Size{320, 240};
    nav.place(cx, kids, Rect{0, 0, 100, 100});
    EXPECT_EQ(cx.rect_of(child), (Rect{0, 0, 320, 240}));
    // The stored size is used for placing only; measuring reports zero even while 320 x 240 is
    // stored.
    EXPECT_EQ(nav.measure(cx, kids, Proposal{1, 1}), (Size{}));
}

TEST(ListCellLayout, InsetsAndMinimumHeight) {
    const ListCellLayout cell(8, 16, 8, 16, 44);
    ScriptedChildren cx;
    NodeId content = cx.add(filling(100, 20));
    std::vector<NodeId> kids{content};
    // The width is 100 + 16 + 16 = 132. The height would be 20 + 8 + 8 = 36, so the minimum of 44
    // takes over.
    EXPECT_EQ(cell.measure(cx, kids, Proposal{}), (Size{132, 44}));
    cell.place(cx, kids, Rect{0, 0, 300, 44});
    EXPECT_EQ(cx.rect_of(content), (Rect{16, 12, 268, 20}));
    // Content taller than the cell is centred within the whole height.
    NodeId tall = cx.add(rigid(100, 60));
    cell.place(cx, std::vector<NodeId>{tall}, Rect{0, 0, 300, 50});
    // Centring 60 in 50 would give a y of -5. The content instead starts at 0 with the cell's full
    // height, giving up the vertical insets but keeping the horizontal ones.
    EXPECT_EQ(cx.rect_of(tall), (Rect{16, 0, 268, 50}));
}

// An edge_to_edge flag drops the vertical insets and the minimum height, leaving the content's 20,
// while the width keeps its insets. The search follows single children from the first child down
// to level 7, and a node with two children ends it: with the branch at level 2, the flag at level
// 3 is not found.
TEST(ListCellLayout, EdgeToEdgeDownTheSingleChildChain) {
    struct Case {
        const char* name;
        int flag_at;    // levels below the first child; -1: nowhere
        int branch_at;  // level whose node has a second child; -1: none
        Size want;
    };
    const Case cases[] = {
        {"no flag", -1, -1, {132, 44}},
        {"on the first child", 0, -1, {132, 20}},
        {"seven levels below", 7, -1, {132, 20}},
        {"eight levels below is too deep", 8, -1, {132, 44}},
        {"behind a node with two children", 3, 2, {132, 44}},
    };
    for (const Case& c : cases) {
        ScriptedChildren cx;
        std::vector<NodeId> chain;
        for (int level = 0; level <= 9; ++level) chain.push_back(cx.add(filling(100, 20)));
        for (int level = 0; level < 9; ++level) cx.at(chain[level]).children = {chain[level + 1]};
        if (c.flag_at >= 0) cx.at(chain[c.flag_at]).params.edge_to_edge = true;
        if (c.branch_at >= 0) cx.at(chain[c.branch_at]).children.push_back(cx.add(rigid(1, 1)));
        EXPECT_EQ(ListCellLayout(8, 16, 8, 16, 44).measure(cx, std::vector<NodeId>{chain[0]}, Proposal{}), c.want)
            << c.name;
    }
}

// The content is offered the viewport's width and an unset height, so it reports its natural
// height. The larger of that and the viewport's 200 is used: 500 stays 500, and 100 becomes 200.
TEST(ScrollLayout, ContentIsAtLeastTheViewport) {
    struct Case {
        double content_height;
        Size reported;
        Rect placed;
    };
    for (Case c : {Case{500, {300, 500}, {0, 0, 300, 500}}, Case{100, {300, 200}, {0, 0, 300, 200}}}) {
        ScriptedChildren cx;
        NodeId content = cx.add(filling(300, c.content_height));
        ScrollLayout(EdgeInsets{}, ScrollAxis::vertical).place(cx, std::vector<NodeId>{content}, Rect{0, 0, 300, 200});
        EXPECT_EQ(cx.content_size, c.reported) << c.content_height;
        EXPECT_EQ(cx.rect_of(content), c.placed) << c.content_height;
        EXPECT_EQ(cx.proposals_of(content).front(), (Proposal{300, std::nullopt}));
    }
}

TEST(ScrollLayout, InsetsScrollBarAndHorizontalScrolling) {
    ScriptedChildren cx;
    cx.bar_inset = 12;
    NodeId content = cx.add(filling(100, 500));
    const EdgeInsets in{5, 10, 5, 10};
    ScrollLayout(in, ScrollAxis::vertical).place(cx, std::vector<NodeId>{content}, Rect{0, 0, 300, 200});
    // Overflowing: the bar takes 12 from the width, the content is measured again.
    EXPECT_EQ(cx.proposals_of(content), (std::vector<Proposal>{{280, std::nullopt}, {268, std::nullopt}}));
    // The content size includes the insets but not the bar: 268 + 20 = 288 wide and 500 + 10 = 510
    // high.
    EXPECT_EQ(cx.content_size, (Size{288, 510}));
    EXPECT_EQ(cx.rect_of(content), (Rect{10, 5, 268, 500}));

    ScriptedChildren hx;
    NodeId strip = hx.add(filling(50, 40));
    ScrollLayout(in, ScrollAxis::horizontal).place(hx, std::vector<NodeId>{strip}, Rect{0, 0, 300, 100});
    // The strip needs just 50 + 20 = 70 of the 300, so the content size is raised to the viewport.
    // The strip then fills what the insets leave, 280 x 90.
    EXPECT_EQ(hx.content_size, (Size{300, 100}));
    EXPECT_EQ(hx.rect_of(strip), (Rect{10, 5, 280, 90}));
    EXPECT_EQ(ScrollLayout(in, ScrollAxis::horizontal).measure(hx, std::vector<NodeId>{strip}, Proposal{}),
              (Size{70, 50}));

    ScriptedChildren empty;
    ScrollLayout(in, ScrollAxis::vertical).place(empty, {}, Rect{0, 0, 300, 200});
    // With no content the size is left unset, which differs from reporting a size of zero.
    EXPECT_FALSE(empty.content_size);
}

// In mode 0 the content gets what the side panes leave, less 1: 1000 - 240 - 300 - 1 = 459, or 759
// with the inspector hidden. At a width of 200 this would be negative and stops at 0, while the
// side panes keep their widths. A hidden inspector is still given its 300.
TEST(SplitViewLayout, PaneWidthsByMode) {
    struct Case {
        const char* name;
        std::uint8_t mode;
        bool inspector_shown;
        double width;
        double sidebar, content, inspector;
    };
    const Case cases[] = {
        {"split with inspector", 0, true, 1000, 240, 459, 300},
        {"split, inspector hidden", 0, false, 1000, 240, 759, 300},
        {"split, too narrow", 0, true, 200, 240, 0, 300},
        {"stacked", 1, true, 1000, 1000, 1000, 1000},
        {"tabs", 2, true, 1000, 240, 1000, 300},
    };
    for (const Case& c : cases) {
        ScriptedChildren cx;
        NodeId sidebar = cx.add(rigid(1, 1));
        NodeId content = cx.add(rigid(1, 1));
        NodeId inspector = cx.add(rigid(1, 1));
        NodeId pinned = cx.add(rigid(1, 1));
        // An entry in this map beats the width the mode would give, so the pinned node must come
        // out as 77 x 66 in every case.
        auto overrides = make_shared_cell(PaneSizes{{pinned, Size{77, 66}}});
        SplitViewState state = new_nav_layout_state(overrides);
        *state.mode->write() = c.mode;
        *state.sidebar->write() = sidebar;
        *state.inspector->write() = inspector;
        *state.inspector_shown->write() = c.inspector_shown;
        const SplitViewLayout split(state);
        split.place(cx, std::vector<NodeId>{sidebar, content, inspector, pinned}, Rect{0, 0, c.width, 500});
        // Every pane starts at 0, 0, also those that share a row, so these rectangles carry sizes
        // and not positions side by side.
        EXPECT_EQ(cx.rect_of(sidebar), (Rect{0, 0, c.sidebar, 500})) << c.name;
        EXPECT_EQ(cx.rect_of(content), (Rect{0, 0, c.content, 500})) << c.name;
        EXPECT_EQ(cx.rect_of(inspector), (Rect{0, 0, c.inspector, 500})) << c.name;
        EXPECT_EQ(cx.rect_of(pinned), (Rect{0, 0, 77, 66})) << c.name;
        for (const Placement& p : cx.placed) EXPECT_FALSE(p.mirrored) << c.name;
    }
}

TEST(SplitViewLayout, InitialStateAndMeasure) {
    ScriptedChildren cx;
    const SplitViewState state = new_nav_layout_state(make_shared_cell(PaneSizes{}), 320);
    EXPECT_EQ(*state.mode->read(), 1);
    EXPECT_TRUE(state.sidebar->read()->is_none());
    EXPECT_TRUE(*state.inspector_shown->read());
    EXPECT_EQ(state.inspector_width, 320);
    const SplitViewLayout split(state);
    EXPECT_EQ(split.measure(cx, {}, Proposal{}), (Size{480, 640}));
    // The defaults of 480 and 640 apply to each side separately, so giving a width leaves the
    // default height in place.
    EXPECT_EQ(split.measure(cx, {}, Proposal{1000, std::nullopt}), (Size{1000, 640}));
    // Mode 0 with no inspector set: the content gets everything but the sidebar.
    *state.mode->write() = 0;
    NodeId content = cx.add(rigid(1, 1));
    // The layout was built while the mode was 1 and follows the change through the shared state.
    // inspector_shown is still true, but without an inspector node no width is set aside: 1000 -
    // 240 - 1 = 759.
    split.place(cx, std::vector<NodeId>{content}, Rect{0, 0, 1000, 10});
    EXPECT_EQ(cx.rect_of(content)->width, 759);
}

}  // namespace
}  // namespace yat::core
