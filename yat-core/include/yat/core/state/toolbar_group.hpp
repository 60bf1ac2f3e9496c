// The toolbar module's per-thread state.
#pragma once

#include <cstdint>
#include <optional>

#include "yat/base/keys.hpp"

namespace yat::core {

struct ToolbarGroup {
    std::uint64_t next_toolbar_id = 1;
    std::optional<NodeId> building_window;  // the window being built
    bool toolbar_dirty = false;
    bool toolbar_rebuild_a = false;
    bool toolbar_rebuild_b = false;
};

}  // namespace yat::core
