// The task executor's state in the core record: the main-thread tasks.
//
// The executor (task/executor.hpp) owns these fields; every borrow is held only
// for one change, never while a future is polled or dropped or a waker is woken.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/core/task/executor.hpp"

namespace yat::core {

struct TaskGroup {
    Guarded<std::vector<std::uint64_t>> rewoken_tasks;  // woken again while being polled
    // Live tasks by id; an empty box belongs to a task being polled right now.
    Guarded<std::unordered_map<std::uint64_t, BoxedFuture>> main_tasks;
    std::uint64_t next_task_id = 1;
    bool shutting_down = false;  // spawning and polling check it
};

TaskGroup& task_group();

}  // namespace yat::core
