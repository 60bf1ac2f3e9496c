// The card handles the row renderer made on this thread: only these are shim
// elements the row's layout may hand to the shim.
#pragma once

#include <unordered_set>

#include "yat/core/tree/tree_types.hpp"

namespace yat::piece_settings::xaml {

std::unordered_set<core::NativeHandle>& made_cards();

}  // namespace yat::piece_settings::xaml
