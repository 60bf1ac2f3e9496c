// A `NetworkClock` moved by hand: `advance` runs every callback that falls due, in
// deadline order (registration order for equal deadlines), on the calling thread.
#pragma once

#include <map>
#include <mutex>
#include <utility>

#include "yat/async/network_clock.hpp"

namespace yat::http::testing {

class ManualNetworkClock final : public yat::async::NetworkClock {
public:
    Duration now() const override;
    void schedule(Duration delay, yat::async::TimerCallback callback) override;
    void advance(Duration by);
    std::size_t scheduled() const;

private:
    mutable std::mutex mutex_;
    Duration now_;
    std::uint64_t next_ = 0;
    std::map<std::pair<Duration, std::uint64_t>, yat::async::TimerCallback> queue_;
};

}  // namespace yat::http::testing
