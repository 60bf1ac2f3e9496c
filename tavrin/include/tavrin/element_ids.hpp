// The element ids tavrin's views declare, for automation's catalogue.
#pragma once

#include <string_view>

#include "yat/core/element_id/element_id.hpp"

namespace tavrin {

yat::core::ElementIdTable element_id_table() noexcept;

// The element id tavrin declares under `name`: static, or keyed by `key`. A name
// the table lacks is a programming error.
yat::core::ElementId app_element_id(std::string_view name);
yat::core::ElementId app_element_id(std::string_view name, std::string_view key);
const yat::core::ElementIdDecl& app_element_declaration(std::string_view name);

// Registers the element ids of every library of the application, in link order
// (tavrin, yat-piece-orbel, yat-piece-settings, yat-pieces); before anything asks
// for the catalogue.
void register_element_ids();

}  // namespace tavrin
