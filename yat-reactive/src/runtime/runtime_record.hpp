// The per-thread record of the reactive runtime and the one way to hold it.
//
// Every public call takes the record exclusively (`Take`) once, passes it down and
// lets go around anything of the caller's it calls: an effect body, a cleanup, a
// turn-end callback or hook, a memo function or a poster. Values, closures and
// context values removed while the record is held are moved out and destroyed
// after it is released, since their destructors may use the reactive interface
// (a trivially destructible memo value runs no code and is dropped at once). A
// repeat read of a settled value, which moves nothing but its reader's cursor, is
// served without the hold.
#pragma once

#include <cstdint>
#include <functional>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <source_location>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "yat/base/keys.hpp"
#include "yat/base/slot_map.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/reactive/detail/node_arena.hpp"
#include "yat/reactive/detail/value_cell.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/memo.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::reactive {

using detail::NodeArena;
using detail::NodeKind;
using detail::NodeState;
using detail::not_tracking;
using detail::ReactiveNode;
using detail::track_read_again;

struct ContextEntry {
    const void* type;
    std::shared_ptr<void> value;
};

struct Scope {
    std::vector<ScopeKey> children;
    std::vector<NodeKey> nodes;
    std::vector<Cleanup> cleanups;
    ScopeKey parent;
    std::vector<ContextEntry> contexts;  // few per scope: searched linearly
    std::uint32_t depth = 0;
};

inline Scope make_scope(ScopeKey parent, std::uint32_t depth) {
    Scope scope;
    scope.parent = parent;
    scope.depth = depth;
    return scope;
}

// A call site as a value: file text, line, column.
struct SiteKey {
    std::string_view file;
    std::uint32_t line;
    std::uint32_t column;
    friend bool operator==(const SiteKey&, const SiteKey&) = default;
};
struct SiteHash {
    std::size_t operator()(const SiteKey& site) const noexcept {
        return std::hash<std::string_view>{}(site.file) ^ (std::size_t{site.line} << 20) ^ site.column;
    }
};

// Per-pass re-run counts, indexed by node slot; an entry belongs to the current
// pass only when its stamp matches, so a new pass needs no clearing.
struct RerunCounts {
    struct Entry {
        std::uint64_t pass = 0;
        std::uint32_t version = 0;
        std::uint32_t count = 0;
    };
    std::vector<Entry> entries;
    std::uint64_t pass = 0;
};

// A queued effect with its sort key, taken from `pending` by the drain.
struct QueuedEffect {
    std::uint8_t priority;
    std::uint32_t depth;
    std::uint64_t created;
    NodeKey key;
};

// A node's sources, copied out so the record can be let go while they refresh;
// most nodes read a handful, so the copy rarely leaves the stack.
class SourceSnapshot {
public:
    void assign(const detail::KeyList& sources) {
        size_ = sources.size();
        if (size_ <= inline_size)
            std::copy(sources.begin(), sources.end(), inline_);
        else
            heap_.assign(sources.begin(), sources.end());
    }
    const NodeKey* begin() const noexcept { return size_ <= inline_size ? inline_ : heap_.data(); }
    const NodeKey* end() const noexcept { return begin() + size_; }

private:
    static constexpr std::size_t inline_size = 4;
    NodeKey inline_[inline_size];
    std::vector<NodeKey> heap_;
    std::size_t size_ = 0;
};

// The fields an inline read uses (`taken`, `nodes`, `observers`) are its base's.
struct ReactiveRuntime : detail::ReadRecord {
    ReactiveRuntime();
    ~ReactiveRuntime();
    ReactiveRuntime(const ReactiveRuntime&) = delete;
    ReactiveRuntime& operator=(const ReactiveRuntime&) = delete;

    SlotMap<Scope, ScopeKey> scopes;
    detail::KeyStack pending;
    std::vector<detail::SharedCallback> turn_end_hooks;
    std::vector<Cleanup> turn_end_callbacks;
    ScopeKey root;
    ScopeKey owner;
    std::unordered_set<SiteKey, SiteHash> disposed_writes;
    std::uint64_t clock = 1;
    std::uint64_t creation_counter = 0;
    detail::SharedCallback drain_poster;
    std::shared_ptr<const TaskSpawner> task_spawner;
    std::uint32_t batch_depth = 0;
    bool draining = false;
    bool drain_scheduled = false;

    // Scratch buffers of operations that never nest while the record is held.
    struct MarkStep {
        NodeKey key;
        NodeKey from;
        NodeState state;
    };
    std::vector<MarkStep> mark_work;
    RerunCounts rerun_counts;
    // Lent to the drain for its sorted queue and handed back, keeping its capacity.
    std::vector<QueuedEffect> spare_queue;
    // Bodies of effects and memos disposed while they ran, released once no run of
    // them is left.
    std::vector<std::shared_ptr<detail::NodeBody>> running_orphans;
};

using RuntimeSlot = ThreadRecord<ReactiveRuntime>;

// The exclusive hold on the calling thread's record. A public call takes it once
// and passes it down; it is let go only around calls into the caller's code.
class Take {
public:
    [[gnu::always_inline]] explicit Take(std::source_location where = std::source_location::current()) {
        acquire(where);
    }
    Take(const Take&) = delete;
    Take& operator=(const Take&) = delete;
    ~Take() {
        if (rt_) rt_->taken = false;
    }
    ReactiveRuntime* operator->() const noexcept { return rt_; }
    ReactiveRuntime& operator*() const noexcept { return *rt_; }
    // Lets go before the end of the scope.
    void release() noexcept {
        if (rt_) rt_->taken = false;
        rt_ = nullptr;
    }
    // Takes the record back after a call into the caller's code, which may have
    // destroyed it (then this fails as any later reactive call does).
    void retake(std::source_location where = std::source_location::current()) { acquire(where); }

private:
    // Forced inline: taken again after every run, it is otherwise a call each time.
    [[gnu::always_inline]] void acquire(std::source_location where) {
        // The common case inline: the record alive and free. The read record's
        // pointer is the thread's record while it is alive: one load.
        auto* rt = static_cast<ReactiveRuntime*>(detail::live_read_record);
        if (!rt || rt->taken) [[unlikely]]
            rt = &acquire_slow(where);
        rt->taken = true;
        rt_ = rt;
    }
    // Creates the record on first use; fails when it is destroyed or already held.
    static ReactiveRuntime& acquire_slow(std::source_location where);
    [[noreturn]] static void fail_taken(std::source_location where);
    ReactiveRuntime* rt_ = nullptr;
};

// The record for guards that undo state on unwinding: no hold, no failure.
inline ReactiveRuntime* runtime_for_undo() noexcept { return RuntimeSlot::try_get(); }

// Node and graph steps; all need the record held.
NodeKey insert_node(ReactiveRuntime& rt, NodeKind kind, ScopeKey owner, const SourceLocation& created_at);
void track_read(ReactiveRuntime& rt, NodeKey source);
// The same, for a source already looked up.
void track_read(ReactiveRuntime& rt, NodeKey source, ReactiveNode& read);
// Marks what reads `changed` (the node under `source`).
void mark_subscribers(ReactiveRuntime& rt, NodeKey source, ReactiveNode& changed, NodeState state);
// Detaches the node from what it read and hands back its cleanups.
std::vector<Cleanup> clear_sources(ReactiveRuntime& rt, NodeKey node);
// Ends a run's tracking: the sources it did not read again are unsubscribed.
void finish_tracking(ReactiveRuntime& rt, NodeKey node) noexcept;
inline void end_tracking(ReactiveRuntime& rt, NodeKey key) noexcept {
    auto* node = rt.nodes.get(key);
    if (node && node->tracked == node->sources.size()) {
        node->tracked = not_tracking;  // read exactly what the last run read
        return;
    }
    finish_tracking(rt, key);
}
// Removes a disposed source from a reader's list; a reader in mid-run keeps its
// order, so the entries confirmed so far stay ahead of the rest.
void forget_source(ReactiveNode& reader, NodeKey source) noexcept;
// Stamps a changed source, marks its subscribers and, when a drain must be
// requested, returns the drain poster (or sets the flag with none installed).
detail::SharedCallback stamp_and_schedule(ReactiveRuntime& rt, NodeKey key, ReactiveNode& node);
void record_disposed_write(ReactiveRuntime& rt, const SourceLocation& where);

// A node's body as what its kind makes it: null for a node of another kind.
inline detail::MemoFnBase* memo_fn_of(const ReactiveNode& node) noexcept {
    return node.kind == NodeKind::memo ? static_cast<detail::MemoFnBase*>(node.body.get()) : nullptr;
}
inline detail::EffectBody* effect_fn_of(const ReactiveNode& node) noexcept {
    return node.kind == NodeKind::effect ? static_cast<detail::EffectBody*>(node.body.get()) : nullptr;
}

// Removes the first `key` from `list`, moving the last entry into its place.
template <class List, class Key>
void swap_remove(List& list, Key key) noexcept {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == key) {
            list[i] = list.back();
            list.pop_back();
            return;
        }
    }
}

// Undoes a node's run when it fails: the observer popped, the owner restored and
// the tracking ended.
struct ObserverRun {
    NodeKey key;
    ScopeKey saved_owner;
    bool armed = true;
    ~ObserverRun() {
        if (!armed) return;
        if (auto* rt = runtime_for_undo()) {
            if (!rt->observers.empty()) rt->observers.pop_back();
            rt->reader = nullptr;
            rt->owner = saved_owner;
            end_tracking(*rt, key);
        }
    }
};

// Runs the body of `node` (live, under `key`) with the node as observer and its
// owner as current owner, the record let go for the body and taken back after.
// Returns false, running nothing, when the owner scope is stale; otherwise points
// `node` at the node after the run (null when the run disposed it), so the
// caller needs no lookup of its own.
template <class F>
[[gnu::always_inline]] inline bool run_as_observer(Take& rt, NodeKey key, ReactiveNode*& node, F&& body) {
    node->tracked = 0;
    if (!node->owned) {
        finish_tracking(*rt, key);  // it reads nothing
        return false;
    }
    ObserverRun guard{key, std::exchange(rt->owner, node->owner)};
    rt->observers.push_back(key);
    rt->reader = node;
    rt.release();
    std::forward<F>(body)();
    rt.retake();
    guard.armed = false;
    // The reader pointer outlives the run only when no node was inserted or
    // removed meanwhile (each clears it, and only this node's key sets it again):
    // then `node` is still this node, in its place.
    if (rt->reader != node) node = rt->nodes.get(key);
    if (!rt->observers.empty()) rt->observers.pop_back();
    rt->reader = nullptr;
    rt->owner = guard.saved_owner;
    if (node && node->tracked == node->sources.size())
        node->tracked = not_tracking;  // read exactly what the last run read
    else
        finish_tracking(*rt, key);
    return true;
}

// Runs a node's cleanups before its next run, with the record free; returns the
// node afterwards, null when they disposed it. Out of line: most nodes have none.
ReactiveNode* run_cleanups_before_run(Take& rt, NodeKey key, ReactiveNode* node);

// Brings a memo up to date (nothing for other nodes or a clean memo) and returns
// the node's change stamp, 0 for a stale key: a reader checks whether a source
// changed since its own last run with the one lookup.
std::uint64_t refresh_memo(Take& rt, NodeKey key);

// Releases, with the record free, the parked bodies no run is using any more.
void release_orphans(Take& rt);

// Runs callbacks in order; on failure the rest are released unrun.
void run_all(std::vector<Cleanup>& callbacks);

}  // namespace yat::reactive
