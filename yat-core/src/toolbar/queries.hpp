// The fixed queries over the toolbar tables that the rebuild, the clean-up of a
// closed window and automation are made of.
//
// Each takes the table it reads (the caller holds its borrow) and answers copies,
// so nothing here touches the thread's state. Sources are keyed by their
// registration order, so "registry order" below is registration order.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "toolbar/toolbar_group.hpp"
#include "yat/core/tree/tree_types.hpp"

namespace yat::core {

// The items of one visible source, with its order key.
using ScopeItems = std::pair<std::uint64_t, std::vector<spec::ToolbarItem>>;
using ToolbarSources = std::map<std::uint64_t, ToolbarSource>;

// The window of every bar with a window host, in bar order, repeats kept.
std::vector<NodeId> published_bar_windows(std::span<const ToolbarBar> bars);
// The effective window of every source, in registry order, repeats kept.
std::vector<NodeId> scope_windows(const ToolbarSources& sources);
// The items of every source whose effective window is `window` and whose
// predicate (evaluated untracked) is absent or true, in registry order, unsorted.
std::vector<ScopeItems> scope_items_for_window(const ToolbarSources& sources, NodeId window);
// The item lists one after another.
std::vector<spec::ToolbarItem> concat_scope_items(std::vector<ScopeItems> lists);
// A `RemoveItem` for every item of the previous bar that no kept new item stays
// on, in previous order. `kept` indexes the new bar; `old_positions[k]` is the
// previous index of new item k. A kept index outside `old_positions` is a
// programming error.
std::vector<ToolbarChange> toolbar_removals(std::span<const spec::ToolbarItem> previous,
                                            std::span<const std::size_t> kept,
                                            std::span<const std::optional<std::size_t>> old_positions);
// Drops the window-host bars of `window`; the others keep their order.
void forget_published_bar(std::vector<ToolbarBar>& bars, NodeId window);
// Copies of the items of every bar, bar by bar.
std::vector<spec::ToolbarItem> all_published_items(std::span<const ToolbarBar> bars);

}  // namespace yat::core
