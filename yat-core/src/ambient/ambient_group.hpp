// The ambient module's state in the core record: window ambient values and
// size-class entries.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/core/ambient/ambient.hpp"
#include "yat/core/layout/geometry.hpp"

namespace yat::core {

struct AmbientGroup {
    // Entries in creation order.
    Guarded<std::vector<std::pair<NodeId, WindowAmbient>>> window_ambients;
    Guarded<std::vector<SizeClassEntry>> size_class_entries;  // registration order
    std::optional<EdgeInsets> pending_safe_area;  // taken by the next new entry
};

AmbientGroup& ambient_group();

}  // namespace yat::core
