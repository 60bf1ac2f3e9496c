// The layout decorators over the real tree: fill, padding, fixed sizes, width
// limits, expansion, alignment, overlays, rounded corners, and the nesting order
// of modifiers.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "layout_stub.hpp"
#include "sized_piece.hpp"
#include "yat/core/layout/box_layouts.hpp"
#include "yat/core/layout/size_callbacks.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::pieces {
namespace {

using testing::LayoutStub;
using testing::LayoutTreeTest;
using testing::Sized;

// Mounts decorated pieces on the fixture's tree and checks them in two ways. Some checks read the
// nodes, props and frames left by core::relayout(); others take a node's layout object with
// layout_of and call measure or place on it over a LayoutStub, so the child's answer is scripted.
// Bound values come from signals: a test writes the signal, runs loop.run_pending(), then counts
// the patches or the mark_needs_layout calls. start_layouts() comes first in each test, before
// anything is mounted, and recorded calls are cleared after setup so that a count covers one
// change.
TEST_F(LayoutTreeTest, AFillIsOneContainerOfItsPiecesSizeThatSendsOnlyChangedPaints) {
    run([&](auto& loop) {
        start_layouts();
        const NodeId fixed = mount(core::decorate(Sized{100, 20}).background(spec::Paint(spec::Color::rgba(1, 0, 0))));
        EXPECT_EQ(tree->kind(fixed), "yat.container");
        ASSERT_EQ(children_of(fixed).size(), 1u);
        // The whole props struct is compared, so a fill that also switched on clipping or a corner
        // radius would fail here.
        core::ContainerProps filled;
        filled.background = spec::Paint(spec::Color::rgba(1, 0, 0));
        EXPECT_EQ(container_props.at(fixed.bits()), filled) << "the paint and nothing else";
        core::relayout();
        EXPECT_EQ(frame_of(fixed).width, 100);
        EXPECT_EQ(frame_of(fixed).height, 20);
        EXPECT_EQ(frame_of(children_of(fixed)[0]), (core::Rect{0, 0, 100, 20}));

        auto red = reactive::create_signal(0.5);
        // The lambda reads the signal each time it is called, so a write to red yields a new Paint
        // whose first stop has the new value.
        const auto gradient = [&] {
            return spec::Paint(spec::LinearGradient{
                {{0.0, spec::Color::rgba(red.get(), 0, 0)}, {1.0, spec::Color::rgba(0, 0, 1)}}, 0, 0, 1, 1});
        };
        const NodeId bound = mount(
            core::decorate(Sized{10, 10}).background(core::bound<spec::Paint>(gradient)));
        red.set(0.5);  // an equal gradient, stops included
        loop.run_pending();
        EXPECT_TRUE(patches_of<core::ContainerUpdate>(bound).empty());
        // NaN is unequal even to itself, so both NaN writes count as changes. Running the loop
        // after each write gives each its own update; with none from the equal 0.5, two patches
        // are expected.
        red.set(std::nan(""));
        loop.run_pending();
        red.set(std::nan(""));  // a NaN colour is never equal: sent again
        loop.run_pending();
        const auto sent = patches_of<core::ContainerUpdate>(bound);
        ASSERT_EQ(sent.size(), 2u);
        // A new paint travels as the Fill alternative alone, not as a full set of container props.
        for (const auto& update : sent) EXPECT_TRUE(std::holds_alternative<core::container_update::Fill>(update));
    });
}

// Walks inwards from the mounted node: the modifier written last gives the outermost node. So
// padding_all(4).size(40, 40) is a frame, whose child is the padding, whose only child is the
// piece.
TEST_F(LayoutTreeTest, ModifiersNestFromTheInsideOut) {
    run([&](auto&) {
        start_layouts();
        const NodeId sized = mount(core::decorate(Sized{10, 10}).padding_all(4).size(40.0, 40.0));
        ASSERT_NE(layout_of<core::FrameLayout>(sized), nullptr);
        const NodeId padding = children_of(sized)[0];
        ASSERT_NE(layout_of<core::PaddingLayout>(padding), nullptr);
        EXPECT_EQ(children_of(padding).size(), 1u);

        const NodeId rounded =
            mount(core::decorate(Sized{10, 10}).size(40.0, 40.0).corner_radius(9));
        EXPECT_EQ(tree->kind(rounded), "yat.container");
        // Rounding is done by a container that clips to the radius; the frame made by size() sits
        // one level further in.
        EXPECT_EQ(container_props.at(rounded.bits()).corner_radius, 9);
        EXPECT_TRUE(container_props.at(rounded.bits()).clip);
        EXPECT_EQ(core::node_size_callback(rounded), nullptr) << "an absolute radius needs no size hook";
        ASSERT_NE(layout_of<core::FrameLayout>(children_of(rounded)[0]), nullptr);

        const NodeId flexed = mount(core::decorate(Sized{10, 10}).padding_all(2).push_flex(core::FlexAxis::vertical));
        ASSERT_NE(layout_of<core::ExpandLayout>(flexed), nullptr) << "flex pushed last is outermost";
        // A vertical flex sets the weight and the height flag only. Comparing the whole
        // LayoutParams also proves that the width flag keeps its default.
        core::LayoutParams vertical;
        vertical.weight = 1.0;
        vertical.fills_height = 1;
        EXPECT_EQ(params(flexed), vertical);
        const NodeId both = mount(core::decorate(Sized{10, 10}).push_flex(core::FlexAxis::both));
        EXPECT_TRUE(params(both).fills_width && params(both).fills_height);
    });
}

// The fixed half checks frames; the bound half counts layout marks, since an equal inset should
// cost no layout at all.
TEST_F(LayoutTreeTest, PaddingInsetsItsPieceAndABoundOneRelaysOutOnlyOnChange) {
    run([&](auto& loop) {
        start_layouts();
        // The first and third insets are vertical, the second and fourth horizontal: 100 + 12 + 12
        // = 124 wide and 20 + 8 + 8 = 36 high.
        const NodeId node = mount(core::decorate(Sized{100, 20}).padding(core::EdgeInsets{8, 12, 8, 12}));
        core::relayout();
        EXPECT_EQ(frame_of(node).width, 124);
        EXPECT_EQ(frame_of(node).height, 36);
        // The child's frame is in the same coordinates as the padding node's own, so the node's x
        // and y are added to the insets.
        EXPECT_EQ(frame_of(children_of(node)[0]), (core::Rect{frame_of(node).x + 12, frame_of(node).y + 8, 100, 20}));

        auto inset = reactive::create_signal(4.0);
        const NodeId bound = core::build_decorated(
            core::decorate(Sized{10, 10}).padding(core::bound<core::EdgeInsets>([&] {
                const double x = inset.get();
                return core::EdgeInsets{x, x, x, x};
            })),
            tree->main_root());
        (void)bound;
        // Keeps calls made during the build out of the counts below.
        recording->clear_calls();
        const auto marks = [&] { return recording->count(core::TreeOp::mark_needs_layout); };
        inset.set(4.0);
        loop.run_pending();
        EXPECT_EQ(marks(), 0u);
        inset.set(std::nan(""));
        loop.run_pending();
        inset.set(std::nan(""));
        loop.run_pending();
        EXPECT_EQ(marks(), 2u) << "a NaN inset is never equal";
    });
}

// Checks two things for each case: whether the node was recorded as a layout boundary, and what
// its frame layout measures when nothing is proposed. A negative or NaN side becomes 0 and still
// counts as fixed.
TEST_F(LayoutTreeTest, FixedSizesAreSanitisedAndOnlyTwoFixedSidesMakeABoundary) {
    run([&](auto&) {
        start_layouts();
        const double nan = std::nan("");
        struct Case {
            const char* name;
            core::Dimension width;
            core::Dimension height;
            core::Size size;
            bool boundary;
        };
        // With the width alone given, the height comes from the 50 by 30 child, hence {320, 30}.
        // The bound width reads 40 and measures {40, 5}, but a bound side is not a fixed one, so
        // that node is no boundary.
        const Case cases[] = {
            {"negative width", -10.0, 5.0, {0, 5}, true},
            {"NaN width", nan, 5.0, {0, 5}, true},
            {"width only", 320.0, std::nullopt, {320, 30}, false},
            {"bound width", core::bound<double>([] { return 40.0; }), 5.0, {40, 5}, false},
        };
        for (const Case& c : cases) {
            const NodeId node =
                mount(core::decorate(Sized{50, 30}).size(c.width, c.height));
            EXPECT_EQ(boundaries.at(node.bits()), c.boundary) << c.name;
            // Only the layout object comes from the mounted node; the child it measures is a
            // scripted one of the same 50 by 30 size.
            LayoutStub cx;
            const NodeId child = cx.add_fixed(50, 30);
            const std::vector<NodeId> kids{child};
            EXPECT_EQ(layout_of<core::FrameLayout>(node)->measure(cx, kids, core::Proposal{}), c.size) << c.name;
        }
    });
}

// The bound number is reduced to a usable width before it is compared with the last one. That is
// why NaN after NaN is no change here, unlike the bound inset, where it marks layout again.
TEST_F(LayoutTreeTest, ABoundWidthThatIsNotFiniteAndPositiveCountsAsZeroAndRelaysOut) {
    run([&](auto& loop) {
        start_layouts();
        auto width = reactive::create_signal(40.0);
        const NodeId node =
            mount(core::decorate(Sized{50, 30}).size(core::bound<double>([&] { return width.get(); }), 5.0));
        LayoutStub cx;
        const NodeId child = cx.add_fixed(50, 30);
        const std::vector<NodeId> kids{child};
        const double nan = std::nan("");
        const double inf = std::numeric_limits<double>::infinity();
        // Each from a laid-out width of 40; a width already 0 stays put.
        for (const double given : {-5.0, nan, inf, 12.0}) {
            width.set(40.0);
            loop.run_pending();
            // Going back to 40 from the previous round's value marks layout too, so the calls are
            // cleared only after that step has run.
            recording->clear_calls();
            width.set(given);
            loop.run_pending();
            EXPECT_EQ(recording->count(core::TreeOp::mark_needs_layout), 1u) << given;
            // -5, NaN and infinity give 0 and 12 stays 12; the fixed height of 5 is untouched in
            // all four rounds.
            const double expected = std::isfinite(given) && given > 0 ? given : 0.0;
            EXPECT_EQ(layout_of<core::FrameLayout>(node)->measure(cx, kids, core::Proposal{}),
                      (core::Size{expected, 5}))
                << given;
        }
        // The loop left the width at 12, so NaN is a real change to 0 and marks once; -1 then
        // becomes 0 as well and adds nothing.
        recording->clear_calls();
        width.set(nan);
        loop.run_pending();
        width.set(-1.0);
        loop.run_pending();
        EXPECT_EQ(recording->count(core::TreeOp::mark_needs_layout), 1u) << "0 after 0 is no change";
    });
}

TEST_F(LayoutTreeTest, WidthLimitsBoundTheirPieceAndFollowABoundWidth) {
    run([&](auto& loop) {
        start_layouts();
        const NodeId most = mount(core::decorate(Sized{10, 10}).max_width(400.0));
        const NodeId least = mount(core::decorate(Sized{10, 10}).min_width(200.0));
        auto limit = reactive::create_signal(300.0);
        auto limited = core::bound<double>([&] { return limit.get(); });
        const NodeId bound = mount(core::decorate(Sized{10, 10}).max_width(std::move(limited)));
        LayoutStub cx;
        // Takes whatever width it is offered, or 1000 without an offer, so only the limit can
        // bring the result below 1000.
        const NodeId wide = cx.add([](core::Proposal p) { return core::Size{p.width.value_or(1000), 10}; });
        const NodeId narrow = cx.add_fixed(50, 10);
        const std::vector<NodeId> wide_kids{wide};
        const std::vector<NodeId> narrow_kids{narrow};
        const core::Proposal offered{1000.0, std::nullopt};
        // A maximum cuts the greedy child from 1000 to 400 but does not stretch the 50 wide one; a
        // minimum of 200 raises that one even with no width proposed.
        EXPECT_EQ(layout_of<core::MaxWidthLayout>(most)->measure(cx, wide_kids, offered).width, 400);
        EXPECT_EQ(layout_of<core::MaxWidthLayout>(most)->measure(cx, narrow_kids, offered).width, 50);
        EXPECT_EQ(layout_of<core::MinWidthLayout>(least)->measure(cx, narrow_kids, core::Proposal{}).width, 200);

        // The layout object is fetched once and asked again after the limit changes, so the new
        // limit has to reach this same object.
        const auto bounded = layout_of<core::MaxWidthLayout>(bound);
        EXPECT_EQ(bounded->measure(cx, wide_kids, core::Proposal{1000.0, std::nullopt}).width, 300);
        recording->clear_calls();
        limit.set(300.0);
        loop.run_pending();
        EXPECT_EQ(recording->count(core::TreeOp::mark_needs_layout), 0u);
        limit.set(250.0);
        loop.run_pending();
        EXPECT_EQ(recording->count(core::TreeOp::mark_needs_layout), 1u);
        EXPECT_EQ(bounded->measure(cx, wide_kids, core::Proposal{1000.0, std::nullopt}).width, 250);
    });
}

TEST_F(LayoutTreeTest, AlignmentAndOverlaysPlaceByTheNinePoints) {
    run([&](auto&) {
        start_layouts();
        struct Case {
            core::BoxAlignment alignment;
            core::Point at;
        };
        // A 100 by 20 child in a 300 by 100 rect leaves 200 by 80 free: center takes half of it,
        // {100, 40}, bottom_trailing all of it, {200, 80}, and top_leading none.
        for (const Case c : {Case{core::BoxAlignment::center, {100, 40}},
                             Case{core::BoxAlignment::bottom_trailing, {200, 80}},
                             Case{core::BoxAlignment::top_leading, {0, 0}}}) {
            const NodeId node = mount(core::decorate(Sized{100, 20}).align(c.alignment));
            LayoutStub cx;
            const NodeId child = cx.add_fixed(100, 20);
            const std::vector<NodeId> kids{child};
            layout_of<core::AlignLayout>(node)->place(cx, kids, core::Rect{0, 0, 300, 100});
            EXPECT_EQ(cx.placed_at(child), (core::Rect{c.at.x, c.at.y, 100, 20})) << int(c.alignment);
        }
        LayoutStub small;
        const NodeId big = small.add_fixed(400, 200);
        const std::vector<NodeId> oversized{big};
        const NodeId aligned = mount(core::decorate(Sized{1, 1}).align(core::BoxAlignment::center));
        // The free width is 300 - 400 = -100, and half of that would start the child at -50,
        // outside the rect.
        layout_of<core::AlignLayout>(aligned)->place(small, oversized, core::Rect{0, 0, 300, 100});
        EXPECT_EQ(small.placed_at(big).x, 0) << "an alignment offset clamps at 0";

        auto badge = core::box_piece(core::decorate(Sized{140, 40}));
        const NodeId over = mount(core::decorate(Sized{100, 20}).overlay(std::move(badge), core::BoxAlignment::center));
        EXPECT_EQ(tree->kind(over), "yat.container");
        ASSERT_EQ(children_of(over).size(), 2u);
        core::relayout();
        EXPECT_EQ(frame_of(over).width, 100) << "as large as the inner piece";
        EXPECT_EQ(frame_of(over).height, 20);
        // Overlays are centred without that clamp: (100 - 140) / 2 = -20 and (20 - 40) / 2 = -10.
        // The overlay is the second child, after the piece it covers.
        EXPECT_EQ(frame_of(children_of(over)[1]), (core::Rect{-20, -10, 140, 40})) << "an overlay may overhang";
    });
}

}  // namespace
}  // namespace yat::pieces
