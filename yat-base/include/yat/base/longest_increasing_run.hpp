// The longest strictly increasing run of a sequence: the part of a reordered
// sequence that can stay in place, which keyed diffs (list rows, toolbar items)
// keep while they move, insert or remove the rest. Patience sorting, O(n log n).
// The trap: among runs of equal length, which one comes back is fixed but not
// chosen; callers must not rely on it beyond its length and order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace yat {

// Positions into `values` of a longest strictly increasing subsequence, ascending.
std::vector<std::size_t> longest_increasing_run(std::span<const std::uint64_t> values);

}  // namespace yat
