// Rows that do not fit: the plain row, wrapping into lines or a grid, and the
// sideways scroll, laid out on the real tree.
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "scroll_fixture.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/core/tree/tree.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/pieces/containers/row_overflow.hpp"

namespace yat::pieces {
namespace {

// Lays out rows of fixed-size native leaves in a window of chosen width and compares the resulting
// frames and node structure. A test starts the tree at that width, builds the row with one
// overflow rule, and reads the frames after a full layout pass. The plain and wrapping rules give
// a container that holds the children itself; the scroll rule puts a scroll node around that
// container.
struct RowChildSize {
    double width, height;
};

class RowOverflowTest : public testing::ScrollingTest {
public:
    void start_rows(double width, double height = 300.0) { start_scrolling(width, height); }

    // Returns the outermost node that build_row made: the container for a plain or wrapping row,
    // but the scroll node for a scrolled one, whose children are then one level further down.
    NodeId build_children(const std::vector<RowChildSize>& sizes, RowOverflow overflow, double spacing = 10.0,
                          core::StackAlignment alignment = core::StackAlignment::start) {
        Container row;
        row.spacing = spacing;
        row.alignment = alignment;
        for (const RowChildSize& size : sizes)
            row.children.push_back(
                core::box_piece(core::decorate(testing::NativeLeaf{}).size(size.width, size.height)));
        const NodeId node = build_row(std::move(row), overflow, tree->main_root());
        // Layout runs before the node is returned, so callers can read frames at once.
        core::relayout();
        return node;
    }
    // Frames come in child order, which lets a case list its expected frames in the order of its
    // children. The node must have been laid out, as the frame is dereferenced unchecked.
    std::vector<core::Rect> child_frames(NodeId node) const {
        std::vector<core::Rect> out;
        for (NodeId child : structure_children(node)) out.push_back(*tree->frame(child));
        return out;
    }
    std::vector<NodeId> structure_children(NodeId node) const {
        return core::TreeInspector::children(*structure, node);
    }

};

TEST_F(RowOverflowTest, RowsPlaceTheirChildrenByTheirOverflow) {
    struct Case {
        const char* name;
        double available;
        RowOverflow overflow;
        std::vector<RowChildSize> children;
        core::StackAlignment alignment;
        std::vector<core::Rect> frames;
    };
    using core::StackAlignment;
    // Spacing is 10 and line gaps are 8. At 250, two children need 100 + 10 + 100 = 210 and a
    // third 320, so it wraps to y = 20 + 8 = 28; the plain row lets it run over the edge instead.
    // Half a unit of excess is tolerated: 210 stays on one line at 209.5 but not at 209.4.
    // Centring puts a height of 10 in a line of 30 at y = 10. Grid cells take the widest child,
    // 90: three need 290 and fit in 300, while in 200 only two fit, needing 190.
    const Case cases[] = {
        {"plain row", 250, row_overflow::None{}, {{100, 20}, {100, 20}, {100, 20}}, StackAlignment::start,
         {{0, 0, 100, 20}, {110, 0, 100, 20}, {220, 0, 100, 20}}},
        {"wrap: two lines 8 apart", 250, row_overflow::Wrap{8}, {{100, 20}, {100, 20}, {100, 20}},
         StackAlignment::start, {{0, 0, 100, 20}, {110, 0, 100, 20}, {0, 28, 100, 20}}},
        {"wrap: an excess of 0.5 stays on the line", 209.5, row_overflow::Wrap{8}, {{100, 20}, {100, 20}},
         StackAlignment::start, {{0, 0, 100, 20}, {110, 0, 100, 20}}},
        {"wrap: an excess above 0.5 wraps", 209.4, row_overflow::Wrap{8}, {{100, 20}, {100, 20}},
         StackAlignment::start, {{0, 0, 100, 20}, {0, 28, 100, 20}}},
        {"wrap: centred within the line", 250, row_overflow::Wrap{8}, {{100, 30}, {100, 10}}, StackAlignment::center,
         {{0, 0, 100, 30}, {110, 10, 100, 10}}},
        {"wrap: baseline centres too", 250, row_overflow::Wrap{8}, {{100, 30}, {100, 10}}, StackAlignment::baseline,
         {{0, 0, 100, 30}, {110, 10, 100, 10}}},
        {"grid: three cells of 90", 300, row_overflow::WrapGrid{8}, {{40, 20}, {90, 20}, {60, 20}},
         StackAlignment::start, {{0, 0, 90, 20}, {100, 0, 90, 20}, {200, 0, 90, 20}}},
        {"grid: two columns, two lines", 200, row_overflow::WrapGrid{8}, {{40, 20}, {90, 20}, {60, 20}},
         StackAlignment::start, {{0, 0, 90, 20}, {100, 0, 90, 20}, {0, 28, 90, 20}}},
    };
    for (const Case& c : cases) {
        // A run of its own for each case, because the window width is fixed when the tree is
        // started.
        run([&](auto&) {
            start_rows(c.available);
            const NodeId row = build_children(c.children, c.overflow, 10, c.alignment);
            EXPECT_EQ(tree->kind(row), "yat.container") << c.name;
            EXPECT_FALSE(created.at(row.bits()).second) << c.name << ": not a layout boundary";
            // An overflowing row adds no layout wishes of its own, so its parent treats it like a
            // row that fits.
            EXPECT_EQ(created.at(row.bits()).first, core::LayoutParams{}) << c.name;
            EXPECT_EQ(child_frames(row), c.frames) << c.name;
        });
    }
}

TEST_F(RowOverflowTest, AScrolledRowIsTheOnlyChildOfAHorizontalScroll) {
    struct Case {
        const char* name;
        std::vector<RowChildSize> children;
        core::Size content;
        double row_width;
    };
    // The window is 400 wide and 300 high.
    const Case cases[] = {
        {"narrower than the viewport", {{100, 20}, {100, 20}}, {400, 300}, 400},
        {"wider than the viewport", {{300, 20}, {300, 20}}, {610, 300}, 610},
    };
    for (const Case& c : cases) {
        run([&](auto&) {
            start_rows(400);
            const NodeId scroll = build_children(c.children, row_overflow::Scroll{});
            EXPECT_EQ(tree->kind(scroll), "yat.scroll") << c.name;
            // The scroll node is made without first asking the backend whether it supports one.
            EXPECT_EQ(recording->count(core::TreeOp::supports), 0u) << c.name;
            core::ScrollProps horizontal;
            horizontal.horizontal = true;
            EXPECT_EQ(scroll_props.at(scroll.bits()), horizontal) << c.name;
            const auto& [p, boundary] = created.at(scroll.bits());
            EXPECT_TRUE(boundary);
            // The scroll takes the width it is offered but not the height, so it stays as high as
            // the row needs.
            EXPECT_EQ(p.fills_width, 1);
            EXPECT_EQ(p.fills_height, 0);
            EXPECT_TRUE(tree->event_handlers(scroll).empty());

            const std::vector<NodeId> inside = structure_children(scroll);
            // Stops here on a mismatch, since the lines below index into the list.
            ASSERT_EQ(inside.size(), 1u) << c.name;
            EXPECT_EQ(tree->kind(inside[0]), "yat.container");
            EXPECT_EQ(content_sizes.at(*tree->native_handle(scroll)).width, c.content.width) << c.name;
            EXPECT_EQ(tree->frame(inside[0])->width, c.row_width) << c.name;
            const auto frames = child_frames(inside[0]);
            ASSERT_EQ(frames.size(), 2u);
            // The second child starts at 100 + 10 = 110 or at 300 + 10 = 310. Even in the row
            // widened to 400, the spare width goes neither into the gap nor into the children.
            EXPECT_EQ(frames[1].x, c.children[0].width + 10) << c.name << ": the row keeps its spacing";
            EXPECT_EQ(frames[1].width, c.children[1].width) << c.name << ": children keep their sizes";
        });
    }
}

}  // namespace
}  // namespace yat::pieces
