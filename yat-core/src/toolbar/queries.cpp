#include "toolbar/queries.hpp"

#include <fmt/format.h>

#include "yat/base/panic.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::core {

NodeId ToolbarSource::effective_window() const { return window_cell ? *window_cell->window.read() : owner; }

std::vector<NodeId> published_bar_windows(std::span<const ToolbarBar> bars) {
    std::vector<NodeId> windows;
    for (const ToolbarBar& bar : bars)
        if (bar.host.kind == ToolbarHost::Kind::Window) windows.push_back(bar.host.node);
    return windows;
}

std::vector<NodeId> scope_windows(const ToolbarSources& sources) {
    std::vector<NodeId> windows;
    windows.reserve(sources.size());
    for (const auto& [key, source] : sources) windows.push_back(source.effective_window());
    return windows;
}

std::vector<ScopeItems> scope_items_for_window(const ToolbarSources& sources, NodeId window) {
    std::vector<ScopeItems> lists;
    for (const auto& [key, source] : sources) {
        if (source.effective_window() != window) continue;
        // Untracked: a rebuild run from an effect must not subscribe it to what the
        // predicate reads.
        if (source.visible_when && !reactive::untrack([&] { return (*source.visible_when)(); })) continue;
        lists.emplace_back(source.order, source.items);
    }
    return lists;
}

std::vector<spec::ToolbarItem> concat_scope_items(std::vector<ScopeItems> lists) {
    std::vector<spec::ToolbarItem> items;
    for (auto& [order, list] : lists) std::ranges::move(list, std::back_inserter(items));
    return items;
}

std::vector<ToolbarChange> toolbar_removals(std::span<const spec::ToolbarItem> previous,
                                            std::span<const std::size_t> kept,
                                            std::span<const std::optional<std::size_t>> old_positions) {
    std::vector<bool> stays(previous.size(), false);
    for (std::size_t k : kept) {
        if (k >= old_positions.size())
            panic(fmt::format("kept index {} outside the {} old positions", k, old_positions.size()));
        if (const auto& old = old_positions[k]; old && *old < stays.size()) stays[*old] = true;
    }
    std::vector<ToolbarChange> removals;
    for (std::size_t i = 0; i < previous.size(); ++i)
        if (!stays[i]) removals.push_back({ToolbarChange::RemoveItem{previous[i].id}});
    return removals;
}

void forget_published_bar(std::vector<ToolbarBar>& bars, NodeId window) {
    std::erase_if(bars, [&](const ToolbarBar& bar) { return bar.host == ToolbarHost::window(window); });
}

std::vector<spec::ToolbarItem> all_published_items(std::span<const ToolbarBar> bars) {
    std::vector<spec::ToolbarItem> items;
    for (const ToolbarBar& bar : bars) items.insert(items.end(), bar.items.begin(), bar.items.end());
    return items;
}

}  // namespace yat::core
