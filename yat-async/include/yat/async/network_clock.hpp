// The clock of network time-outs and retry waits.
//
// `NetworkClock` tells the time since its own origin and runs a callable once
// after a delay. `system_network_clock` measures the steady clock from the HTTP
// client's reference instant and schedules on the timer thread; a simulated
// network or a test supplies its own clock instead.
#pragma once

#include <chrono>
#include <memory>

#include "yat/async/timers.hpp"
#include "yat/base/duration.hpp"

namespace yat::async {

class NetworkClock {
public:
    virtual ~NetworkClock() = default;
    virtual Duration now() const = 0;
    // Runs `callback` once, no earlier than `delay` from now, on a thread of the
    // clock's choosing.
    virtual void schedule(Duration delay, TimerCallback callback) = 0;
};

// Stateless and shared; made once.
std::shared_ptr<NetworkClock> system_network_clock();

// The process-wide instant network times are measured from: taken on first use.
std::chrono::steady_clock::time_point network_reference_instant();

}  // namespace yat::async
