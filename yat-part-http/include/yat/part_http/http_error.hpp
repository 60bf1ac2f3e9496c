// `HttpError`: how an HTTP exchange fails, and the texts it shows.
//
// A tagged value copied freely; match on the named alternatives:
//   if (auto* bad = error.get_if<http_error::BadUrl>()) ...
// `message()` is the display text ("bad url: {}", "request timed out", ...);
// `debug()` names the variant and its fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace yat::http {

// Gives each way an exchange can fail its own small struct, gathers these in one variant and wraps
// that in a value type. A failure enters through the wrapper's converting constructor and is read
// back by naming its alternative. Equality follows the same layers: the alternative first, then
// its fields.
enum class NetworkRestriction : std::uint8_t { Expensive, Constrained, Cellular };
std::string_view restriction_text(NetworkRestriction restriction) noexcept;

namespace http_error {
struct BadUrl {
    std::string url;
    friend bool operator==(const BadUrl&, const BadUrl&) = default;
};
struct Timeout {
    friend bool operator==(const Timeout&, const Timeout&) = default;
};
struct Dns {
    friend bool operator==(const Dns&, const Dns&) = default;
};
struct Connect {
    friend bool operator==(const Connect&, const Connect&) = default;
};
struct NetworkRestricted {
    NetworkRestriction restriction = NetworkRestriction::Expensive;
    friend bool operator==(const NetworkRestricted&, const NetworkRestricted&) = default;
};
struct Tls {
    std::string text;
    friend bool operator==(const Tls&, const Tls&) = default;
};
struct Io {
    std::string text;
    friend bool operator==(const Io&, const Io&) = default;
};
struct Cancelled {
    friend bool operator==(const Cancelled&, const Cancelled&) = default;
};
struct Unsupported {
    friend bool operator==(const Unsupported&, const Unsupported&) = default;
};
struct TooManyRedirects {
    friend bool operator==(const TooManyRedirects&, const TooManyRedirects&) = default;
};
struct Status {
    std::uint16_t status = 0;
    friend bool operator==(const Status&, const Status&) = default;
};
// Carries the limit that was passed, not the size of the body: a fetch limited to 512 * 1024
// reports 524288.
struct BodyTooLarge {
    std::uint64_t limit = 0;
    friend bool operator==(const BodyTooLarge&, const BodyTooLarge&) = default;
};
}  // namespace http_error

// Has no default constructor, so an error can't be made without naming its failure.
class HttpError {
public:
    using Variant = std::variant<http_error::BadUrl, http_error::Timeout, http_error::Dns, http_error::Connect,
                                 http_error::NetworkRestricted, http_error::Tls, http_error::Io, http_error::Cancelled,
                                 http_error::Unsupported, http_error::TooManyRedirects, http_error::Status,
                                 http_error::BodyTooLarge>;

    // Implicit, so a function returning this type can return an alternative directly. Without the
    // constraint, copying a non-const `HttpError` would pick this template over the copy
    // constructor and fail to compile.
    template <class T>
        requires std::is_constructible_v<Variant, T&&>
    HttpError(T&& value) : value_(std::forward<T>(value)) {}

    const Variant& value() const noexcept { return value_; }
    template <class T>
    bool is() const noexcept {
        return std::holds_alternative<T>(value_);
    }
    // Null when another alternative is held. The pointer leads into this object, so it must not
    // outlive it or be used after an assignment to it.
    template <class T>
    const T* get_if() const noexcept {
        return std::get_if<T>(&value_);
    }

    std::string message() const;
    std::string debug() const;

    // Equal texts under different alternatives still differ: `Tls{"x"}` is not `Io{"x"}`.
    friend bool operator==(const HttpError&, const HttpError&) = default;

private:
    Variant value_;
};

}  // namespace yat::http
