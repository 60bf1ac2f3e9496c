// Route text: segments separated by "/" (a sidebar entry, then a page inside it,
// ...), optionally followed by "?" and "&"-separated key=value items.
//
// Parsing skips empty segments (/a//b/ is a, b) and unescapes each part after
// splitting, so an escaped "/" (%2F) stays inside its segment; unescaping never
// fails: a "%" without two hexadecimal digits stays as it is, and bytes that are
// no UTF-8 become U+FFFD. Escaping writes only "%", "&", "/", "=" and "?" as %XX,
// so escaping then unescaping gives the text back. Pure functions, any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "yat/core/nav/nav_types.hpp"

namespace yat::core {

struct ParsedRoute {
    std::vector<std::string> segments;
    RouteQuery query;
    bool operator==(const ParsedRoute&) const = default;
};

// The path before the first "?" goes to `route_segments`, the rest to `query_items`.
ParsedRoute parse_route(std::string_view route);
// The segments escaped and joined with "/", then "?" and the escaped pairs when
// there are any; no leading or trailing "/".
std::string join_route(const std::vector<std::string>& segments, const RouteQuery& query = {});

// The path split at "/", empty pieces dropped, each piece unescaped.
std::vector<std::string> route_segments(std::string_view path);
// The query split at "&", empty pieces dropped; each piece split at its first
// "=" (a piece without one is a key with the empty value), both unescaped.
RouteQuery query_items(std::string_view query);
std::vector<std::string> encode_route_segments(const std::vector<std::string>& segments);

std::string percent_decode(std::string_view part);
std::string percent_encode_segment(std::string_view part);

}  // namespace yat::core
