// Memory sizes: a count of bytes given as a whole number or as a text with a unit
// ("500MB", "1.5 GiB", "512MiB"), the threshold of the `memory_usage` step.
//
// A text is a number, optionally with a point and fraction digits, then a unit:
// b, k/kb, m/mb, g/gb, t/tb (powers of 1000) or kib, mib, gib, tib (powers of
// 1024), in any ASCII letter case, with White_Space allowed around either part.
// The result must be a whole number of bytes within 64 bits; the arithmetic is
// exact, so "1.5KB" is 1500 while "1.5" (a byte and a half) is refused.
//
// Trap: "k" is always 1000; only the three-letter units are powers of 1024.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace yat::script_protocol {

// The byte count a text names, or none when it names no whole byte count.
std::optional<std::uint64_t> parse_memory_size(std::string_view text);

}  // namespace yat::script_protocol
