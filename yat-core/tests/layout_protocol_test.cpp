/*
 * Checks packed layout updates, per-node size callbacks, and the child measurements and grow
 * weights that layouts share. The ChildMeasures tests script their children through
 * ScriptedChildren, which also records the proposals it receives. The callback test depends on its
 * order, because later steps look at what earlier registrations and the callback's own clearing
 * left behind.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "yat/core/layout/protocol.hpp"
#include "yat/core/layout/size_callbacks.hpp"
#include "scripted_children.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace yat::core {
namespace {

// The low 16 bits hold the first field, the next two bytes the second and third, and bit 32 the
// flag. Zero keeps the first field and 255 keeps a byte, but the flag has no keep value. In
// 0x05FF'0000 the FF leaves the 1 alone and the 05 replaces the 2.
TEST(LayoutBits, ApplyKeepsZeroAndUnsetFields) {
    struct Case {
        const char* name;
        std::uint64_t bits;
        LayoutBits want;
    };
    const LayoutBits start{7, 1, 2, true};
    const Case cases[] = {
        {"all zero: u16 kept, u8s replaced by 0, flag cleared", 0, {7, 0, 0, false}},
        {"u8s 255 are kept", 0xFFFF'0000, {7, 1, 2, false}},
        {"everything replaced", 0x1'0304'0009, {9, 4, 3, true}},
        {"only the second u8", 0x05FF'0000, {7, 1, 5, false}},
    };
    for (const Case& c : cases) {
        LayoutBits b = start;
        apply_layout_bits(b, c.bits);
        EXPECT_EQ(b, c.want) << c.name;
    }
}

TEST(SizeCallbacks, ReplaceClearAndReenter) {
    yat::testing::on_fresh_thread([] {
        const NodeId node{1, 4};
        int first_calls = 0;
        auto first = std::make_shared<const SizeCallback>([&](double, double) {
            ++first_calls;
            return std::optional<BoxedProps>();
        });
        // Watches the callback without owning it. The next line gives the test's own share away,
        // so expiry shows that the registry let go.
        std::weak_ptr<const SizeCallback> first_alive = first;
        set_node_layout(node, std::move(first));
        // A callback may register and clear callbacks while it runs.
        set_node_layout(node, std::make_shared<const SizeCallback>([node](double w, double h) {
            clear_node_layout(node);
            set_node_layout(NodeId{1, 5}, nullptr);
            return std::optional<BoxedProps>(BoxedProps::make(w * h));
        }));
        EXPECT_TRUE(first_alive.expired()) << "the replaced callback is dropped";

        // Fetched before the call because the callback clears this node's registration while it
        // runs; the lookup afterwards finds none.
        SharedSizeCallback cb = node_size_callback(node);
        ASSERT_TRUE(cb);
        std::optional<BoxedProps> update = (*cb)(3, 4);
        ASSERT_TRUE(update && update->get<double>());
        EXPECT_EQ(*update->get<double>(), 12.0);
        EXPECT_FALSE(node_size_callback(node));
        EXPECT_FALSE(node_size_callback(NodeId{1, 9}));
        clear_node_layout(NodeId{1, 9});
        EXPECT_EQ(first_calls, 0);
    });
}

}  // namespace
}  // namespace yat::core

namespace yat::core {
namespace {

// ---- Child measures the layouts share -------------------------------------------------------

TEST(ChildMeasures, IdealSizesAndSizesAtAWidth) {
    testing::ScriptedChildren cx;
    const NodeId narrow = cx.add(testing::shrinking(30, 10));
    // Proposed 100, this child answers 200 by 40, and child_sizes_at_width must replace that 200
    // with 100.
    const NodeId wide = cx.add([](Proposal p) { return Size{p.width ? *p.width * 2 : 500, p.width ? 40.0 : 20.0}; });
    const NodeId ids[] = {narrow, wide};
    EXPECT_EQ(child_ideal_sizes(cx, ids), (std::vector<Size>{{30, 10}, {500, 20}}));
    EXPECT_EQ(cx.measured.back().second, Proposal{}) << "neither width nor height proposed";
    EXPECT_EQ(child_sizes_at_width(cx, ids, 100), (std::vector<Size>{{100, 10}, {100, 40}}))
        << "the width is the one given, whatever the child measures";
    EXPECT_EQ(cx.measured.back().second, (Proposal{100.0, std::nullopt}));
}

TEST(ChildMeasures, BaselinesOfARange) {
    testing::ScriptedChildren cx;
    std::vector<NodeId> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(cx.add(testing::ScriptedChild{.baseline = [](double w, double h) -> std::optional<double> {
            // A child without a baseline still takes a slot in the result. The range 1 to 3
            // excludes its end: {0, 20} gives none and {3, 30} gives 30 - 3 = 27.
            if (w == 0) return std::nullopt;
            return h - w;
        }}));
    const std::vector<Size> sizes{{1, 10}, {0, 20}, {3, 30}};
    EXPECT_EQ(child_baselines(cx, ids, sizes, 1, 3), (std::vector<std::optional<double>>{std::nullopt, 27.0}))
        << "each child at its own computed size";
    EXPECT_TRUE(child_baselines(cx, ids, sizes, 2, 2).empty());
}

TEST(ChildMeasures, GrowWeights) {
    struct Case {
        std::uint8_t fills;
        std::uint8_t spacer;
        double weight;
        double grows;
    };
    // A filling child whose weight is zero, negative or NaN falls back to a weight of 1.
    const Case cases[] = {
        {1, 0, 2.5, 2.5}, {1, 0, 0.0, 1.0}, {1, 0, -3.0, 1.0}, {1, 0, std::nan(""), 1.0},
        {1, 1, 2.5, 0.0},  // a spacer does not grow
        {0, 0, 4.0, 0.0},  // a child that does not fill, whatever its weight
    };
    testing::ScriptedChildren cx;
    std::vector<NodeId> ids;
    for (const Case& c : cases) {
        LayoutParams params;
        params.fills_width = c.fills;
        params.is_spacer = c.spacer;
        params.weight = c.weight;
        ids.push_back(cx.add(testing::rigid(1, 1), params));
    }
    ids.push_back(NodeId{9, 9});  // stale: default parameters
    const std::vector<double> weights = child_grow_weights(cx, ids);
    // The stale id yields an entry too, hence the extra one. The assert stops the test before the
    // loop could index a short result.
    ASSERT_EQ(weights.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(weights[i], cases[i].grows) << "row " << i;
    EXPECT_EQ(weights.back(), 0.0);
}

}  // namespace
}  // namespace yat::core
