// The toolbar module's per-thread state.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/base/keys.hpp"
#include "yat/core/native_event.hpp"
#include "yat/spec/toolbar.hpp"

namespace yat::core {

// An installed bar: a window's own (kind 0, node the window) or a toolbar scope's
// (any other kind, node the scope). Installed items carry their toolbar action id.
struct ToolbarBar {
    std::uint8_t kind = 0;
    NodeId node;
    std::vector<spec::ToolbarItem> items;
};

// Receives the events of the items that declared its id.
using ToolbarHandler = std::shared_ptr<const std::function<void(const ToolbarChange&)>>;

// The window a page's toolbar contributions belong to, provided as a context value
// by the window and page machinery: contributions made under it follow the window
// it names at each read.
struct ToolbarWindowCell {
    Guarded<NodeId> window;
};

// One contribution of toolbar items.
struct ToolbarSource {
    std::vector<spec::ToolbarItem> items;
    NodeId owner;  // the window it was made for
    std::uint64_t order = 0;  // its id
    std::shared_ptr<ToolbarWindowCell> window_cell;
    std::shared_ptr<const std::function<bool()>> visible_when;
    std::optional<NodeId> host;  // the toolbar scope whose content made it

    // The cell's window when it has one, else the owner.
    NodeId effective_window() const;
};

struct ToolbarKeyHash {
    std::size_t operator()(const std::pair<NodeId, std::string>& key) const noexcept {
        return std::hash<NodeId>{}(key.first) * 31 + std::hash<std::string>{}(key.second);
    }
};

struct ToolbarGroup {
    Guarded<std::vector<ToolbarBar>> toolbar_items;
    Guarded<std::unordered_map<std::uint64_t, ToolbarHandler>> toolbar_handlers;
    Guarded<std::map<std::uint64_t, ToolbarSource>> toolbar_contributions;  // by id: registration order
    // (window, item id) -> its toolbar action id, kept across rebuilds.
    Guarded<std::unordered_map<std::pair<NodeId, std::string>, std::uint64_t, ToolbarKeyHash>> toolbar_action_ids;
    // toolbar action id -> the action id the item declared.
    Guarded<std::unordered_map<std::uint64_t, std::uint64_t>> toolbar_action_aliases;
    Guarded<std::unordered_map<NodeId, std::vector<spec::ToolbarItem>>> window_toolbar_items;
    std::uint64_t next_toolbar_id = 1;
    std::optional<NodeId> building_window;  // the window being built
    bool toolbar_dirty = false;
    bool toolbar_rebuild_a = false;
    bool toolbar_rebuild_b = false;
};

}  // namespace yat::core
