// The backend's only ways to hand a `NativeEvent` to the core.
//
// `emit_native_event` gives the event to the sink the core installed with
// `set_event_sink`, at once; the sink is taken out of the backend's record before
// it runs, so a sink that leads to further emissions works, each nested event
// delivered inside the call that caused it. Without a sink (before launch, after
// shutdown, on a thread other than the UI thread) the event is dropped without a
// word. `post_native_event` delivers it on a later turn of the message loop, for
// callbacks that must not reach the core while a tree operation may be running.
#pragma once

#include <cstdint>

#include "yat/core/events/native_event.hpp"

namespace yat::winui {

// The target of an event that concerns no node.
inline constexpr std::uint64_t no_node = core::CoreEvent::untargeted;

void emit_native_event(std::uint64_t node, core::NativeEvent event);
void post_native_event(std::uint64_t node, core::NativeEvent event);

}  // namespace yat::winui
