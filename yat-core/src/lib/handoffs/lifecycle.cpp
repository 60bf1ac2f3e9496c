#include "yat/core/dispatch_handoffs.hpp"

namespace yat::core::handoff {

// The lifecycle table is not built yet: phases are dropped.
void deliver_lifecycle_phase(LifecyclePhase) {}

}  // namespace yat::core::handoff
