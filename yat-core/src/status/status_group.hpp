// The status module's state in the core record: status items (the notification area).
#pragma once

#include <cstdint>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/core/tree/tree_types.hpp"

namespace yat::core {

struct StatusGroup {
    // Registered items; while any exist, closing the last window does not quit
    // under the Automatic policy.
    Guarded<std::vector<StatusItem>> status_items;
    std::uint64_t next_status_item_id = 1;
    std::uint8_t status_mode = 0;   // 0 while items exist, 1 always, 2 never
    std::uint8_t status_shown = 2;  // 0 hidden, 1 shown, 2 not yet applied
};

StatusGroup& status_group();

}  // namespace yat::core
