// Effects and the drain: the ordered, bounded re-run of queued effects, the
// turn-end stage, batches and the reset after a contained failure.
#include <algorithm>
#include <limits>
#include <span>
#include <tuple>

#include "runtime/runtime_record.hpp"
#include "yat/base/log.hpp"

namespace yat::reactive {

namespace {

constexpr std::uint32_t rerun_cap = 100;
constexpr std::uint32_t pass_limit = 8;

using Queued = QueuedEffect;

std::vector<Queued> take_sorted_pending(ReactiveRuntime& rt) {
    std::vector<Queued> queue = std::move(rt.spare_queue);
    queue.clear();
    // Taken last first: marking queues the readers of a node from its last
    // subscriber back, so the queue comes out mostly in creation order.
    for (auto at = rt.pending.end(); at != rt.pending.begin();) {
        NodeKey key = *--at;
        if (auto* node = rt.nodes.get(key))
            queue.push_back({node->priority, node->depth, node->created, key});
        else  // stale keys sort last and are skipped
            queue.push_back({0xFF, 0xFFFF'FFFFu, std::numeric_limits<std::uint64_t>::max(), key});
    }
    rt.pending.clear();
    // Creation stamps are unique, so the key is a total order for live effects and an
    // unstable sort gives the stable order without the merge buffer a stable sort
    // allocates on every drain. Most drains hold one or two effects, and a queue
    // already in order is left so.
    auto before = [](const Queued& a, const Queued& b) {
        return std::tie(a.priority, a.depth, a.created) < std::tie(b.priority, b.depth, b.created);
    };
    if (!std::is_sorted(queue.begin(), queue.end(), before)) std::sort(queue.begin(), queue.end(), before);
    return queue;
}

[[gnu::noinline]] void grow_counts(ReactiveRuntime& rt, NodeKey key) {
    auto& entries = rt.rerun_counts.entries;
    entries.resize(std::max<std::size_t>(rt.nodes.capacity_slots(), std::size_t{key.index} + 1));
}

std::uint32_t count_take(ReactiveRuntime& rt, NodeKey key) {
    auto& counts = rt.rerun_counts;
    if (counts.entries.size() <= key.index) [[unlikely]]
        grow_counts(rt, key);
    auto& entry = counts.entries[key.index];
    if (entry.pass != counts.pass || entry.version != key.version) entry = {counts.pass, key.version, 0};
    return ++entry.count;
}

// The effects a failing pass took but had not run go back into the queue, so no
// effect is ever left marked queued outside it.
struct RequeueUntaken {
    std::span<const Queued> queue;
    std::size_t current = 0;
    bool armed = true;
    ~RequeueUntaken() {
        if (!armed) return;
        auto* rt = runtime_for_undo();
        if (!rt) return;
        for (std::size_t i = current; i < queue.size(); ++i) {
            NodeKey key = queue[i].key;
            auto* node = rt->nodes.get(key);
            if (!node) continue;
            if (i == current) {
                // Failed while checking its sources: still check or dirty, no longer queued.
                if (!node->queued && node->state != NodeState::clean) {
                    node->queued = 1;
                    rt->pending.push_back(key);
                }
            } else if (node->queued) {
                rt->pending.push_back(key);
            }
        }
    }
};

}  // namespace

// Releases, with the record free, the parked bodies no run is using any more.
void release_orphans(Take& rt) {
    std::vector<std::shared_ptr<detail::NodeBody>> idle;
    auto& parked = rt->running_orphans;
    for (std::size_t i = 0; i < parked.size();) {
        if (parked[i]->runs == 0) {
            idle.push_back(std::move(parked[i]));
            parked[i] = std::move(parked.back());
            parked.pop_back();
        } else {
            ++i;
        }
    }
    rt.release();
    idle.clear();
    rt.retake();
}

namespace {

// Runs an effect's body as observer, then stamps its last run (the clock moves
// even when a stale owner kept the body from running).
[[gnu::always_inline]] inline void run_effect(Take& rt, NodeKey key) {
    auto* node = rt->nodes.get(key);
    if (!node || !effect_fn_of(*node)) return;
    node->state = NodeState::clean;
    if (node->cleanups) [[unlikely]]
        node = run_cleanups_before_run(rt, key, node);
    // An effect whose owner was disposed is not run, but its sources are cleared,
    // its cleanups run and its last run stamped.
    if (node) {
        // Pinned, not shared: a disposal during the run parks the body until it ends.
        detail::EffectBody* body = effect_fn_of(*node);
        struct Unpin {
            detail::EffectBody* body;
            ~Unpin() { body->runs -= 1; }
        } unpin{body};
        body->runs += 1;
        if (!run_as_observer(rt, key, node, [body] { body->run(); })) node = rt->nodes.get(key);
    }
    auto c = rt->clock++;
    if (node) node->last_run = c;
    if (!rt->running_orphans.empty()) release_orphans(rt);
}

[[gnu::cold, gnu::noinline]] void skip_over_cap(ReactiveNode* node, std::uint32_t taken) {
    if (!node) return;
    if (taken == rerun_cap + 1)
        YAT_LOG(warn, "yat_reactive",
                "yat-reactive: effect created at {} exceeded the re-run cap; skipping it for the rest of "
                "this drain (the next source write re-arms it)",
                location_display(node->created_at));
    node->queued = 0;
    node->state = NodeState::clean;
}

// Takes one effect from the queue: runs it when it is dirty, or checked and one of
// its sources changed since its last run. Inlined, as is `run_effect`: most drains
// are one or two of these, and the calls cost a tenth of them.
[[gnu::always_inline]] inline void process_queued(Take& rt, NodeKey key) {
    auto taken = count_take(*rt, key);
    auto* node = rt->nodes.get(key);
    if (taken > rerun_cap) [[unlikely]] {
        skip_over_cap(node, taken);
        return;
    }
    if (!node) return;
    node->queued = 0;
    if (node->state == NodeState::clean) return;
    if (node->state == NodeState::check) {
        std::uint64_t last_run = node->last_run;
        bool changed = false;
        if (node->sources.size() == 1) {
            changed = refresh_memo(rt, node->sources.front()) > last_run;
        } else {
            // Copied: refreshing a source may run code that changes this list.
            SourceSnapshot check_sources;
            check_sources.assign(node->sources);
            for (NodeKey source : check_sources) {
                if (refresh_memo(rt, source) > last_run) {
                    changed = true;
                    break;
                }
            }
        }
        if (!changed) {
            if (auto* checked = rt->nodes.get(key)) checked->state = NodeState::clean;
            return;
        }
    }
    run_effect(rt, key);
}

}  // namespace

namespace detail {

NodeKey create_effect_node(std::shared_ptr<EffectBody> body, std::uint8_t priority, const SourceLocation& created_at) {
    Take rt;
    NodeKey key = insert_node(*rt, NodeKind::effect, rt->owner, created_at);
    auto& node = rt->nodes.at(key);
    node.body = std::move(body);
    node.priority = priority;
    run_effect(rt, key);
    return key;
}

}  // namespace detail

void drain_effects() {
    Take rt;
    if (rt->draining) return;
    rt->draining = true;
    for (std::uint32_t pass = 0;; ++pass) {
        rt->rerun_counts.pass += 1;  // a fresh count map
        while (!rt->pending.empty()) {
            if (rt->pending.size() == 1) {
                // One effect queued, as most writes leave: nothing to sort.
                Queued single{0, 0, 0, rt->pending.front()};
                rt->pending.clear();
                RequeueUntaken requeue{std::span<const Queued>(&single, 1)};
                process_queued(rt, single.key);
                requeue.armed = false;
                continue;
            }
            std::vector<Queued> queue = take_sorted_pending(*rt);
            RequeueUntaken requeue{queue};
            for (; requeue.current < queue.size(); ++requeue.current) process_queued(rt, queue[requeue.current].key);
            requeue.armed = false;
            if (rt->spare_queue.capacity() < queue.capacity()) rt->spare_queue = std::move(queue);
        }

        // Turn-end stage, with `draining` clear.
        rt->draining = false;
        rt->drain_scheduled = false;
        if (!rt->turn_end_callbacks.empty() || !rt->turn_end_hooks.empty()) {
            std::vector<Cleanup> callbacks = std::move(rt->turn_end_callbacks);
            rt->turn_end_callbacks.clear();
            std::vector<detail::SharedCallback> hooks = rt->turn_end_hooks;
            rt.release();
            run_all(callbacks);
            for (auto& hook : hooks) (*hook)();
            hooks.clear();
            rt.retake();
        }

        if (rt->pending.empty()) return;
        if (pass + 1 < pass_limit) {
            rt->draining = true;
            continue;
        }
        rt.release();
        YAT_LOG(warn, "yat_reactive",
                "yat-reactive: turn-end callbacks still scheduling work after {} rounds; deferring the rest to the "
                "next turn",
                pass_limit);
        return;
    }
}

void flush_effects_now() {
    std::uint32_t saved;
    {
        Take rt;
        saved = std::exchange(rt->batch_depth, 0u);
    }
    struct RestoreBatch {
        std::uint32_t saved;
        ~RestoreBatch() {
            if (auto* rt = runtime_for_undo()) rt->batch_depth = saved;
        }
    } restore{saved};
    drain_effects();
}

void reset_runtime() noexcept {
    auto* rt = runtime_for_undo();
    if (!rt) return;
    rt->draining = false;
    rt->drain_scheduled = false;
    rt->batch_depth = 0;
    auto dropped = std::move(rt->turn_end_callbacks);
    rt->turn_end_callbacks.clear();
    rt->observers.clear();
    rt->reader = nullptr;
    rt->owner = rt->root;
    // Effects still marked queued stay queued: marking never queues them again, so
    // dropping them would freeze them for good. The next drain runs them.
    rt->pending.remove_if([rt](NodeKey key) {
        auto* node = rt->nodes.get(key);
        return !node || !node->queued;
    });
    // `dropped` is destroyed here, after the record is at rest.
}

bool runtime_busy() {
    Take rt;
    return rt->draining || rt->batch_depth > 0;
}

std::move_only_function<void()> defer_to_turn_end(std::move_only_function<void()> fn) {
    Take rt;
    if (rt->draining || rt->batch_depth > 0) {
        rt->turn_end_callbacks.push_back(std::move(fn));
        return {};
    }
    return fn;
}

void push_untracked() {
    Take rt;
    rt->observers.push_back(NodeKey::none());
    rt->reader = nullptr;
}

void pop_observer() noexcept {
    auto* rt = runtime_for_undo();
    if (!rt) return;
    if (!rt->observers.empty()) rt->observers.pop_back();
    rt->reader = nullptr;
}

void track_read(NodeKey key) {
    Take rt;
    track_read(*rt, key);
}

namespace detail {

void enter_batch() {
    Take rt;
    rt->batch_depth += 1;
}

bool leave_batch() noexcept {
    auto* rt = runtime_for_undo();
    if (!rt) return false;
    if (rt->batch_depth > 0) rt->batch_depth -= 1;
    return rt->batch_depth == 0 && !rt->draining && (!rt->pending.empty() || !rt->turn_end_callbacks.empty());
}

}  // namespace detail

}  // namespace yat::reactive
