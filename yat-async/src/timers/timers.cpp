/*
 * Runs delayed callbacks on one detached thread. Each registration is kept in two places under one
 * mutex: a heap of deadlines and a map from id to callback, and the map decides whether the timer
 * is still live. The thread waits for the heap's top, takes its callback out of the map and runs
 * it with the mutex released. Cancelling removes the map entry alone; the thread discards the
 * leftover heap entry once its deadline comes. The thread shares ownership of the state, so
 * destroying a registry does not have to join it.
 */
#include "yat/async/timers.hpp"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <queue>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "yat/base/log.hpp"
#include "yat/base/panic.hpp"

namespace yat::async {
namespace {

using Clock = std::chrono::steady_clock;

// now + delay, or the clock's last instant when that is not representable: such a
// timer never fires but stays cancellable.
Clock::time_point deadline_after(Duration delay) {
    const Clock::time_point now = Clock::now();
    const std::chrono::nanoseconds wait = delay.to_nanoseconds();
    const auto room = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::time_point::max() - now);
    // Compared with the room left before adding, because now + wait could overflow the clock's
    // signed count.
    if (wait >= room) return Clock::time_point::max();
    return now + std::chrono::duration_cast<Clock::duration>(wait);
}

}  // namespace

struct TimerRegistry::State {
    struct Entry {
        Clock::time_point deadline;
        TimerId id;
        // Ordered by deadline, then id: equal deadlines fire in registration order.
        bool operator>(const Entry& other) const noexcept {
            return deadline != other.deadline ? deadline > other.deadline : id > other.id;
        }
    };

    std::string thread_name;
    ThreadStarter starter;
    mutable std::mutex mutex;
    std::condition_variable wake;
    // `std::greater` puts the earliest deadline on top. Cancelled entries linger here, so
    // pending() counts the map instead.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> heap;
    std::unordered_map<TimerId, TimerCallback> callbacks;
    TimerId last_id = 0;
    bool thread_started = false;
    bool stopping = false;  // only private registries stop

    static void run(const std::shared_ptr<State>& self);
};

void TimerRegistry::State::run(const std::shared_ptr<State>& self) {
    State& s = *self;
    // Linux allows 15 characters and a terminator; a longer name would be refused.
    pthread_setname_np(pthread_self(), s.thread_name.substr(0, 15).c_str());
    std::unique_lock lock(s.mutex);
    for (;;) {
        if (s.stopping) return;
        if (s.heap.empty()) {
            s.wake.wait(lock);
            continue;
        }
        // A copy, not a reference: waiting releases the mutex, and a registration may then
        // rearrange the heap.
        const Entry next = s.heap.top();
        if (Clock::now() < next.deadline) {
            // Whatever ends the wait, the earliest deadline is read again.
            if (next.deadline == Clock::time_point::max()) {
                s.wake.wait(lock);
            } else {
                s.wake.wait_until(lock, next.deadline);
            }
            continue;
        }
        s.heap.pop();
        auto found = s.callbacks.find(next.id);
        if (found == s.callbacks.end()) continue;  // cancelled
        // Taken out of the map before it runs, so a callback that cancels its own id finds
        // nothing.
        TimerCallback callback = std::move(found->second);
        s.callbacks.erase(found);
        // Callbacks may call register_timer or cancel, which lock this same mutex and would
        // deadlock if it were still held.
        lock.unlock();
        if (auto failure = yat::contain([&] {
                callback();
                callback = nullptr;
            })) {
            YAT_LOG(error, "yat_async::timers", "a timer callback panicked: {}", *failure);
        }
        // Reached with the callback still set when it threw. Its captures must go before the mutex
        // is taken again, as their destructors may reach other timers.
        callback = nullptr;
        lock.lock();
    }
}

TimerRegistry::TimerRegistry(std::string thread_name, ThreadStarter starter) : state_(std::make_shared<State>()) {
    state_->thread_name = std::move(thread_name);
    state_->starter = starter ? std::move(starter) : [](std::function<void()> body) { std::thread(std::move(body)).detach(); };
}

TimerRegistry::~TimerRegistry() {
    std::unordered_map<TimerId, TimerCallback> dropped;
    {
        std::lock_guard lock(state_->mutex);
        // Set under the mutex, so the thread cannot check the flag, miss the notification and then
        // sleep.
        state_->stopping = true;
        dropped.swap(state_->callbacks);
    }
    state_->wake.notify_all();
    // `dropped` is destroyed here, outside the lock: a callback's destructor may
    // reach other timers.
}

TimerId TimerRegistry::register_timer(Duration delay, TimerCallback callback) {
    std::unique_lock lock(state_->mutex);
    // Drawn under the mutex, so ids rise in registration order, which the heap's tie-break relies
    // on. The first id is 1.
    const TimerId id = ++state_->last_id;
    state_->heap.push({deadline_after(delay), id});
    state_->callbacks.emplace(id, std::move(callback));
    if (!state_->thread_started) {
        try {
            // The starter is called with the mutex held, so it must not run the body inline or
            // wait for it: run() blocks until this registration is done.
            state_->starter([self = state_] { State::run(self); });
            state_->thread_started = true;
        } catch (const std::system_error&) {
            // Left clear: the next registration tries again; pending timers wait.
            state_->thread_started = false;
        }
    }
    // One thread waits, so one notification is enough. It matters when the new deadline is earlier
    // than the one being slept on.
    state_->wake.notify_one();
    return id;
}

void TimerRegistry::cancel(TimerId id) {
    // Declared outside the locked block, so the callback and its captures are destroyed after the
    // mutex is released.
    TimerCallback dropped;
    {
        std::lock_guard lock(state_->mutex);
        auto found = state_->callbacks.find(id);
        if (found == state_->callbacks.end()) return;
        dropped = std::move(found->second);
        state_->callbacks.erase(found);
    }
}

bool TimerRegistry::thread_started() const {
    std::lock_guard lock(state_->mutex);
    return state_->thread_started;
}

std::size_t TimerRegistry::pending() const {
    std::lock_guard lock(state_->mutex);
    return state_->callbacks.size();
}

TimerRegistry& TimerRegistry::process_wide() {
    // Leaked: the detached timer thread uses it until the process ends.
    static TimerRegistry* const registry = new TimerRegistry();
    return *registry;
}

TimerId async_timer_register(Duration delay, TimerCallback callback) {
    return TimerRegistry::process_wide().register_timer(delay, std::move(callback));
}

void async_timer_cancel(TimerId id) { TimerRegistry::process_wide().cancel(id); }

}  // namespace yat::async
