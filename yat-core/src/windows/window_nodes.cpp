// For each node, the window root it was registered for; the last registration wins.
#include "yat/core/automation/element_lookup.hpp"

#include "windows/window_group.hpp"

namespace yat::core {

void register_window_node(NodeId node, NodeId window_root) {
    auto pairs = window_node_group().node_pairs.write();
    std::erase_if(*pairs, [&](const auto& entry) { return entry.second == node; });
    pairs->emplace_back(window_root, node);
}

std::optional<NodeId> window_node(NodeId window_root) {
    auto pairs = window_node_group().node_pairs.read();
    for (auto it = pairs->rbegin(); it != pairs->rend(); ++it)
        if (it->first == window_root) return it->second;
    return std::nullopt;
}

void remove_window_node(NodeId node) {
    std::erase_if(*window_node_group().node_pairs.write(), [&](const auto& entry) { return entry.second == node; });
}

}  // namespace yat::core
