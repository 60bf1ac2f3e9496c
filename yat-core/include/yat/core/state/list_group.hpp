// The list model registry of a thread's core record.
#pragma once

#include <memory>
#include <unordered_map>

#include "yat/base/guarded.hpp"
#include "yat/base/keys.hpp"
#include "yat/core/tree_types.hpp"

namespace yat::core {

struct ListGroup {
    // A list node's model; an entry whose model is gone yields nothing.
    Guarded<std::unordered_map<NodeId, std::weak_ptr<ListModel>>> list_models;
};

}  // namespace yat::core
