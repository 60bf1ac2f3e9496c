// The messages a client reads for a fault of the JSON text itself, worded from the
// reader's fault: its kind, what the reader stood at, and the open container.
#pragma once

#include <string_view>

#include "yat/base/json.hpp"

namespace yat::script_protocol {

std::string_view syntax_message(const json::ReadError& fault, std::string_view input) noexcept;

}  // namespace yat::script_protocol
