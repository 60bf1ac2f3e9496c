// `HttpClient`: the shared handle of an HTTP client, and the configuration it is
// built from.
//
// A client is built once from an `HttpClientConfig` (building never fails) and
// shared by reference counting between threads; its state is fixed at build
// except for the transport cache and the cookie jar, each with its own lock.
// A client built with a transport of its own never reads a network environment;
// otherwise it belongs to the configured environment or the process-wide one, and
// makes its transport anew whenever that environment's factory changes.
//
// The one trap: the jar decision is made at build from the capabilities the
// transport would report. `Default` gives a new empty jar unless the transport
// keeps cookies itself; `Disabled` gives none, so no Cookie header is ever added.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "yat/base/duration.hpp"
#include "yat/part_http/authentication.hpp"
#include "yat/part_http/cookies.hpp"
#include "yat/part_http/decisions.hpp"
#include "yat/part_http/network_environment.hpp"
#include "yat/part_http/pins.hpp"
#include "yat/part_http/request.hpp"
#include "yat/part_http/response_future.hpp"
#include "yat/part_http/transport.hpp"

namespace yat::http {


// Schedules the total time-out of an exchange in place of the process-wide timer
// thread: calls `callback` once after `delay`, from any thread.
using TimerHook = std::function<void(Duration delay, std::function<void()> callback)>;


// The slowest reply an exchange without a total time-out accepts: when, over a
// whole window in which it waited on the network, fewer than `bytes_per_second`
// times the window's seconds arrived or went out, it fails with `Timeout`. The
// per-request time-out alone restarts on every byte, so a reply fed a byte at a
// time would never end.
struct LowSpeedLimit {
    std::uint64_t bytes_per_second = 1;
    Duration window = Duration::from_seconds(60);
    friend bool operator==(const LowSpeedLimit&, const LowSpeedLimit&) = default;
};

namespace cookie_jar_setting {
struct Default {};
struct Shared {
    std::shared_ptr<CookieJar> jar;
};
struct Disabled {};
}  // namespace cookie_jar_setting
using CookieJarSetting =
    std::variant<cookie_jar_setting::Default, cookie_jar_setting::Shared, cookie_jar_setting::Disabled>;

struct HttpClientConfig {
    CookieJarSetting cookies = cookie_jar_setting::Shared{std::make_shared<CookieJar>()};
    std::vector<PinRule> pin_rules;
    HeaderList default_headers;  // sent unless the request sets the same name
    std::optional<ClientIdentity> identity;
    std::uint32_t redirects_disabled = 0;
    std::uint32_t max_redirects = 10;
    std::optional<std::uint32_t> connection_limit;
    Duration request_timeout = Duration::from_seconds(30);
    Duration decision_timeout = Duration::from_seconds(120);
    std::optional<Duration> total_timeout;
    // Watches exchanges that have no total time-out (none: no limit).
    std::optional<LowSpeedLimit> low_speed_limit = LowSpeedLimit{};
    std::shared_ptr<RedirectHook> redirect_hook;
    std::shared_ptr<CredentialHook> credential_hook;
    std::shared_ptr<TrustHook> trust_hook;
    std::shared_ptr<const TimerHook> timer_hook;      // none: the process-wide timer thread
    std::shared_ptr<Transport> transport;             // none: the system transport
    std::shared_ptr<NetworkEnvironment> environment;  // none: the process-wide one
    std::uint64_t first_setting = 0;
    std::uint64_t second_setting = 8388608;
    std::uint64_t third_setting = 67108864;
    std::uint8_t last_flag = 0;
};

// What one exchange uses of its client, taken when the exchange starts.
struct ClientSnapshot {
    HeaderList default_headers;
    std::shared_ptr<CookieJar> jar;  // none: no cookies
    std::vector<PinRule> pin_rules;
    bool has_identity = false;
    std::uint32_t redirects_disabled = 0;
    std::uint32_t max_redirects = 10;
    Duration request_timeout;
    Duration decision_timeout;
    std::optional<Duration> total_timeout;
    std::optional<LowSpeedLimit> low_speed_limit;
    std::shared_ptr<const TimerHook> timer_hook;
    std::shared_ptr<RedirectHook> redirect_hook;
    std::shared_ptr<CredentialHook> credential_hook;
    std::shared_ptr<TrustHook> trust_hook;
    std::shared_ptr<CredentialCache> credentials;
    std::shared_ptr<Transport> transport;  // records into the environment's log
    // The simulated network's clock when it serves the exchange: the total
    // time-out runs on it unless a timer hook is set.
    std::shared_ptr<yat::async::NetworkClock> clock;
    TransportCapabilities capabilities;
};

class HttpClient {
public:
    struct Inner;

    // The transport for one exchange (resolved through the environment when the
    // client has one, wrapped to record each attempt) and the rest of the snapshot.
    ClientSnapshot snapshot(std::string_view url, std::string_view method) const;

    // Starts one exchange; the future resolves to its response or error. Any
    // thread; the exchange itself runs wherever the transport reports.
    [[nodiscard]] ResponseFuture send(RequestBuilder request) const;

    const TransportSettings& transport_settings() const noexcept;
    const std::shared_ptr<CookieJar>& cookie_jar() const noexcept;
    const TransportCapabilities& capabilities() const noexcept;
    // Answers that worked, shared by the client's exchanges.
    CredentialCache& credential_cache() const noexcept;
    // The environment, none for a client with a transport of its own.
    const std::shared_ptr<NetworkEnvironment>& environment() const noexcept;

private:
    friend HttpClient build_client(HttpClientConfig config);
    explicit HttpClient(std::shared_ptr<const Inner> inner) : inner_(std::move(inner)) {}
    std::shared_ptr<const Inner> inner_;
};

[[nodiscard]] HttpClient build_client(HttpClientConfig config);

// The process-wide client: built once on first use, cookies Disabled and the
// first transport setting 1.
HttpClient default_http_client();

}  // namespace yat::http
