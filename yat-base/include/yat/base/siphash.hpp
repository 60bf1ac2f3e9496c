// SipHash-1-3: one compression round per word, three finalisation rounds.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

namespace yat {

std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> message) noexcept;

inline std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::string_view message) noexcept {
    return siphash13(k0, k1, {reinterpret_cast<const std::uint8_t*>(message.data()), message.size()});
}

// A SipHash key drawn from the system's random source (`getrandom`), for hash
// maps whose keys may come from outside: each map gets its own, so no input can be
// shaped to collide. `std::hash` is not keyed and is never used for such maps.
struct SipKey {
    std::uint64_t k0 = 0;
    std::uint64_t k1 = 0;

    static SipKey random();
};

// A hash functor for `std::unordered_map` with its own random key: every map
// default-constructs one, so each map is keyed afresh.
struct RandomSipHasher {
    SipKey key = SipKey::random();

    std::size_t operator()(std::uint64_t word) const noexcept;
    std::size_t operator()(std::pair<std::uint64_t, std::uint64_t> words) const noexcept;
    std::size_t operator()(std::string_view bytes) const noexcept {
        return static_cast<std::size_t>(siphash13(key.k0, key.k1, bytes));
    }
};

// Row ids of keyed list and tree rows. Fixed zero keys: the same key gives the same
// id in every run, process and device. A text key is hashed with a 0xFF byte
// appended (so "" differs from the u64 0, which is eight zero bytes).
std::uint64_t hash_str_default(std::string_view key) noexcept;
std::uint64_t hash_u64_default(const std::uint64_t& key) noexcept;

}  // namespace yat
