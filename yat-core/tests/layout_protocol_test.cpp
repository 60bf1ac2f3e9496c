#include <gtest/gtest.h>

#include "yat/core/layout/protocol.hpp"
#include "yat/core/layout/size_callbacks.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace yat::core {
namespace {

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
        std::weak_ptr<const SizeCallback> first_alive = first;
        set_node_layout(node, std::move(first));
        // A callback may register and clear callbacks while it runs.
        set_node_layout(node, std::make_shared<const SizeCallback>([node](double w, double h) {
            clear_node_layout(node);
            set_node_layout(NodeId{1, 5}, nullptr);
            return std::optional<BoxedProps>(BoxedProps::make(w * h));
        }));
        EXPECT_TRUE(first_alive.expired()) << "the replaced callback is dropped";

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
