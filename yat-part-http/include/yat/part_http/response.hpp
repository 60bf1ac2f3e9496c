// Responses as callers keep them, header lookups and cache validators.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "yat/part_http/body_stream.hpp"
#include "yat/part_http/headers.hpp"
#include "yat/part_http/request.hpp"
#include "yat/part_http/transport.hpp"

namespace yat::http {

// A response head and the stream of its body. Move-only: dropping it (or its
// body) before the body ended cancels the exchange.
struct HttpResponse {
    std::uint16_t status = 0;
    HeaderList headers;  // as received
    std::string url;     // the final URL
    std::optional<std::uint64_t> declared_length{};
    HttpBodyStream body{};  // none: a body at its end at once

    // The body, letting go of the head.
    HttpBodyStream into_body() && { return std::move(body); }
};

// A response read to its end.
struct CollectedResponse {
    std::optional<ExchangeInfo> info;
    HeaderList headers;
    std::vector<std::uint8_t> body;
    std::string url;
    std::uint16_t status = 0;
};

std::optional<std::string_view> header_lookup(const CollectedResponse& response, std::string_view name) noexcept;
std::optional<std::string_view> header_list_lookup(const HttpResponse& response, std::string_view name) noexcept;

// The entity tag and last-modified value of the last good response, trimmed. A
// value is usable when, trimmed, it has 1 to 8192 bytes and no control byte
// (below 32, or 127).
struct Validators {
    std::optional<std::string> entity_tag;
    std::optional<std::string> last_modified;
    friend bool operator==(const Validators&, const Validators&) = default;
};

// A GET or HEAD loses its own conditional headers and gains If-None-Match and
// If-Modified-Since from the usable validators; other methods are unchanged.
RequestBuilder with_validators(RequestBuilder request, const Validators& validators);
// After a 304 each new value replaces the old one; after a 2xx the new values
// stand (also when absent); after anything else the previous ones are kept.
Validators validators_from_response(const Validators& previous, const CollectedResponse& response);
bool validators_is_empty(const Validators& validators);

}  // namespace yat::http
