// Main-thread tasks and presented dialogs of a thread's core record.
#pragma once

#include <cstdint>
#include <vector>

#include "yat/base/guarded.hpp"

namespace yat::core {

struct TaskGroup {
    Guarded<std::vector<std::uint64_t>> rewoken_tasks;  // woken again while being polled
    std::uint64_t next_task_id = 1;
    std::uint64_t next_dialog_id = 1;
    bool shutting_down = false;   // spawning checks it
    std::uint8_t dialog_mode = 2;
};

}  // namespace yat::core
