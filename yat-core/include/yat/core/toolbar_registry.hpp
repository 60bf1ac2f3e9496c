// The toolbar module's state operations: installed bars, item handlers,
// contributions, the stable toolbar action ids of installed items and their
// aliases to the declared action ids, and each window's item list.
//
// Each operation holds its field only for its own length and answers copies or
// new references, so callers call handlers with nothing held. Toolbar action ids
// and item handler ids come from the menu module's counter (one id space with menu
// commands). UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "yat/core/state/toolbar_group.hpp"

namespace yat::core {

// A bar: its kind (0 a window's own) and node.
struct ToolbarBarKey {
    std::uint8_t kind = 0;
    NodeId node;
    friend bool operator==(const ToolbarBarKey&, const ToolbarBarKey&) = default;
};

ToolbarHandler set_action_handler(std::uint64_t action, ToolbarHandler handler);
ToolbarHandler handler_for_action(std::uint64_t action);
// The window and item id of the first item of a window bar with the action id.
std::optional<std::pair<NodeId, std::string>> find_window_item_by_action(std::uint64_t action);
// The declared action id behind a toolbar action id; the id itself without alias.
std::uint64_t resolve_toolbar_action(std::uint64_t action);

// Records a contribution; made under a toolbar window cell, it follows the cell.
// Answers the record it replaced.
std::optional<ToolbarSource> register_toolbar_contribution(
    std::uint64_t id, std::vector<spec::ToolbarItem> items, NodeId window,
    std::shared_ptr<const std::function<bool()>> visible_when = nullptr, std::optional<NodeId> host = std::nullopt);
// Swaps in new items for a registered id; for any other id the items are dropped.
std::optional<std::vector<spec::ToolbarItem>> replace_contribution_items(std::uint64_t id,
                                                                         std::vector<spec::ToolbarItem> items);
std::optional<std::vector<spec::ToolbarItem>> contribution_items(std::uint64_t id);
std::optional<std::vector<spec::ToolbarItem>> remove_contribution(std::uint64_t id);
std::unordered_set<NodeId> contribution_windows();
// One window per contribution, repeats kept, in registration order.
std::vector<NodeId> contribution_window_list();

// Window bars first, then scope bars.
std::optional<std::pair<ToolbarBarKey, std::string>> find_item_by_action(std::uint64_t action);
// Applies the update to the first contribution that belongs to the bar.
void update_contribution_for_bar(ToolbarBarKey bar, const spec::ToolbarUpdate& update);
// Applies the update to every contribution of the scope; answers the effective
// window of the last one, none when none matched.
std::optional<NodeId> update_contributions_in_scope(std::optional<NodeId> scope, const spec::ToolbarUpdate& update);
void update_window_items(NodeId window, const spec::ToolbarUpdate& update);

// The toolbar action id of a window's item: kept for the pair, else new (never 0).
std::uint64_t action_id_for_item(NodeId window, const std::string& item_id);
// Records that the toolbar action id carries out the declared one.
void set_toolbar_action_alias(std::uint64_t toolbar_action, std::uint64_t declared);
// Drops the aliases of the window's toolbar action ids that are not shown.
void prune_action_aliases(NodeId window, const std::unordered_set<std::uint64_t>& shown);
void forget_window_action_ids(NodeId window);
void forget_window_items(NodeId window);
bool window_has_search_item(NodeId window);

// Inside a reactive batch or drain, queues the rebuild for the end of the turn and
// answers false; otherwise answers true and the caller rebuilds at once.
bool schedule_toolbar_rebuild(std::move_only_function<void()> rebuild);

}  // namespace yat::core
