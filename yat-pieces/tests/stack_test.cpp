// Columns and rows over child groups: flattening, the node they make, spacing,
// overflow and cross-axis alignment.
#include <gtest/gtest.h>

#include "layout_stub.hpp"
#include "sized_piece.hpp"
#include "yat/core/layout/stack_layout.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/pieces/containers/stack.hpp"
#include "yat/pieces/leaves/label.hpp"

namespace yat::pieces {
namespace {

using testing::LayoutStub;
using testing::LayoutTreeTest;
using testing::Sized;

TEST_F(LayoutTreeTest, AnEmptyStackIsOneContainerWithoutChildrenAndTheDefaultLook) {
    // An empty stack still makes a node, so a parent can count on one. It measures 0 by 0 even
    // when offered 300 by 300, so it takes no room of its own.
    run([&](auto&) {
        start_layouts();
        const NodeId node = VStack().build(tree->main_root());
        EXPECT_EQ(tree->kind(node), "yat.container");
        EXPECT_EQ(tree->child_count(node), 0u);
        EXPECT_EQ(container_props.at(node.bits()), core::ContainerProps{});
        EXPECT_EQ(params(node), core::LayoutParams{});
        EXPECT_FALSE(boundaries.at(node.bits()));
        LayoutStub cx;
        const auto layout = layout_of<core::StackLayout>(node);
        EXPECT_EQ(layout->measure(cx, {}, core::Proposal{300.0, 300.0}), (core::Size{0, 0}));
    });
}

TEST_F(LayoutTreeTest, NestedGroupsAndListsAddTheirPiecesInPlaceInOrder) {
    run([&](auto&) {
        start_layouts();
        std::vector<core::BoxedPiece> list;
        list.push_back(core::box_piece(core::decorate(Sized{5, 1})));
        list.push_back(core::box_piece(core::decorate(Sized{6, 1})));
        // The widths 1 to 6 serve as names for the pieces, so reading them back proves order and
        // completeness at once. The tuple and the vector add their pieces in place, and the empty
        // tuple adds none.
        const NodeId node = VStack(Sized{1, 1}, std::tuple{Sized{2, 1}, core::decorate(Sized{3, 1})}, Sized{4, 1},
                                   std::move(list), std::tuple<>{})
                                .build(tree->main_root());
        core::relayout();
        std::vector<double> widths;
        for (const NodeId child : children_of(node)) widths.push_back(frame_of(child).width);
        EXPECT_EQ(widths, (std::vector<double>{1, 2, 3, 4, 5, 6}));

        // Unlike a tuple or a list, a stack inside a stack is not flattened. It stays one child
        // with a container and a layout of its own, as it may differ in axis and spacing.
        const NodeId row = HStack(VStack(Sized{10, 10}), Label(TextSource("x"))).build(tree->main_root());
        ASSERT_EQ(children_of(row).size(), 2u);
        const NodeId column = children_of(row)[0];
        EXPECT_EQ(tree->kind(column), "yat.container");
        EXPECT_EQ(layout_of<core::StackLayout>(row)->axis(), core::StackAxis::horizontal);
        EXPECT_EQ(layout_of<core::StackLayout>(column)->axis(), core::StackAxis::vertical);
        EXPECT_NE(layout_of<core::StackLayout>(row), layout_of<core::StackLayout>(column));
    });
}

TEST_F(LayoutTreeTest, SpacingGoesBetweenNeighboursOnly) {
    run([&](auto&) {
        start_layouts();
        const NodeId three =
            VStack(Sized{50, 10}, Sized{50, 10}, Sized{50, 10}).spacing(16).build(tree->main_root());
        const NodeId one = VStack(Sized{50, 10}).spacing(16).build(tree->main_root());
        core::relayout();
        // Three children of 10 and two gaps of 16 make 62. A single child has no neighbour, so its
        // stack stays 10 high. The third child starts at 10 + 16 + 10 + 16 = 52.
        EXPECT_EQ(frame_of(three).height, 30 + 32);
        EXPECT_EQ(frame_of(one).height, 10);
        const auto kids = children_of(three);
        EXPECT_EQ(frame_of(kids[2]), (core::Rect{0, 52, 50, 10}));
    });
}

TEST_F(LayoutTreeTest, AnOverflowOfHalfAUnitIsToleratedAndChildrenArePlacedAllTheSame) {
    run([&](auto&) {
        start_layouts();
        // Spacing is 0 so that the two widths alone decide the overflow.
        const NodeId row = HStack().spacing(0).build(tree->main_root());
        const auto layout = layout_of<core::StackLayout>(row);
        struct Case {
            double second_width;
            bool reported;
        };
        // In a width of 100, 60 + 40.5 runs over by exactly 0.5 and passes, while 40.6 runs over
        // by 0.6 and is reported. A fresh stub for each case keeps one case's report from counting
        // in the next.
        for (const Case c : {Case{40.5, false}, Case{40.6, true}, Case{41, true}}) {
            LayoutStub cx;
            const NodeId a = cx.add_fixed(60, 10);
            const NodeId b = cx.add_fixed(c.second_width, 10);
            const std::vector<NodeId> kids{a, b};
            layout->place(cx, kids, core::Rect{0, 0, 100, 10});
            EXPECT_EQ(!cx.overflows.empty(), c.reported) << c.second_width;
            // A report does not change the placement: the second child keeps its full width and
            // starts at 60, past the edge or not.
            EXPECT_EQ(cx.placed_at(b), (core::Rect{60, 0, c.second_width, 10})) << c.second_width;
        }
    });
}

TEST_F(LayoutTreeTest, ABaselineRowAlignsBaselinesAndCentresChildrenWithoutOne) {
    run([&](auto&) {
        start_layouts();
        const NodeId row = HStack().alignment(core::StackAlignment::baseline).build(tree->main_root());
        const NodeId column = VStack().alignment(core::StackAlignment::baseline).build(tree->main_root());
        LayoutStub cx;
        const NodeId small = cx.add_fixed(10, 20, 15.0);
        const NodeId large = cx.add_fixed(10, 40, 30.0);
        const NodeId plain = cx.add_fixed(10, 10);
        const std::vector<NodeId> kids{small, large, plain};
        layout_of<core::StackLayout>(row)->place(cx, kids, core::Rect{0, 0, 30, 50});
        // The lowest baseline, 30 in the large child, is the common one, so the small child with
        // its baseline at 15 moves down by 15 and the large one stays at 0. The plain child is
        // centred in the row's height instead: (50 - 10) / 2 = 20.
        EXPECT_EQ(cx.placed_at(small).y, 15);
        EXPECT_EQ(cx.placed_at(large).y, 0);
        EXPECT_EQ(cx.placed_at(plain).y, 20) << "no baseline: centred";
        layout_of<core::StackLayout>(column)->place(cx, kids, core::Rect{0, 0, 30, 100});
        // Baselines have no meaning across a column, so the alignment falls back to centring: (30
        // - 10) / 2 = 10.
        EXPECT_EQ(cx.placed_at(small).x, 10) << "a column centres";
    });
}

}  // namespace
}  // namespace yat::pieces
