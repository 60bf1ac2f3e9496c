/*
 * Keeps the settings, routes and request history of a simulated network behind one mutex.
 * Exchanges and sockets read bandwidth, pause and offline state through `conditions()` as they go,
 * so a change reaches transfers already under way. Route lists are handed out as copies, which
 * lets matchers and handlers run with the mutex released. `note_request` counts a request, decides
 * whether it fails and journals it; the decision rests on the seed and the count, so a run can be
 * repeated.
 */
#include "yat/part_http/simulated_network.hpp"

#include <cmath>

#include "yat/base/fnv.hpp"

namespace yat::http {

std::shared_ptr<SimulatedNetwork> SimulatedNetwork::create(std::shared_ptr<yat::async::NetworkClock> clock) {
    return std::make_shared<SimulatedNetwork>(std::move(clock));
}

void SimulatedNetwork::set_bandwidth(std::optional<std::uint64_t> bytes_per_second) {
    std::lock_guard lock(mutex_);
    bandwidth_ = bytes_per_second;
}
void SimulatedNetwork::set_latency(Duration latency) {
    std::lock_guard lock(mutex_);
    latency_ = latency;
}
void SimulatedNetwork::set_failure_rate(double rate) {
    std::lock_guard lock(mutex_);
    failure_rate_ = rate;
}
void SimulatedNetwork::set_seed(std::uint64_t seed) {
    std::lock_guard lock(mutex_);
    seed_ = seed;
}
void SimulatedNetwork::set_status(NetworkStatus status) {
    std::lock_guard lock(mutex_);
    status_ = status;
}
void SimulatedNetwork::set_paused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
}
// New requests are failed by `note_request`, and transfers under way fail at their next step. The
// status returned by `network_status` is a separate setting and does not change here.
void SimulatedNetwork::set_offline(bool offline) {
    std::lock_guard lock(mutex_);
    offline_ = offline;
}
void SimulatedNetwork::set_intercept_all(bool all) {
    std::lock_guard lock(mutex_);
    intercept_all_ = all;
}

void SimulatedNetwork::add_route(RouteMatcher matcher, RouteHandler handler) {
    // Shared pointers make a copy of the route list cheap and keep a callable alive while a caller
    // works on its copy.
    SimulatedRoute route{std::make_shared<const RouteMatcher>(std::move(matcher)),
                         std::make_shared<const RouteHandler>(std::move(handler))};
    std::lock_guard lock(mutex_);
    routes_.push_back(std::move(route));
}

void SimulatedNetwork::add_websocket_route(RouteMatcher matcher, WebSocketRouteHandler handler) {
    SimulatedWebSocketRoute route{std::make_shared<const RouteMatcher>(std::move(matcher)),
                                  std::make_shared<const WebSocketRouteHandler>(std::move(handler))};
    std::lock_guard lock(mutex_);
    websocket_routes_.push_back(std::move(route));
}

std::vector<SimulatedRequestRecord> SimulatedNetwork::journal() const {
    std::lock_guard lock(mutex_);
    return {journal_.begin(), journal_.end()};
}

std::uint64_t SimulatedNetwork::occurrences(std::string_view method, std::string_view url) const {
    // Must be built exactly as in `note_request`, or the lookup finds nothing and reports 0.
    std::string key;
    key.append(method).append(" ").append(url);
    std::lock_guard lock(mutex_);
    const auto it = occurrences_.find(key);
    return it == occurrences_.end() ? 0 : it->second;
}

SimulatedNetwork::Conditions SimulatedNetwork::conditions() const {
    std::lock_guard lock(mutex_);
    return {bandwidth_, latency_, paused_, offline_};
}

std::vector<SimulatedRoute> SimulatedNetwork::routes() const {
    std::lock_guard lock(mutex_);
    return routes_;
}

std::vector<SimulatedWebSocketRoute> SimulatedNetwork::websocket_routes() const {
    std::lock_guard lock(mutex_);
    return websocket_routes_;
}

bool SimulatedNetwork::intercepts(std::string_view method, std::string_view url) const {
    std::vector<std::shared_ptr<const RouteMatcher>> matchers;
    {
        std::lock_guard lock(mutex_);
        // A request that no route matches is then taken too, and `send` answers it with an
        // "unexpected HTTP request" error.
        if (intercept_all_) return true;
        for (const auto& route : routes_) matchers.push_back(route.matcher);
        for (const auto& route : websocket_routes_) matchers.push_back(route.matcher);
    }
    // Matchers run outside the lock: they are the embedding code's.
    for (const auto& matcher : matchers)
        if ((*matcher)(method, url)) return true;
    return false;
}

// A pure function of its arguments: the same key, occurrence and seed give the same draw on each
// run, whatever other requests come in between.
double simulated_failure_draw(std::string_view key, std::uint64_t occurrence, std::uint64_t seed) {
    std::uint64_t x = yat::fnv1a64(key) ^ (occurrence * 0x9E3779B97F4A7C15ull) ^ seed;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x = x ^ (x >> 31);
    // The top 53 bits fit a double exactly, and scaling by 2^-53 gives a value from 0 up to but
    // not including 1. A failure rate of 0 therefore never fails a request and a rate of 1 fails
    // each one.
    return static_cast<double>(x >> 11) * 0x1.0p-53;
}

bool SimulatedNetwork::note_request(std::string_view method, std::string_view url) {
    std::string key;
    key.append(method).append(" ").append(url);
    std::lock_guard lock(mutex_);
    auto it = occurrences_.find(key);
    if (it == occurrences_.end()) it = occurrences_.emplace(key, 0).first;
    // Counted before the draw, starting at 1, so a retry of the same request gets a draw of its
    // own.
    const std::uint64_t n = ++it->second;
    const bool failed = offline_ || failure_rate_ > simulated_failure_draw(key, n, seed_);
    journal_.push_back({std::string(method), std::string(url), n, failed});
    // Only the journal is bounded; the counts live in `occurrences_` and go on after old records
    // are dropped.
    if (journal_.size() > journal_capacity) journal_.pop_front();
    return failed;
}

// No bandwidth means no delay, and a bandwidth of 0 is treated as 1 byte a second. 1500 bytes at
// 1000 bytes a second give 1.5 s, split into 1 second and 500,000,000 nanoseconds.
Duration simulated_transfer_time(std::uint64_t bytes, std::optional<std::uint64_t> bytes_per_second) {
    if (!bytes_per_second) return {};
    const double seconds = static_cast<double>(bytes) / static_cast<double>(std::max<std::uint64_t>(*bytes_per_second, 1));
    // The conversion to 64-bit seconds below is defined only under 2^64. UINT64_MAX bytes at 1
    // byte a second round to exactly 2^64 as a double and so end here.
    if (!(seconds < 18446744073709551616.0)) return Duration::max();
    const double whole = std::floor(seconds);
    auto nanos = static_cast<std::uint64_t>(std::llround((seconds - whole) * 1e9));
    auto secs = static_cast<std::uint64_t>(whole);
    // Rounding can yield a full second: a fraction of 0.9999999999 becomes 1,000,000,000 ns, which
    // is carried into the seconds.
    if (nanos >= Duration::nanos_per_second) {
        nanos -= Duration::nanos_per_second;
        if (secs == UINT64_MAX) return Duration::max();
        ++secs;
    }
    return {secs, static_cast<std::uint32_t>(nanos)};
}

Duration SimulatedNetwork::transfer_time(std::uint64_t bytes) const {
    return simulated_transfer_time(bytes, conditions().bandwidth);
}

NetworkStatus SimulatedNetwork::network_status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

TransportCapabilities SimulatedNetwork::capabilities() const {
    TransportCapabilities caps;
    for (const std::size_t i : {0, 1, 2, 3, 11, 12, 13}) caps.flags[i] = 1;
    return caps;
}

}  // namespace yat::http
