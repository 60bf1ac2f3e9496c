// Native events into the core: posting, the event queue and the dispatcher.
//
// Events enter in one place (`native_event_in` from the backend, `post_event` from
// the core's own producers), are shown to the installed observer, wait in the
// thread's queue and are handled by one dispatcher that runs whenever the tree is
// free. The dispatcher handles the global events itself, routes node events to
// the handlers registered on their nodes, then lets the reactive runtime re-run
// its effects, and loops while new events arrived.
//
// Nothing is dispatched while the tree is borrowed: posting then only marks a
// flush, and the access holding the tree dispatches as it lets go. A nested
// dispatch (from a handler or an effect) returns at once; the running dispatcher
// picks the work up. A failing handler is contained: the warning is logged, the
// waiting events are dropped, the reactive runtime is reset, and the next posted
// event starts a fresh dispatch.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "yat/base/keys.hpp"
#include "yat/core/events/native_event.hpp"

namespace yat::core {

// Told of every posted event, before it is queued: (target, event).
using EventObserver = std::function<void(std::uint64_t, const NativeEvent&)>;

// Target: a node's 64-bit form, or `CoreEvent::untargeted`.
void post_event(std::uint64_t target, NativeEvent event);
inline void post_event(NodeId target, NativeEvent event) { post_event(target.bits(), std::move(event)); }
// The backend's event sink: maps list rows, then posts.
void native_event_in(std::uint64_t target, NativeEvent event);

// Runs the dispatcher unless it is running already.
void dispatch_events();
// Makes the access that holds the tree dispatch when it ends.
void request_flush();
// Runs the dispatcher when a flush was requested, clearing the request; called
// when an access lets the tree go.
void dispatch_requested_flush();
// Delivers one event to the handlers of its node (the first window's root for an
// untargeted event), after gesture retargeting.
void deliver_event(std::uint64_t target, NativeEvent event);

// The observer (recorder, action log) sees every posted event once, before it is
// queued; it cannot change or withhold it. Replaces any previous observer.
void install_event_observer(EventObserver observer);
void remove_event_observer();

// Text fields in secure entry: the observer is shown a fixed mask in place of
// their typed texts; handlers still get the real event.
void mark_secure_entry(NodeId node, bool secure);
bool in_secure_entry(NodeId node);
inline constexpr const char* secure_text_mask = "********";

// Queue access for the core's own producers.
void queue_push(CoreEvent event);
void queue_extend(std::vector<CoreEvent> events);
// Takes the first waiting focus-gained event addressed to a node other than `node`.
std::optional<CoreEvent> take_waiting_focus_gain(NodeId node);

// ---- Dispatch bookkeeping -------------------------------------------------------------

// Outer passes the dispatcher has made on this thread; the automation engine
// compares two readings to learn whether dispatching ran in between.
std::uint64_t dispatch_generation();
// The node that last reported gaining focus.
std::optional<NodeId> focused_node();
// Records a node's focus report: gaining makes it the focused node; losing clears
// it only when it is the focused node. Called by the tree.
void record_focus(NodeId node, bool focused);
// Clears the dispatcher's running flag after a contained failure.
void clear_dispatching();

}  // namespace yat::core
