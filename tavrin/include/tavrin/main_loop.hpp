// The planner's main-thread loop while it has no window backend: posted tasks run
// in the order they came, delayed ones once yat-base's monotonic clock reaches
// their due time (equal due times in posting order).
//
// Posting is thread-safe (network completions post from their own threads);
// running happens on the thread that calls `run_pending`. Tasks still queued when
// the loop goes are dropped unrun.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "yat/base/clock.hpp"
#include "yat/core/testing/in_memory_backend.hpp"

namespace tavrin {

class MainLoop final : public yat::core::testing::BackendLoop {
public:
    void post(yat::core::PostedTask task) override;
    void post_after(std::uint32_t delay_ms, yat::core::PostedTask task) override;
    // Runs the queue and every delayed task already due, also what they post,
    // until nothing is due; answers how many ran.
    void run_pending() override { (void)run_due(); }
    std::size_t run_due();

    std::size_t queued() const;
    std::size_t delayed() const;

private:
    struct Delayed {
        yat::Instant due;
        std::uint64_t order;
        yat::core::PostedTask task;
    };
    // The next task to run now, if any: queued ones first, then the earliest due.
    bool take_next(yat::core::PostedTask& task);

    mutable std::mutex mutex_;
    std::deque<yat::core::PostedTask> queue_;
    std::vector<Delayed> delayed_;
    std::uint64_t next_order_ = 0;
};

}  // namespace tavrin
