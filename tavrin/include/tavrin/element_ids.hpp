// The element ids tavrin's views declare, for automation's catalogue.
#pragma once

#include "yat/core/element_id.hpp"

namespace tavrin {

yat::core::ElementIdTable element_id_table() noexcept;

// The static element id of one of the table's names; a name the table does not
// declare is a programming error.
yat::core::ElementId planner_element_id(std::string_view id);

// Registers the element ids of every library of the application, in link order
// (tavrin, yat-piece-orbel, yat-piece-settings, yat-pieces); before anything asks
// for the catalogue.
void register_element_ids();

}  // namespace tavrin
