// Boxed stacks, the inset container and the row content builder.
#include <gtest/gtest.h>

#include "layout_stub.hpp"
#include "widgets_fixture.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/pieces/containers/boxed_stack.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::pieces {
namespace {

using testing::LayoutStub;
using testing::WidgetsTest;

// A leaf that notes the scope it was built in, so that a test can compare it with the scope a row
// reports.
class OwnedLeaf final : public core::Piece {
public:
    NodeId build(const NodeId& parent) override {
        built_in = reactive::current_owner();
        return core::append_native_child(parent, "yat.leaf", core::PropsRef(), core::LayoutParams{});
    }
    // Static because the row builder makes the leaf itself and leaves the test no instance to ask.
    // Each build overwrites it, so it must be read before the next one.
    static inline ScopeKey built_in;
};

TEST_F(WidgetsTest, ABoxedStackBuildsItsChildrenInOrderAndMayBeEmpty) {
    run([&](auto&) {
        start_widgets();
        const NodeId empty = build(std::make_unique<BoxedStack>());
        EXPECT_EQ(tree->kind(empty), "yat.container");
        EXPECT_EQ(tree->child_count(empty), 0u);
        EXPECT_EQ(container_props.at(empty.bits()), core::ContainerProps{});  // the default look
        auto stack = std::make_unique<BoxedStack>();
        stack->children.push_back(std::make_unique<OwnedLeaf>());
        stack->children.push_back(std::make_unique<OwnedLeaf>());
        const NodeId node = build(std::move(stack));
        EXPECT_EQ(tree->child_count(node), 2u);
    });
}

TEST(InsetLayoutTest, KeepsTheInsetFreeAndGivesTheChildTheRest) {
    struct Row {
        std::optional<double> proposed;
        std::optional<double> child_asked;
        double measured_width;
    };
    // The inset is 2.0 * 12.0 = 24. A width of 100 leaves the child 76; a width of 10 leaves 0,
    // not -14, yet the measured width is still 24. With no width proposed the child is asked
    // without one, answers 50, and the total is 74.
    const Row rows[] = {{100.0, 76.0, 24.0 + 76.0}, {10.0, 0.0, 24.0}, {std::nullopt, std::nullopt, 24.0 + 50.0}};
    for (const Row& row : rows) {
        LayoutStub cx;
        std::vector<core::Proposal> asked;
        const NodeId child = cx.add([&](core::Proposal p) {
            asked.push_back(p);
            return core::Size{p.width.value_or(50.0), 20.0};
        });
        const std::vector<NodeId> children{child};
        const InsetLayout layout(core::make_shared_cell(2.0), 12.0);
        const core::Size size = layout.measure(cx, children, core::Proposal{row.proposed, 40.0});
        // Only the last proposal is compared, so a layout that measures the child more than once
        // still passes.
        EXPECT_EQ(asked.back(), (core::Proposal{row.child_asked, 40.0})) << row.proposed.value_or(-1);
        EXPECT_EQ(size, (core::Size{row.measured_width, 20.0})) << row.proposed.value_or(-1);
    }
    LayoutStub cx;
    const NodeId child = cx.add_fixed(5, 5);
    const std::vector<NodeId> children{child};
    auto value = core::make_shared_cell(2.0);
    const InsetLayout layout(value, 12.0);
    layout.place(cx, children, core::Rect{0, 0, 100, 30});
    EXPECT_EQ(cx.placed_at(child), (core::Rect{24, 0, 76, 30}));
    layout.place(cx, children, core::Rect{0, 0, 10, 30});
    // The inset is cut to the available width when placing: the child starts at 10 with no width
    // instead of at 24, outside the rectangle.
    EXPECT_EQ(cx.placed_at(child), (core::Rect{10, 0, 0, 30}));
    *value->write() = 0.5;  // read again at the next pass
    layout.place(cx, children, core::Rect{0, 0, 100, 30});
    // The layout shares the cell and does not copy its number: 0.5 * 12 = 6, which leaves 94 for
    // the child.
    EXPECT_EQ(cx.placed_at(child), (core::Rect{6, 0, 94, 30}));
    LayoutStub none;
    // Without a child the inset alone counts, so the width is 6 and the height 0, whatever was
    // proposed.
    EXPECT_EQ(layout.measure(none, {}, core::Proposal{100.0, 10.0}), (core::Size{6, 0}));
}

TEST_F(WidgetsTest, EachRowIsBuiltInAScopeOfItsOwn) {
    run([&](auto&) {
        start_widgets();
        RowBuilder rows = row_content_builder(std::make_shared<const std::function<core::BoxedPiece()>>(
            [] { return core::BoxedPiece(std::make_unique<OwnedLeaf>()); }));
        const RowMount first = rows(tree->main_root());
        // The content is built with the row's scope as the current owner, so cleanups it registers
        // belong to that row.
        EXPECT_EQ(OwnedLeaf::built_in, first.scope);
        const RowMount second = rows(tree->main_root());
        EXPECT_NE(first.scope, second.scope);
        // Building the second row must not end the first row's scope; several rows can be alive
        // together.
        EXPECT_TRUE(reactive::scope_is_alive(first.scope));
        (*first.remove)();  // does nothing
        EXPECT_TRUE(reactive::scope_is_alive(first.scope));
        auto once = row_content_builder_once(std::make_shared<const std::function<core::BoxedPiece()>>(
            [] { return core::BoxedPiece(std::make_unique<OwnedLeaf>()); }));
        // The once variant also opens a scope of its own instead of reusing the last row's.
        EXPECT_NE(once(tree->main_root()).scope, second.scope);
        auto container = std::make_unique<InsetContainer>();
        container->value = core::make_shared_cell(1.0);
        container->child = std::make_unique<OwnedLeaf>();
        container->factor = 3.0;
        const NodeId inset = build(std::move(container));
        EXPECT_EQ(tree->child_count(inset), 1u);
    });
}

}  // namespace
}  // namespace yat::pieces
