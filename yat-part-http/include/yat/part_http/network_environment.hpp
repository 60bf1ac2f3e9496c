// Where a client's transport comes from: a `NetworkEnvironment`.
//
// An environment holds an optional transport factory and a generation number;
// installing or replacing the factory moves the generation on, and every client
// bound to the environment makes its next transport anew. Its simulation slot
// may hold a `SimulatedNetwork`, which then serves every exchange and WebSocket
// it intercepts; the slot is read once per exchange. Everything an environment's
// clients send is recorded in its `ActivityLog`. The process-wide environment is
// made on first use (no factory, generation 0, an empty slot) and lives until
// the process ends. A client built with a transport of its own has no
// environment and never reads one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "yat/part_http/transport.hpp"

namespace yat::async {
class NetworkClock;
}

namespace yat::http {

class ActivityLog;
class SimulatedNetwork;

using TransportFactory = std::function<std::shared_ptr<Transport>(const TransportSettings&)>;

class NetworkEnvironment {
public:
    NetworkEnvironment();

    // Replaces the factory (none removes it) and moves the generation on.
    void install_factory(std::shared_ptr<const TransportFactory> factory);

    struct Snapshot {
        std::shared_ptr<const TransportFactory> factory;
        std::uint64_t generation = 0;
    };
    Snapshot snapshot() const;

    // Fills the simulation slot (none empties it); later exchanges see the change.
    void install_simulation(std::shared_ptr<SimulatedNetwork> network);
    std::shared_ptr<SimulatedNetwork> simulation() const;

    const std::shared_ptr<ActivityLog>& activity_log() const noexcept { return log_; }

private:
    const std::shared_ptr<ActivityLog> log_;
    mutable std::mutex mutex_;
    std::shared_ptr<const TransportFactory> factory_;
    std::uint64_t generation_ = 0;
    std::shared_ptr<SimulatedNetwork> simulation_;
};

std::shared_ptr<NetworkEnvironment> default_network_environment();

// A client's cache of the transport made for one environment generation.
class TransportCache {
public:
    std::shared_ptr<Transport> resolve(const NetworkEnvironment& environment, const TransportSettings& settings);

private:
    std::mutex mutex_;
    std::uint64_t generation_ = 0;
    std::shared_ptr<Transport> transport_;
};

struct SelectedTransport {
    std::shared_ptr<Transport> transport;  // a recording transport
    // The simulated network's clock when it serves the request: the exchange's
    // own time-outs run on it.
    std::shared_ptr<yat::async::NetworkClock> clock;
};

// The transport that serves one exchange of a client bound to `environment`:
// the simulated network in its slot when that intercepts (`method`, `url`);
// else the cached one while the environment's generation is unchanged, else one
// made by its factory or, without a factory, a new system transport. Either is
// wrapped to record into the environment's log.
SelectedTransport select_transport(const NetworkEnvironment& environment, const TransportSettings& settings,
                                   TransportCache& cache, std::string_view url, std::string_view method);

}  // namespace yat::http
