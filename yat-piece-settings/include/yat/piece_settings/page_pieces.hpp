// Small builders the settings pages share: boxing, labels, stacks and pictures.
#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "yat/core/layout/stack_layout.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/pieces/containers/boxed_stack.hpp"
#include "yat/pieces/leaves/empty_piece.hpp"
#include "yat/pieces/leaves/label.hpp"
#include "yat/pieces/sources/value_source.hpp"

namespace yat::piece_settings::detail {

template <class P>
    requires std::is_base_of_v<core::Piece, P>
core::BoxedPiece box(P piece) {
    return std::make_unique<P>(std::move(piece));
}

// A label in a text style; `secondary` in the secondary colour.
core::BoxedPiece label_piece(const pieces::TextSource& text, std::uint8_t style, bool secondary);

// A column or a row of the children.
struct StackPiece final : core::Piece {
    pieces::Container container;
    NodeId build(const NodeId& parent) override {
        return pieces::Container::build(std::move(container), parent);
    }
};
core::BoxedPiece stack_piece(std::vector<core::BoxedPiece> children, double spacing, core::StackAxis axis,
                             core::StackAlignment alignment);

// An image fixed at `side` x `side` with rounded corners (0: square ones).
core::BoxedPiece picture(core::ImageSource source, double side, double corner_radius);
// The piece inside a scroll view.
core::BoxedPiece scrolled(core::BoxedPiece content);

}  // namespace yat::piece_settings::detail
