// Generational keys: a 32-bit slot version and a 32-bit slot index.
//
// A live key always has an odd version. Version 0 means "no key" wherever an
// optional key is stored in one key's room; the null key (version 1, index
// 0xFFFFFFFF) never names a slot and stands for "no parent". Keys carry no thread:
// they index the arenas of the thread that uses them.
#pragma once

#include <cstdint>
#include <functional>

namespace yat {

template <class Tag>
struct GenKey {
    std::uint32_t version = 0;
    std::uint32_t index = 0;

    static constexpr GenKey none() noexcept { return {}; }
    static constexpr GenKey null() noexcept { return {1, 0xFFFF'FFFFu}; }
    // The 64-bit form handed across native boundaries: version in the high half.
    static constexpr GenKey from_bits(std::uint64_t bits) noexcept {
        return {static_cast<std::uint32_t>(bits >> 32), static_cast<std::uint32_t>(bits)};
    }

    constexpr bool is_none() const noexcept { return version == 0; }
    constexpr bool is_null() const noexcept { return version == 1 && index == 0xFFFF'FFFFu; }
    constexpr std::uint64_t bits() const noexcept {
        return (static_cast<std::uint64_t>(version) << 32) | index;
    }
    friend constexpr bool operator==(GenKey, GenKey) noexcept = default;
};

using NodeKey = GenKey<struct NodeKeyTag>;    // a reactive node
using ScopeKey = GenKey<struct ScopeKeyTag>;  // an owner scope
using NodeId = GenKey<struct NodeIdTag>;      // a node of the UI tree

}  // namespace yat

template <class Tag>
struct std::hash<yat::GenKey<Tag>> {
    std::size_t operator()(yat::GenKey<Tag> key) const noexcept {
        // Fibonacci mixing: indices are small and dense, versions mostly 1.
        return static_cast<std::size_t>(key.bits() * 0x9E37'79B9'7F4A'7C15ull);
    }
};
