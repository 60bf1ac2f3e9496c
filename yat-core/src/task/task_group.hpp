// Main-thread tasks and presented dialogs of a thread's core record.
//
// The executor (task/executor.hpp) and the presentation module
// (present/present.hpp) own these fields; every borrow is held only for one
// change, never while a future is polled or dropped, a waker is woken or the tree
// is called.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/core/present/present.hpp"
#include "yat/core/task/executor.hpp"

namespace yat::core {

struct TaskGroup {
    Guarded<std::vector<std::uint64_t>> rewoken_tasks;  // woken again while being polled
    // Live tasks by id; an empty box belongs to a task being polled right now.
    Guarded<std::unordered_map<std::uint64_t, BoxedFuture>> main_tasks;
    Guarded<std::unordered_map<std::uint64_t, PendingDialog>> pending_dialogs;
    std::uint64_t next_task_id = 1;
    std::uint64_t next_dialog_id = 1;
    bool shutting_down = false;   // spawning and polling check it
    std::uint8_t dialog_mode = 2;  // 0 native, 1 scripted, 2 not decided yet
};

}  // namespace yat::core
