// The per-thread model record's state, shared by the files of this library.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/base/keys.hpp"
#include "yat/base/siphash.hpp"
#include "yat/base/slot_map.hpp"
#include "yat/reactive/trigger.hpp"
#include <unordered_map>
#include "yat/base/thread_record.hpp"
#include "yat/model/change.hpp"
#include "yat/model/model_record.hpp"

namespace yat::model {

using TreeKey = GenKey<struct NotificationNodeTag>;  // (0, 0) is the root

// The tree readers grow along the paths they read: a node per path prefix, and a
// trigger per (parent, segment) that readers track.
struct NotificationTree {
    struct Node {
        TreeKey parent;
        std::uint64_t segment;
    };
    struct EdgeHash {
        RandomSipHasher hasher;
        std::size_t operator()(std::pair<std::uint64_t, std::uint64_t> edge) const noexcept { return hasher(edge); }
    };
    using Edge = std::pair<std::uint64_t, std::uint64_t>;  // (parent key bits, segment)

    SlotMap<Node, TreeKey> nodes;
    std::unordered_map<Edge, TreeKey, EdgeHash> children;
    std::unordered_map<Edge, reactive::Trigger, EdgeHash> triggers;
};

struct ModelRecord {
    using Listeners = std::vector<std::pair<std::uint64_t, std::shared_ptr<const ChangeListener>>>;

    // An open batch collects every change notified while it is open.
    Guarded<std::optional<std::vector<Change>>> batch;
    Guarded<Listeners> listeners;
    std::optional<std::string> origin;
    Guarded<NotificationTree> tree;
    std::uint64_t next_listener_id = 0;
    std::uint32_t model_operation_depth = 0;
    bool model_operation_flag = false;
    bool quiet = false;
};

using ThreadModelRecord = ThreadRecord<ModelRecord>;

// Hands a change to the listeners and the open batch, then bumps the triggers of
// `trigger_edge` and of `from` and its ancestors. Shared by `notify` and the
// record store; builds no change when nobody would see it.
void deliver_change(ModelRecord& record, Change change, bool quiet, NotificationTree::Edge trigger_edge, TreeKey from);

}  // namespace yat::model
