// Saturating conversions from floating point to integers.
//
// A plain cast of an out-of-range float is undefined behaviour; the system's rule
// is to saturate: NaN gives 0, values below the range give the minimum, above it
// the maximum, and everything else is truncated toward zero.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace yat {

template <std::integral To, std::floating_point From>
constexpr To saturating_cast(From value) noexcept {
    if (std::isnan(value)) return 0;
    using L = std::numeric_limits<To>;
    // L::max() + 1 is a power of two and so exact in any float type.
    constexpr From upper = static_cast<From>(L::max() / 2 + 1) * From(2);
    constexpr From lower = static_cast<From>(L::min());
    if (value >= upper) return L::max();
    if (value <= lower) return L::min();
    return static_cast<To>(value);
}

}  // namespace yat
