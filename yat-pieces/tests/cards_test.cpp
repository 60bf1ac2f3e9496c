// Cards, section cards and forms of section cards: the node chain, the card's look
// and layout, and where headers, footers and rows go.
#include <gtest/gtest.h>

#include "layout_stub.hpp"
#include "sized_piece.hpp"
#include "yat/core/layout/box_layouts.hpp"
#include "yat/core/layout/stack_layout.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/pieces/containers/card.hpp"
#include "yat/pieces/containers/full_width_layout.hpp"
#include "yat/pieces/forms/form.hpp"
#include "yat/pieces/leaves/label.hpp"

namespace yat::pieces {
namespace {

using testing::LayoutStub;
using testing::LayoutTreeTest;
using testing::Sized;

// The look expected of each card in these tests. It is compared as a whole, so a property that
// differs from its default without being listed here fails the test.
core::ContainerProps card_look() {
    core::ContainerProps props;
    props.corner_radius = 10;
    props.chrome = core::ContainerChrome::Card;
    props.clip = true;
    return props;
}

TEST_F(LayoutTreeTest, ACardIsAFullWidthCardNodeAroundAPaddedColumn) {
    run([&](auto&) {
        start_layouts();
        // Two children of different widths and heights, so that the frames below show which of
        // them sets the column's size.
        const NodeId card = build(std::make_unique<Card>(Sized{100, 20}, Sized{50, 10}));
        EXPECT_EQ(container_props.at(card.bits()), card_look());
        core::LayoutParams fill;
        fill.fills_width = 1;
        EXPECT_EQ(params(card), fill);
        ASSERT_NE(layout_of<FullWidthLayout>(card), nullptr);
        LayoutStub cx;
        EXPECT_EQ(layout_of<FullWidthLayout>(card)->baseline(cx, {}, 100, 100), std::nullopt) << "no baseline";

        // From here the chain is followed one node at a time: card, padding, column, content. The
        // sizes are asserted before indexing, since a missing child would otherwise be read out of
        // range.
        ASSERT_EQ(children_of(card).size(), 1u);
        const NodeId padding = children_of(card)[0];
        ASSERT_NE(layout_of<core::PaddingLayout>(padding), nullptr);
        ASSERT_EQ(children_of(padding).size(), 1u);
        const NodeId column = children_of(padding)[0];
        const auto stack = layout_of<core::StackLayout>(column);
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(stack->spacing(), 10);
        EXPECT_EQ(stack->alignment(), core::StackAlignment::start);
        // The column has default properties, so the background, corners and clipping come from the
        // card node alone.
        EXPECT_EQ(container_props.at(column.bits()), core::ContainerProps{});

        core::relayout();
        // The height adds up to 68: padding 14, first child 20, spacing 10, second child 10,
        // padding 14. The width is that of the root, 800, and not that of the content.
        EXPECT_EQ(frame_of(card), (core::Rect{0, 0, 800, 14 + 20 + 10 + 10 + 14}));
        EXPECT_EQ(frame_of(padding), (core::Rect{0, 0, 800, 68})) << "the card's full width";
        // The column starts inside the padding and is as wide as its widest child, 100; its height
        // is 20 + 10 + 10 = 40.
        EXPECT_EQ(frame_of(column), (core::Rect{14, 14, 100, 40}));
        const auto content = children_of(column);
        EXPECT_EQ(frame_of(content[0]), (core::Rect{0, 0, 100, 20}));
        // The second child sits at y = 20 + 10 = 30, and at x = 0 because the column aligns to the
        // start.
        EXPECT_EQ(frame_of(content[1]), (core::Rect{0, 30, 50, 10}));
    });
}

TEST_F(LayoutTreeTest, ASectionCardAddsAColumnOnlyForAHeaderOrAFooter) {
    run([&](auto&) {
        start_layouts();
        const NodeId bare = build(std::make_unique<SectionCard>(Sized{10, 10}));
        EXPECT_EQ(container_props.at(bare.bits()), card_look()) << "no header or footer: the card alone";

        // What counts is that a header was set, not what its text is. The text comes from a
        // closure and may fill in later, so the label has to be there even while it is empty.
        auto empty_header = SectionCard(Sized{10, 10}).header([] { return std::string(); });
        const NodeId headed = build(std::make_unique<SectionCard>(std::move(empty_header)));
        const auto parts = children_of(headed);
        ASSERT_EQ(parts.size(), 2u) << "an empty header still counts";
        EXPECT_EQ(layout_of<core::StackLayout>(headed)->spacing(), 6);
        EXPECT_EQ(tree->kind(parts[0]), "yat.label");
        EXPECT_EQ(label_props.at(parts[0].bits()).font.text_style, 8);
        EXPECT_FALSE(label_props.at(parts[0].bits()).secondary);
        EXPECT_EQ(container_props.at(parts[1].bits()), card_look());

        SectionCard both(Sized{10, 10});
        both.header_text = TextSource("Account");
        both.footer_text = TextSource("Stays on this device");
        const NodeId full = build(std::make_unique<SectionCard>(std::move(both)));
        const auto three = children_of(full);
        ASSERT_EQ(three.size(), 3u);
        // The header is a direct child of the column, while the footer label sits one level
        // deeper, inside a padding node.
        const NodeId footer_padding = three[2];
        ASSERT_EQ(children_of(footer_padding).size(), 1u);
        const NodeId footer = children_of(footer_padding)[0];
        EXPECT_EQ(label_props.at(footer.bits()).text, "Stays on this device");
        EXPECT_TRUE(label_props.at(footer.bits()).secondary);
        EXPECT_EQ(label_props.at(footer.bits()).font.text_style, 8);
        LayoutStub cx;
        // A fixed child of 100 by 20 makes the insets readable from the results: the width grows
        // to 12 + 100 + 12 = 124 and the height stays 20, so the padding is horizontal only.
        const NodeId text = cx.add_fixed(100, 20);
        const std::vector<NodeId> kids{text};
        const auto indent = layout_of<core::PaddingLayout>(footer_padding);
        ASSERT_NE(indent, nullptr);
        EXPECT_EQ(indent->measure(cx, kids, core::Proposal{}), (core::Size{124, 20}));
        indent->place(cx, kids, core::Rect{0, 0, 124, 20});
        EXPECT_EQ(cx.placed_at(text), (core::Rect{12, 0, 100, 20}));
    });
}

TEST_F(LayoutTreeTest, AFormStacksItsSectionsSixteenApartAndARowHoldsALabelThenItsControl) {
    run([&](auto&) {
        start_layouts();
        // This control already has an accessibility label when it goes into the row, unlike the
        // first one, which is left for the row to name.
        auto named = core::decorate(Sized{40, 20}).accessibility_label([] { return std::string("Own name"); });
        const NodeId form = build(std::make_unique<Form>(
            form_of(SectionCard(FormRow(TextSource("Title"), core::box_piece(core::decorate(Sized{60, 20}))),
                                FormRow(TextSource("Kept"), core::box_piece(std::move(named)))),
                    SectionCard(Sized{10, 10}))));
        const auto layout = layout_of<core::StackLayout>(form);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->spacing(), 16);
        ASSERT_EQ(children_of(form).size(), 2u);
        core::relayout();
        const auto cards = children_of(form);
        // The distance from the bottom edge of the first card to the top of the second. Neither
        // section has a header or footer, so the form's children are the cards themselves.
        EXPECT_EQ(frame_of(cards[1]).y - (frame_of(cards[0]).y + frame_of(cards[0]).height), 16);

        // Two steps down, from the card to its padding and from there to the column that holds the
        // rows.
        const NodeId column = children_of(children_of(cards[0])[0])[0];
        const auto rows = children_of(column);
        ASSERT_EQ(rows.size(), 2u);
        const auto first = children_of(rows[0]);
        ASSERT_EQ(first.size(), 2u);
        EXPECT_EQ(tree->kind(first[0]), "yat.label");
        EXPECT_EQ(label_props.at(first[0].bits()).font.text_style, 6);
        EXPECT_TRUE(label_props.at(first[0].bits()).wraps);
        // The row gives its title to the unnamed control as the accessibility label, so the name
        // is found on the control and not just on the text beside it.
        EXPECT_EQ(core::spec_snapshot_of(first[1])->label, "Title");
        const NodeId kept = children_of(rows[1])[1];
        EXPECT_EQ(core::spec_snapshot_of(kept)->label, "Own name") << "a control keeps its own name";
    });
}

}  // namespace
}  // namespace yat::pieces
