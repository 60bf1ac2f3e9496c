#include "yat/core/dispatch_handoffs.hpp"

namespace yat::core::handoff {

// The toolbar module is not built yet: changes are dropped.
void toolbar_item_changed(std::uint64_t, ToolbarChange) {}

}  // namespace yat::core::handoff
