// FNV-1a, 64 bits: the small, fixed, unkeyed hash for values that must come out
// the same in every process (field-name path segments, geometry hashes, the
// grouping index of batched statements). Not for maps fed from outside: those use
// the keyed SipHash.
#pragma once

#include <cstdint>
#include <string_view>

namespace yat {

class Fnv1a64 {
public:
    static constexpr std::uint64_t offset_basis = 0xcbf2'9ce4'8422'2325ull;
    static constexpr std::uint64_t prime = 0x0000'0100'0000'01b3ull;

    constexpr void add_byte(std::uint8_t byte) noexcept { state_ = (state_ ^ byte) * prime; }
    constexpr void add_bytes(std::string_view bytes) noexcept {
        for (char c : bytes) add_byte(static_cast<std::uint8_t>(c));
    }
    // The eight bytes of `word`, least significant first.
    constexpr void add_u64_le(std::uint64_t word) noexcept {
        for (int i = 0; i < 8; ++i) add_byte(static_cast<std::uint8_t>(word >> (8 * i)));
    }
    constexpr std::uint64_t value() const noexcept { return state_; }

private:
    std::uint64_t state_ = offset_basis;
};

constexpr std::uint64_t fnv1a64(std::string_view bytes) noexcept {
    Fnv1a64 hash;
    hash.add_bytes(bytes);
    return hash.value();
}

}  // namespace yat
