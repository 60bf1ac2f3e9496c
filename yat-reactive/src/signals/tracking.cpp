// Dependency tracking: who read what, the marking walk after a change, and the
// refresh of memos.
#include <algorithm>
#include <bit>

#include "runtime/runtime_record.hpp"

namespace yat::reactive {

void track_read(ReactiveRuntime& rt, NodeKey source) {
    // A disposed node is never tracked.
    if (auto* read = rt.nodes.get(source)) track_read(rt, source, *read);
}

void track_read(ReactiveRuntime& rt, NodeKey source, ReactiveNode& read_node) {
    if (rt.observers.empty()) return;
    NodeKey observer = rt.observers.back();
    if (observer.is_none() || observer == source) return;
    auto& reader = rt.nodes.at(observer);
    auto* read = &read_node;
    auto& sources = reader.sources;
    auto at = std::min<std::size_t>(reader.tracked, sources.size());
    // The common case: the same read, in the same place, as in the last run.
    if (at < sources.size() && sources[at] == source) {
        reader.tracked = static_cast<std::uint32_t>(at + 1);
        return;
    }
    auto confirmed = sources.begin() + static_cast<std::ptrdiff_t>(at);
    if (std::find(sources.begin(), confirmed, source) != confirmed) return;  // read earlier in this run
    auto later = std::find(confirmed, sources.end(), source);
    if (later == sources.end()) {
        // A new source: subscribe, and put it in its place in the read order.
        read->subscribers.push_back(observer);
        sources.push_back(source);
        later = sources.end() - 1;
        confirmed = sources.begin() + static_cast<std::ptrdiff_t>(at);
    }
    std::iter_swap(confirmed, later);
    reader.tracked = static_cast<std::uint32_t>(at + 1);
}

namespace {

// Whether the edge from `source` to a subscriber in mid-run is one this run made
// already: the rest are leftovers of its last run, which it no longer listens to.
bool reads_this_run(const ReactiveNode& node, NodeKey source) noexcept {
    auto confirmed = std::min<std::size_t>(node.tracked, node.sources.size());
    auto end = node.sources.begin() + static_cast<std::ptrdiff_t>(confirmed);
    return std::find(node.sources.begin(), end, source) != end;
}

}  // namespace

namespace {

// Marks one reader of `from` and, through memos read by one node, the readers after
// it, as pushing and popping each such step would without the round trip through
// the work list. Returns a memo read by several (`key` then names it and `state` is
// what its readers get), whose readers are left to the caller; null when the walk
// ended. Inlined: the call would cost as much as the marking of a node.
[[gnu::always_inline]] inline ReactiveNode* mark_chain(ReactiveRuntime& rt, NodeKey& key, NodeKey from,
                                                       NodeState& state) {
    for (;;) {
        auto* node = rt.nodes.get(key);
        if (!node || node->state >= state) return nullptr;
        if (node->tracked != not_tracking && !reads_this_run(*node, from)) return nullptr;
        // Kind and queued flag read before the state is written: read after it, as
        // one word with the byte just stored, the load waits for the store to retire.
        NodeKind kind = node->kind;
        bool queued = node->queued != 0;
        node->state = state;
        if (kind == NodeKind::memo) {
            // A memo's readers only learn that it may have changed.
            state = NodeState::check;
            if (node->subscribers.size() != 1) return node;
            from = key;
            key = node->subscribers.front();
            continue;
        }
        if (kind == NodeKind::effect && !queued) {
            node->queued = 1;
            rt.pending.push_back(key);
        }
        return nullptr;
    }
}

// The walk where a node is read by several: their chains are marked one by one,
// last reader first, and the readers of a memo read by several below them through
// a work list, depth first (as if every reader went through the list). Out of
// line, so that the common walk down single-reader chains keeps its registers.
[[gnu::noinline]] void mark_fanned_out(ReactiveRuntime& rt, NodeKey from, const ReactiveNode& node,
                                       NodeState state) {
    auto& work = rt.mark_work;
    // Marking changes no reader list, so the node's own is walked in place.
    for (auto reader = node.subscribers.end(); reader != node.subscribers.begin();) {
        NodeKey key = *--reader;
        NodeState step_state = state;
        auto* fanned = mark_chain(rt, key, from, step_state);
        if (!fanned) continue;
        work.clear();
        for (NodeKey next : fanned->subscribers) work.push_back({next, key, step_state});
        while (!work.empty()) {
            auto [step_key, step_from, next_state] = work.back();
            work.pop_back();
            if (auto* further = mark_chain(rt, step_key, step_from, next_state))
                for (NodeKey next : further->subscribers) work.push_back({next, step_key, next_state});
        }
    }
}

}  // namespace

void mark_subscribers(ReactiveRuntime& rt, NodeKey source, ReactiveNode& changed, NodeState state) {
    // Most sources have one reader, and most memos too: no work list for them.
    if (changed.subscribers.size() != 1) {
        if (!changed.subscribers.empty()) mark_fanned_out(rt, source, changed, state);
        return;
    }
    NodeKey key = changed.subscribers.front();
    if (auto* fanned = mark_chain(rt, key, source, state)) mark_fanned_out(rt, key, *fanned, state);
}

std::vector<Cleanup> clear_sources(ReactiveRuntime& rt, NodeKey key) {
    auto& node = rt.nodes.at(key);
    // Walked in place: a node is never its own source, so only other nodes' lists
    // change meanwhile, and the list keeps its room for the next run.
    for (NodeKey source : node.sources)
        if (auto* read = rt.nodes.get(source)) swap_remove(read->subscribers, key);
    node.sources.clear();
    if (node.tracked != not_tracking) node.tracked = 0;
    return node.take_cleanups();
}

void finish_tracking(ReactiveRuntime& rt, NodeKey key) noexcept {
    auto* node = rt.nodes.get(key);
    if (!node || node->tracked == not_tracking) return;
    auto& sources = node->sources;
    auto kept = std::min<std::size_t>(node->tracked, sources.size());
    for (std::size_t i = kept; i < sources.size(); ++i)
        if (auto* read = rt.nodes.get(sources[i])) swap_remove(read->subscribers, key);
    sources.resize(kept);
    node->tracked = not_tracking;
}

ReactiveNode* run_cleanups_before_run(Take& rt, NodeKey key, ReactiveNode* node) {
    std::vector<Cleanup> cleanups = node->take_cleanups();
    rt.release();
    run_all(cleanups);
    rt.retake();
    return rt->nodes.get(key);
}

void forget_source(ReactiveNode& reader, NodeKey source) noexcept {
    auto& sources = reader.sources;
    auto found = std::find(sources.begin(), sources.end(), source);
    if (found == sources.end()) return;
    if (reader.tracked == not_tracking) {
        *found = sources.back();
        sources.pop_back();
        return;
    }
    auto index = static_cast<std::size_t>(found - sources.begin());
    sources.erase(found);
    if (index < reader.tracked) reader.tracked -= 1;
}

namespace {

// What a memo run leaves when its store replaced a value whose destruction may
// run code, or its node went meanwhile: destroyed with the record free, the
// function still pinned; then the function unpinned and the node's change stamp
// handed back. Out of line, as the common store leaves nothing.
[[gnu::noinline]] std::uint64_t drop_memo_garbage(Take& rt, NodeKey key, detail::MemoFnBase* fn) {
    struct Unpin {
        detail::MemoFnBase* fn;
        ~Unpin() {
            if (fn) fn->runs -= 1;
        }
    } unpin{fn};
    rt.release();
    fn->drop_garbage();
    rt.retake();
    auto* node = rt->nodes.get(key);
    std::uint64_t stamp = node ? node->changed : 0;
    if (!rt->running_orphans.empty()) {
        unpin.fn = nullptr;
        fn->runs -= 1;
        release_orphans(rt);
    }
    return stamp;
}

// Runs the memo's function and stores its result; hands back the node's change
// stamp afterwards, 0 when the run disposed it. The function stays in its node,
// pinned for the run: a read of the memo from inside it finds it pinned, and a
// disposal meanwhile parks it until the run returns.
[[gnu::always_inline]] inline std::uint64_t recompute_memo(Take& rt, NodeKey key, ReactiveNode* node) {
    if (node->cleanups) [[unlikely]] {
        node = run_cleanups_before_run(rt, key, node);
        if (!node) return 0;
    }
    // A memo: every caller found it so.
    auto* fn = static_cast<detail::MemoFnBase*>(node->body.get());
    if (fn->runs != 0) detail::fail_memo_cycle();
    struct Unpin {
        detail::MemoFnBase* fn;
        ~Unpin() {
            if (fn) fn->runs -= 1;
        }
    } unpin{fn};
    fn->runs += 1;
    if (!run_as_observer(rt, key, node, [fn] { fn->compute(); })) return node->changed;
    if (node) [[likely]] {
        auto c = rt->clock;
        bool changed = fn->store(*node);
        node->last_run = c;
        node->state = NodeState::clean;
        if (changed) {
            node->changed = c;
            rt->clock += 1;
        }
        if (fn->garbage_is_trivial) return node->changed;
    }
    unpin.fn = nullptr;
    return drop_memo_garbage(rt, key, fn);
}

// Brings one memo (live, not clean) up to date: when checked, its sources first.
std::uint64_t refresh_one(Take& rt, NodeKey key, ReactiveNode* node) {
    if (node->state == NodeState::check) {
        std::uint64_t last_run = node->last_run;
        bool changed = false;
        if (node->sources.size() == 1) {
            changed = refresh_memo(rt, node->sources.front()) > last_run;
        } else {
            // Copied: refreshing a source may run code that changes this list.
            SourceSnapshot snapshot;
            snapshot.assign(node->sources);
            // Every source is refreshed, even after one is found changed.
            for (NodeKey source : snapshot)
                if (refresh_memo(rt, source) > last_run) changed = true;
        }
        node = rt->nodes.get(key);
        if (!node) return 0;
        if (!changed) {
            node->state = NodeState::clean;
            return node->changed;
        }
    }
    return recompute_memo(rt, key, node);
}

}  // namespace

std::uint64_t refresh_memo(Take& rt, NodeKey key) {
    auto* node = rt->nodes.get(key);
    if (!node) return 0;
    if (node->kind != NodeKind::memo || node->state == NodeState::clean) return node->changed;
    // A chain of checked memos, each reading one source, is walked down in a loop
    // and brought up to date on the way back up, as `refresh_one` would recursively;
    // past `max_steps` the rest of the chain recurses once and loops again.
    struct Step {
        // The key's bytes, not a NodeKey, whose initializers would fill the whole array.
        std::uint64_t key_bytes;
        std::uint64_t last_run;
    };
    constexpr std::size_t max_steps = 64;
    Step steps[max_steps];
    std::size_t depth = 0;
    std::uint64_t stamp;
    for (;;) {
        if (node->state != NodeState::check || node->sources.size() != 1 || depth == max_steps) {
            stamp = refresh_one(rt, key, node);
            break;
        }
        steps[depth++] = {std::bit_cast<std::uint64_t>(key), node->last_run};
        key = node->sources.front();
        node = rt->nodes.get(key);
        if (!node) {
            stamp = 0;
            break;
        }
        if (node->kind != NodeKind::memo || node->state == NodeState::clean) {
            stamp = node->changed;
            break;
        }
    }
    while (depth > 0) {
        auto [up_bytes, last_run] = steps[--depth];
        auto up = std::bit_cast<NodeKey>(up_bytes);
        node = rt->nodes.get(up);
        if (!node) {
            stamp = 0;
        } else if (stamp <= last_run) {
            node->state = NodeState::clean;  // its one source did not change
            stamp = node->changed;
        } else {
            stamp = recompute_memo(rt, up, node);
        }
    }
    return stamp;
}

namespace detail {

namespace {

// A memo brought up to date and read: nothing for a disposed node.
ReactiveNode* refreshed_memo(Take& rt, NodeKey key, bool tracked) {
    auto* node = rt->nodes.get(key);
    if (!node) return nullptr;
    if (node->state != NodeState::clean) {
        refresh_memo(rt, key);
        node = rt->nodes.get(key);
        if (!node) return nullptr;
    }
    if (tracked && !track_read_again(*rt, key)) track_read(*rt, key, *node);
    return node;
}

}  // namespace

CellRef refreshed_memo_value(NodeKey key, bool tracked) {
    Take rt;
    auto* node = refreshed_memo(rt, key, tracked);
    return node ? node->value : nullptr;
}

bool copy_memo_value(NodeKey key, bool tracked, const void* type, CopyOut copy, void* out) {
    Take rt;
    auto* node = refreshed_memo(rt, key, tracked);
    auto* cell = node ? node->cell() : nullptr;
    if (!cell || cell->type != type) return false;
    copy(*cell, out);
    return true;
}

bool begin_held_read(NodeKey key, bool memo, bool tracked, const void* type, CopyOut copy, void* out) {
    Take rt;
    ReactiveNode* node;
    if (memo) {
        node = refreshed_memo(rt, key, tracked);
    } else {
        node = rt->nodes.get(key);
        if (node && tracked && !track_read_again(*rt, key)) track_read(*rt, key, *node);
    }
    if (!node || node->held()->type != type) return false;
    copy(*node->held(), out);
    node->held()->borrows += 1;
    return true;
}

NodeKey insert_memo_node(std::shared_ptr<MemoFnBase> fn, const SourceLocation& created_at) {
    Take rt;
    NodeKey key = insert_node(*rt, NodeKind::memo, rt->owner, created_at);
    auto& node = rt->nodes.at(key);
    node.body = std::move(fn);
    // Computed on its first read.
    node.state = NodeState::dirty;
    return key;
}

}  // namespace detail

}  // namespace yat::reactive
