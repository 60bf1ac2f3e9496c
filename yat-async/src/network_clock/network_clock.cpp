/*
 * Gives network code a clock that counts steady time from one shared instant and hands scheduled
 * callbacks to the process-wide timer thread.
 */
#include "yat/async/network_clock.hpp"

namespace yat::async {
namespace {

class SystemNetworkClock final : public NetworkClock {
public:
    Duration now() const override {
        return Duration::from_chrono(std::chrono::steady_clock::now() - network_reference_instant());
    }
    void schedule(Duration delay, TimerCallback callback) override {
        (void)async_timer_register(delay, std::move(callback));
    }
};

}  // namespace

std::chrono::steady_clock::time_point network_reference_instant() {
    // A local static is initialised once even when several threads arrive together, so every
    // caller measures from the same instant.
    static const std::chrono::steady_clock::time_point instant = std::chrono::steady_clock::now();
    return instant;
}

std::shared_ptr<NetworkClock> system_network_clock() {
    // Leaked with the process: detached threads may still schedule at exit.
    static auto* const clock = new std::shared_ptr<NetworkClock>(std::make_shared<SystemNetworkClock>());
    return *clock;
}

}  // namespace yat::async
