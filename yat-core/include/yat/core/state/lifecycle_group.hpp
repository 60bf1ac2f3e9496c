// Lifecycle bookkeeping of a thread's core record.
#pragma once

#include <unordered_set>

#include "yat/base/guarded.hpp"
#include "yat/core/lifecycle_phase.hpp"

namespace yat::core {

struct LifecycleGroup {
    // Phases whose unsupported-phase warning was logged (once per phase).
    Guarded<std::unordered_set<LifecyclePhase>> warned_phases;
};

}  // namespace yat::core
