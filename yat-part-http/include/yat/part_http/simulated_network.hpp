// `SimulatedNetwork`: a `Transport` that answers HTTP requests and WebSockets
// from routes registered in the process, on a clock of its own.
//
// Stored in a `NetworkEnvironment`'s simulation slot, it serves every exchange
// and WebSocket of that environment's clients that one of its routes (or
// `intercept_all`) accepts. Deliveries, time-outs and openings run as callbacks
// on its `NetworkClock` (a test's manual clock, or the system one), through the
// same sinks, credits and handles as the system transport; the conditions
// (latency, bandwidth, failure rate and seed, paused, offline, status) are read
// afresh at each step, so a change applies to the next step of everything in flight.
//
// Injected failures are reproducible: each request is counted per "METHOD URL"
// key, and the decision is a hash of the key, its occurrence number and the seed.
//
// The one trap: route callables run on whatever thread asks (the client's for
// matching and HTTP handlers, the sender's for WebSocket handlers), never under
// a lock of the network, and must be safe from any thread.
#pragma once

#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "yat/async/network_clock.hpp"
#include "yat/base/duration.hpp"
#include "yat/part_http/transport.hpp"

namespace yat::http {

struct SimulatedResponse {
    // The connection breaks with "simulated connection failure" once this many
    // body chunks were delivered; 0 breaks it before the head.
    std::optional<std::uint64_t> fail_after_chunks;
    HeaderList headers;
    std::vector<std::vector<std::uint8_t>> chunks;  // one `BodyChunk` each, in order
    Duration delay;                                 // added to the network's latency
    std::uint16_t status = 200;
};

using RouteMatcher = std::function<bool(std::string_view method, std::string_view url)>;
using RouteHandler = std::function<std::expected<SimulatedResponse, HttpError>(TransportRequest request)>;
// Answers one message the client sent: a message to deliver back, a `Close` that
// closes the socket, or an error that fails it.
using WebSocketRouteHandler = std::function<std::expected<WebSocketMessage, HttpError>(WebSocketMessage message)>;

struct SimulatedRoute {
    std::shared_ptr<const RouteMatcher> matcher;
    std::shared_ptr<const RouteHandler> handler;
};

struct SimulatedWebSocketRoute {
    std::shared_ptr<const RouteMatcher> matcher;
    std::shared_ptr<const WebSocketRouteHandler> handler;
};

struct SimulatedRequestRecord {
    std::string method;
    std::string url;
    std::uint64_t occurrence = 0;  // from 1, per "METHOD URL"
    bool failed = false;           // a failure was injected
    friend bool operator==(const SimulatedRequestRecord&, const SimulatedRequestRecord&) = default;
};

class SimulatedNetwork final : public Transport, public std::enable_shared_from_this<SimulatedNetwork> {
public:
    static constexpr std::size_t journal_capacity = 256;

    static std::shared_ptr<SimulatedNetwork> create(std::shared_ptr<yat::async::NetworkClock> clock);

    // ---- Conditions ----
    void set_bandwidth(std::optional<std::uint64_t> bytes_per_second);  // 0 counts as 1
    void set_latency(Duration latency);
    void set_failure_rate(double rate);  // 0 never fails, 1 or more always
    void set_seed(std::uint64_t seed);
    void set_status(NetworkStatus status);
    void set_paused(bool paused);    // deliveries and openings wait, retrying every 10 ms
    void set_offline(bool offline);  // everything fails with "simulated connection failure"
    void set_intercept_all(bool all);

    // ---- Routes, tried in the order added ----
    void add_route(RouteMatcher matcher, RouteHandler handler);
    void add_websocket_route(RouteMatcher matcher, WebSocketRouteHandler handler);

    // ---- What it saw ----
    std::vector<SimulatedRequestRecord> journal() const;  // oldest first, the last 256
    std::uint64_t occurrences(std::string_view method, std::string_view url) const;

    const std::shared_ptr<yat::async::NetworkClock>& clock() const noexcept { return clock_; }
    // Whether it serves (`method`, `url`): `intercept_all`, or a route of either kind accepts.
    bool intercepts(std::string_view method, std::string_view url) const;
    // Counts the request and decides whether a failure is injected.
    bool note_request(std::string_view method, std::string_view url);
    // How long `bytes` take at the current bandwidth: zero without one.
    Duration transfer_time(std::uint64_t bytes) const;

    // ---- Transport ----
    NetworkStatus network_status() const override;
    TransportCapabilities capabilities() const override;
    std::shared_ptr<ExchangeHandle> send(TransportRequest request, std::shared_ptr<EventSink> sink) override;
    std::shared_ptr<WebSocket> open_websocket(TransportRequest request,
                                              std::shared_ptr<WebSocketEventSink> sink) override;

    struct Conditions {
        std::optional<std::uint64_t> bandwidth;
        Duration latency;
        bool paused = false;
        bool offline = false;
    };
    Conditions conditions() const;
    std::vector<SimulatedRoute> routes() const;
    std::vector<SimulatedWebSocketRoute> websocket_routes() const;

    explicit SimulatedNetwork(std::shared_ptr<yat::async::NetworkClock> clock) : clock_(std::move(clock)) {}

private:
    const std::shared_ptr<yat::async::NetworkClock> clock_;
    mutable std::mutex mutex_;
    std::optional<std::uint64_t> bandwidth_;
    Duration latency_;
    double failure_rate_ = 0;
    std::uint64_t seed_ = 0;
    NetworkStatus status_;
    bool paused_ = false;
    bool offline_ = false;
    bool intercept_all_ = false;
    std::vector<SimulatedRoute> routes_;
    std::vector<SimulatedWebSocketRoute> websocket_routes_;
    std::deque<SimulatedRequestRecord> journal_;
    std::map<std::string, std::uint64_t, std::less<>> occurrences_;
};

// The transfer time of `bytes` at `bytes_per_second`, to the nearest nanosecond,
// saturating; no bandwidth gives zero.
Duration simulated_transfer_time(std::uint64_t bytes, std::optional<std::uint64_t> bytes_per_second);

// The injected-failure draw in [0, 1) of the `occurrence`th "METHOD URL" `key`.
double simulated_failure_draw(std::string_view key, std::uint64_t occurrence, std::uint64_t seed);

}  // namespace yat::http
