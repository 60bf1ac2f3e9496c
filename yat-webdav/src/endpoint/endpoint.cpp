/*
 * Turns endpoint addresses and the hrefs in replies into one canonical URL form, and decides which
 * resources belong to the endpoint or to a request. Both kinds of input take the same path: the
 * raw text is checked, parsed, then rebuilt by canonical(). The raw check must come first, because
 * a URL parser resolves dot segments and turns backslashes into slashes, after which they can no
 * longer be seen. The endpoint path ends in a slash, and resolve_href relies on that for its
 * prefix test. Request paths go through the same encode_segment as canonical paths, so both spell
 * a segment alike.
 */
#include "yat/webdav/endpoint.hpp"

#include <fmt/format.h>

#include "yat/base/utf8.hpp"
#include "yat/webdav/multistatus.hpp"

namespace yat::webdav {

namespace {

using yat::web::Url;

DavError unsafe() { return dav_error::UnsafeHref{}; }

// C0 controls, DEL and the C1 range, tested on decoded scalars, so a C1 control written as two
// UTF-8 bytes is caught as well.
bool is_control(char32_t c) noexcept { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

int hex_value(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Every "%" with two hex digits becomes its byte; any other "%" stays.
std::string percent_decode_lenient(std::string_view piece) {
    std::string out;
    out.reserve(piece.size());
    for (std::size_t i = 0; i < piece.size(); ++i) {
        // The bound admits an escape at the very end: in "%2e" i is 0 and 2 < 3. Output is not
        // decoded a second time, so "%252e" gives "%2e", which does not count as a dot.
        if (piece[i] == '%' && i + 2 < piece.size() && hex_value(piece[i + 1]) >= 0 && hex_value(piece[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex_value(piece[i + 1]) * 16 + hex_value(piece[i + 2])));
            i += 2;
        } else {
            out.push_back(piece[i]);
        }
    }
    return out;
}

// Calls f at least once: empty text gives one empty piece, and "a/" gives "a" and then "". Empty
// pieces matter to canonical(), which keeps trailing and doubled slashes through them.
template <class F>
void for_each_piece(std::string_view text, char separator, F&& f) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        f(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

// Before any parsing: no control character or backslash anywhere, and no dot
// segment (escaped or not) in the part a server could use to climb the tree.
std::expected<void, DavError> check_raw_text(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const DecodedScalar d = decode_utf8_scalar(text, i);
        if (d.length == 0) {
            ++i;  // not UTF-8; the URL parser reads it as U+FFFD
            continue;
        }
        if (is_control(d.scalar) || d.scalar == U'\\') return std::unexpected(unsafe());
        i += d.length;
    }
    // Dots after "?" or "#" do not move the path, so they are left out. The scheme and host pass
    // through as ordinary pieces. A byte that is not UTF-8, skipped by the loop above, still fails
    // here if it stands in this part.
    const std::string_view before = text.substr(0, text.find_first_of("?#"));
    bool bad = false;
    for_each_piece(before, '/', [&](std::string_view piece) {
        const std::string decoded = percent_decode_lenient(piece);
        if (!is_valid_utf8(decoded) || decoded == "." || decoded == "..") bad = true;
    });
    if (bad) return std::unexpected(unsafe());
    return {};
}

// One written form per path: each segment decoded strictly and written again
// with exactly the escapes it needs. The URL must have no user, query or
// fragment; the caller has refused those.
std::expected<Url, DavError> canonical(const Url& url) {
    if (url.has_opaque_path() || !url.host()) return std::unexpected(unsafe());
    const std::string path = url.path();
    if (path.empty() || path.front() != '/') return std::unexpected(unsafe());
    std::string rebuilt = "/";
    bool bad = false;
    bool first = true;
    // Splitting comes before decoding, so an escaped slash stays inside its segment and is refused
    // below: "a%2Fb" fails instead of turning into two segments.
    for_each_piece(std::string_view(path).substr(1), '/', [&](std::string_view piece) {
        if (bad) return;
        std::string decoded;
        for (std::size_t i = 0; i < piece.size(); ++i) {
            if (piece[i] != '%') {
                decoded.push_back(piece[i]);
                continue;
            }
            // Unlike the lenient decoder, a "%" without two hex digits fails the whole URL, since
            // its meaning would be open to the reader.
            if (i + 2 >= piece.size()) {
                bad = true;
                return;
            }
            const int high = hex_value(piece[i + 1]);
            const int low = hex_value(piece[i + 2]);
            if (high < 0 || low < 0) {
                bad = true;
                return;
            }
            decoded.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        }
        if (!is_valid_utf8(decoded) || decoded == "." || decoded == "..") {
            bad = true;
            return;
        }
        for (std::size_t i = 0; i < decoded.size();) {
            // The validity test above guarantees a whole scalar at each position, so the loop
            // moves forward every time.
            const DecodedScalar d = decode_utf8_scalar(decoded, i);
            if (is_control(d.scalar) || d.scalar == U'/' || d.scalar == U'\\') {
                bad = true;
                return;
            }
            i += d.length;
        }
        // A flag is used rather than a look at rebuilt, because the first segment may be empty:
        // "//a" has the pieces "" and "a" and must come back as "//a".
        if (!first) rebuilt.push_back('/');
        first = false;
        // Differing escapes end up the same here: "%7e" and "~" both become "~", and "%c3%a9"
        // becomes "%C3%A9".
        rebuilt += encode_segment(decoded);
    });
    if (bad) return std::unexpected(unsafe());
    std::string text = url.scheme() + "://" + url.host()->serialize();
    if (url.port()) text += fmt::format(":{}", *url.port());
    text += rebuilt;
    // The rebuilt text must survive parsing with its path unchanged. Otherwise the stored URL and
    // the string compared elsewhere could name different resources.
    auto again = Url::parse(text);
    if (!again || again->path() != rebuilt) return std::unexpected(unsafe());
    return std::move(*again);
}

bool has_extras(const Url& url) {
    return !url.username().empty() || !url.password().empty() || url.query() || url.fragment();
}

// The root path "/" becomes the empty string; check_membership depends on this so that "/x" counts
// as directly below the root.
std::string without_trailing_slashes(std::string text) {
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

// Expects a decoded segment. "%" is itself escaped, so encoding twice changes the name: "a b"
// gives "a%20b", and a second pass gives "a%2520b".
std::string encode_segment(std::string_view segment) {
    static constexpr std::string_view escaped = " \"#%/<>?\\^`{}";
    std::string out;
    out.reserve(segment.size());
    for (const char c : segment) {
        // The cast keeps bytes from 0x80 up positive, so each formats as exactly two hex digits.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x1F || byte >= 0x7F || escaped.find(c) != std::string_view::npos)
            out += fmt::format("%{:02X}", byte);
        else
            out.push_back(c);
    }
    return out;
}

// Accepts https, or http to a literal loopback address when allow_loopback_plain is set. On
// success both the Url and the href text end in "/".
std::expected<Endpoint, DavError> parse_endpoint(std::string_view text, bool allow_loopback_plain) {
    if (auto raw = check_raw_text(text); !raw) return std::unexpected(raw.error());
    auto url = Url::parse(text);
    if (!url) return std::unexpected(dav_error::InvalidEndpoint{});
    bool scheme_ok = url->scheme() == "https";
    if (url->scheme() == "http" && allow_loopback_plain && url->host()) {
        // The host as written: another spelling of a loopback address, or a name
        // that resolves to one, is not accepted.
        const std::string written(text.substr(text.find("//") == std::string_view::npos ? 0 : text.find("//") + 2));
        const std::string host = url->host()->serialize();
        scheme_ok = (host == "127.0.0.1" || host == "[::1]") && written.compare(0, host.size(), host) == 0;
    }
    if (!scheme_ok) return std::unexpected(dav_error::InvalidEndpoint{});
    if (!url->host() || url->host()->kind == yat::web::HostKind::Empty || has_extras(*url))
        return std::unexpected(dav_error::InvalidEndpoint{});
    auto canon = canonical(*url);
    if (!canon) return std::unexpected(canon.error());
    std::string href = canon->href();
    if (href.back() == '/') return Endpoint{std::move(*canon), std::move(href)};
    // With the slash, "/dav/" cannot be a prefix of "/davother". The URL is parsed again so that
    // it and the text stay in step.
    href.push_back('/');
    auto with_slash = Url::parse(href);
    if (!with_slash) return std::unexpected(unsafe());
    return Endpoint{std::move(*with_slash), std::move(href)};
}

// Segments come in decoded: {"a b", "c"} with collection set gives "a%20b/c/". No segments gives
// "", the endpoint itself, without a slash that would make the path absolute.
std::expected<std::string, DavError> relative_path(std::span<const std::string> segments, bool collection) {
    std::string out;
    for (const std::string& segment : segments) {
        if (segment.empty() || segment == "." || segment == ".." || !is_valid_utf8(segment))
            return std::unexpected(dav_error::InvalidPath{});
        for (std::size_t i = 0; i < segment.size();) {
            const DecodedScalar d = decode_utf8_scalar(segment, i);
            if (is_control(d.scalar) || d.scalar == U'/' || d.scalar == U'\\')
                return std::unexpected(dav_error::InvalidPath{});
            i += d.length;
        }
        if (!out.empty()) out.push_back('/');
        out += encode_segment(segment);
    }
    if (collection && !segments.empty()) out.push_back('/');
    return out;
}

// Puts the optional leading segment before the rest; nothing is checked here, as relative_path
// does that.
std::vector<std::string> path_segments(std::optional<std::string_view> first, std::span<const std::string> rest) {
    std::vector<std::string> out;
    out.reserve(rest.size() + 1);
    if (first) out.emplace_back(*first);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

std::expected<std::string, DavError> resolve_href(const Endpoint& base, std::string_view request_url,
                                                  std::string_view href) {
    if (auto raw = check_raw_text(href); !raw) return std::unexpected(raw.error());
    const auto request = Url::parse(request_url);
    if (!request) return std::unexpected(unsafe());
    // A relative href is resolved against the request URL, not the endpoint, so "x" in a reply for
    // "/dav/a/" means "/dav/a/x".
    const auto resolved = Url::parse(href, &*request);
    if (!resolved || has_extras(*resolved)) return std::unexpected(unsafe());
    auto canon = canonical(*resolved);
    if (!canon) return std::unexpected(canon.error());
    const std::string origin = canon->origin();
    // Opaque origins all serialise as "null", so two unrelated ones would compare equal without
    // the first test.
    if (origin == "null" || origin != base.url.origin()) return std::unexpected(unsafe());
    const std::string path = canon->path();
    const std::string base_path = base.url.path();
    // For base "/dav/", "/dav/x" passes, and so does "/dav", the collection named without its
    // slash. The result keeps the slash or its absence as the server sent it.
    if (!path.starts_with(base_path) && path != without_trailing_slashes(base_path)) return std::unexpected(unsafe());
    return canon->href();
}

// Fails if a reply lists anything outside the request's depth. The target may be listed at any
// depth but need not be, so a reply without resources passes.
std::expected<void, DavError> check_membership(const MultiStatus& reply, std::string_view request_url,
                                               std::uint8_t depth) {
    const auto request = Url::parse(request_url);
    if (!request || request->has_opaque_path()) return std::unexpected(dav_error::Protocol{});
    const std::string target = without_trailing_slashes(request->path());
    for (const Resource& resource : reply.resources) {
        const auto url = Url::parse(resource.href);
        if (!url || url->has_opaque_path()) return std::unexpected(dav_error::Protocol{});
        const std::string path = without_trailing_slashes(url->path());
        if (path == target) continue;
        // With target "/dav/a", the slash test refuses "/dav/ab". "/dav/a/b" is direct and passes
        // at depth 1, while "/dav/a/b/c" has a further slash and needs depth_infinity. At depth 0
        // only the target remains.
        const bool below = path.size() > target.size() + 1 && path.starts_with(target) && path[target.size()] == '/';
        const bool direct = below && path.find('/', target.size() + 1) == std::string::npos;
        const bool allowed = depth == depth_infinity ? below : depth == 1 && direct;
        if (!allowed) return std::unexpected(unsafe());
    }
    return {};
}

}  // namespace yat::webdav
