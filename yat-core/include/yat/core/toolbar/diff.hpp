// A window's bar from its items, and the difference the native bar is sent.
//
// The native bar is never rebuilt wholesale: the items that kept their shape and
// their relative order (the longest such run) stay where they are, the others are
// removed and inserted, and the kept ones get only the fields that changed. An
// item's shape is everything but its state (label, tooltip, enabled, checked,
// search text, placeholder and suggestions, selected segment): a change of shape
// replaces the native control, a change of state updates it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "yat/core/tree/tree_types.hpp"

namespace yat::core {

// Where a placement sorts: 1 first, then 2, then the default 0, then 3, then 4
// and 5 together.
std::uint8_t toolbar_placement_rank(std::uint8_t placement) noexcept;
// The items stable-sorted by placement rank, with every later item of a repeated
// id dropped (a warning names it).
std::vector<spec::ToolbarItem> arrange_toolbar_items(std::vector<spec::ToolbarItem> items);
// Equal apart from state.
bool same_toolbar_shape(const spec::ToolbarItem& a, const spec::ToolbarItem& b);

struct ToolbarDiff {
    std::vector<ToolbarChange> changes;       // removals in old order, then insertions in new order
    std::vector<spec::ToolbarUpdate> updates;  // field updates of the kept items, in new order
};
// What turns the native bar showing `old_items` into `new_items`. Both lists have
// unique ids (a rebuild's bars have).
ToolbarDiff diff_toolbar(std::span<const spec::ToolbarItem> old_items, std::span<const spec::ToolbarItem> new_items);

}  // namespace yat::core
