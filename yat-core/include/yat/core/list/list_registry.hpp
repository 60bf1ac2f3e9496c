// The thread's registry of list nodes: each node's model and visible-row mapping
// (held weakly, so an entry ends with its list), and the reorder handlers of pieces
// that move their rows themselves. UI thread only.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "yat/base/keys.hpp"

namespace yat::core {

class ListModel;
class VisibleRows;

// A piece that reorders its rows itself: (from, to) → the landing row, or why not.
using ReorderHandler =
    std::shared_ptr<const std::function<std::expected<std::uint64_t, std::string>(std::uint64_t, std::uint64_t)>>;

struct RegisteredList {
    std::shared_ptr<ListModel> model;
    std::shared_ptr<VisibleRows> rows;  // none for a list without a mapping
};

// Stores the node's model and mapping, replacing an earlier entry. Entries whose
// model is gone are dropped first, so the table does not grow with every list
// ever built.
void register_list(NodeId node, const std::shared_ptr<ListModel>& model, const std::shared_ptr<VisibleRows>& rows);
inline void register_list_model(NodeId node, const std::shared_ptr<ListModel>& model) {
    register_list(node, model, nullptr);
}
// The node's entry while its model lives; empty otherwise.
RegisteredList registered_list(NodeId node);
std::shared_ptr<ListModel> list_model_for(NodeId node);
// The number of entries, live or not (for tests of the registry's growth).
std::size_t list_registry_size();

// Registers a piece's own reorder handler for a list node; answers the one it
// replaced.
ReorderHandler register_reorder_handler(NodeId node, ReorderHandler handler);
ReorderHandler list_handler_for(NodeId node);

// Drops the node's entry and reorder handler once the node is destroyed; what they
// held goes after the tables are released (it may call back into the core).
void forget_list_node(NodeId node);

}  // namespace yat::core
