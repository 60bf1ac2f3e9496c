#include "yat/core/dispatch_handoffs.hpp"

namespace yat::core::handoff {

// The navigation module is not built yet: there is no back stack and no route.
void system_back() {}
void publish_route_if_changed() {}
void update_system_back_enabled() {}

}  // namespace yat::core::handoff
