// The collection steps of navigation: removing a registration from a host list,
// picking hosts by index, and ordering back handlers by their depth in the tree.
// Each keeps, drops and orders exactly as stated; none keeps state. UI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "yat/core/nav/nav_registry.hpp"

namespace yat::core {

class TreeHost;

// Removes every entry of the id, the others closing up in order, and answers the
// removed entries, for the caller to release once it holds nothing.
template <class Record>
HostEntries<Record> remove_host_entries(HostEntries<Record>& entries, std::uint64_t id) {
    HostEntries<Record> kept, removed;
    for (auto& entry : entries) (entry.first == id ? removed : kept).push_back(std::move(entry));
    entries = std::move(kept);
    return removed;
}

// Shared copies of the hosts at the indices, in index-list order. An index
// beyond the list is a programming error.
NavHosts hosts_at_indices(const NavHosts& hosts, std::span<const std::size_t> indices);

// Per handler, the number of ancestors of its node (0 for a root).
std::vector<std::size_t> nav_host_depths(const BackHandlers& handlers, TreeHost& tree);

// (depth, handler) pairs, as many as the shorter list holds.
std::vector<std::pair<std::size_t, std::shared_ptr<const BackHandler>>> pair_depths_with_hosts(
    std::vector<std::size_t> depths, BackHandlers handlers);

}  // namespace yat::core
