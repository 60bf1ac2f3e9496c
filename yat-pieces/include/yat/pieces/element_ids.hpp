// The element ids yat-pieces's views declare, for automation's catalogue.
#pragma once

#include <cstdint>
#include <string_view>

#include "yat/base/keys.hpp"
#include "yat/core/element_id/element_id.hpp"

namespace yat::pieces {

yat::core::ElementIdTable element_id_table() noexcept;

// The keyed id of in-window menu rows without an id of their own.
const yat::core::ElementIdDecl& menu_item_element_id() noexcept;
// The declaration of one of this library's ids; the first one when none has it.
const yat::core::ElementIdDecl& pieces_element_id(std::string_view id) noexcept;

// Counts a keyed id as in use in the current window for as long as the current
// owner lives: a split view that answers routes registers "sidebar" this way.
void register_element_id_for_owner(const yat::core::ElementIdDecl& decl);
// The live registrations of the id in the window (0 once every owner is gone).
std::uint64_t element_id_registrations(NodeId window, std::string_view id);

}  // namespace yat::pieces
