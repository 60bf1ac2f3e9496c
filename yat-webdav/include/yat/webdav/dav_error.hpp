// `DavError`: how everything of the WebDAV client fails, and the small records
// that travel with it.
//
// Each variant has one stable code text ("dav.status", ...), which is also the
// whole display text: no status or payload is ever shown. `debug()` names the
// variant and its payload for logs and tests. The variants that carry a lower
// error (`LocalIo`, `Transport`) expose it through `io_source` and `http_source`,
// which is what a converted sync error chains to.
//
// The one trap: `Status` and `Redirect` both come out of the status check; a
// redirect is never followed, so a 3xx reply is an error like any other.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include "yat/base/duration.hpp"
#include "yat/part_http/http_error.hpp"

namespace yat::webdav {

struct MultiStatus;

// Whether a failed request can have changed anything on the server.
enum class RequestOutcome : std::uint8_t { NotSent, MayHaveApplied };
// The network as the client sees it; its gate defers requests on all but Available.
enum class NetworkCondition : std::uint8_t { Available, Offline, Constrained, Expensive };

std::string_view outcome_name(RequestOutcome outcome) noexcept;
std::string_view condition_name(NetworkCondition condition) noexcept;

namespace dav_error {
struct InvalidEndpoint {};
struct InvalidPath {};
struct UnsafeHref {};
struct InvalidEntityTag {};
struct Xml {};
struct Limit {};
struct LocalIo {
    std::error_code error;
};
struct Deferred {
    NetworkCondition condition = NetworkCondition::Offline;
};
struct Transport {
    yat::http::HttpError source;
    RequestOutcome outcome = RequestOutcome::NotSent;
};
struct Status {
    std::uint16_t status = 0;
    std::optional<Duration> retry_after;
    RequestOutcome outcome = RequestOutcome::NotSent;
};
struct Redirect {
    std::uint16_t status = 0;
    RequestOutcome outcome = RequestOutcome::NotSent;
};
// Shared so that the error stays cheap to copy; the listing is never changed.
struct Partial {
    std::shared_ptr<const MultiStatus> multistatus;
};
struct Protocol {};
}  // namespace dav_error

class DavError {
public:
    using Variant = std::variant<dav_error::InvalidEndpoint, dav_error::InvalidPath, dav_error::UnsafeHref,
                                 dav_error::InvalidEntityTag, dav_error::Xml, dav_error::Limit, dav_error::LocalIo,
                                 dav_error::Deferred, dav_error::Transport, dav_error::Status, dav_error::Redirect,
                                 dav_error::Partial, dav_error::Protocol>;

    template <class T>
        requires std::is_constructible_v<Variant, T&&>
    DavError(T&& value) : value_(std::forward<T>(value)) {}

    const Variant& value() const noexcept { return value_; }
    template <class T>
    bool is() const noexcept {
        return std::holds_alternative<T>(value_);
    }
    template <class T>
    const T* get_if() const noexcept {
        return std::get_if<T>(&value_);
    }

    // "dav.invalid_endpoint", ...; also the display text.
    std::string_view code() const noexcept;
    std::string display() const { return std::string(code()); }
    // "Status { status: 503, retry_after: 120s, outcome: NotSent }", ...
    std::string debug() const;

    // The lower errors: the I/O error of LocalIo, the HTTP error of Transport.
    std::optional<std::error_code> io_source() const noexcept;
    const yat::http::HttpError* http_source() const noexcept;

    // True when no answer came from the server: the connection failed (refused,
    // no such host, time-out, TLS, a broken connection) or the network gate held
    // the request back. Whatever the server answered, however unfit, is false.
    bool unanswered() const noexcept;

private:
    Variant value_;
};

}  // namespace yat::webdav
