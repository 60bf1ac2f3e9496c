// The `memory_usage` step: the process's working set now, failing above an
// optional limit. The reply always carries the measurement in `data`:
// {"bytes","limit_bytes","message","metric"}, and the message is logged at info
// under "yat_script::memory". Keeps no state; any thread.
#pragma once

#include <cstdint>
#include <optional>

#include "yat/script_protocol/reply/response.hpp"

namespace yat::script {

script_protocol::Response handle_memory_usage(std::optional<std::uint64_t> limit_bytes);

}  // namespace yat::script
