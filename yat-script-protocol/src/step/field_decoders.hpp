// The operations' field decoders and names, generated from steps.def.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "held_value.hpp"
#include "yat/script_protocol/step/step.hpp"

namespace yat::script_protocol {

// The op number of a wire name, compared byte for byte.
std::optional<std::size_t> step_index(std::string_view wire_name) noexcept;

// "unknown variant `{name}`, expected one of `id_catalog`, ..., `resize`"
std::string unknown_step_message(std::string_view name);

// Reads the field input of op number `index` into its alternative: the members
// (object form) or the elements (array form), with the presence, duplicate,
// default and length rules; the first failure is the result.
std::expected<Step, std::string> decode_operation_fields(std::size_t index, StepInput&& input);

}  // namespace yat::script_protocol
