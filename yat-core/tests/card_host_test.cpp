// Cards over a dimmed backdrop: the card's size and place in its host, the three
// nodes and their styles, and node creation entry points.
#include <cmath>

#include <gtest/gtest.h>

#include "yat/core/deferred/deferred.hpp"
#include "yat/core/layout/card_host.hpp"
#include "yat/core/testing/core_test.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/with_tree.hpp"

namespace yat::core {
namespace {

// A card keeps 20 free on the left and right and 40 above and below, up to a largest size of 640 x
// 620, or 1040 x 880 when wide. In 500 x 400 that gives 460 x 320. In 300 x 250 the margins would
// leave 260 x 170, so they are given up and the card covers the host.
TEST(CardLayout, CardFrames) {
    struct Case {
        double width, height;
        bool wide;
        Rect card;
    };
    const Case cases[] = {
        {1600, 1000, false, {480, 190, 640, 620}},
        {1600, 1000, true, {280, 60, 1040, 880}},
        {500, 400, false, {20, 40, 460, 320}},
        {300, 250, false, {0, 0, 300, 250}},  // limited by the host
        {641, 701, false, {20, 40, 601, 620}},  // 40.5 floors to 40
    };
    for (const auto& c : cases)
        EXPECT_EQ(CardLayout::card_frame(c.wide, c.width, c.height), c.card) << c.width << " x " << c.height;
    const Rect unbounded = CardLayout::card_frame(false, std::nan(""), 400);
    EXPECT_EQ(unbounded.width, 320.0) << "a side that is no number keeps the size before fitting";
}

// Runs against a real tree, so frames come from an actual layout pass and not from a direct call
// to card_frame.
class CardTree : public testing::TreeFixture {};

TEST_F(CardTree, HostBackdropAndCardOverTheRealTree) {
    run([&](auto&) {
        make_tree(1600, 1000);
        // Set by the content callback, so it tells both whether the callback ran and which node it
        // was given. It has to be checked before it is dereferenced below.
        std::optional<NodeId> built_into;
        const NodeId host = append_container(
            CardRequest{[&](NodeId card) {
                            built_into = card;
                            append_native_child(card, "yat.label", PropsRef(), LayoutParams{});
                        },
                        false},
            tree->main_root());
        ASSERT_EQ(tree->child_count(host), 2u);
        // The backdrop is the host's first child and the card its second. CardLayout receives no
        // other hint about which is which, so this order has to hold.
        const NodeId backdrop = *tree->first_child(host);
        ASSERT_TRUE(built_into);
        EXPECT_EQ(tree->parent(*built_into), host);
        EXPECT_EQ(tree->child_count(*built_into), 1u) << "the content built inside the card";

        tree->layout_if_needed();
        const Rect h = *tree->frame(host);
        EXPECT_EQ(*tree->frame(backdrop), (Rect{0, 0, h.width, h.height}));
        // The expected frame is computed from the host's real size, and the literal numbers at the
        // end pin it down, so that an error in card_frame cannot agree with itself.
        const Rect expected = CardLayout::card_frame(false, h.width, h.height);
        EXPECT_EQ(*tree->frame(*built_into), expected);
        EXPECT_EQ(h, (Rect{0, 0, 1600, 1000})) << "the host fills the window";
        EXPECT_EQ(expected, (Rect{480, 190, 640, 620}));
    });
}

// The host is put together by hand because append_container adds the card as well. Layout has to
// cope with a missing second child and still stretch the backdrop over the host.
TEST_F(CardTree, AHostWithOnlyItsBackdropPlacesOnlyThat) {
    run([&](auto&) {
        make_tree(500, 400);
        const NodeId host = append_child_with_handlers(tree->main_root(), "yat.container", PropsRef(),
                                                       std::make_shared<CardLayout>(false), LayoutParams{}, true);
        const NodeId backdrop = append_native_child(host, "yat.container", PropsRef(), LayoutParams{});
        tree->layout_if_needed();
        EXPECT_EQ(tree->frame(backdrop)->width, tree->frame(host)->width);
    });
}

class CardNodes : public testing::CoreTest {};

YAT_CORE_TEST(CardNodes, StylesParamsAndBoundaries) {
    struct Created {
        std::string kind;
        ContainerProps style;
        LayoutParams params;
        bool native;
        bool boundary;
        bool card_layout;
    };
    std::vector<Created> created;
    std::uint64_t next = 100;
    // Replaces node creation and records each request. The style is copied out here because
    // PropsRef only refers to the caller's props, which may be gone once the call returns. A
    // request without ContainerProps is recorded as the default style.
    self.host->answers.create_node = [&](std::string_view kind, PropsRef props, std::shared_ptr<Layout> layout,
                                         LayoutParams params, bool native, bool boundary, ScopeKey) {
        const auto* style = props.get<ContainerProps>();
        created.push_back({std::string(kind), style ? *style : ContainerProps{}, params, native, boundary,
                           dynamic_cast<CardLayout*>(layout.get()) != nullptr});
        return NodeId{static_cast<std::uint32_t>(next++), 1};
    };
    int builds = 0;
    append_container(CardRequest{[&](NodeId) { ++builds; }, true}, NodeId{1, 1});
    EXPECT_EQ(builds, 1);
    // The loop below indexes three entries, so a wrong count has to end the test here.
    ASSERT_EQ(created.size(), 3u);

    ContainerProps backdrop;
    backdrop.background = spec::Paint(spec::Color::rgba(0, 0, 0, 0.32));
    ContainerProps card;
    card.corner_radius = 12.0;
    card.chrome = ContainerChrome::Page;
    card.clip = true;
    // Both tables follow creation order: host, backdrop, card. The host has the plain default
    // style, and the backdrop is black at 0.32 opacity. Host and card are boundaries, the backdrop
    // is not.
    const ContainerProps styles[] = {ContainerProps{}, backdrop, card};
    const bool boundaries[] = {true, false, true};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(created[i].kind, "yat.container");
        EXPECT_EQ(created[i].style, styles[i]) << i;
        EXPECT_EQ(created[i].boundary, boundaries[i]) << i;
        EXPECT_TRUE(created[i].native);
        EXPECT_EQ(created[i].params.fills_width, 1);
        EXPECT_EQ(created[i].params.fills_height, 1);
        EXPECT_EQ(created[i].params.layout_bits.first, 0xFF);
        EXPECT_EQ(created[i].params.weight, 0.0);
    }
    EXPECT_TRUE(created[0].card_layout);
    EXPECT_EQ(created[0].style.rounded_corners, 15) << "all corners";
    // One attachment for each node: the host to its parent, then the backdrop and the card to the
    // host. The content callback adds nothing here.
    EXPECT_EQ(self.host->count(TreeOp::append_child), 3u);
}

YAT_CORE_TEST(CardNodes, CreationDispatchesBeforeAttaching) {
    std::vector<std::string> order;
    self.host->answers.create_node = [&](std::string_view, PropsRef, std::shared_ptr<Layout>, LayoutParams, bool,
                                         bool, ScopeKey) {
        // Queued while the node is still being created. The order checked below requires this work
        // to have run before append_child is called, so it sees the node not yet attached.
        run_or_defer([&] { order.push_back("deferred"); });
        return NodeId{7, 1};
    };
    self.host->answers.append_child = [&](NodeId, NodeId) { order.push_back("attached"); };
    {
        LayoutParams params;
        ButtonProps props{.title = "Go", .enabled = true, .prominent = false};
        const NodeId node = append_native_child(NodeId{1, 1}, "yat.button", PropsRef::of(props), params);
        EXPECT_EQ(node, (NodeId{7, 1}));
    }  // the props are the caller's and go here
    EXPECT_EQ(order, (std::vector<std::string>{"deferred", "attached"}));
    append_layout_child(NodeId{1, 1}, nullptr, LayoutParams{}, false);
    // One node from each of the two calls: a layout child creates a node too, even when its layout
    // is null.
    EXPECT_EQ(self.host->count(TreeOp::create_node), 2u);
}

}  // namespace
}  // namespace yat::core
