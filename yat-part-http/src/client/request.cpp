/*
 * Builds up a request by chained calls, each of which consumes the builder and returns it by move.
 * Credentials are assembled as SecretText and stored as secret header values.
 */
#include "yat/part_http/request.hpp"

#include <array>
#include <utility>

#include "yat/base/secret_text.hpp"
#include "yat/web/codecs.hpp"
#include "yat/web/url.hpp"

namespace yat::http {

std::string_view method_name(HttpMethod method) noexcept {
    static constexpr std::array<std::string_view, 15> names{
        "GET", "POST", "PUT", "DELETE", "PATCH", "HEAD", "OPTIONS", "PROPFIND",
        "PROPPATCH", "MKCOL", "COPY", "MOVE", "LOCK", "UNLOCK", "REPORT"};
    // The enum value is the index, so the names must stay in the order of HttpMethod, and a new
    // method needs its name added here.
    return names[static_cast<std::size_t>(method)];
}

RequestBuilder RequestBuilder::header(std::string name, std::string value) && {
    headers.emplace_back(std::move(name), std::move(value));
    return std::move(*this);
}

// The header is appended, so an Authorization header set earlier stays in the list beside it.
RequestBuilder RequestBuilder::basic_auth(std::string_view user, const SecretText& password) && {
    headers.emplace_back("Authorization", HeaderValue::secret(basic_credentials(user, password.view())));
    return std::move(*this);
}

RequestBuilder RequestBuilder::bearer_auth(const SecretText& token) && {
    headers.emplace_back("Authorization", HeaderValue::secret(SecretText::joined({"Bearer ", token.view()})));
    return std::move(*this);
}

RequestBuilder RequestBuilder::body_bytes(SharedBytes bytes) && {
    body = request_body::Bytes{std::move(bytes)};
    return std::move(*this);
}

std::string RequestBuilder::debug() const {
    return std::string(method_name(method)) + " " + yat::web::without_userinfo(url) + " " + debug_headers(headers);
}

// User "a" with password "b" gives "a:b" and then "Basic YTpi". The receiver splits at the first
// colon, so the user name must not contain one.
SecretText basic_credentials(std::string_view user, std::string_view password) {
    const SecretText pair = SecretText::joined({user, ":", password});
    const SecretText encoded(yat::web::base64_encode(pair.view()));  // wipes the encoder's text
    return SecretText::joined({"Basic ", encoded.view()});
}

}  // namespace yat::http
