// The URL parser: the state machine that reads a URL, relative to a base or not.
#include "url_parser.hpp"

#include <algorithm>
#include <string>

#include "url_host.hpp"
#include "yat/base/utf8.hpp"
#include "yat/web/url.hpp"

namespace yat::web {
namespace detail {

// The scheme "file" is tested by name, so it counts as special whether or not default_port gives
// it a port. Callers use the answer to decide whether a backslash acts as a slash, whether an
// empty host is refused, and which host and query rules apply.
bool is_special_scheme(std::string_view scheme) noexcept {
    return scheme == "file" || default_port(scheme).has_value();
}

namespace {
bool is_c0_or_space(unsigned char c) noexcept { return c <= 0x20; }
}  // namespace

// Prepares raw text so that the state machine reads only valid UTF-8 with no tabs or line breaks.
// Everything later indexes into this result, so positions in the raw input mean nothing once it
// returns.
std::string clean_input(std::string_view raw) {
    std::size_t begin = 0;
    // The second loop stops at `begin`, so input made up only of spaces and control bytes comes
    // out empty instead of running past the start.
    std::size_t end = raw.size();
    while (begin < end && is_c0_or_space(static_cast<unsigned char>(raw[begin]))) ++begin;
    while (end > begin && is_c0_or_space(static_cast<unsigned char>(raw[end - 1]))) --end;
    std::string out;
    out.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        if (raw[i] != '\t' && raw[i] != '\n' && raw[i] != '\r') out.push_back(raw[i]);
    }
    // Validity is checked after the removal because dropping a byte can change it: C3 0A A9 is
    // invalid, but without the 0A it is the valid pair C3 A9.
    return yat::is_valid_utf8(out) ? out : yat::decode_utf8_lossy(out);
}

}  // namespace detail

namespace {

using detail::append_percent_encoded;
using detail::clean_input;
using detail::is_special_scheme;

// These helpers take an int so that the end marker -1 can be passed straight in; it falls in none
// of the ranges.
bool is_alpha(int c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) noexcept { return c >= '0' && c <= '9'; }
char lower(int c) noexcept { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); }

// The base of the escape sets below. Bytes above 0x7E are in it, so each byte of a multi-byte
// character is escaped on its own. '%' is in none of the sets, which leaves existing escapes
// alone: "%20" stays "%20" and does not become "%2520".
bool in_c0_control_set(unsigned char c) noexcept { return c < 0x20 || c > 0x7E; }
bool in_fragment_set(unsigned char c) noexcept {
    return in_c0_control_set(c) || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
}
// Not an extension of the fragment set: '#' is added, since a raw one would end the query, and the
// backtick is left out.
bool in_query_set(unsigned char c) noexcept {
    return in_c0_control_set(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
}
bool in_special_query_set(unsigned char c) noexcept { return in_query_set(c) || c == '\''; }
bool in_path_set(unsigned char c) noexcept {
    return in_query_set(c) || c == '?' || c == '`' || c == '{' || c == '}';
}
bool in_userinfo_set(unsigned char c) noexcept {
    return in_path_set(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || (c >= '[' && c <= '^') ||
           c == '|';
}

// Accepts both "C:" and "C|". The Path state rewrites the second form to the first, so stored
// segments are tested with the stricter check below.
bool is_windows_drive_letter(std::string_view s) noexcept {
    return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) noexcept {
    return s.size() == 2 && is_alpha(s[0]) && s[1] == ':';
}
// Looks at the start of the remaining input, where the letter pair must be a whole segment: "C|/x"
// and "C|" match, while "C|x" does not.
bool starts_with_windows_drive_letter(std::string_view s) noexcept {
    if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
    if (s.size() == 2) return true;
    const char third = s[2];
    return third == '/' || third == '\\' || third == '?' || third == '#';
}

// Folds ASCII letters only, which is enough for matching the hex digits of "%2e" and "%2E".
bool equals_ignoring_case(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}
// Escaped dots count as dots because the Path state keeps '%' as it is, so "%2e" arrives here
// still escaped.
bool is_single_dot(std::string_view s) noexcept { return s == "." || equals_ignoring_case(s, "%2e"); }
bool is_double_dot(std::string_view s) noexcept {
    return s == ".." || equals_ignoring_case(s, ".%2e") || equals_ignoring_case(s, "%2e.") ||
           equals_ignoring_case(s, "%2e%2e");
}


}  // namespace

// Reads the cleaned input one byte at a time, with a state saying which part of the URL the byte
// belongs to. A state that finds the byte belongs to the next one switches state and steps the
// pointer back, so the loop's increment lands on the same byte again. Text that can only be judged
// once complete, such as a scheme, host, port or path segment, gathers in one shared buffer, which
// must be empty when the next part starts; the one exception is the drive letter handed from
// FileHost to Path.
class UrlParser {
public:
    static std::optional<Url> run(std::string_view raw, const Url* base);

private:
    enum class State {
        SchemeStart, Scheme, NoScheme, SpecialRelativeOrAuthority, PathOrAuthority, Relative, RelativeSlash,
        SpecialAuthoritySlashes, SpecialAuthorityIgnoreSlashes, Authority, Host, Port, File, FileSlash, FileHost,
        PathStart, Path, OpaquePath, Query, Fragment,
    };

    static void shorten_path(Url& url) {
        if (url.scheme_ == "file" && url.segments_.size() == 1 && is_normalized_windows_drive_letter(url.segments_[0])) {
            return;
        }
        if (!url.segments_.empty()) url.segments_.pop_back();
    }

    // Copies the four authority fields together so that credentials or a port never end up beside
    // a different host. The scheme is not included; the callers have already set it from the base.
    static void copy_authority(Url& url, const Url& base) {
        url.username_ = base.username_;
        url.password_ = base.password_;
        url.host_ = base.host_;
        url.port_ = base.port_;
    }
};

std::optional<Url> UrlParser::run(std::string_view raw, const Url* base) {
    const std::string input = clean_input(raw);
    // Signed, because the pointer is stepped back to -1 when a state hands over the first byte or
    // when the scan restarts.
    const std::ptrdiff_t size = static_cast<std::ptrdiff_t>(input.size());
    Url url;
    State state = State::SchemeStart;
    std::string buffer;
    bool at_sign_seen = false;
    bool inside_brackets = false;
    bool password_token_seen = false;
    // Looks at the byte after `pointer`, not at it, and answers false at the end of input.
    const auto remaining_starts_with = [&](std::ptrdiff_t pointer, char c) {
        return pointer + 1 < size && input[static_cast<std::size_t>(pointer + 1)] == c;
    };
    // Includes the byte at `pointer`. The clamp to `size` gives an empty view at the end of input.
    const auto rest_from = [&](std::ptrdiff_t pointer) {
        return std::string_view(input).substr(static_cast<std::size_t>(std::min(pointer, size)));
    };

    // Runs one step past the last byte so that each state sees the end as c == -1 and can finish
    // its buffered text. Stepping back there is fine: the end marker is simply read again by the
    // new state.
    for (std::ptrdiff_t pointer = 0; pointer <= size; ++pointer) {
        // The cast through unsigned char keeps bytes of 0x80 and above positive, so none can be
        // mistaken for the -1 that marks the end.
        const int c = pointer < size ? static_cast<unsigned char>(input[static_cast<std::size_t>(pointer)]) : -1;
        const bool eof = c == -1;
        // Worked out before the switch, so it reflects the scheme as it stood when this step
        // began. Cases that set the scheme themselves call is_special_scheme again instead of
        // using this value.
        const bool special = is_special_scheme(url.scheme_);
        switch (state) {
            case State::SchemeStart:
                if (is_alpha(c)) {
                    buffer.push_back(lower(c));
                    state = State::Scheme;
                } else {
                    state = State::NoScheme;
                    --pointer;
                }
                break;
            case State::Scheme:
                if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
                    buffer.push_back(lower(c));
                } else if (c == ':') {
                    url.scheme_ = std::move(buffer);
                    // A moved-from string has an unspecified value, so it is cleared before later
                    // states append to it.
                    buffer.clear();
                    if (url.scheme_ == "file") {
                        // File URLs branch off before the base is compared, because the File state
                        // does its own check for a file base.
                        state = State::File;
                    } else if (is_special_scheme(url.scheme_) && base != nullptr && base->scheme_ == url.scheme_) {
                        // With a base of the same special scheme, "http:b" is treated as relative
                        // to it. Without such a base the same text names the host "b".
                        state = State::SpecialRelativeOrAuthority;
                    } else if (is_special_scheme(url.scheme_)) {
                        state = State::SpecialAuthoritySlashes;
                    } else if (remaining_starts_with(pointer, '/')) {
                        state = State::PathOrAuthority;
                        ++pointer;
                    } else {
                        // Must hold a string before OpaquePath runs, since that state appends
                        // through the optional.
                        url.opaque_path_ = std::string();
                        state = State::OpaquePath;
                    }
                } else {
                    buffer.clear();
                    url.scheme_.clear();
                    state = State::NoScheme;
                    // What looked like a scheme was not one, as in "foo/bar", where '/' ends the
                    // run of scheme characters. The loop's increment brings the pointer to 0, and
                    // the whole input is read again without a scheme.
                    pointer = -1;
                }
                break;
            case State::NoScheme:
                // A reference without a scheme needs a base, and a base with an opaque path
                // accepts nothing but a fragment. Past this line `base` is not null, which
                // Relative and RelativeSlash rely on when they dereference it.
                if (base == nullptr || (base->has_opaque_path() && c != '#')) return std::nullopt;
                if (base->has_opaque_path() && c == '#') {
                    url.scheme_ = base->scheme_;
                    url.opaque_path_ = base->opaque_path_;
                    url.query_ = base->query_;
                    url.fragment_ = std::string();
                    state = State::Fragment;
                } else if (base->scheme_ != "file") {
                    state = State::Relative;
                    --pointer;
                } else {
                    state = State::File;
                    --pointer;
                }
                break;
            case State::SpecialRelativeOrAuthority:
                if (c == '/' && remaining_starts_with(pointer, '/')) {
                    state = State::SpecialAuthorityIgnoreSlashes;
                    ++pointer;
                } else {
                    state = State::Relative;
                    --pointer;
                }
                break;
            case State::PathOrAuthority:
                if (c == '/') {
                    state = State::Authority;
                } else {
                    state = State::Path;
                    --pointer;
                }
                break;
            case State::Relative:
                // Set first because the backslash test on the next line depends on it; `special`
                // was computed before this assignment.
                url.scheme_ = base->scheme_;
                if (c == '/' || (is_special_scheme(url.scheme_) && c == '\\')) {
                    state = State::RelativeSlash;
                } else {
                    copy_authority(url, *base);
                    // Starts from the whole of the base and then replaces what the input gives.
                    // Empty input changes nothing further, so the result is the base without its
                    // fragment.
                    url.segments_ = base->segments_;
                    url.query_ = base->query_;
                    if (c == '?') {
                        // An empty string is not the same as no query: it records that a '?' was
                        // present, and it gives the Query state a string to append to.
                        url.query_ = std::string();
                        state = State::Query;
                    } else if (c == '#') {
                        url.fragment_ = std::string();
                        state = State::Fragment;
                    } else if (!eof) {
                        url.query_.reset();
                        // The base's last segment is replaced, not extended: "c" against "/a/b"
                        // drops "b" and gives "/a/c".
                        shorten_path(url);
                        state = State::Path;
                        --pointer;
                    }
                }
                break;
            case State::RelativeSlash:
                if (special && (c == '/' || c == '\\')) {
                    state = State::SpecialAuthorityIgnoreSlashes;
                } else if (c == '/') {
                    state = State::Authority;
                } else {
                    // A single leading slash keeps the base's authority but none of its segments,
                    // so the path starts over from the root.
                    copy_authority(url, *base);
                    state = State::Path;
                    --pointer;
                }
                break;
            case State::SpecialAuthoritySlashes:
                state = State::SpecialAuthorityIgnoreSlashes;
                if (c == '/' && remaining_starts_with(pointer, '/')) {
                    ++pointer;
                } else {
                    --pointer;
                }
                break;
            case State::SpecialAuthorityIgnoreSlashes:
                if (c != '/' && c != '\\') {
                    state = State::Authority;
                    --pointer;
                }
                break;
            case State::Authority:
                if (c == '@') {
                    // An earlier '@' turned out to be part of the credentials, so it is put back
                    // in escaped form. In "a@b@c" the user name becomes "a%40b" and the host is
                    // "c".
                    if (at_sign_seen) buffer.insert(0, "%40");
                    at_sign_seen = true;
                    for (char b : buffer) {
                        // Only the first ':' separates user name from password, and it is dropped.
                        // Later ones belong to the password and are escaped. The flag outlives
                        // this loop, so text after a second '@' continues the password.
                        if (b == ':' && !password_token_seen) {
                            password_token_seen = true;
                            continue;
                        }
                        const auto byte = static_cast<unsigned char>(b);
                        append_percent_encoded(password_token_seen ? url.password_ : url.username_, byte,
                                               in_userinfo_set(byte));
                    }
                    buffer.clear();
                } else if (eof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
                    if (at_sign_seen && buffer.empty()) return std::nullopt;
                    pointer -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
                    buffer.clear();
                    state = State::Host;
                } else {
                    buffer.push_back(static_cast<char>(c));
                }
                break;
            case State::Host:
                // Colons inside brackets belong to an IPv6 address; only one outside them starts a
                // port.
                if (c == ':' && !inside_brackets) {
                    if (buffer.empty()) return std::nullopt;
                    auto host = detail::parse_host(buffer, !special);
                    if (!host) return std::nullopt;
                    url.host_ = std::move(*host);
                    buffer.clear();
                    state = State::Port;
                } else if (eof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
                    --pointer;
                    // A special URL must have a host. For other schemes the empty text goes on to
                    // parse_host as an opaque host.
                    if (special && buffer.empty()) return std::nullopt;
                    auto host = detail::parse_host(buffer, !special);
                    if (!host) return std::nullopt;
                    url.host_ = std::move(*host);
                    buffer.clear();
                    state = State::PathStart;
                } else {
                    if (c == '[') inside_brackets = true;
                    if (c == ']') inside_brackets = false;
                    buffer.push_back(static_cast<char>(c));
                }
                break;
            case State::Port:
                if (is_digit(c)) {
                    buffer.push_back(static_cast<char>(c));
                } else if (eof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
                    if (!buffer.empty()) {
                        std::uint32_t port = 0;
                        for (char d : buffer) {
                            port = port * 10 + static_cast<std::uint32_t>(d - '0');
                            // Checked after each digit, so `port` is at most 65535 * 10 + 9 and
                            // cannot overflow, however many digits follow. Leading zeros are
                            // harmless: "00080" is 80.
                            if (port > 65535) return std::nullopt;
                        }
                        if (default_port(url.scheme_) == port) {
                            url.port_.reset();
                        } else {
                            url.port_ = static_cast<std::uint16_t>(port);
                        }
                        buffer.clear();
                    }
                    state = State::PathStart;
                    --pointer;
                } else {
                    return std::nullopt;
                }
                break;
            case State::File:
                url.scheme_ = "file";
                // A file URL has a host even when none is written, so an empty one is set first
                // and the branches below may replace it.
                url.host_ = Host{};
                if (c == '/' || c == '\\') {
                    state = State::FileSlash;
                } else if (base != nullptr && base->scheme_ == "file") {
                    url.host_ = base->host_;
                    url.segments_ = base->segments_;
                    url.query_ = base->query_;
                    if (c == '?') {
                        url.query_ = std::string();
                        state = State::Query;
                    } else if (c == '#') {
                        url.fragment_ = std::string();
                        state = State::Fragment;
                    } else if (!eof) {
                        url.query_.reset();
                        if (!starts_with_windows_drive_letter(rest_from(pointer))) {
                            shorten_path(url);
                        } else {
                            url.segments_.clear();
                        }
                        state = State::Path;
                        --pointer;
                    }
                } else {
                    state = State::Path;
                    --pointer;
                }
                break;
            case State::FileSlash:
                if (c == '/' || c == '\\') {
                    state = State::FileHost;
                } else {
                    if (base != nullptr && base->scheme_ == "file") {
                        url.host_ = base->host_;
                        if (!starts_with_windows_drive_letter(rest_from(pointer)) && !base->segments_.empty() &&
                            is_normalized_windows_drive_letter(base->segments_[0])) {
                            url.segments_.push_back(base->segments_[0]);
                        }
                    }
                    state = State::Path;
                    --pointer;
                }
                break;
            case State::FileHost:
                if (eof || c == '/' || c == '\\' || c == '?' || c == '#') {
                    --pointer;
                    if (is_windows_drive_letter(buffer)) {
                        state = State::Path;
                    } else if (buffer.empty()) {
                        url.host_ = Host{};
                        state = State::PathStart;
                    } else {
                        auto host = detail::parse_host(buffer, false);
                        if (!host) return std::nullopt;
                        if (host->kind == HostKind::Domain && host->text == "localhost") host = Host{};
                        url.host_ = std::move(*host);
                        buffer.clear();
                        state = State::PathStart;
                    }
                } else {
                    buffer.push_back(static_cast<char>(c));
                }
                break;
            case State::PathStart:
                if (special) {
                    state = State::Path;
                    if (c != '/' && c != '\\') --pointer;
                } else if (c == '?') {
                    url.query_ = std::string();
                    state = State::Query;
                } else if (c == '#') {
                    url.fragment_ = std::string();
                    state = State::Fragment;
                } else if (!eof) {
                    state = State::Path;
                    if (c != '/') --pointer;
                }
                break;
            case State::Path:
                if (eof || c == '/' || (special && c == '\\') || c == '?' || c == '#') {
                    const bool slash = c == '/' || (special && c == '\\');
                    if (is_double_dot(buffer)) {
                        shorten_path(url);
                        // When ".." ends the path, an empty segment keeps the trailing slash:
                        // "/a/b/.." gives "/a/". If a slash follows, the next segment supplies the
                        // ending itself.
                        if (!slash) url.segments_.emplace_back();
                    } else if (is_single_dot(buffer) && !slash) {
                        url.segments_.emplace_back();
                    } else if (!is_single_dot(buffer)) {
                        // Only the first segment of a file path can be a drive, so "C|" becomes
                        // "C:" there and is left as written further down. shorten_path depends on
                        // this form to recognise the drive.
                        if (url.scheme_ == "file" && url.segments_.empty() && is_windows_drive_letter(buffer)) {
                            buffer[1] = ':';
                        }
                        url.segments_.push_back(buffer);
                    }
                    buffer.clear();
                    if (c == '?') {
                        url.query_ = std::string();
                        state = State::Query;
                    }
                    if (c == '#') {
                        url.fragment_ = std::string();
                        state = State::Fragment;
                    }
                } else {
                    // Bytes are escaped as they enter the buffer, so a finished segment is stored
                    // without another pass.
                    append_percent_encoded(buffer, static_cast<unsigned char>(c),
                                           in_path_set(static_cast<unsigned char>(c)));
                }
                break;
            case State::OpaquePath:
                if (c == '?') {
                    url.query_ = std::string();
                    state = State::Query;
                } else if (c == '#') {
                    url.fragment_ = std::string();
                    state = State::Fragment;
                } else if (!eof) {
                    // Only control bytes and those above 0x7E are escaped here; spaces and quotes
                    // stay as written, and dots and slashes get no special treatment.
                    append_percent_encoded(*url.opaque_path_, static_cast<unsigned char>(c),
                                           in_c0_control_set(static_cast<unsigned char>(c)));
                }
                break;
            case State::Query:
                if (c == '#') {
                    url.fragment_ = std::string();
                    state = State::Fragment;
                } else if (!eof) {
                    const auto byte = static_cast<unsigned char>(c);
                    // Special schemes also escape the single quote. A '?' inside the query is kept
                    // as it is, since only '#' ends this state.
                    append_percent_encoded(*url.query_, byte, special ? in_special_query_set(byte) : in_query_set(byte));
                }
                break;
            case State::Fragment:
                if (!eof) {
                    const auto byte = static_cast<unsigned char>(c);
                    // Nothing ends a fragment except the end of input, so a further '#' is
                    // ordinary text and stays unescaped.
                    append_percent_encoded(*url.fragment_, byte, in_fragment_set(byte));
                }
                break;
        }
    }
    return url;
}

// Returns nullopt when the input cannot be parsed, including when it has no scheme and `base` is
// null. The base is only read, and only during the call.
std::optional<Url> Url::parse(std::string_view input, const Url* base) { return UrlParser::run(input, base); }

}  // namespace yat::web
