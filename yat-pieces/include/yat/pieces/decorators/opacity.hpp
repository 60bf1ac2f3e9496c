// The opacity decorator: a "yat.container" node around a piece whose opacity is
// the source's value, passed to the tree as it is (not clamped).
//
// The value is bound in both forms: a fixed opacity is written once, during the
// build; a computed one again whenever it changes. UI thread only.
#pragma once

#include "yat/core/piece/piece.hpp"
#include "yat/pieces/sources/value_source.hpp"

namespace yat::pieces {

core::Wrapper opacity(ValueSource<double> value);

}  // namespace yat::pieces
