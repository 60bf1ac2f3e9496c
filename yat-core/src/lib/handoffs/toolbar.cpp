#include "yat/core/dispatch_handoffs.hpp"

namespace yat::core::handoff {

// The toolbar module is not built yet: changes are dropped and
// no id is a toolbar key.
void toolbar_item_changed(std::uint64_t, ToolbarChange) {}
std::uint64_t resolve_toolbar_action(std::uint64_t id) { return id; }

}  // namespace yat::core::handoff
