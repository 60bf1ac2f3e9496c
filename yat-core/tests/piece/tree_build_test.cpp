// Decorated builds over the real tree and the fake backend: the nodes, routes and
// wrapper chains that input then follows.
#include <gtest/gtest.h>

#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/builders.hpp"

namespace yat::core {
namespace {

using testing::TreeFixture;

class DecoratedTreeBuild : public TreeFixture {};

// build is rvalue-qualified, so a piece is consumed by building it: pass a temporary or a moved
// piece.
struct TextPiece {
    std::string text;
    NodeId build(const NodeId& parent) && {
        // A local that lives until the append below has returned, so the reference made from it
        // stays valid for the whole call.
        const LabelProps props{text, {}};
        return append_child_with_handlers(parent, "yat.label", PropsRef::of(props),
                                          std::make_shared<IntrinsicLayout>(), LayoutParams{}, false);
    }
};

constexpr ElementIdDecl title_id{"item_title", "tavrin", "1.0.2", "", 0, false};

YAT_CORE_TEST(DecoratedTreeBuild, InputOnTheInnerNodeReachesTheTapWrapperAndKeysTheWrapperChain) {
    self.make_tree();
    TreeHost& tree = *self.tree;
    const NodeId root = tree.main_root();
    NodeId inner{}, padding{};
    std::vector<std::string> heard;
    // The hooks see different ends of the same build: push_on_built receives the label,
    // push_after_build the outermost node, which here is the padding's. They write to locals
    // captured by reference, so those locals must outlive the events posted below.
    const NodeId outer =
        build_decorated(decorate(TextPiece{"Milk"})
                            .padding_all(4)
                            .on_tap([&](NodeId, NativeEvent event) {
                                if (std::holds_alternative<ev::Tap>(event)) heard.push_back("tap action");
                            })
                            .element_id(static_element_id(title_id))
                            .push_on_built([&](NodeId node) { inner = node; })
                            .push_after_build([&](NodeId node) {
                                padding = node;
                                attach_event_handler(node, [&](NodeId, NativeEvent event) {
                                    heard.push_back("wrapper " + std::string(event_name(event)));
                                });
                            }),
                        root);
    // The tree is root, padding, label, with nothing between them, and the build answers the
    // outermost node.
    EXPECT_EQ(outer, padding);
    EXPECT_EQ(tree.parent(inner), padding);
    EXPECT_EQ(tree.parent(padding), root);
    EXPECT_EQ(tree.kind(padding), "yat.layout");
    // The element id belongs to the label's pair, although .element_id was called after the
    // padding was added.
    EXPECT_EQ(tree.find_by_element_id("item_title"), tree.paired_node(inner));

    post_event(inner, ev::Tap{{2, 2}});  // routed from the label to the node with the tap gesture
    post_event(inner, ev::FocusChanged{true});
    post_event(inner, ev::TextChanged{"Milk!"});  // the label's own handlers only
    // One Tap on the label yields two entries, the tap action before the handler attached later.
    // TextChanged yields none, as it does not travel up to the padding node.
    EXPECT_EQ(heard, (std::vector<std::string>{"tap action", "wrapper Tap", "wrapper FocusChanged"}));
    EXPECT_TRUE(self.problems().empty());
}

YAT_CORE_TEST(DecoratedTreeBuild, ContainerWrappersCreateNativePanels) {
    self.make_tree();
    TreeHost& tree = *self.tree;
    const NodeId root = tree.main_root();
    // Decorations nest in call order, so the last one is outermost: the flex layout holds the
    // background, which holds the overlay. The checks below walk inwards in that order.
    const NodeId outer = build_decorated(decorate(TextPiece{"Milk"})
                                             .overlay(box_piece(decorate(TextPiece{"3"})), BoxAlignment::top_trailing)
                                             .background(spec::Paint(spec::Color(spec::Rgba{1, 1, 1, 1})))
                                             .push_flex(FlexAxis::both),
                                         root);
    EXPECT_EQ(tree.kind(outer), "yat.layout");
    const NodeId background = *tree.first_child(outer);
    EXPECT_EQ(tree.kind(background), "yat.container");
    const NodeId overlay = *tree.first_child(background);
    EXPECT_EQ(tree.kind(overlay), "yat.container");
    // The overlay panel holds both the decorated label and the boxed piece laid over it.
    EXPECT_EQ(tree.child_count(overlay), 2u);
    EXPECT_TRUE(tree.native_handle(background).has_value());
    EXPECT_TRUE(self.problems().empty());
}

}  // namespace
}  // namespace yat::core
