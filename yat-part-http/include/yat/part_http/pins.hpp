// Certificate pins: for hosts matching a pattern, the server's chain must hold a
// certificate whose SubjectPublicKeyInfo has a given SHA-256 hash.
//
// The verdict runs when a transport asks whether to trust a chain. A pinned host
// whose chain shows none of its pins is rejected outright; a match is accepted
// only when the system's own validation accepted the chain too, and is otherwise
// left to the trust hook or the transport.
//
// The one trap: certificates come from the server. The DER walk reads lengths of
// at most four bytes, sums offsets in 64 bits and refuses anything reaching past
// its enclosing bytes; a certificate it cannot walk contributes no hash.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace yat::http {

struct Pin {
    std::uint8_t kind = 1;  // 1: SHA-256 of the DER SubjectPublicKeyInfo; others never match
    std::array<std::uint8_t, 32> value{};
};

struct PinRule {
    std::string host_pattern;  // "*.example.com" or an exact host
    Pin pin;
};

enum class PinVerdict : std::uint8_t { NoPins, Accept, Reject, Undecided };

// `host` is lower-cased here; the pattern is used as stored.
bool pin_host_matches(std::string_view pattern, std::string_view host);
std::optional<std::array<std::uint8_t, 32>> spki_sha256(std::span<const std::uint8_t> der_certificate);
PinVerdict pin_verdict(std::span<const PinRule> rules, std::string_view host,
                       const std::vector<std::vector<std::uint8_t>>& chain, bool system_accepted);

}  // namespace yat::http
