/*
 * Holds what the operations share: credentials, entity tags, preconditions, the verdict on a
 * status, the network gate and the HTTP client itself. A request passes `check_network` first, is
 * then built by `base_request`, and its reply ends in `check_status`, which turns any status the
 * caller did not list into an error. The network condition can change while requests run, so a
 * mutex guards it, while the constructor settles the options, the clock and the HTTP client.
 */
#include "yat/webdav/client.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "yat/base/overloaded.hpp"
#include "yat/base/white_space.hpp"
#include "yat/web/http_date.hpp"

namespace yat::webdav {

using yat::http::HeaderList;

// The password and the token never enter the text; only the user name of Basic does.
std::string Credentials::debug() const {
    return std::visit(Overloaded{
                          [](const credentials::None&) -> std::string { return "None"; },
                          [](const credentials::Basic& b) { return fmt::format("Basic {{ user: {} }}", b.user); },
                          [](const credentials::Bearer&) -> std::string { return "Bearer"; },
                      },
                      value);
}

// Keeps the whole text, prefix included, so a weak tag such as W/"a" stays recognisable as weak.
// The empty tag "" with just its two quotes is valid.
std::expected<EntityTag, DavError> EntityTag::parse(std::string_view text) {
    const auto bad = std::unexpected(DavError(dav_error::InvalidEntityTag{}));
    if (text.size() < 2) return bad;
    std::string_view quoted = text;
    if (text.starts_with("W/")) quoted = text.substr(2);
    // The length is tested again because cutting "W/" can leave a lone quote, which would pass as
    // both the first and the last character and make `size() - 2` wrap.
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return bad;
    for (const char c : quoted.substr(1, quoted.size() - 2)) {
        const auto byte = static_cast<unsigned char>(c);
        // Shuts out spaces, control characters, DEL and an inner quote, so a tag cannot end its
        // header line early. Bytes from 0x80 up are let through.
        if (!(byte == 0x21 || (byte >= 0x23 && byte <= 0x7E) || byte >= 0x80)) return bad;
    }
    return EntityTag(std::string(text));
}

std::expected<HeaderList, DavError> Precondition::headers() const {
    return std::visit(Overloaded{
                          [](const precondition::None&) -> std::expected<HeaderList, DavError> { return HeaderList{}; },
                          [](const precondition::IfNoneMatchAny&) -> std::expected<HeaderList, DavError> {
                              return HeaderList{{"If-None-Match", "*"}};
                          },
                          [](const precondition::IfMatch& m) -> std::expected<HeaderList, DavError> {
                              // If-Match compares strongly, and a weak tag never matches that way.
                              // The error comes before a request is built, so nothing has been
                              // sent.
                              if (m.tag.is_weak()) return std::unexpected(dav_error::InvalidEntityTag{});
                              return HeaderList{{"If-Match", m.tag.text()}};
                          },
                      },
                      value);
}

// The accepted list is looked at first, so a caller that lists 304 gets it as success. `outcome`
// is not worked out here: the caller knows whether its request could have changed something, and
// the value is just carried into the error.
std::expected<void, DavError> check_status(std::uint16_t status, const HeaderList& headers,
                                           std::span<const std::uint16_t> accepted, RequestOutcome outcome) {
    if (std::find(accepted.begin(), accepted.end(), status) != accepted.end()) return {};
    // 304 is missing here because it names no other place; when not accepted it ends as Status.
    if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308)
        return std::unexpected(dav_error::Redirect{status, outcome});
    return std::unexpected(
        dav_error::Status{status, parse_retry_after(headers, std::chrono::system_clock::now()), outcome});
}

// Tries a number of seconds first, then an HTTP date: "120" gives 120 s, a date half a minute
// after `now` gives about 30 s, and text that is neither gives nothing.
std::optional<Duration> parse_retry_after(const HeaderList& headers, std::chrono::system_clock::time_point now) {
    const auto value = yat::http::find_header(headers, "retry-after");
    if (!value) return std::nullopt;
    const std::string_view text = trim_white_space(*value);
    const std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
    if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        std::uint64_t seconds = 0;
        bool overflow = false;
        for (const char c : digits) {
            const auto d = static_cast<std::uint64_t>(c - '0');
            // Tests before multiplying, so the sum cannot wrap: 18446744073709551615 still fits,
            // while the same number ending in 6 stops here.
            if (seconds > (UINT64_MAX - d) / 10) {
                overflow = true;
                break;
            }
            seconds = seconds * 10 + d;
        }
        // A number past 64 bits is read as a date, which it never is.
        if (!overflow) return Duration::from_seconds(seconds);
    }
    const auto now_seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    const auto date = yat::web::parse_http_date(text, now_seconds);
    if (!date) return std::nullopt;
    const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(*date));
    return Duration::from_chrono(at - now);  // a past date is zero
}

// The request methods call `shared_from_this`, which needs the client to be owned by a shared
// pointer.
std::shared_ptr<WebDavClient> WebDavClient::create(Endpoint endpoint, Credentials credentials, WebDavOptions options,
                                                   Parts parts) {
    return std::make_shared<WebDavClient>(std::move(endpoint), std::move(credentials), options, std::move(parts));
}

namespace {

yat::http::HttpClient build_dav_http_client(std::shared_ptr<yat::http::NetworkEnvironment> environment) {
    yat::http::HttpClientConfig config;
    config.cookies = yat::http::cookie_jar_setting::Disabled{};
    config.connection_limit = connections_per_server;
    config.first_setting = 1;
    // Every 3xx comes back to the status check: a Location must never take a
    // request, its credentials or its body to another place.
    config.redirects_disabled = 1;
    config.environment = environment ? std::move(environment) : yat::http::default_network_environment();
    return yat::http::build_client(std::move(config));
}

}  // namespace

WebDavClient::WebDavClient(Endpoint endpoint, Credentials credentials, WebDavOptions options, Parts parts)
    : endpoint_(std::move(endpoint)),
      credentials_(std::move(credentials)),
      options_(options),
      clock_(parts.clock ? std::move(parts.clock) : yat::async::system_network_clock()),
      http_(build_dav_http_client(std::move(parts.environment))) {
    // A given seed makes the retry delays repeatable; without one the clock reading serves, so
    // clients started at different moments spread their retries.
    if (!options_.jitter_seed) {
        const Duration now = clock_->now();
        options_.jitter_seed = now.seconds * Duration::nanos_per_second + now.nanoseconds;  // wraps
    }
}

void WebDavClient::set_network_condition(NetworkCondition condition) {
    std::lock_guard lock(condition_mutex_);
    condition_ = condition;
}

// The condition is copied under the lock and judged outside it. Offline always defers; Constrained
// and Expensive pass only when their option allows it.
std::expected<void, DavError> WebDavClient::check_network() const {
    NetworkCondition condition;
    {
        std::lock_guard lock(condition_mutex_);
        condition = condition_;
    }
    const bool open = condition == NetworkCondition::Available ||
                      (condition == NetworkCondition::Constrained && options_.allow_constrained) ||
                      (condition == NetworkCondition::Expensive && options_.allow_expensive);
    if (open) return {};
    return std::unexpected(dav_error::Deferred{condition});
}

yat::http::RequestBuilder WebDavClient::base_request(yat::http::HttpMethod method, std::string_view path) const {
    yat::http::RequestBuilder request(endpoint_.text + std::string(path), method);
    // Asking for an uncompressed body lets `download_task` compare Content-Length with the bytes
    // it receives.
    request = std::move(request).header("Accept-Encoding", "identity").header("User-Agent", "yat-webdav/0.1");
    request.timeout = options_.request_timeout;
    request.allow_constrained_network = options_.allow_constrained;
    request.allow_expensive_network = options_.allow_expensive;
    request.allow_cellular_network = true;
    std::visit(Overloaded{
                   [](const credentials::None&) {},
                   [&](const credentials::Basic& b) { request = std::move(request).basic_auth(b.user, b.password); },
                   [&](const credentials::Bearer& b) { request = std::move(request).bearer_auth(b.token); },
               },
               credentials_.value);
    return request;
}

}  // namespace yat::webdav
