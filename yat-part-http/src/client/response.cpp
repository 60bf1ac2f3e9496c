/*
 * Carries cache validators from one reply to the next request. Both directions pass values through
 * the same filter, so a stored value that is unusable counts as absent.
 */
#include "yat/part_http/response.hpp"

#include "yat/base/white_space.hpp"

namespace yat::http {
namespace {

// The size limit applies after trimming. The cast to unsigned char lets bytes from 128 up pass; as
// negative chars they would fall below 32.
std::optional<std::string> usable(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    const std::string_view trimmed = yat::trim_white_space(*value);
    if (trimmed.empty() || trimmed.size() > 8192) return std::nullopt;
    for (char c : trimmed) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) return std::nullopt;
    }
    return std::string(trimmed);
}

}  // namespace

std::optional<std::string_view> header_lookup(const CollectedResponse& response, std::string_view name) noexcept {
    return find_header(response.headers, name);
}

std::optional<std::string_view> header_list_lookup(const HttpResponse& response, std::string_view name) noexcept {
    return find_header(response.headers, name);
}

RequestBuilder with_validators(RequestBuilder request, const Validators& validators) {
    if (request.method != HttpMethod::Get && request.method != HttpMethod::Head) return request;
    // Old conditional headers go even when no validator is usable, so the request never mixes them
    // with the new ones.
    remove_conditional_headers(request.headers);
    if (auto tag = usable(validators.entity_tag)) request.headers.emplace_back("If-None-Match", std::move(*tag));
    if (auto modified = usable(validators.last_modified)) {
        request.headers.emplace_back("If-Modified-Since", std::move(*modified));
    }
    return request;
}

Validators validators_from_response(const Validators& previous, const CollectedResponse& response) {
    Validators next{usable(header_lookup(response, "etag")), usable(header_lookup(response, "last-modified"))};
    if (response.status == 304) {
        // A 304 may omit validators that did not change, so each missing one is taken from
        // `previous`.
        if (!next.entity_tag) next.entity_tag = previous.entity_tag;
        if (!next.last_modified) next.last_modified = previous.last_modified;
        return next;
    }
    // A success replaces both validators, even with nothing, because the old ones described other
    // content. Other statuses leave the previous pair untouched.
    if (response.status >= 200 && response.status <= 299) return next;
    return previous;
}

bool validators_is_empty(const Validators& validators) {
    return !usable(validators.entity_tag) && !usable(validators.last_modified);
}

}  // namespace yat::http
