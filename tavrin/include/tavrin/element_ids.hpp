// The element ids tavrin's views declare, for automation's catalogue.
#pragma once

#include "yat/core/element_id.hpp"

namespace tavrin {

yat::core::ElementIdTable element_id_table() noexcept;

// Registers the element ids of every library of the application, in link order
// (tavrin, yat-piece-orbel, yat-piece-settings, yat-pieces); before anything asks
// for the catalogue.
void register_element_ids();

}  // namespace tavrin
