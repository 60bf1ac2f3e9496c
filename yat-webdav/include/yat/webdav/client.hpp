// `WebDavClient`: the handle through which everything talks to one WebDAV server.
//
// A client holds its endpoint, credentials and options, its own `HttpClient`
// (no cookie jar, `connections_per_server` connections, redirects never followed) and a
// `NetworkClock`, the only source of time for retry budgets, waits and jitter.
// It is shared by reference count; every request in flight holds a share, and
// only the request counter and the network condition change after it is made.
//
// Every request is a lazy task that yields its result or a `DavError`; its
// arguments are taken by value, since the task runs after the call returned.
// Reads (GET, PROPFIND) are retried after transient failures; writes never are.
//
//     auto endpoint = parse_endpoint(text, false);
//     auto client = WebDavClient::create(std::move(*endpoint), Credentials::basic(user, std::move(pw)));
//     auto listing = co_await client->propfind("notes/", 1);
//
// The one trap: a redirect is an error (`Redirect`), never followed, so a
// server's Location cannot carry a body to another host.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "yat/async/network_clock.hpp"
#include "yat/base/duration.hpp"
#include "yat/base/secret_text.hpp"
#include "yat/core/task/task.hpp"
#include "yat/part_http/client.hpp"
#include "yat/webdav/dav_error.hpp"
#include "yat/webdav/endpoint.hpp"
#include "yat/webdav/multistatus.hpp"

namespace yat::sync {
class ByteSink;
}

namespace yat::webdav {

// ---- Credentials, options, tags -------------------------------------------------------

// Each connection carries one request at a time (requests with a body go over
// HTTP/1.1, and the transport multiplexes nothing beside them): this is how many
// of a client's requests can be in flight at once.
inline constexpr std::uint32_t connections_per_server = 4;

namespace credentials {
struct None {};
struct Basic {
    std::string user;
    SecretText password;
};
struct Bearer {
    SecretText token;
};
}  // namespace credentials

struct Credentials {
    std::variant<credentials::None, credentials::Basic, credentials::Bearer> value;

    static Credentials none() { return {}; }
    static Credentials basic(std::string user, SecretText password) {
        return {credentials::Basic{std::move(user), std::move(password)}};
    }
    static Credentials bearer(SecretText token) { return {credentials::Bearer{std::move(token)}}; }
    // "None", "Basic { user: ana }", "Bearer": never a secret.
    std::string debug() const;
};

struct WebDavOptions {
    Duration request_timeout = Duration::from_seconds(30);  // each network operation
    Duration attempt_timeout = Duration::from_seconds(90);  // one whole attempt
    Duration base_delay = Duration::from_millis(500);
    Duration max_delay = Duration::from_seconds(15);     // a longer wait means no retry
    Duration retry_budget = Duration::from_seconds(120);  // from the first attempt on
    std::optional<std::uint64_t> jitter_seed;             // none: the clock's now, in nanoseconds
    std::uint8_t max_attempts = 3;                        // 0 counts as 1
    std::uint64_t max_response_bytes = 8388608;
    std::uint64_t max_request_bytes = 8388608;
    bool allow_constrained = false;
    bool allow_expensive = false;
};

// An entity tag exactly as a header carries it, quotes and any "W/" included.
class EntityTag {
public:
    [[nodiscard]] static std::expected<EntityTag, DavError> parse(std::string_view text);
    bool is_weak() const noexcept { return text_.size() >= 2 && text_.starts_with("W/"); }
    const std::string& text() const noexcept { return text_; }
    friend bool operator==(const EntityTag&, const EntityTag&) = default;

private:
    explicit EntityTag(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

namespace precondition {
struct None {};
struct IfMatch {
    EntityTag tag;
};
struct IfNoneMatchAny {};
}  // namespace precondition

struct Precondition {
    std::variant<precondition::None, precondition::IfMatch, precondition::IfNoneMatchAny> value;
    // The header that expresses it; a weak If-Match tag is InvalidEntityTag.
    [[nodiscard]] std::expected<yat::http::HeaderList, DavError> headers() const;
};

struct DavResponse {
    std::uint16_t status = 0;
    yat::http::HeaderList headers;
    std::vector<std::uint8_t> body;
    std::optional<yat::http::ExchangeInfo> info;
};

// What a request hands to `send`.
struct DavRequest {
    yat::http::HttpMethod method = yat::http::HttpMethod::Get;
    std::string path;  // relative to the endpoint
    yat::http::HeaderList headers;
    std::vector<std::uint8_t> body;  // empty: no body
    bool retryable = false;
};

template <class T>
using DavTask = yat::core::Task<std::expected<T, DavError>>;

// Called with the body bytes uploaded so far; values only grow.
using UploadProgress = std::function<void(std::uint64_t uploaded)>;

// ---- Status, retry and header rules --------------------------------------------------

// Success when `status` is accepted; a 3xx redirect code is Redirect, anything
// else Status with the reply's Retry-After.
[[nodiscard]] std::expected<void, DavError> check_status(std::uint16_t status, const yat::http::HeaderList& headers,
                                                         std::span<const std::uint16_t> accepted,
                                                         RequestOutcome outcome);
// The delay a Retry-After header asks for against `now` (wall clock); a date
// already past is zero; missing or unreadable is none.
std::optional<Duration> parse_retry_after(const yat::http::HeaderList& headers,
                                          std::chrono::system_clock::time_point now);
// The wait before the next attempt, or none when no further attempt is allowed.
std::optional<Duration> backoff_delay(const WebDavOptions& options, std::uint8_t attempts,
                                      std::optional<Duration> retry_after, std::uint64_t sequence);

// The exact body of every PROPFIND.
extern const std::string_view propfind_body;

// ---- The client ------------------------------------------------------------------------

class WebDavClient : public std::enable_shared_from_this<WebDavClient> {
public:
    struct Parts {
        std::shared_ptr<yat::async::NetworkClock> clock;                // none: the system's
        std::shared_ptr<yat::http::NetworkEnvironment> environment;  // none: the process-wide one
    };
    static std::shared_ptr<WebDavClient> create(Endpoint endpoint, Credentials credentials,
                                                WebDavOptions options = {}, Parts parts = {});

    const Endpoint& endpoint() const noexcept { return endpoint_; }
    const std::string& base_url() const noexcept { return endpoint_.text; }
    const Credentials& credentials() const noexcept { return credentials_; }
    const WebDavOptions& options() const noexcept { return options_; }  // the seed filled in
    const MultiStatusLimits& multistatus_limits() const noexcept { return limits_; }
    const yat::http::HttpClient& http() const noexcept { return http_; }
    const std::shared_ptr<yat::async::NetworkClock>& clock() const noexcept { return clock_; }

    void set_network_condition(NetworkCondition condition);
    [[nodiscard]] std::expected<void, DavError> check_network() const;
    // The request every attempt starts from: URL, method, the two fixed headers,
    // credentials, transport time-out and network permissions.
    yat::http::RequestBuilder base_request(yat::http::HttpMethod method, std::string_view path) const;
    std::uint64_t next_sequence() noexcept { return counter_.fetch_add(1, std::memory_order_relaxed); }

    // Sends an in-memory request, retrying reads; any status comes back.
    DavTask<DavResponse> send(DavRequest request);
    // Sends a prepared request once, reporting upload progress; no gate, no retry.
    yat::core::Task<std::expected<DavResponse, yat::http::HttpError>> send_once(yat::http::RequestBuilder request,
                                                                               UploadProgress progress);
    // The status check of a write that may be answered with a multistatus.
    [[nodiscard]] std::expected<void, DavError> check_write_reply(const DavResponse& response, std::string_view path,
                                                                  std::span<const std::uint16_t> accepted) const;

    // ---- Requests (paths are relative, built with `relative_path`) ----
    DavTask<DavResponse> get(std::string path, std::optional<std::string> if_none_match = std::nullopt);
    DavTask<DavResponse> put(std::string path, std::vector<std::uint8_t> body, Precondition precondition);
    DavTask<DavResponse> delete_resource(std::string path, Precondition precondition);
    DavTask<DavResponse> mkcol(std::string path);
    // `depth` is 0, 1 or `depth_infinity`; many servers refuse the last (403).
    DavTask<MultiStatus> propfind(std::string path, std::uint8_t depth);
    // The body goes to `sink`, which must outlive the task; what was written
    // before a failure stays written.
    DavTask<std::monostate> download(std::string path, yat::sync::ByteSink& sink, std::uint64_t limit);
    DavTask<DavResponse> put_file(std::string path, std::string file, std::uint64_t limit, UploadProgress progress);
    DavTask<DavResponse> move_to(std::string path, std::string destination, bool overwrite);
    // The endpoint answers as one collection, named exactly as the base URL text.
    DavTask<std::monostate> probe();
    // The connection test: a throw-away collection "yat-connection-test-<uuid>/"
    // below the base in which creating, create-only and If-Match writes, a listing
    // and strong tags are tried; it is deleted again once made. Protocol when the
    // server answers, but not as the sync store needs.
    DavTask<std::monostate> verify_server();

    WebDavClient(Endpoint endpoint, Credentials credentials, WebDavOptions options, Parts parts);

private:
    Endpoint endpoint_;
    Credentials credentials_;
    WebDavOptions options_;
    MultiStatusLimits limits_;
    std::shared_ptr<yat::async::NetworkClock> clock_;
    yat::http::HttpClient http_;
    std::atomic<std::uint64_t> counter_{0};
    mutable std::mutex condition_mutex_;
    NetworkCondition condition_ = NetworkCondition::Available;
};

}  // namespace yat::webdav
