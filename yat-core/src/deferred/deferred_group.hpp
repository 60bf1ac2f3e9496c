// The deferred callbacks in the core record: work that waits until the tree is
// free.
#pragma once

#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/core/deferred/deferred.hpp"

namespace yat::core {

struct DeferredGroup {
    Guarded<std::vector<DeferredCallback>> deferred;
};

DeferredGroup& deferred_group();

}  // namespace yat::core
