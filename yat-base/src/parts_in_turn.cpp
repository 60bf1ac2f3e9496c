/*
 * Shares numbered parts among the caller's thread and extra threads through one atomic counter,
 * until the parts run out, a part returns false or one throws. A companion function works out how
 * many threads a job deserves.
 */
#include "yat/base/parts_in_turn.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include <sched.h>

namespace yat {

void run_parts_in_turn(std::size_t parts, std::size_t threads, const std::function<bool(std::size_t)>& part,
                       const std::function<void()>& begin) {
    // At least one thread even for zero parts, so threads - 1 below cannot wrap around.
    threads = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(parts, 1));
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopped{false};
    auto take_parts = [&] {
        for (;;) {
            if (stopped.load(std::memory_order_relaxed)) return;
            // Each index goes to one thread, in rising order; parts may still finish out of order.
            const std::size_t taken = next.fetch_add(1, std::memory_order_relaxed);
            if (taken >= parts) return;
            bool go_on = false;
            // Stopped before the exception leaves: the others need not finish work
            // whose result is thrown away.
            try {
                go_on = part(taken);
            } catch (...) {
                stopped.store(true, std::memory_order_relaxed);
                throw;
            }
            if (!go_on) {
                stopped.store(true, std::memory_order_relaxed);
                return;
            }
        }
    };
    // Each thread writes only its own slot, and the jthreads join at the end of the block below,
    // before the slots are read.
    std::vector<std::exception_ptr> failures(threads);
    {
        std::vector<std::jthread> others;
        others.reserve(threads - 1);
        for (std::size_t t = 1; t < threads; ++t)
            others.emplace_back([&, t] {
                try {
                    // Runs on the extra threads only, not on the caller's.
                    if (begin) begin();
                    take_parts();
                } catch (...) {
                    failures[t] = std::current_exception();
                }
            });
        try {
            take_parts();
        } catch (...) {
            failures[0] = std::current_exception();
        }
    }
    // Only one failure is rethrown, the caller's own first; the others are dropped.
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

std::size_t threads_for(std::size_t items, std::size_t per_thread, std::size_t most) {
    // The cores this process may run on, not the machine's: threads past those
    // wait for one another, and the caller's thread among them.
    std::size_t hardware = std::max<std::size_t>(1, std::thread::hardware_concurrency());
    cpu_set_t usable;
    if (sched_getaffinity(0, sizeof usable, &usable) == 0) hardware = std::max(1, CPU_COUNT(&usable));
    // 1000 items at 300 per thread give 3 threads, before the caps. most must be at least 1, as
    // clamp needs its bounds in order.
    return std::clamp<std::size_t>(items / std::max<std::size_t>(per_thread, 1), 1, std::min(hardware, most));
}

}  // namespace yat
