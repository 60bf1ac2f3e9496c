// URLs as browsers read them: the parser, serializer, resolver and origin of the
// WHATWG URL Standard.
//
// `Url::parse` turns text (optionally against a base) into a record whose `href`
// is the normalized form: schemes and hosts lower-cased, default ports dropped,
// characters outside a component's allowed set escaped as %XX, international
// domain names in their ASCII form, dot segments resolved. Input that is not
// UTF-8 is read with U+FFFD for each broken sequence.
//
// The one trap: the host's text alone does not say what it is. "127.1" is an IPv4
// address and "[::1]" an IPv6 one; ask `Host::kind`, never the text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yat::web {

enum class HostKind : std::uint8_t { Domain, Ipv4, Ipv6, Opaque, Empty };

struct Host {
    HostKind kind = HostKind::Empty;
    std::string text;                      // the ASCII domain or the opaque host
    std::uint32_t ipv4 = 0;                // the first byte is the most significant
    std::array<std::uint16_t, 8> ipv6{};  // pieces, first piece first

    std::string serialize() const;  // "[::1]" for IPv6, dotted decimal for IPv4
    friend bool operator==(const Host&, const Host&) = default;
};

class Url {
public:
    [[nodiscard]] static std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

    std::string href() const;
    // "null" for an opaque origin (file URLs, schemes that are not special).
    std::string origin() const;

    const std::string& scheme() const noexcept { return scheme_; }
    const std::string& username() const noexcept { return username_; }
    const std::string& password() const noexcept { return password_; }
    const std::optional<Host>& host() const noexcept { return host_; }
    std::optional<std::uint16_t> port() const noexcept { return port_; }
    // The port, else the scheme's default port when it has one.
    std::optional<std::uint16_t> port_or_default() const noexcept;
    // "/a/b" for a hierarchical path, the text itself for an opaque one.
    std::string path() const;
    bool has_opaque_path() const noexcept { return opaque_path_.has_value(); }
    const std::optional<std::string>& query() const noexcept { return query_; }
    const std::optional<std::string>& fragment() const noexcept { return fragment_; }
    // http, https, ws, wss, ftp and file.
    bool is_special() const noexcept;

    friend bool operator==(const Url&, const Url&) = default;

private:
    friend class UrlParser;
    std::string scheme_;
    std::string username_;
    std::string password_;
    std::optional<Host> host_;
    std::optional<std::uint16_t> port_;
    std::vector<std::string> segments_;
    std::optional<std::string> opaque_path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

// `text` as it may be shown in an error, a log or a recording. A text without "@"
// is kept as it is. Any other is read as the parser reads it (surrounding controls
// and spaces, tabs and line breaks dropped): a user name and password before the
// host become "***@" and the rest is kept, and a text that does not parse as a URL
// shows only its scheme, "https:***", or "***" without one, since nothing tells
// where in it a password would be.
std::string without_userinfo(std::string_view text);

// The default port of a special scheme ("http" 80, "https" 443, "ws" 80, "wss" 443,
// "ftp" 21); none for others.
std::optional<std::uint16_t> default_port(std::string_view scheme) noexcept;

}  // namespace yat::web
