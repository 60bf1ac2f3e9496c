#include "yat/core/task/executor.hpp"
#include "yat/core/task/future.hpp"
#include "yat/reactive/posters.hpp"

namespace yat::core {

void Waker::wake() const {
    reactive::post_to_main([task = task_] { poll_main_task(task); });
}

}  // namespace yat::core
