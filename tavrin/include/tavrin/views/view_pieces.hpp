// Small builders the planner's pages share: a column of boxed pieces, and a piece
// tagged with one of the planner's element ids.
// UI thread only.
#pragma once

#include <string_view>
#include <vector>

#include "yat/core/piece/piece.hpp"

namespace tavrin {

// A stack of the children, top-aligned along the cross axis.
yat::core::BoxedPiece column_of(std::vector<yat::core::BoxedPiece> children, double spacing,
                                bool vertical = true);

// The piece with the planner's static element id `id`.
yat::core::BoxedPiece with_element_id(yat::core::BoxedPiece piece, std::string_view id);

}  // namespace tavrin
