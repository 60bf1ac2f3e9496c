// Per-node size callbacks of the layout module.
//
// A decorator that needs to know its node's size registers a callback here. After
// the layout pass gives a node a frame that differs from its previous one by more
// than 0.25 in any component, the tree calls the node's callback with the new width
// and height and applies the props update it answers to the node's native view.
//
// The map is per thread (the layout module's own record), UI thread only. The tree
// takes a shared copy of a callback out of the map before calling it, so a
// callback may register or clear callbacks. Changing the map from inside a borrow
// of it is the standard borrow failure.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "yat/base/keys.hpp"
#include "yat/core/tree/props.hpp"

namespace yat::core {

// Answers a props update for the node's native view (decoded by the tree for the
// node's kind), or none.
using SizeCallback = std::function<std::optional<BoxedProps>(double width, double height)>;
using SharedSizeCallback = std::shared_ptr<const SizeCallback>;

// Replaces (and drops) a callback registered for the node before.
void set_node_layout(NodeId node, SharedSizeCallback callback);
// Removes the node's callback, if any; the registering decorator runs it when its
// node goes away.
void clear_node_layout(NodeId node);
// A shared copy of the node's callback; nothing when none is registered.
SharedSizeCallback node_size_callback(NodeId node);

}  // namespace yat::core
