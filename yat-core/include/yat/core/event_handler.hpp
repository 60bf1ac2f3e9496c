// Handlers on nodes: a piece's handler body, run under the owner scope that was
// current when it was attached.
//
// Each delivery gives the body its own copy of the event. Once the owner scope is
// disposed the handler does nothing, even while the native control still exists.
#pragma once

#include <functional>

#include "yat/core/tree_types.hpp"

namespace yat::core {

using HandlerBody = std::function<void(NodeId, NativeEvent)>;
using OnceHandlerBody = std::move_only_function<void(NodeId, NativeEvent)>;

// Wraps `body` with the owner scope current now.
EventHandler make_event_handler(HandlerBody body);
// The same, for a body that runs at most once and is released after its run.
EventHandler make_once_event_handler(OnceHandlerBody body);

// Wraps `body` and registers it on `node` (without a flush: builders attach
// several and flush once).
void attach_event_handler(NodeId node, HandlerBody body);
void attach_once_event_handler(NodeId node, OnceHandlerBody body);

}  // namespace yat::core
