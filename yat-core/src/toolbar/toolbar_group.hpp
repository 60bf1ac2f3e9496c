// The toolbar module's state in the core record, and the tables it is made of.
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
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/spec/toolbar.hpp"

namespace yat::core {

// One frame of the scope stack: contributions built inside it are hosted by
// `node`, attributed to `owner`, shown while `visible_when` holds, and read
// `placement` as their scope placement.
struct ToolbarScope {
    NodeId node;
    NodeId owner;
    ToolbarPredicate visible_when;
    std::uint8_t placement = 0;
};

// What a host's bar holds after the last rebuild; items carry native keys in
// `action`. Rebuilds write window hosts only.
struct ToolbarBar {
    ToolbarHost host;
    std::vector<spec::ToolbarItem> items;
};

// The window a page's toolbar contributions belong to, provided as a context value
// by the window and page machinery: sources registered under it follow the window
// it names at each read.
struct ToolbarWindowCell {
    Guarded<NodeId> window;
};

// One registered contribution of toolbar items.
struct ToolbarSource {
    std::vector<spec::ToolbarItem> items;
    NodeId owner;             // the innermost scope's owner at registration, else the current window
    std::uint64_t order = 0;  // its key: registration order
    std::shared_ptr<ToolbarWindowCell> window_cell;
    ToolbarPredicate visible_when;
    ToolbarHost host;

    // The cell's window when it has one, else the owner.
    NodeId effective_window() const;
};

// (window, item path) -> native key; an item's path is its id, a menu entry's the
// path of its menu followed by "/" and its index.
struct ToolbarKeyHash {
    std::size_t operator()(const std::pair<NodeId, std::string>& key) const noexcept {
        return std::hash<NodeId>{}(key.first) * 31 + std::hash<std::string>{}(key.second);
    }
};
using ToolbarNativeKeys = std::unordered_map<std::pair<NodeId, std::string>, std::uint64_t, ToolbarKeyHash>;

struct ToolbarGroup {
    Guarded<std::vector<ToolbarBar>> toolbar_items;  // the bars, in creation order
    Guarded<std::vector<ToolbarScope>> toolbar_scopes;  // innermost last
    Guarded<std::unordered_map<std::uint64_t, ToolbarHandler>> toolbar_handlers;
    // The sources by key, so iteration is registration order.
    Guarded<std::map<std::uint64_t, ToolbarSource>> toolbar_contributions;
    // Native keys survive rebuilds, so an item that comes back gets its old key.
    Guarded<ToolbarNativeKeys> toolbar_action_ids;
    // Native key -> the action it stands for; pruned at every rebuild.
    Guarded<std::unordered_map<std::uint64_t, std::uint64_t>> toolbar_action_aliases;
    // What the native host is known to show for each window.
    Guarded<std::unordered_map<NodeId, std::vector<spec::ToolbarItem>>> window_toolbar_items;
    std::uint64_t next_toolbar_id = 1;  // the next source key
    bool toolbar_dirty = false;      // a rebuild is requested and not yet started
    bool toolbar_rebuild_a = false;  // a rebuild is running
    bool toolbar_rebuild_b = false;  // a rebuild was requested while one was running
};

ToolbarGroup& toolbar_group();

}  // namespace yat::core
