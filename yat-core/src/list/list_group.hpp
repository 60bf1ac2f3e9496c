// The list registry of a thread's core record.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "yat/base/guarded.hpp"
#include "yat/base/keys.hpp"
#include "yat/core/tree_types.hpp"

namespace yat::core {

class VisibleRows;

// A list node's model and its visible-row mapping (none for an unmapped list).
// Both are weak: an entry whose model is gone counts as absent.
struct ListRegistration {
    std::weak_ptr<ListModel> model;
    std::weak_ptr<VisibleRows> rows;
};

// A piece that reorders its rows itself: (from, to) → the landing row, or why not.
using ReorderHandler =
    std::shared_ptr<const std::function<std::expected<std::uint64_t, std::string>(std::uint64_t, std::uint64_t)>>;

struct ListGroup {
    Guarded<std::unordered_map<NodeId, ListRegistration>> list_models;
    Guarded<std::unordered_map<NodeId, ReorderHandler>> list_handlers;
};

}  // namespace yat::core
