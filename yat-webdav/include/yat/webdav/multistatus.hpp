// Multistatus replies: the DAV:multistatus body of a 207 answer, read into
// plain records.
//
// The reader is strict and bounded, since the body is whatever a server sent:
// its length, node count, nesting depth and number of responses are capped
// (`MultiStatusLimits`), document type declarations are refused (so no entity
// can expand), and every href goes through `resolve_href`, so each `Resource`
// names a URL inside the endpoint. Anything off shape is `Xml`, anything past a
// bound `Limit`; a failure never yields part of a result.
//
// Names are matched by namespace URI and local name, never by prefix.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "yat/webdav/dav_error.hpp"

namespace yat::webdav {

struct Endpoint;

struct PropertyName {
    std::string namespace_uri;  // empty: no namespace
    std::string local;
    friend bool operator==(const PropertyName&, const PropertyName&) = default;
};

struct Property {
    PropertyName name;
    std::string text;                    // every text node below it, in order, untrimmed
    std::vector<PropertyName> children;  // direct element children
    std::string xml;                     // the element exactly as written in the body
};

struct PropertyStatus {
    std::uint16_t status = 0;
    std::vector<Property> properties;
};

struct Resource {
    std::string href;  // absolute, canonical, inside the endpoint
    std::optional<std::uint16_t> status;
    std::vector<PropertyStatus> properties;  // exactly one of `status` and this is present

    // The first DAV:resourcetype of a 2xx group lists DAV:collection.
    bool is_collection() const;
    // The first DAV:getetag of a 2xx group, trimmed; not checked as a tag.
    std::optional<std::string> etag() const;
};

struct MultiStatus {
    std::vector<Resource> resources;
    std::optional<std::string> sync_token;
};

struct MultiStatusLimits {
    std::uint64_t max_body_bytes = 8388608;
    std::uint64_t max_depth = 64;  // the root element is at depth 1
    std::uint64_t max_responses = 10000;
    std::uint32_t max_nodes = 400000;  // the document node included
};

// Hrefs resolve against `request_url`, confined to `base`.
[[nodiscard]] std::expected<MultiStatus, DavError> parse_multistatus(std::span<const std::uint8_t> body,
                                                                     const Endpoint& base,
                                                                     std::string_view request_url,
                                                                     const MultiStatusLimits& limits);

// "HTTP/1.1 207 Multi-Status" gives 207; anything not of that shape is Xml.
[[nodiscard]] std::expected<std::uint16_t, DavError> parse_status_line(std::string_view text);

}  // namespace yat::webdav
