#include "yat/part_http_testing/manual_network_clock.hpp"

namespace yat::http::testing {

Duration ManualNetworkClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void ManualNetworkClock::schedule(Duration delay, yat::async::TimerCallback callback) {
    std::lock_guard lock(mutex_);
    queue_.emplace(std::pair{saturating_add(now_, delay), next_++}, std::move(callback));
}

void ManualNetworkClock::advance(Duration by) {
    std::unique_lock lock(mutex_);
    const Duration target = saturating_add(now_, by);
    // Callbacks run outside the lock and may schedule more; those that fall due
    // before the target run in this same advance.
    while (!queue_.empty() && queue_.begin()->first.first <= target) {
        auto node = queue_.extract(queue_.begin());
        now_ = node.key().first;
        lock.unlock();
        node.mapped()();
        lock.lock();
    }
    now_ = target;
}

std::size_t ManualNetworkClock::scheduled() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

}  // namespace yat::http::testing
