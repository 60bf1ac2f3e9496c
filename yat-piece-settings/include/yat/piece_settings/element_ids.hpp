// The element ids yat-piece-settings's views declare, for automation's catalogue.
#pragma once

#include "yat/core/element_id.hpp"

namespace yat::piece_settings {

yat::core::ElementIdTable element_id_table() noexcept;

}  // namespace yat::piece_settings
