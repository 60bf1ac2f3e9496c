/*
 * Provides a piece that shows nothing: building it appends a childless layout node with default
 * parameters, so callers still get a piece to hold and a node id.
 */
#include "yat/pieces/leaves/empty_piece.hpp"

#include <memory>

#include "yat/core/layout/box_layouts.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/tree_access/builders.hpp"

namespace yat::pieces {
namespace {

class EmptyPiece final : public core::Piece {
public:
    NodeId build(const NodeId& parent) override {
        return core::append_layout_child(parent, std::make_shared<core::OriginLayout>(), core::LayoutParams{}, false);
    }
};

}  // namespace

core::BoxedPiece empty_piece() { return std::make_unique<EmptyPiece>(); }

}  // namespace yat::pieces
