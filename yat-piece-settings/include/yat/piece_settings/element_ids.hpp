// The element ids yat-piece-settings's views declare, for automation's catalogue.
#pragma once

#include <string_view>

#include "yat/core/element_id/element_id.hpp"

namespace yat::piece_settings {

yat::core::ElementIdTable element_id_table() noexcept;

// The declaration of one of this library's ids; a Panic for a name it does not declare.
const yat::core::ElementIdDecl& declared_element_id(std::string_view name);

}  // namespace yat::piece_settings
