/*
 * Bounds-checked picks from host snapshots, and the nesting depths that rank back handlers, taken
 * from the tree's parent links.
 */
#include "yat/core/nav/nav_collections.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "yat/base/panic.hpp"
#include "yat/core/tree/tree_host.hpp"

namespace yat::core {

NavHosts hosts_at_indices(const NavHosts& hosts, std::span<const std::size_t> indices) {
    NavHosts picked;
    picked.reserve(indices.size());
    for (std::size_t index : indices) {
        // An index equal to the size already panics: with three hosts, 2 is the last index
        // accepted.
        if (index >= hosts.size())
            panic(fmt::format("index out of bounds: the len is {} but the index is {}", hosts.size(), index));
        picked.push_back(hosts[index]);
    }
    return picked;
}

std::vector<std::size_t> nav_host_depths(const BackHandlers& handlers, TreeHost& tree) {
    std::vector<std::size_t> depths;
    depths.reserve(handlers.size());
    for (const auto& handler : handlers) {
        std::size_t depth = 0;
        // Counts ancestors, so a handler on a node without a parent gets 0 and one two levels
        // below it gets 2.
        for (auto node = tree.parent(handler->node); node; node = tree.parent(*node)) ++depth;
        depths.push_back(depth);
    }
    return depths;
}

std::vector<std::pair<std::size_t, std::shared_ptr<const BackHandler>>> pair_depths_with_hosts(
    std::vector<std::size_t> depths, BackHandlers handlers) {
    // The shorter list decides, so surplus entries are dropped rather than read out of bounds.
    const std::size_t count = std::min(depths.size(), handlers.size());
    std::vector<std::pair<std::size_t, std::shared_ptr<const BackHandler>>> pairs;
    pairs.reserve(count);
    for (std::size_t i = 0; i < count; ++i) pairs.emplace_back(depths[i], std::move(handlers[i]));
    return pairs;
}

}  // namespace yat::core
