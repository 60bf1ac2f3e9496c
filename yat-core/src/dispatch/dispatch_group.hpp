// The dispatcher's state in the core record: the event queue, the observer and
// the dispatch flags.
//
// Events wait in `events` until `dispatch_events` takes them; an event posted
// while the tree is borrowed sets `flush_pending`, and the access holding the tree
// dispatches when it lets go.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_set>

#include "yat/base/guarded.hpp"
#include "yat/base/keys.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/events/native_event.hpp"

namespace yat::core {

struct DispatchGroup {
    Guarded<std::deque<CoreEvent>> events;
    Guarded<std::shared_ptr<const EventObserver>> event_observer;
    std::uint64_t dispatch_passes = 0;  // outer passes of the dispatcher
    std::optional<NodeId> focused;      // the node that last reported gaining focus
    bool flush_pending = false;
    bool dispatching = false;
    // A person's input is being handled (person_input.hpp).
    bool person_input = false;
    // Text fields in secure entry: what the observer sees of their texts is masked.
    Guarded<std::unordered_set<NodeId>> secure_entry;
};

DispatchGroup& dispatch_group();

}  // namespace yat::core
