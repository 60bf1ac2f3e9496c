// Status items (the notification area) of a thread's core record.
#pragma once

#include <cstdint>

namespace yat::core {

struct StatusGroup {
    std::uint64_t next_status_item_id = 1;
    std::uint8_t status_mode = 0;   // 0 while items exist, 1 always, 2 never
    std::uint8_t status_shown = 2;  // 0 hidden, 1 shown, 2 not yet applied
};

}  // namespace yat::core
