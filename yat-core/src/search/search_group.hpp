// The search-field module's state in the core record: which search field belongs
// to which window.
#pragma once

#include <utility>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/base/keys.hpp"

namespace yat::core {

struct SearchGroup {
    // (window root, search field), registration order; a field at most once.
    Guarded<std::vector<std::pair<NodeId, NodeId>>> search_fields;
};

SearchGroup& search_group();

}  // namespace yat::core
