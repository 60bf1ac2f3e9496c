#include "yat/core/dispatch_handoffs.hpp"

namespace yat::core::handoff {

// The list model registry is not built yet: every event passes unchanged.
bool map_list_rows(std::uint64_t, NativeEvent&) { return true; }

}  // namespace yat::core::handoff
