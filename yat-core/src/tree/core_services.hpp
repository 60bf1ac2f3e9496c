// What the tree asks of the runtimes around it while it changes nodes. None of
// these takes the tree again, so they may run inside a tree operation.
#pragma once

#include <cstdint>

#include <optional>

#include "yat/base/keys.hpp"
#include "yat/core/tree/tree_types.hpp"

namespace yat::core::services {

ScopeKey root_scope();
void dispose_scope(ScopeKey scope);
// A new scope under the current owner, for a row cell's node.
ScopeKey create_child_scope();
// Drops every record the core runtime keeps for a destroyed node: its gesture
// state, frame callbacks, list model and reorder handler, secure entry, focus,
// the pairs naming it as their second node and a window's ambient values. A
// module that adds a per-node table forgets its entries here.
void forget_node(NodeId node);
bool locale_is_rtl();
// Keeps the event observer off a text field's input while it takes a password.
void mark_secure_entry(NodeId node, bool secure);
// Whether animations are off (the tree's last report or the process override).
bool reduced_motion_active();
// The core's ambient transition, when one is set.
std::optional<Transition> ambient_transition();
// The windows module's active (key) window, or none.
std::optional<NodeId> active_window_root();
// Posts a size event (kind 32) to a node whose frame changed.
void post_size_event(NodeId node, double width, double height);

}  // namespace yat::core::services
