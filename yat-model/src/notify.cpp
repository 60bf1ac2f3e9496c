/*
 * Routes changes on segment paths to listeners, the open batch and reactive triggers, all held in
 * the calling thread's record. Readers call track_path, which grows tree nodes for the path's
 * prefixes and a trigger for its last edge. notify walks the same nodes without adding any and
 * passes the edge where it stopped to deliver_change, which bumps that edge and its ancestors.
 * Between open_batch and take_batch the changes are also collected for the caller.
 */
#include "yat/model/notify.hpp"

#include "model_record.hpp"
#include "yat/base/fnv.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::model {

namespace {

bool live(const NotificationTree& tree, TreeKey key) { return tree.nodes.contains(key); }

}  // namespace

std::uint64_t field_segment(std::string_view field) { return fnv1a64(field); }

void deliver_change(ModelRecord& record, Change change, bool quiet, NotificationTree::Edge trigger_edge, TreeKey from) {
    // quiet hides the change from listeners and the batch only; the triggers below are still
    // bumped.
    if (!quiet) {
        const bool batching = record.batch.read()->has_value();
        ModelRecord::Listeners listeners;
        if (batching || !record.listeners.read()->empty()) {
            // Working on a copy lets a listener subscribe or unsubscribe during the loop; the edit
            // counts from the next change on.
            listeners = *record.listeners.read();  // called without the borrow
            for (const auto& [id, listener] : listeners) (*listener)(change);
            // Looked up again because a listener may have opened or taken the batch meanwhile.
            auto batch = record.batch.write();
            if (batch->has_value()) (*batch)->push_back(std::move(change));
        }
    }
    // Deepest first: the edge itself, then every node up to the root.
    std::vector<reactive::Trigger> bumped;
    {
        // Triggers are only collected under this borrow and notified after it ends, since a reader
        // that reruns may need the tree for writing in path_trigger.
        auto tree = record.tree.read();
        auto add = [&](NotificationTree::Edge edge) {
            if (auto found = tree->triggers.find(edge); found != tree->triggers.end()) bumped.push_back(found->second);
        };
        add(trigger_edge);
        // For the path [9, 4, f] with all nodes present, the edges added are (node 4, f), (node 9,
        // 4) and (root, 9).
        for (TreeKey node = from; !node.is_none();) {
            const auto* entry = tree->nodes.get(node);
            if (!entry) break;
            add({entry->parent.bits(), entry->segment});
            node = entry->parent;
        }
    }
    for (const auto& trigger : bumped) trigger.notify();
}

void notify(std::span<const std::uint64_t> path, std::string_view field, ChangeKind kind) {
    if (path.empty()) return;
    auto& record = ThreadModelRecord::get();
    TreeKey current{};
    std::uint64_t trigger_segment = path.back();
    {
        auto tree = record.tree.read();
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            auto found = tree->children.find({current.bits(), path[i]});
            if (found == tree->children.end() || !live(*tree, found->second)) {
                // No reader has a live node below this segment, though one may track the segment
                // itself. For [77, 1, 2] without a node for 77, the edge becomes (root, 77).
                trigger_segment = path[i];
                break;
            }
            current = found->second;
        }
    }
    Change change;
    change.path.assign(path.begin(), path.end());
    change.field = std::string(field);
    change.origin = record.origin;
    change.kind = kind;
    deliver_change(record, std::move(change), false, {current.bits(), trigger_segment}, current);
}

reactive::Trigger path_trigger(std::span<const std::uint64_t> path) {
    auto& record = ThreadModelRecord::get();
    TreeKey current{};
    auto tree = record.tree.write();
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        NotificationTree::Edge edge{current.bits(), path[i]};
        auto found = tree->children.find(edge);
        if (found == tree->children.end() || !live(*tree, found->second)) {
            TreeKey child = tree->nodes.insert({current, path[i]});
            // Assignment rather than emplace, so that an entry whose node is no longer live is
            // replaced.
            tree->children[edge] = child;
            current = child;
        } else {
            current = found->second;
        }
    }
    NotificationTree::Edge edge{current.bits(), path.empty() ? 0 : path.back()};
    auto found = tree->triggers.find(edge);
    if (found != tree->triggers.end()) return found->second;
    // Triggers live as long as the thread's runtime: readers come and go.
    auto trigger = reactive::create_trigger_under(reactive::root_scope());
    tree->triggers.emplace(edge, trigger);
    return trigger;
}

void track_path(std::span<const std::uint64_t> path) { path_trigger(path).track(); }

// Calling this while a batch is open starts over with an empty one.
void open_batch() { ThreadModelRecord::get().batch.write()->emplace(); }

std::vector<Change> take_batch() {
    auto batch = ThreadModelRecord::get().batch.write();
    std::vector<Change> out = batch->has_value() ? std::move(**batch) : std::vector<Change>{};
    batch->reset();
    return out;
}

// A depth rather than a flag, so nested operations count as in progress until the outermost ends.
ModelOperation::ModelOperation() { ++ThreadModelRecord::get().model_operation_depth; }
ModelOperation::~ModelOperation() {
    if (auto* record = ThreadModelRecord::try_get()) --record->model_operation_depth;
}

bool model_operation_in_progress() {
    auto* record = ThreadModelRecord::try_get();
    return record && (record->model_operation_depth != 0 || record->model_operation_flag);
}

void set_changes_quiet(bool quiet) { ThreadModelRecord::get().quiet = quiet; }
bool changes_quiet() {
    auto* record = ThreadModelRecord::try_get();
    return record && record->quiet;
}

}  // namespace yat::model
