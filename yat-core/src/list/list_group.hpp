// The list module's state in the core record: the list registry.
#pragma once

#include <memory>
#include <unordered_map>

#include "yat/base/guarded.hpp"
#include "yat/base/keys.hpp"
#include "yat/core/list/list_registry.hpp"

namespace yat::core {

class VisibleRows;

// A list node's model and its visible-row mapping (none for an unmapped list).
// Both are weak: an entry whose model is gone counts as absent.
struct ListRegistration {
    std::weak_ptr<ListModel> model;
    std::weak_ptr<VisibleRows> rows;
};

struct ListGroup {
    Guarded<std::unordered_map<NodeId, ListRegistration>> list_models;
    Guarded<std::unordered_map<NodeId, ReorderHandler>> list_handlers;
};

ListGroup& list_group();

}  // namespace yat::core
