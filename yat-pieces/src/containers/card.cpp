/*
 * Builds a rounded, clipped card that takes the full width, and a section that stacks an optional
 * header text, such a card and an optional footer text. Both rest on `build_card`; a section with
 * neither text is just the card, without an outer container. Children and texts are moved out
 * during the build, so a piece can be built only once.
 */
#include "yat/pieces/containers/card.hpp"

#include <memory>

#include "yat/core/layout/layout_params.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/pieces/containers/full_width_layout.hpp"
#include "yat/pieces/leaves/label.hpp"

namespace yat::pieces {

namespace {

constexpr double card_radius = 10.0;
constexpr double card_padding = 14.0;
constexpr double card_spacing = 10.0;
// Separates header, card and footer, while `card_spacing` separates the children inside the card.
constexpr double section_spacing = 6.0;
constexpr double footer_indent = 12.0;
constexpr std::uint8_t section_text_style = 8;

NodeId build_card(std::vector<core::BoxedPiece> children, const NodeId& parent) {
    core::ContainerProps props;
    props.corner_radius = card_radius;
    props.chrome = core::ContainerChrome::Card;
    props.clip = true;
    core::LayoutParams params;
    params.fills_width = 1;
    const NodeId card = core::append_child_with_handlers(parent, "yat.container", core::PropsRef::of(props),
                                                         std::make_shared<FullWidthLayout>(), params, false);
    // `FullWidthLayout` measures and places only its first child, so the children are gathered in
    // one column instead of being appended to the card directly. The padding goes around that
    // column: a card 300 wide leaves it 272.
    auto column = std::make_unique<BoxedStack>();
    column->children = std::move(children);
    column->spacing = card_spacing;
    core::build_decorated(core::decorate(core::BoxedPiece(std::move(column))).padding_all(card_padding), card);
    return card;
}

Label section_text(TextSource text, bool secondary) {
    Label label(std::move(text));
    label.font = spec::Font::text_style(section_text_style);
    label.secondary = secondary;
    return label;
}

}  // namespace

NodeId Card::build(const NodeId& parent) { return build_card(std::move(children), parent); }

NodeId SectionCard::build(const NodeId& parent) {
    if (!header_text && !footer_text) return build_card(std::move(content), parent);
    std::vector<core::BoxedPiece> column;
    if (header_text) column.push_back(std::make_unique<Label>(section_text(std::move(*header_text), false)));
    column.push_back(std::make_unique<Card>(std::move(content)));
    // Only the footer is secondary and indented; the header is added without padding of its own.
    if (footer_text) {
        column.push_back(core::box_piece(core::decorate(section_text(std::move(*footer_text), true))
                                             .padding(core::EdgeInsets{0.0, footer_indent, 0.0, footer_indent})));
    }
    return Container::build(Container{std::move(column), section_spacing}, parent);
}

}  // namespace yat::pieces
