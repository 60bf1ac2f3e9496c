// The process's memory as the operating system reports it.
#pragma once

#include <cstdint>
#include <optional>

namespace yat::platform {

// Resident set size in bytes, the working set of this process; nothing when the
// system cannot tell.
std::optional<std::uint64_t> process_working_set() noexcept;

}  // namespace yat::platform
