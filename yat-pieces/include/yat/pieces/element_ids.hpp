// The element ids yat-pieces's views declare, for automation's catalogue.
#pragma once

#include "yat/core/element_id.hpp"

namespace yat::pieces {

yat::core::ElementIdTable element_id_table() noexcept;

}  // namespace yat::pieces
