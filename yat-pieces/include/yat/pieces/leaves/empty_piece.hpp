// The empty piece: what a look-up answers when it has nothing to build. It
// appends one empty layout node, so its caller still gets a node to place.
#pragma once

#include "yat/core/piece/piece.hpp"

namespace yat::pieces {

core::BoxedPiece empty_piece();

}  // namespace yat::pieces
