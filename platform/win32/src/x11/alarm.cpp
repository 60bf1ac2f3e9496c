/*
 * The thread loops in `run` under `mutex_`, which guards `at_` and `ending_`; `set` and the
 * destructor change those and notify it, and the destructor then joins, so a ring under way
 * finishes first.
 */
#include "x11/alarm.hpp"

#include <algorithm>
#include <utility>

namespace yat::platform::win32::x11 {

Alarm::Alarm(std::function<void()> ring) : ring_(std::move(ring)), thread_([this] { run(); }) {}

Alarm::~Alarm() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_one();
    thread_.join();
}

void Alarm::set(std::optional<Instant> at) {
    std::lock_guard lock(mutex_);
    // A later instant needs no wake-up: the thread finds it when it wakes for the earlier one.
    const bool sooner = at && (!at_ || *at < *at_);
    at_ = at;
    if (sooner) changed_.notify_one();
}

void Alarm::run() {
    std::unique_lock lock(mutex_);
    while (!ending_) {
        if (!at_) {
            changed_.wait(lock);
            continue;
        }
        const Instant::duration left = *at_ - monotonic_now();
        if (left > Instant::duration::zero()) {
            changed_.wait_for(lock, std::min<Instant::duration>(left, look_again));
            continue;
        }
        // Cleared before the unlock, so an instant that `ring_` or another thread sets during the
        // ring stays for the next turn.
        at_.reset();
        lock.unlock();
        ring_();
        lock.lock();
    }
}

}  // namespace yat::platform::win32::x11
