/*
 * Keeps tasks posted for now in a queue and tasks posted for later in a list, both behind one
 * mutex, and runs them on whichever thread calls run_due. Each task runs with the mutex released,
 * so it may post again without deadlock.
 */
#include "tavrin/main_loop.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

namespace tavrin {

void MainLoop::post(yat::core::PostedTask task) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
}

void MainLoop::post_after(std::uint32_t delay_ms, yat::core::PostedTask task) {
    const yat::Instant due = yat::monotonic_now() + std::chrono::milliseconds(delay_ms);
    std::lock_guard lock(mutex_);
    delayed_.push_back({due, next_order_++, std::move(task)});
}

bool MainLoop::take_next(yat::core::PostedTask& task) {
    std::lock_guard lock(mutex_);
    // Delayed tasks wait until the plain queue is empty, even when overdue.
    if (!queue_.empty()) {
        task = std::move(queue_.front());
        queue_.pop_front();
        return true;
    }
    if (delayed_.empty()) return false;
    auto first = std::ranges::min_element(delayed_, [](const Delayed& a, const Delayed& b) {
        // Equal due times fall back to posting order.
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    if (first->due > yat::monotonic_now()) return false;
    task = std::move(first->task);
    delayed_.erase(first);
    return true;
}

// Tasks posted by a running task run, and count, in this same call.
std::size_t MainLoop::run_due() {
    std::size_t ran = 0;
    yat::core::PostedTask task;
    while (take_next(task)) {
        // Moved out first: a task may post again, and it is released before the next.
        auto running = std::move(task);
        running();
        ++ran;
    }
    return ran;
}

std::size_t MainLoop::queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

std::size_t MainLoop::delayed() const {
    std::lock_guard lock(mutex_);
    return delayed_.size();
}

}  // namespace tavrin
