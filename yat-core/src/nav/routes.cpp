/*
 * Converts between route text and its decoded segments and query items. Parsing cuts at the
 * separators first and decodes each piece afterwards, so an escaped separator stays part of its
 * segment; joining escapes first and then adds separators. Empty pieces vanish on parsing, so a//b
 * and /a/b/ both give a, b.
 */
#include "yat/core/nav/routes.hpp"

#include "yat/base/utf8.hpp"

namespace yat::core {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Marks a character that is no hex digit; 0 is a valid digit value, so callers test for >= 0.
    return -1;
}

bool is_escaped_in_routes(char c) { return c == '%' || c == '&' || c == '/' || c == '=' || c == '?'; }

// Calls `take` with each non-empty piece between separators.
template <class Take>
void for_each_piece(std::string_view text, char separator, Take&& take) {
    while (!text.empty()) {
        const auto end = text.find(separator);
        const std::string_view piece = text.substr(0, end);
        if (!piece.empty()) take(piece);
        // Without this stop the last piece would be found again, as npos + 1 wraps to 0 and
        // removes nothing.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

}  // namespace

// A percent sign without two hex digits after it is kept as it stands, so 50% and %G1 pass
// unchanged. For %2F, high is 2 and low is 15, giving byte 47, a slash.
std::string percent_decode(std::string_view part) {
    std::string bytes;
    bytes.reserve(part.size());
    for (std::size_t i = 0; i < part.size(); ++i) {
        const bool has_two_more = part[i] == '%' && i + 2 < part.size();
        const int high = has_two_more ? hex_value(part[i + 1]) : -1;
        const int low = high >= 0 ? hex_value(part[i + 2]) : -1;
        if (low >= 0) {
            bytes.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            bytes.push_back(part[i]);
        }
    }
    // UTF-8 is decoded once all bytes are joined, because one character may span several escapes.
    return decode_utf8_lossy(bytes);
}

std::string percent_encode_segment(std::string_view part) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(part.size());
    for (char c : part) {
        if (is_escaped_in_routes(c)) {
            // Unsigned, so that the shift gives an index from 0 to 15 even where char is signed. A
            // slash, 0x2F, becomes %2F.
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<std::string> route_segments(std::string_view path) {
    std::vector<std::string> segments;
    for_each_piece(path, '/', [&](std::string_view piece) { segments.push_back(percent_decode(piece)); });
    return segments;
}

RouteQuery query_items(std::string_view query) {
    RouteQuery items;
    for_each_piece(query, '&', [&](std::string_view piece) {
        // Only the first equals sign divides: c=d=e gives the key c and the value d=e, and a bare
        // b gives b with an empty value.
        const auto equals = piece.find('=');
        if (equals == std::string_view::npos)
            items.emplace_back(percent_decode(piece), std::string());
        else
            items.emplace_back(percent_decode(piece.substr(0, equals)), percent_decode(piece.substr(equals + 1)));
    });
    return items;
}

std::vector<std::string> encode_route_segments(const std::vector<std::string>& segments) {
    std::vector<std::string> encoded;
    encoded.reserve(segments.size());
    for (const std::string& segment : segments) encoded.push_back(percent_encode_segment(segment));
    return encoded;
}

ParsedRoute parse_route(std::string_view route) {
    // The first question mark ends the path; later ones belong to the query.
    const auto question = route.find('?');
    if (question == std::string_view::npos) return {route_segments(route), {}};
    return {route_segments(route.substr(0, question)), query_items(route.substr(question + 1))};
}

std::string join_route(const std::vector<std::string>& segments, const RouteQuery& query) {
    std::string out;
    const std::vector<std::string> encoded = encode_route_segments(segments);
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (i > 0) out += '/';
        out += encoded[i];
    }
    for (std::size_t i = 0; i < query.size(); ++i) {
        out += i == 0 ? '?' : '&';
        out += percent_encode_segment(query[i].first);
        // Written even for an empty value, so a bare b comes back as b=, which parses to the same
        // item.
        out += '=';
        out += percent_encode_segment(query[i].second);
    }
    return out;
}

}  // namespace yat::core
