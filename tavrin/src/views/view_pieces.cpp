/*
 * Two helpers that build boxed pieces for the views: one moves a list of children into a stack
 * along either axis, the other wraps a piece in a descriptor carrying an element id passed through
 * app_element_id.
 */
#include "tavrin/views/view_pieces.hpp"

#include <memory>
#include <string>

#include "tavrin/element_ids.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/pieces/containers/boxed_stack.hpp"

namespace tavrin {

yat::core::BoxedPiece column_of(std::vector<yat::core::BoxedPiece> children, double spacing, bool vertical) {
    auto stack = std::make_unique<yat::pieces::BoxedStack>();
    stack->children = std::move(children);
    stack->spacing = spacing;
    stack->axis = vertical ? yat::core::StackAxis::vertical : yat::core::StackAxis::horizontal;
    return stack;
}

yat::core::BoxedPiece with_element_id(yat::core::BoxedPiece piece, std::string_view id) {
    return yat::core::box_piece(
        yat::core::PieceDescriptor(std::move(piece)).element_id(app_element_id(id)));
}

}  // namespace tavrin
