// The posters and the table of pending timers.
#include "yat/reactive/posters.hpp"

#include <mutex>
#include <vector>

#include "yat/base/thread_id.hpp"

namespace yat::reactive {

SetOnce<MainPoster> MAIN_POSTER;
SetOnce<DelayedPoster> DELAYED_POSTER;

bool install_main_poster(MainPoster poster) { return MAIN_POSTER.set(std::make_unique<MainPoster>(std::move(poster))); }

bool install_delayed_poster(DelayedPoster poster) {
    return DELAYED_POSTER.set(std::make_unique<DelayedPoster>(std::move(poster)));
}

bool main_poster_installed() noexcept { return static_cast<bool>(MAIN_POSTER); }

namespace detail {

void fail_no_main_poster(const std::source_location& where) {
    panic("yat-reactive: no main poster installed (backend not started)", where);
}

void fail_no_delayed_poster(const std::source_location& where) {
    panic("yat-reactive: no delayed poster installed (backend not started)", where);
}

}  // namespace detail

namespace {

struct TimerEntry {
    PostedTask task;
    std::uint64_t id;
    std::uint64_t thread;
    Instant deadline;
};

// Leaked: timers may be scheduled by threads still running while the process exits.
// A std::mutex never poisons, so a task that failed elsewhere leaves it usable.
struct PendingTimers {
    std::mutex mutex;
    std::vector<TimerEntry> entries;
    std::uint64_t next_id = 0;
};

PendingTimers& pending_timers() {
    static auto* timers = new PendingTimers;
    return *timers;
}

}  // namespace

TimerHandle schedule_timer(std::uint32_t delay_ms, PostedTask task) {
    Instant now = monotonic_now();
    auto delay = std::chrono::milliseconds(delay_ms);
    // Tested by subtraction because `now + delay` could itself overflow; the addition below is
    // reached only when it fits.
    if (now > Instant::max() - delay) panic("yat-reactive: timer deadline overflows the clock");
    Instant deadline = now + delay;
    auto& timers = pending_timers();
    std::lock_guard lock(timers.mutex);
    // Taken under the lock, so no two threads get the same id, and ids follow the order of
    // scheduling.
    std::uint64_t id = timers.next_id++;
    timers.entries.push_back({std::move(task), id, current_thread_number(), deadline});
    return TimerHandle(id, deadline);
}

// Runs this timer and whatever else is due on the calling thread, by deadline and then by id. With
// deadlines 10 and 20 on one thread, if the second handle fires first at 25 it runs both in order;
// the first handle then finds its entry gone.
void TimerHandle::fire() && {
    // A handle fired early still counts its own deadline as reached, so same-thread timers due
    // before it run first. The limit stays fixed while tasks run, leaving later deadlines for
    // their own handles.
    Instant limit = std::max(monotonic_now(), deadline_);
    std::uint64_t thread = current_thread_number();
    auto& timers = pending_timers();
    for (;;) {
        PostedTask task;
        {
            // Held only to pick one entry: a task may schedule timers, which locks this mutex
            // again and can move the entries, so each round searches afresh.
            std::lock_guard lock(timers.mutex);
            std::size_t chosen = timers.entries.size();
            for (std::size_t i = 0; i < timers.entries.size(); ++i) {
                const auto& entry = timers.entries[i];
                bool eligible = entry.id == id_ || (entry.thread == thread && entry.deadline <= limit);
                if (!eligible) continue;
                if (chosen == timers.entries.size()) {
                    chosen = i;
                    continue;
                }
                const auto& best = timers.entries[chosen];
                if (entry.deadline < best.deadline || (entry.deadline == best.deadline && entry.id < best.id))
                    chosen = i;
            }
            if (chosen == timers.entries.size()) return;
            task = std::move(timers.entries[chosen].task);
            // Filling the gap from the back disturbs the order harmlessly, since the search
            // compares deadlines and ids, not positions.
            if (chosen + 1 != timers.entries.size()) timers.entries[chosen] = std::move(timers.entries.back());
            timers.entries.pop_back();
        }
        // The entry is already out of the table, so a task that throws is not run twice, and the
        // others stay pending.
        task();
    }
}

std::size_t pending_timer_count() {
    auto& timers = pending_timers();
    std::lock_guard lock(timers.mutex);
    return timers.entries.size();
}

}  // namespace yat::reactive
