// The element ids yat-pieces's views declare, for automation's catalogue.
#pragma once

#include "yat/core/element_id.hpp"

namespace yat::pieces {

yat::core::ElementIdTable element_id_table() noexcept;

// The keyed id of in-window menu rows without an id of their own.
const yat::core::ElementIdDecl& menu_item_element_id() noexcept;

}  // namespace yat::pieces
