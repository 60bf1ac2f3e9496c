// What the tree asks of the runtimes around it while it changes nodes. None of
// these takes the tree again, so they may run inside a tree operation.
#pragma once

#include <cstdint>

#include "yat/base/keys.hpp"

namespace yat::core::services {

ScopeKey root_scope();
void dispose_scope(ScopeKey scope);
// Drops the core runtime's per-node records of a destroyed node (gesture state
// among them).
void forget_node(NodeId node);
bool locale_is_rtl();

}  // namespace yat::core::services
