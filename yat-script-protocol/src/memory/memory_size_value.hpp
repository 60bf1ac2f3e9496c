// The memory-size form of a step field: a held value that is not null, decoded to a
// byte count or refused with the memory-size texts.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "step/held_value.hpp"

namespace yat::script_protocol {

std::expected<std::uint64_t, std::string> deserialize_memory_size(HeldValue&& value);

}  // namespace yat::script_protocol
