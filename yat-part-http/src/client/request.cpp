#include "yat/part_http/request.hpp"

#include <array>
#include <utility>

#include "yat/base/secret_text.hpp"
#include "yat/web/codecs.hpp"

namespace yat::http {

std::string_view method_name(HttpMethod method) noexcept {
    static constexpr std::array<std::string_view, 15> names{
        "GET", "POST", "PUT", "DELETE", "PATCH", "HEAD", "OPTIONS", "PROPFIND",
        "PROPPATCH", "MKCOL", "COPY", "MOVE", "LOCK", "UNLOCK", "REPORT"};
    return names[static_cast<std::size_t>(method)];
}

RequestBuilder RequestBuilder::header(std::string name, std::string value) && {
    headers.emplace_back(std::move(name), std::move(value));
    return std::move(*this);
}

RequestBuilder RequestBuilder::basic_auth(std::string_view user, std::string_view password) && {
    return std::move(*this).header("Authorization", basic_credentials(user, password));
}

RequestBuilder RequestBuilder::bearer_auth(std::string_view token) && {
    return std::move(*this).header("Authorization", "Bearer " + std::string(token));
}

RequestBuilder RequestBuilder::body_bytes(SharedBytes bytes) && {
    body = request_body::Bytes{std::move(bytes)};
    return std::move(*this);
}

std::string basic_credentials(std::string_view user, std::string_view password) {
    // Reserved whole, so no append leaves a copy behind; the pair holds the
    // password itself and is wiped with the secret.
    std::string joined;
    joined.reserve(user.size() + password.size() + 1);
    joined.append(user).push_back(':');
    joined.append(password);
    const SecretText pair(std::move(joined));
    return "Basic " + yat::web::base64_encode(pair.view());
}

}  // namespace yat::http
