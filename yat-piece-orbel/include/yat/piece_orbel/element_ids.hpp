// The element ids yat-piece-orbel's views declare, for automation's catalogue.
#pragma once

#include "yat/core/element_id/element_id.hpp"

namespace yat::piece_orbel {

yat::core::ElementIdTable element_id_table() noexcept;

}  // namespace yat::piece_orbel
