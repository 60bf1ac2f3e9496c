/*
 * Wraps handler bodies so that they run under the reactive scope that was current when they were
 * made, not the one current when the event arrives. A handler called after that scope has died
 * does nothing.
 */
#include "yat/core/dispatch/event_handler.hpp"

#include <memory>
#include <optional>

#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::core {

EventHandler make_event_handler(HandlerBody body) {
    const ScopeKey owner = reactive::current_owner();
    return std::make_shared<const EventHandlerFn>(
        [owner, body = std::move(body)](NodeId target, NativeEvent event) {
            if (!reactive::scope_is_alive(owner)) return;
            reactive::with_owner(owner, [&] { body(target, std::move(event)); });
        });
}

EventHandler make_once_event_handler(OnceHandlerBody body) {
    const ScopeKey owner = reactive::current_owner();
    // The slot is shared because the handler is a const function object: its captured pointer
    // cannot change, but what it points to can be emptied.
    auto slot = std::make_shared<std::optional<OnceHandlerBody>>(std::move(body));
    return std::make_shared<const EventHandlerFn>(
        [owner, slot](NodeId target, NativeEvent event) {
            if (!*slot || !reactive::scope_is_alive(owner)) return;
            // The body is taken out before it runs, so an event arriving during the run finds the
            // slot empty.
            OnceHandlerBody run = std::move(**slot);
            slot->reset();
            reactive::with_owner(owner, [&] { run(target, std::move(event)); });
        });
}

void attach_event_handler(NodeId node, HandlerBody body) {
    auto handler = make_event_handler(std::move(body));
    with_tree([&](TreeHost& tree) { tree.add_event_handler(node, std::move(handler)); });
}

void attach_once_event_handler(NodeId node, OnceHandlerBody body) {
    auto handler = make_once_event_handler(std::move(body));
    with_tree([&](TreeHost& tree) { tree.add_event_handler(node, std::move(handler)); });
}

}  // namespace yat::core
