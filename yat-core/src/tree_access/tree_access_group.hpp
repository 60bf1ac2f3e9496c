// The tree access module's state in the core record: the tree slot.
//
// Only `with_tree` and the runtime's own entry points touch the slot, always
// exclusively.
#pragma once

#include <memory>

#include "yat/base/guarded.hpp"
#include "yat/core/tree/tree_host.hpp"

namespace yat::core {

struct TreeAccessGroup {
    TreeAccessGroup() = default;
    TreeAccessGroup(const TreeAccessGroup&) = delete;
    TreeAccessGroup& operator=(const TreeAccessGroup&) = delete;
    // The installed tree outlives the record: teardown at thread exit leaves it in
    // place (its destructor could reach the destroyed record).
    ~TreeAccessGroup() {
        if (!tree.is_borrowed()) (void)tree.write()->release();
    }

    Guarded<std::unique_ptr<TreeHost>> tree;
};

TreeAccessGroup& tree_access_group();

}  // namespace yat::core
