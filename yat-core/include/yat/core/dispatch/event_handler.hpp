// Handlers on nodes: a piece's handler body, run under the owner scope that was
// current when it was attached.
//
// Each delivery gives the body its own copy of the event. Once the owner scope is
// disposed the handler does nothing, even while the native control still exists.
#pragma once

#include <functional>

#include "yat/core/tree/tree_types.hpp"

namespace yat::core {

using HandlerBody = std::function<void(NodeId, NativeEvent)>;
using OnceHandlerBody = std::move_only_function<void(NodeId, NativeEvent)>;

// Wraps `body` with the owner scope current now.
EventHandler make_event_handler(HandlerBody body);
// The same, for a body that runs at most once and is released after its run.
EventHandler make_once_event_handler(OnceHandlerBody body);

// Wraps `body` and appends it to `node`'s handlers (a node already removed is
// accepted; its handler never runs), then flushes as every tree access does: events
// that arrived while the tree was busy are dispatched and the deferred callbacks
// run before it returns. The handler is not called here. Attached twice, a body
// runs twice, in attachment order.
void attach_event_handler(NodeId node, HandlerBody body);
void attach_once_event_handler(NodeId node, OnceHandlerBody body);

}  // namespace yat::core
