// Endpoints, member paths and the trust rules for hrefs a server sends back.
//
// An endpoint is the https URL of the collection tree a user connected; its text
// (the base URL text) always ends with "/", so a request URL is that text
// followed by a relative path, with nothing inserted. Paths are written in one
// canonical form (escapes only where needed, upper-case hex), so two URL texts
// naming the same resource compare equal byte for byte.
//
// The one trap: an href from a reply is outside input. Only `resolve_href` turns
// it into a URL, and the result is confined to the endpoint's origin and tree;
// a PROPFIND reply is further held to the target and, at depth 1, its direct
// members by `check_membership`.
//
// All functions are pure; every failure is a `DavError`.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "yat/web/url.hpp"
#include "yat/webdav/dav_error.hpp"

namespace yat::webdav {

struct MultiStatus;

struct Endpoint {
    yat::web::Url url;
    std::string text;  // the base URL text, ending with "/"
};

// Refuses control characters, backslashes and dot segments (also escaped) with
// UnsafeHref, a text that is not an https URL with a host and nothing but a path
// with InvalidEndpoint. With `allow_loopback_plain`, "http" is accepted for the
// hosts "127.0.0.1" and "[::1]" as written.
[[nodiscard]] std::expected<Endpoint, DavError> parse_endpoint(std::string_view text, bool allow_loopback_plain);

// The encoded segments joined by "/", with a final "/" for a collection; empty
// for no segments. A segment that is empty, a dot segment, or holds "/", "\" or a
// control character is InvalidPath.
[[nodiscard]] std::expected<std::string, DavError> relative_path(std::span<const std::string> segments,
                                                                 bool collection);
// `first` (when given) followed by copies of `rest`: a member below a collection.
std::vector<std::string> path_segments(std::optional<std::string_view> first, std::span<const std::string> rest);
// One segment written for a URL path: the path escapes plus "/", "%" and "\".
std::string encode_segment(std::string_view segment);

// The absolute, canonical URL text an href names, resolved against the request
// URL; UnsafeHref unless it stays on the endpoint's origin and inside its tree.
[[nodiscard]] std::expected<std::string, DavError> resolve_href(const Endpoint& base, std::string_view request_url,
                                                                std::string_view href);

// The depth of a PROPFIND that asks for the whole tree below its target ("infinity").
inline constexpr std::uint8_t depth_infinity = 0xff;

// Every resource of a PROPFIND reply to `request_url` must be the target or, at
// depth 1, a direct member, at `depth_infinity` anything below it: else
// UnsafeHref; Protocol when a URL does not parse.
[[nodiscard]] std::expected<void, DavError> check_membership(const MultiStatus& reply, std::string_view request_url,
                                                             std::uint8_t depth);

}  // namespace yat::webdav
