// The tree slot, the event queue and the dispatch flags of a thread's core record.
//
// Only `with_tree` and the runtime's own entry points touch the tree slot, always
// exclusively. Events wait in `events` until `dispatch_events` takes them; an
// event posted while the tree is borrowed sets `flush_pending`, and the access
// holding the tree dispatches when it lets go.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/base/keys.hpp"
#include "yat/core/deferred.hpp"
#include "yat/core/native_event.hpp"
#include "yat/core/tree_host.hpp"

namespace yat::core {

// Told of every posted event, before it is queued: (target, event).
using EventObserver = std::function<void(std::uint64_t, const NativeEvent&)>;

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
    Guarded<std::deque<CoreEvent>> events;
    Guarded<std::vector<DeferredCallback>> deferred;
    Guarded<std::shared_ptr<const EventObserver>> event_observer;
    std::uint64_t dispatch_passes = 0;  // outer passes of the dispatcher
    std::optional<NodeId> focused;      // the node that last reported gaining focus
    bool flush_pending = false;
    bool dispatching = false;
    // Text fields in secure entry: what the observer sees of their texts is masked.
    Guarded<std::unordered_set<NodeId>> secure_entry;
};

}  // namespace yat::core
