// One-shot timers on one background thread of the process, "yat-timers".
//
// `async_timer_register` runs a callback once after a delay; `async_timer_cancel`
// destroys it unrun. Callbacks run one at a time on the timer thread, earliest
// deadline first and, for equal deadlines, in registration order, outside every
// lock, so a callback may register or cancel timers. A callback's failure is
// contained and logged. The thread starts with the first registration (never
// before) and never ends; it sleeps until the next deadline or registration.
//
// The one trap: callbacks run on the timer thread, never the UI thread. Hand UI
// work on yourself (complete shared state, wake a task).
//
// Deadlines read the steady clock itself, not the test-injectable monotonic
// clock, so a test's virtual clock never stalls network time-outs. A delay too
// large to represent (`Duration::max()` as "no limit") never fires and stays
// cancellable.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "yat/base/duration.hpp"

namespace yat::async {

using TimerId = std::uint64_t;  // from 1, increasing, never reused
using TimerCallback = std::move_only_function<void()>;

TimerId async_timer_register(Duration delay, TimerCallback callback);
// An id that fired, was cancelled or was never given out is ignored.
void async_timer_cancel(TimerId id);

// The registry behind the two functions. The process-wide one is made on first
// use and intentionally leaked; tests make private ones, whose thread ends when
// they are destroyed (pending callbacks are then destroyed unrun).
class TimerRegistry {
public:
    // Starts `body` on a new detached thread; throws `std::system_error` when it
    // cannot. The default uses `std::thread`.
    using ThreadStarter = std::function<void(std::function<void()> body)>;

    explicit TimerRegistry(std::string thread_name = "yat-timers", ThreadStarter starter = {});
    ~TimerRegistry();
    TimerRegistry(const TimerRegistry&) = delete;
    TimerRegistry& operator=(const TimerRegistry&) = delete;

    TimerId register_timer(Duration delay, TimerCallback callback);
    void cancel(TimerId id);

    bool thread_started() const;
    std::size_t pending() const;  // registrations neither fired nor cancelled

    static TimerRegistry& process_wide();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace yat::async
