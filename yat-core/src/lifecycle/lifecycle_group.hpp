// The lifecycle module's state in the core record.
#pragma once

#include <array>
#include <optional>
#include <unordered_set>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/core/lifecycle/lifecycle.hpp"
#include "yat/core/lifecycle/lifecycle_phase.hpp"

namespace yat::core {

struct LifecycleGroup {
    // Handlers per phase code, in registration order; a phase has an entry once a
    // handler was registered for it.
    Guarded<std::array<std::optional<std::vector<LifecycleHandler>>, 9>> handlers;
    // Phases whose unsupported-phase warning was logged (once per phase).
    Guarded<std::unordered_set<LifecyclePhase>> warned_phases;
};

LifecycleGroup& lifecycle_group();

}  // namespace yat::core
