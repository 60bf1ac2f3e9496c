// A UI loop that tests drive by hand, on a virtual clock.
//
// `ManualLoop` keeps a queue of posted tasks and a list of delayed tasks whose due
// times follow a process-wide virtual clock; while a loop exists that clock is
// yat-base's clock source, so deadlines the runtime computes (`post_delayed`,
// timers, sleeps) follow `advance`. Nothing runs by itself: `run_pending` runs the
// queue, `advance(ms)` moves the clock and runs what falls due, in due order.
// Posting is thread-safe; running happens on the caller's thread.
//
// The newest loop is the process's current loop. `install_test_posters()` sets
// `MAIN_POSTER` and `DELAYED_POSTER` once per process to forwarders that post to
// the current loop (posting with no loop fails), so each test gets its own queue.
//
//     ManualLoop loop;               // usually made for you by LoopTest
//     post_delayed(50, [&] { fired = true; });
//     loop.advance(49);  // not yet
//     loop.advance(1);   // fired
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <source_location>
#include <vector>

#include "yat/base/clock.hpp"
#include "yat/reactive/posters.hpp"

namespace yat::reactive::testing {

class ManualLoop {
public:
    ManualLoop();
    ~ManualLoop();  // tasks still queued are dropped unrun
    ManualLoop(const ManualLoop&) = delete;
    ManualLoop& operator=(const ManualLoop&) = delete;

    // The newest live loop of the process, or null.
    static ManualLoop* current() noexcept;

    // Queue `task` to run at the next `run_pending`. Any thread.
    void post(PostedTask task);
    // Queue `task` to run once the virtual clock has advanced `delay_ms`. Any thread.
    void post_after(std::uint32_t delay_ms, PostedTask task);

    // Runs queued tasks, also those they post, until the queue is empty; returns
    // how many ran. Fails after a million (a task that keeps re-posting itself).
    std::size_t run_pending();
    // Runs queued tasks and waits for posts from other threads until `done()`
    // holds. A condition that still fails after the hang bound (2 minutes, far
    // above any honest run) is a Panic naming the caller's line.
    void run_until(const std::function<bool()>& done,
                   std::source_location caller = std::source_location::current());
    // Moves the virtual clock forward, running each delayed task as it falls due
    // (the clock set to its due time, then the queue run), then the queue.
    void advance(std::uint32_t ms);

    std::size_t queued() const;
    std::size_t delayed() const;

    // Makes the calling thread's drain poster post `drain_effects` to this loop.
    void install_drain_poster();

    // The virtual clock, readable without a loop.
    static Instant now() noexcept;

private:
    struct Delayed {
        Instant due;
        std::uint64_t order;
        PostedTask task;
    };
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<PostedTask> queue_;
    std::vector<Delayed> delayed_;
    std::uint64_t next_order_ = 0;
    ManualLoop* previous_;
};

// Sets the process's posters to forward to the current loop; once per process,
// later calls do nothing. A process whose posters were set otherwise keeps them.
void install_test_posters();

}  // namespace yat::reactive::testing
