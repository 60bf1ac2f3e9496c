// Window ambient values of a thread's core record.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/core/ambient.hpp"
#include "yat/core/geometry.hpp"
#include "yat/core/tree_types.hpp"

namespace yat::core {

struct AmbientGroup {
    // Entries in creation order.
    Guarded<std::vector<std::pair<NodeId, WindowAmbient>>> window_ambients;
    Guarded<std::vector<SizeClassEntry>> size_class_entries;  // registration order
    std::optional<EdgeInsets> pending_safe_area;  // taken by the next new entry
    std::optional<Transition> ambient_transition;
};

}  // namespace yat::core
