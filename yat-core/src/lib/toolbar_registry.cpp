/*
 * Keeps the toolbar records of the core runtime and answers lookups on them. Contributions are
 * stored by id and belong to a window or to a host node, and updates reach them through either.
 * Each pair of window and item id gets a lasting action id, and an alias can tie that id to the
 * action the item declared, which resolve_toolbar_action follows. Pruning and forgetting must keep
 * the id and alias tables in step.
 */
#include "yat/core/toolbar_registry.hpp"

#include <algorithm>

#include "yat/core/core_runtime.hpp"
#include "yat/core/menu.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::core {

namespace {

ToolbarGroup& toolbar() { return core_runtime().toolbar; }

constexpr std::string_view search_item_id = "yat::search";

// Kind 0 is a window's bar and is matched by the contribution's effective window. Other kinds are
// matched by host, so a contribution without a host never belongs to them.
bool belongs_to_bar(const ToolbarSource& source, ToolbarBarKey bar) {
    if (bar.kind != 0) return source.host && *source.host == bar.node;
    return source.effective_window() == bar.node;
}

}  // namespace

// The cell wins over the owner and is read on each call, so a contribution follows its cell to
// another window without being registered again.
NodeId ToolbarSource::effective_window() const { return window_cell ? *window_cell->window.read() : owner; }

ToolbarHandler set_action_handler(std::uint64_t action, ToolbarHandler handler) {
    auto handlers = toolbar().toolbar_handlers.write();
    // A missing action is first inserted with an empty handler, so the first call returns an empty
    // one. The old handler goes back to the caller and is not destroyed under the guard.
    return std::exchange((*handlers)[action], std::move(handler));
}

// Returns a copy, or null for an unknown action, so the handler can be called after the guard is
// released.
ToolbarHandler handler_for_action(std::uint64_t action) {
    auto handlers = toolbar().toolbar_handlers.read();
    auto it = handlers->find(action);
    return it == handlers->end() ? nullptr : it->second;
}

std::optional<std::pair<NodeId, std::string>> find_window_item_by_action(std::uint64_t action) {
    auto bars = toolbar().toolbar_items.read();
    for (const ToolbarBar& bar : *bars) {
        if (bar.kind != 0) continue;
        for (const auto& item : bar.items)
            if (item.action == action) return std::pair{bar.node, item.id};
    }
    return std::nullopt;
}

// Follows one alias step and returns an unknown id unchanged. With the single alias 7 to 3, both 7
// and 3 resolve to 3.
std::uint64_t resolve_toolbar_action(std::uint64_t action) {
    auto aliases = toolbar().toolbar_action_aliases.read();
    auto it = aliases->find(action);
    return it == aliases->end() ? action : it->second;
}

std::optional<ToolbarSource> register_toolbar_contribution(std::uint64_t id, std::vector<spec::ToolbarItem> items,
                                                           NodeId window,
                                                           std::shared_ptr<const std::function<bool()>> visible_when,
                                                           std::optional<NodeId> host) {
    // The window cell comes from the calling scope's context, so this has to run inside the scope
    // that provides it. The lookup is done before the write guard is taken.
    ToolbarSource source{std::move(items), window, id, reactive::use_context<ToolbarWindowCell>(),
                         std::move(visible_when), host};
    auto sources = toolbar().toolbar_contributions.write();
    std::optional<ToolbarSource> previous;
    // The old source is moved out before its slot is overwritten and is returned, so the caller
    // decides when it is released.
    if (auto it = sources->find(id); it != sources->end()) previous = std::move(it->second);
    (*sources)[id] = std::move(source);
    return previous;
}

// Only the items change; window, host and visibility condition stay. An unknown id gives nullopt,
// which differs from an empty list of old items.
std::optional<std::vector<spec::ToolbarItem>> replace_contribution_items(std::uint64_t id,
                                                                         std::vector<spec::ToolbarItem> items) {
    auto sources = toolbar().toolbar_contributions.write();
    auto it = sources->find(id);
    if (it == sources->end()) return std::nullopt;
    return std::exchange(it->second.items, std::move(items));
}

std::optional<std::vector<spec::ToolbarItem>> contribution_items(std::uint64_t id) {
    auto sources = toolbar().toolbar_contributions.read();
    auto it = sources->find(id);
    if (it == sources->end()) return std::nullopt;
    return it->second.items;
}

std::optional<std::vector<spec::ToolbarItem>> remove_contribution(std::uint64_t id) {
    std::optional<ToolbarSource> removed;  // its cell and handler are released with nothing held
    {
        auto sources = toolbar().toolbar_contributions.write();
        auto it = sources->find(id);
        if (it == sources->end()) return std::nullopt;
        removed = std::move(it->second);
        sources->erase(it);
    }
    // Only the items leave; the rest of the removed source is destroyed on return, after the block
    // has released the guard.
    return std::move(removed->items);
}

std::unordered_set<NodeId> contribution_windows() {
    std::unordered_set<NodeId> windows;
    for (const auto& [id, source] : *toolbar().toolbar_contributions.read()) windows.insert(source.effective_window());
    return windows;
}

// Has one element per contribution, so a window with two contributions appears twice, unlike in
// contribution_windows().
std::vector<NodeId> contribution_window_list() {
    std::vector<NodeId> windows;
    for (const auto& [id, source] : *toolbar().toolbar_contributions.read()) windows.push_back(source.effective_window());
    return windows;
}

std::optional<std::pair<ToolbarBarKey, std::string>> find_item_by_action(std::uint64_t action) {
    auto bars = toolbar().toolbar_items.read();
    // Two passes make window bars win over other kinds wherever they stand in the list. If a host
    // bar and a later window bar both show action 5, the window bar's item is returned.
    for (bool window_bars : {true, false})
        for (const ToolbarBar& bar : *bars) {
            if ((bar.kind == 0) != window_bars) continue;
            for (const auto& item : bar.items)
                if (item.action == action) return std::pair{ToolbarBarKey{bar.kind, bar.node}, item.id};
        }
    return std::nullopt;
}

// Applies the update to the first matching contribution only and then stops.
void update_contribution_for_bar(ToolbarBarKey bar, const spec::ToolbarUpdate& update) {
    auto sources = toolbar().toolbar_contributions.write();
    for (auto& [id, source] : *sources)
        if (belongs_to_bar(source, bar)) {
            spec::apply_toolbar_item_update(update, source.items);
            return;
        }
}

// Updates all contributions whose host equals the scope; an empty scope selects those without a
// host. The result is the window of the last one updated, or nullopt when none matched.
std::optional<NodeId> update_contributions_in_scope(std::optional<NodeId> scope, const spec::ToolbarUpdate& update) {
    std::optional<NodeId> window;
    auto sources = toolbar().toolbar_contributions.write();
    for (auto& [id, source] : *sources)
        if (source.host == scope) {
            spec::apply_toolbar_item_update(update, source.items);
            window = source.effective_window();
        }
    return window;
}

void update_window_items(NodeId window, const spec::ToolbarUpdate& update) {
    auto lists = toolbar().window_toolbar_items.write();
    if (auto it = lists->find(window); it != lists->end()) spec::apply_toolbar_item_update(update, it->second);
}

std::uint64_t action_id_for_item(NodeId window, const std::string& item_id) {
    auto ids = toolbar().toolbar_action_ids.write();
    // An existing id is kept, so an item has the same action id after a rebuild. A new id is drawn
    // only on insertion and replaces the 0 under the same guard.
    auto [it, inserted] = ids->try_emplace({window, item_id}, 0);
    if (inserted) it->second = next_action_id();
    return it->second;
}

void set_toolbar_action_alias(std::uint64_t toolbar_action, std::uint64_t declared) {
    (*toolbar().toolbar_action_aliases.write())[toolbar_action] = declared;
}

// Drops the aliases of this window's actions that are no longer shown. The ids stay, so an item
// that comes back gets its old id. The alias guard is taken before the id guard here and in
// forget_window_action_ids; keep the two orders the same.
void prune_action_aliases(NodeId window, const std::unordered_set<std::uint64_t>& shown) {
    auto aliases = toolbar().toolbar_action_aliases.write();
    auto ids = toolbar().toolbar_action_ids.read();
    for (const auto& [key, action] : *ids)
        if (key.first == window && !shown.contains(action)) aliases->erase(action);
}

void forget_window_action_ids(NodeId window) {
    auto aliases = toolbar().toolbar_action_aliases.write();
    auto ids = toolbar().toolbar_action_ids.write();
    // Each alias is erased while its id is still known, since the id table is the only link from a
    // window to its aliases. An item shown again later gets a new id.
    std::erase_if(*ids, [&](const auto& entry) {
        if (entry.first.first != window) return false;
        aliases->erase(entry.second);
        return true;
    });
}

void forget_window_items(NodeId window) {
    // Outlives the guard in the block below, so the items are destroyed with nothing held.
    std::vector<spec::ToolbarItem> dropped;
    {
        auto lists = toolbar().window_toolbar_items.write();
        if (auto it = lists->find(window); it != lists->end()) {
            dropped = std::move(it->second);
            lists->erase(it);
        }
    }
}

bool window_has_search_item(NodeId window) {
    auto bars = toolbar().toolbar_items.read();
    return std::ranges::any_of(*bars, [&](const ToolbarBar& bar) {
        return bar.kind == 0 && bar.node == window &&
               std::ranges::any_of(bar.items, [](const auto& item) { return item.id == search_item_id; });
    });
}

bool schedule_toolbar_rebuild(std::move_only_function<void()> rebuild) {
    // The caller gets the answer of defer_to_turn_end as a plain bool.
    return static_cast<bool>(reactive::defer_to_turn_end(std::move(rebuild)));
}

}  // namespace yat::core
