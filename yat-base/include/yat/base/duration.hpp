// A span of time as whole seconds and nanoseconds: the one duration type of the
// frame clock, timers, time-outs and retry waits.
//
// Both parts are unsigned and `nanoseconds` stays below one billion, so every
// value from zero to about 585 billion years is exact. Sums saturate at `max()`,
// which callers use to mean "no limit"; converting to `std::chrono` saturates at
// the target's largest value instead of wrapping.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>

namespace yat {

struct Duration {
    std::uint64_t seconds = 0;
    std::uint32_t nanoseconds = 0;  // below 1,000,000,000

    static constexpr std::uint32_t nanos_per_second = 1'000'000'000;

    static constexpr Duration max() noexcept { return {UINT64_MAX, nanos_per_second - 1}; }
    static constexpr Duration from_seconds(std::uint64_t s) noexcept { return {s, 0}; }
    static constexpr Duration from_millis(std::uint64_t ms) noexcept {
        return {ms / 1000, static_cast<std::uint32_t>(ms % 1000 * 1'000'000)};
    }
    // Negative spans become zero.
    template <class Rep, class Period>
    static constexpr Duration from_chrono(std::chrono::duration<Rep, Period> d) noexcept {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
        if (ns <= 0) return {};
        return {static_cast<std::uint64_t>(ns / nanos_per_second), static_cast<std::uint32_t>(ns % nanos_per_second)};
    }

    // Saturates at `std::chrono::nanoseconds::max()` (about 292 years).
    constexpr std::chrono::nanoseconds to_nanoseconds() const noexcept {
        constexpr std::uint64_t max_seconds = INT64_MAX / nanos_per_second;
        if (seconds > max_seconds) return std::chrono::nanoseconds::max();
        const std::uint64_t whole = seconds * nanos_per_second;
        if (whole > static_cast<std::uint64_t>(INT64_MAX) - nanoseconds) return std::chrono::nanoseconds::max();
        return std::chrono::nanoseconds(static_cast<std::int64_t>(whole + nanoseconds));
    }

    constexpr bool is_zero() const noexcept { return seconds == 0 && nanoseconds == 0; }

    friend constexpr bool operator==(const Duration&, const Duration&) = default;
    friend constexpr auto operator<=>(const Duration&, const Duration&) = default;
};

// `a + b`, or `Duration::max()` when the sum does not fit.
constexpr Duration saturating_add(Duration a, Duration b) noexcept {
    std::uint32_t nanos = a.nanoseconds + b.nanoseconds;
    std::uint64_t carry = 0;
    if (nanos >= Duration::nanos_per_second) {
        nanos -= Duration::nanos_per_second;
        carry = 1;
    }
    if (a.seconds > UINT64_MAX - b.seconds || a.seconds + b.seconds > UINT64_MAX - carry) return Duration::max();
    return {a.seconds + b.seconds + carry, nanos};
}

// `a - b`, or zero when `b` is later.
constexpr Duration saturating_sub(Duration a, Duration b) noexcept {
    if (a <= b) return {};
    std::uint64_t seconds = a.seconds - b.seconds;
    std::uint32_t nanos = a.nanoseconds;
    if (nanos < b.nanoseconds) {
        --seconds;
        nanos += Duration::nanos_per_second;
    }
    return {seconds, nanos - b.nanoseconds};
}

}  // namespace yat
