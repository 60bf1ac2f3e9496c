// Capability codes a toolkit answers through `TreeHost::supports`.
//
// Codes 0-103 are named (capability.def); any other byte is a valid code that a
// toolkit may answer as well. The names are the codes' display names.
#pragma once

#include <cstdint>
#include <string_view>

namespace yat::core {

enum class Cap : std::uint8_t {
#define YAT_CAP(code, name) name = code,
#include "yat/core/tree/capability.def"
#undef YAT_CAP
};

// Answer of `supports`.
enum class SupportLevel : std::uint8_t { Supported = 0, Partial = 1, Unsupported = 2 };

// The display name ("WindowMaterial"); empty for a code without one.
std::string_view cap_name(Cap cap) noexcept;

}  // namespace yat::core
