/*
 * Decides which transport carries a request. `select_transport` asks the installed simulation
 * first; if it does not intercept the request, the client's `TransportCache` supplies a real
 * transport, rebuilt when the environment's factory generation has moved on. Both kinds are
 * wrapped for recording in the environment's activity log.
 */
#include "yat/part_http/network_environment.hpp"

#include "yat/part_http/activity_log.hpp"
#include "yat/part_http/simulated_network.hpp"

namespace yat::http {

NetworkEnvironment::NetworkEnvironment() : log_(std::make_shared<ActivityLog>()) {}

void NetworkEnvironment::install_simulation(std::shared_ptr<SimulatedNetwork> network) {
    std::shared_ptr<SimulatedNetwork> previous;  // released after the lock
    std::lock_guard lock(mutex_);
    previous = std::exchange(simulation_, std::move(network));
}

std::shared_ptr<SimulatedNetwork> NetworkEnvironment::simulation() const {
    std::lock_guard lock(mutex_);
    return simulation_;
}

void NetworkEnvironment::install_factory(std::shared_ptr<const TransportFactory> factory) {
    // Declared before the guard, so the old factory is destroyed after the unlock.
    std::shared_ptr<const TransportFactory> previous;
    std::lock_guard lock(mutex_);
    previous = std::exchange(factory_, std::move(factory));
    // Raised even if the same factory is installed again, so caches build a new transport at their
    // next `resolve`.
    ++generation_;
}

NetworkEnvironment::Snapshot NetworkEnvironment::snapshot() const {
    std::lock_guard lock(mutex_);
    return {factory_, generation_};
}

std::shared_ptr<NetworkEnvironment> default_network_environment() {
    // Leaked: clients on detached threads may reach it while the process exits.
    static auto* const environment = new std::shared_ptr<NetworkEnvironment>(std::make_shared<NetworkEnvironment>());
    return *environment;
}

std::shared_ptr<Transport> TransportCache::resolve(const NetworkEnvironment& environment,
                                                   const TransportSettings& settings) {
    // The environment's lock is released before the cache's is taken.
    const NetworkEnvironment::Snapshot current = environment.snapshot();
    std::lock_guard lock(mutex_);
    // The settings count only when a transport is built; later calls in the same generation get
    // the cached one. After a change from generation 3 to 4 the next call builds anew, while
    // requests holding the old transport keep it alive.
    if (transport_ && generation_ == current.generation) return transport_;
    transport_ = current.factory ? (*current.factory)(settings) : make_system_transport(settings);
    generation_ = current.generation;
    return transport_;
}

SelectedTransport select_transport(const NetworkEnvironment& environment, const TransportSettings& settings,
                                   TransportCache& cache, std::string_view url, std::string_view method) {
    if (auto simulation = environment.simulation(); simulation && simulation->intercepts(method, url)) {
        // Fetched before the next line moves `simulation` away. A null clock marks a request that
        // is not simulated.
        auto clock = simulation->clock();
        return {make_recording_transport(std::move(simulation), environment.activity_log(), true), std::move(clock)};
    }
    return {make_recording_transport(cache.resolve(environment, settings), environment.activity_log(), false), nullptr};
}

}  // namespace yat::http
