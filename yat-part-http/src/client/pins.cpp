/*
 * Decides whether a server's certificate chain satisfies the pins configured for its host. The
 * rules are first narrowed to those whose pattern matches the host. Each certificate is then
 * walked as DER to find its public key element, and the SHA-256 of that element is compared with
 * the pinned values.
 */
#include "yat/part_http/pins.hpp"

#include <algorithm>

#include "yat/part_http/headers.hpp"
#include "yat/web/codecs.hpp"

namespace yat::http {
namespace {

// One DER element inside [begin, end) of `bytes`.
struct Element {
    std::uint8_t tag = 0;
    std::uint64_t start = 0;     // of the tag byte
    std::uint64_t contents = 0;  // first contents byte
    std::uint64_t end = 0;       // one past the last contents byte
};

// Refuses an element that would run past `end`, so callers can slice by the offsets they get back.
// The bytes 48, 130, 1, 10 give n = 2 and a length of (1 << 8) | 10 = 266, with contents four
// bytes after the tag.
std::optional<Element> read_element(std::span<const std::uint8_t> bytes, std::uint64_t at, std::uint64_t end) {
    if (end > bytes.size() || at >= end || end - at < 2) return std::nullopt;
    Element e;
    e.start = at;
    e.tag = bytes[at];
    const std::uint8_t first = bytes[at + 1];
    std::uint64_t length = 0;
    std::uint64_t pos = at + 2;
    if (first < 128) {
        length = first;
    } else {
        const std::uint64_t n = first - 128u;
        if (n == 0 || n > 4 || end - pos < n) return std::nullopt;
        for (std::uint64_t i = 0; i < n; ++i) length = (length << 8) | bytes[pos + i];
        pos += n;
    }
    if (end - pos < length) return std::nullopt;
    e.contents = pos;
    e.end = pos + length;
    return e;
}

}  // namespace

// The host is lowercased but the pattern is compared as given. "*.example.com" takes
// "a.example.com" but not "example.com", which is shorter than the suffix.
bool pin_host_matches(std::string_view pattern, std::string_view host) {
    const std::string lower = ascii_lowercase(host);
    if (pattern.size() >= 2 && pattern.starts_with("*.")) {
        const std::string_view suffix = pattern.substr(1);  // ".example.com"
        return lower.size() > suffix.size() && std::string_view(lower).ends_with(suffix);
    }
    return lower == pattern;
}

std::optional<std::array<std::uint8_t, 32>> spki_sha256(std::span<const std::uint8_t> der) {
    if (der.size() < 2) return std::nullopt;
    const auto certificate = read_element(der, 0, der.size());
    if (!certificate || certificate->tag != 48 || certificate->end - certificate->contents < 2) return std::nullopt;
    const auto tbs = read_element(der, certificate->contents, certificate->end);
    if (!tbs || tbs->tag != 48 || tbs->end - tbs->contents < 2) return std::nullopt;
    std::uint64_t at = tbs->contents;
    auto element = read_element(der, at, tbs->end);
    if (!element) return std::nullopt;
    // The version field (tag 160) is optional in a certificate. The five elements skipped next are
    // serial number, signature algorithm, issuer, validity and subject, which leaves `at` on the
    // key.
    if (element->tag == 160) at = element->end;
    for (int skipped = 0; skipped < 5; ++skipped) {
        element = read_element(der, at, tbs->end);
        if (!element) return std::nullopt;
        at = element->end;
    }
    const auto key = read_element(der, at, tbs->end);
    if (!key || key->tag != 48) return std::nullopt;
    // The hash covers the whole element from its tag byte, not just its contents.
    const std::string_view whole(reinterpret_cast<const char*>(der.data() + key->start), key->end - key->start);
    const std::vector<std::uint8_t> hash = yat::web::digest(yat::web::DigestKind::Sha256, whole);
    std::array<std::uint8_t, 32> out{};
    std::copy_n(hash.begin(), 32, out.begin());
    return out;
}

PinVerdict pin_verdict(std::span<const PinRule> rules, std::string_view host,
                       const std::vector<std::vector<std::uint8_t>>& chain, bool system_accepted) {
    std::vector<const Pin*> pins;
    for (const PinRule& rule : rules)
        if (pin_host_matches(rule.host_pattern, host)) pins.push_back(&rule.pin);
    if (pins.empty()) return PinVerdict::NoPins;
    std::vector<std::array<std::uint8_t, 32>> hashes;
    for (const auto& certificate : chain)
        if (auto hash = spki_sha256(certificate)) hashes.push_back(*hash);
    for (const Pin* pin : pins) {
        // Pins of another kind cannot match, yet they still make the host pinned: if it has no
        // others, the verdict is Reject.
        if (pin->kind != 1) continue;
        for (const auto& hash : hashes)
            if (hash == pin->value) return system_accepted ? PinVerdict::Accept : PinVerdict::Undecided;
    }
    return PinVerdict::Reject;
}

}  // namespace yat::http
