// Header lists and the small text operations of HTTP.
//
// A header list keeps the order headers were added or received, names as written;
// the same name may appear more than once. Names compare ignoring ASCII case only
// ("A"-"Z" against "a"-"z"; other bytes must match exactly), and lookups return
// the first match.
//
// A request's headers are a `RequestHeaderList`: a value there may be a secret (a
// credential such as an Authorization value). It stays a `SecretText` from the
// request builder to the transport, which alone reads its bytes (`wire`) to write
// them; every debug form shows "<hidden>" in its place.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "yat/base/secret_text.hpp"

namespace yat::http {

using Header = std::pair<std::string, std::string>;
using HeaderList = std::vector<Header>;

// A request header's value: a text, or a secret. Copies of a request share the
// one secret buffer, which is wiped when the last copy goes.
class HeaderValue {
public:
    HeaderValue() = default;
    HeaderValue(std::string text) : text_(std::move(text)) {}  // a plain text
    HeaderValue(const char* text) : text_(text) {}
    static HeaderValue secret(SecretText value);

    bool is_secret() const noexcept { return secret_ != nullptr; }
    // The bytes a transport writes; a secret's are borrowed. Hand them to the wire
    // and keep no string of them.
    std::string_view wire() const noexcept { return secret_ ? secret_->view() : std::string_view(text_); }
    // The text, or "<hidden>" for a secret.
    std::string_view debug() const noexcept { return secret_ ? hidden_secret : std::string_view(text_); }

    // Equal when both are texts or both secrets, with the same bytes.
    friend bool operator==(const HeaderValue& a, const HeaderValue& b) noexcept {
        return a.is_secret() == b.is_secret() && a.wire() == b.wire();
    }
    // The debug form, for test failure messages.
    friend void PrintTo(const HeaderValue& value, std::ostream* out);

private:
    std::string text_;
    std::shared_ptr<const SecretText> secret_;
};

using RequestHeader = std::pair<std::string, HeaderValue>;
using RequestHeaderList = std::vector<RequestHeader>;

bool header_name_equals(std::string_view a, std::string_view b) noexcept;
// The value of the first header named `name`.
std::optional<std::string_view> find_header(const HeaderList& headers, std::string_view name) noexcept;
const HeaderValue* find_header(const RequestHeaderList& headers, std::string_view name) noexcept;

// Removals keep the order of the remaining pairs.
void remove_headers_named(HeaderList& headers, std::string_view name);
void remove_headers_named(RequestHeaderList& headers, std::string_view name);
// If-None-Match, If-Modified-Since
void remove_conditional_headers(HeaderList& headers);
void remove_conditional_headers(RequestHeaderList& headers);
// Content-Length, Content-Type
void remove_body_headers(HeaderList& headers);
void remove_body_headers(RequestHeaderList& headers);
// Authorization, Proxy-Authorization, Cookie
void remove_credential_headers(HeaderList& headers);
void remove_credential_headers(RequestHeaderList& headers);

// "[Name: value, Authorization: <hidden>]": the headers' debug form.
std::string debug_headers(const RequestHeaderList& headers);

std::string ascii_lowercase(std::string_view bytes);
// "name=value", with no quoting or escaping.
std::string cookie_pair(std::string_view name, std::string_view value);
// UTF-16 with one terminating zero unit, for the system's wide-character calls.
// Broken UTF-8 is read with U+FFFD for each broken sequence.
std::u16string wide_text(std::string_view text);
std::string nul_terminated(std::string_view bytes);

}  // namespace yat::http
