// Where a client's transport comes from: a `NetworkEnvironment`.
//
// An environment holds an optional transport factory and a generation number;
// installing or replacing the factory moves the generation on, and every client
// bound to the environment makes its next transport anew. The process-wide
// environment is made on first use (no factory, generation 0) and lives until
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

namespace yat::http {

using TransportFactory = std::function<std::shared_ptr<Transport>(const TransportSettings&)>;

class NetworkEnvironment {
public:
    // Replaces the factory (none removes it) and moves the generation on.
    void install_factory(std::shared_ptr<const TransportFactory> factory);

    struct Snapshot {
        std::shared_ptr<const TransportFactory> factory;
        std::uint64_t generation = 0;
    };
    Snapshot snapshot() const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const TransportFactory> factory_;
    std::uint64_t generation_ = 0;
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

// The transport that serves one exchange of a client bound to `environment`:
// the cached one while the environment's generation is unchanged, else one made
// by its factory or, without a factory, a new system transport. `url` and
// `method` are for a simulated network installed in the environment, which is
// not part of this library yet.
std::shared_ptr<Transport> select_transport(const NetworkEnvironment& environment, const TransportSettings& settings,
                                            TransportCache& cache, std::string_view url, std::string_view method);

}  // namespace yat::http
