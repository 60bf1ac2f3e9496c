// `RequestBuilder`: the request value callers fill in, and its body kinds.
//
// A new request has the caller's URL text and method, no headers, an Empty body,
// no time-outs, expensive and constrained networks allowed and cellular not.
// Builder operations take the request by value and return it changed; they never
// fail (a bad URL is found when the request is prepared).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "yat/base/duration.hpp"
#include "yat/part_http/headers.hpp"
#include "yat/part_http/transport.hpp"

namespace yat::http {

enum class HttpMethod : std::uint8_t {
    Get, Post, Put, Delete, Patch, Head, Options, Propfind, Proppatch, Mkcol, Copy, Move, Lock, Unlock, Report,
};
// "GET", "POST", ..., "REPORT".
std::string_view method_name(HttpMethod method) noexcept;

struct MultipartPart {
    std::string field_name;
    std::optional<std::string> file_name;
    std::optional<std::string> content_type;
    std::variant<std::filesystem::path, std::vector<std::uint8_t>> source;  // a file, or owned bytes
};

namespace request_body {
struct Empty {};
struct Bytes {
    SharedBytes bytes;
};
struct File {
    std::string path;
    std::uint8_t flag = 0;
};
struct Stream {
    std::optional<std::uint64_t> length;
    std::shared_ptr<SharedReader> reader;
};
struct Multipart {
    std::string boundary;
    std::vector<MultipartPart> parts;
};
}  // namespace request_body
using RequestBody = std::variant<request_body::Empty, request_body::Bytes, request_body::File, request_body::Stream,
                                 request_body::Multipart>;

// Called with the body bytes sent so far and the total when known.
using UploadObserver = std::function<void(std::uint64_t sent, std::optional<std::uint64_t> total)>;

struct RequestBuilder {
    std::string url;
    RequestHeaderList headers;
    std::vector<std::string> websocket_protocols;
    RequestBody body;
    std::uint32_t hint_code = 0;
    float hint_value = 0;
    std::optional<Duration> timeout;
    std::optional<Duration> total_timeout;
    std::shared_ptr<const UploadObserver> progress;
    bool allow_expensive_network = true;
    bool allow_constrained_network = true;
    bool allow_cellular_network = false;
    HttpMethod method = HttpMethod::Get;

    explicit RequestBuilder(std::string url_text, HttpMethod request_method = HttpMethod::Get)
        : url(std::move(url_text)), method(request_method) {}

    // Appends a pair; a header of the same name stays.
    RequestBuilder header(std::string name, std::string value) &&;
    RequestBuilder header(std::string name, std::string value) const& { return RequestBuilder(*this).header(std::move(name), std::move(value)); }
    // Each appends an "Authorization" header whose value stays a secret.
    RequestBuilder basic_auth(std::string_view user, const SecretText& password) &&;
    RequestBuilder bearer_auth(const SecretText& token) &&;
    // The body becomes these bytes, shared.
    RequestBuilder body_bytes(SharedBytes bytes) &&;

    // "GET https://e.com/a [Authorization: <hidden>]": never a secret.
    std::string debug() const;
};

// "Basic " and the Base64 form of user, ":" and password; every buffer that held
// a part of it on the way is wiped.
SecretText basic_credentials(std::string_view user, std::string_view password);

}  // namespace yat::http
