/*
 * Small builders that wrap text, images, child lists and scroll content as boxed pieces, which the
 * settings pages nest in one another.
 */
#include "yat/piece_settings/page_pieces.hpp"

#include "yat/pieces/containers/scroll.hpp"
#include "yat/pieces/image/image.hpp"

namespace yat::piece_settings::detail {

namespace {

// Holds the scroll container by value; build moves it out, so one ScrollPiece serves a single
// build.
struct ScrollPiece final : core::Piece {
    pieces::Scroll scroll;
    NodeId build(const NodeId& parent) override { return std::move(scroll).build(parent); }
};

}  // namespace

core::BoxedPiece label_piece(const pieces::TextSource& text, std::uint8_t style, bool secondary) {
    pieces::Label label(text);
    label.font = spec::Font::text_style(style);
    label.secondary = secondary;
    return box(std::move(label));
}

core::BoxedPiece stack_piece(std::vector<core::BoxedPiece> children, double spacing, core::StackAxis axis,
                             core::StackAlignment alignment) {
    StackPiece stack;
    stack.container = pieces::Container{std::move(children), spacing, alignment, axis};
    return box(std::move(stack));
}

core::BoxedPiece picture(core::ImageSource source, double side, double corner_radius) {
    pieces::Image image;
    image.source = std::move(source);
    auto sized = core::decorate(box(std::move(image))).size(side, side);
    // A radius of 0 adds no corner decoration: picture(source, 24, 0) yields a 24 by 24 image,
    // while picture(source, 40, 9) is also rounded.
    if (corner_radius > 0) sized = std::move(sized).corner_radius(corner_radius);
    return core::box_piece(std::move(sized));
}

core::BoxedPiece scrolled(core::BoxedPiece content) {
    ScrollPiece piece;
    piece.scroll.content = std::move(content);
    return box(std::move(piece));
}

}  // namespace yat::piece_settings::detail
