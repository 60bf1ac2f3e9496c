#include "yat/core/dispatch_handoffs.hpp"
#include "yat/core/toolbar_registry.hpp"

namespace yat::core::handoff {

// The toolbar module is not built yet: changes are dropped.
void toolbar_item_changed(std::uint64_t, ToolbarChange) {}
// A toolbar action id carries out the action its item declared.
std::uint64_t resolve_toolbar_action(std::uint64_t id) { return core::resolve_toolbar_action(id); }

}  // namespace yat::core::handoff
