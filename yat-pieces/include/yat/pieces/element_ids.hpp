// The element ids yat-pieces's views declare, for automation's catalogue.
#pragma once

#include <string_view>

#include "yat/core/element_id.hpp"

namespace yat::pieces {

yat::core::ElementIdTable element_id_table() noexcept;

// The keyed id of in-window menu rows without an id of their own.
const yat::core::ElementIdDecl& menu_item_element_id() noexcept;
// The declaration of one of this library's ids; the first one when none has it.
const yat::core::ElementIdDecl& pieces_element_id(std::string_view id) noexcept;

}  // namespace yat::pieces
