// Effects and the drain: the ordered, bounded re-run of queued effects, the
// turn-end stage, batches and the reset after a contained failure.
#include <algorithm>
#include <limits>
#include <tuple>

#include "runtime_record.hpp"
#include "yat/base/log.hpp"

namespace yat::reactive {

namespace {

constexpr std::uint32_t rerun_cap = 100;
constexpr std::uint32_t pass_limit = 8;

using Queued = QueuedEffect;

std::vector<Queued> take_sorted_pending(ReactiveRuntime& rt) {
    std::vector<Queued> queue = std::move(rt.spare_queue);
    queue.clear();
    for (NodeKey key : rt.pending) {
        if (auto* node = rt.nodes.get(key))
            queue.push_back({node->priority, node->depth, node->created, key});
        else  // stale keys sort last and are skipped
            queue.push_back({0xFF, 0xFFFF'FFFFu, std::numeric_limits<std::uint64_t>::max(), key});
    }
    rt.pending.clear();
    std::stable_sort(queue.begin(), queue.end(), [](const Queued& a, const Queued& b) {
        return std::tie(a.priority, a.depth, a.created) < std::tie(b.priority, b.depth, b.created);
    });
    return queue;
}

std::uint32_t count_take(ReactiveRuntime& rt, NodeKey key) {
    auto& counts = rt.rerun_counts;
    if (counts.entries.size() <= key.index) counts.entries.resize(rt.nodes.capacity_slots());
    if (counts.entries.size() <= key.index) counts.entries.resize(std::size_t{key.index} + 1);
    auto& entry = counts.entries[key.index];
    if (entry.pass != counts.pass || entry.version != key.version) entry = {counts.pass, key.version, 0};
    return ++entry.count;
}

// The effects a failing pass took but had not run go back into the queue, so no
// effect is ever left marked queued outside it.
struct RequeueUntaken {
    const std::vector<Queued>& queue;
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

bool effect_source_changed_since(NodeKey source, std::uint64_t since) {
    Take rt;
    auto* node = rt->nodes.get(source);
    return node && node->changed > since;
}

// Takes one effect from the queue: runs it when it is dirty, or checked and one of
// its sources changed since its last run.
void process_queued(NodeKey key) {
    bool checking = false;
    SourceSnapshot check_sources;
    std::uint64_t last_run = 0;
    {
        Take rt;
        auto taken = count_take(*rt, key);
        auto* node = rt->nodes.get(key);
        if (taken > rerun_cap) {
            if (node) {
                if (taken == rerun_cap + 1)
                    YAT_LOG(warn, "yat_reactive",
                            "yat-reactive: effect created at {} exceeded the re-run cap; skipping it for the rest of "
                            "this drain (the next source write re-arms it)",
                            location_display(node->created_at));
                node->queued = 0;
                node->state = NodeState::clean;
            }
            return;
        }
        if (!node) return;
        node->queued = 0;
        if (node->state == NodeState::clean) return;
        if (node->state == NodeState::check) {
            checking = true;
            check_sources.assign(node->sources);
            last_run = node->last_run;
        }
    }
    if (checking) {
        bool changed = false;
        for (NodeKey source : check_sources) {
            detail::update_memo_if_needed(source);
            if (effect_source_changed_since(source, last_run)) {
                changed = true;
                break;
            }
        }
        if (!changed) {
            Take rt;
            if (auto* node = rt->nodes.get(key)) node->state = NodeState::clean;
            return;
        }
    }
    std::shared_ptr<detail::EffectBody> body;
    std::vector<Cleanup> cleanups;
    {
        Take rt;
        auto* node = rt->nodes.get(key);
        if (!node || !node->effect_fn) return;
        body = node->effect_fn;
        cleanups = clear_sources(*rt, key);
        rt->nodes.at(key).state = NodeState::clean;
    }
    run_all(cleanups);
    // An effect whose owner was disposed is not run, but its sources are cleared,
    // its cleanups run and its last run stamped.
    run_as_observer(key, [&] { body->run(); });
    stamp_last_run(key);
}

}  // namespace

namespace detail {

NodeKey create_effect_node(std::shared_ptr<EffectBody> body, std::uint8_t priority, const SourceLocation& created_at) {
    NodeKey key;
    {
        Take rt;
        key = insert_node(*rt, NodeKind::effect, rt->owner, created_at);
        auto& node = rt->nodes.at(key);
        node.effect_fn = body;
        node.priority = priority;
    }
    run_as_observer(key, [&] { body->run(); });
    stamp_last_run(key);
    return key;
}

}  // namespace detail

void drain_effects() {
    {
        Take rt;
        if (rt->draining) return;
        rt->draining = true;
    }
    for (std::uint32_t pass = 0;; ++pass) {
        {
            Take rt;
            rt->rerun_counts.pass += 1;  // a fresh count map
        }
        for (;;) {
            std::vector<Queued> queue;
            {
                Take rt;
                if (rt->pending.empty()) break;
                queue = take_sorted_pending(*rt);
            }
            RequeueUntaken requeue{queue};
            for (; requeue.current < queue.size(); ++requeue.current) process_queued(queue[requeue.current].key);
            requeue.armed = false;
            Take rt;
            if (rt->spare_queue.capacity() < queue.capacity()) rt->spare_queue = std::move(queue);
        }

        // Turn-end stage, with `draining` clear.
        std::vector<Cleanup> callbacks;
        std::vector<detail::SharedCallback> hooks;
        {
            Take rt;
            rt->draining = false;
            rt->drain_scheduled = false;
            callbacks = std::move(rt->turn_end_callbacks);
            rt->turn_end_callbacks.clear();
            hooks = rt->turn_end_hooks;
        }
        run_all(callbacks);
        for (auto& hook : hooks) (*hook)();
        hooks.clear();

        {
            Take rt;
            if (rt->pending.empty()) return;
            if (pass + 1 < pass_limit) {
                rt->draining = true;
                continue;
            }
        }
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
    rt->owner = rt->root;
    // Effects still marked queued stay queued: marking never queues them again, so
    // dropping them would freeze them for good. The next drain runs them.
    std::erase_if(rt->pending, [rt](NodeKey key) {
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
}

void pop_observer() noexcept {
    if (auto* rt = runtime_for_undo(); rt && !rt->observers.empty()) rt->observers.pop_back();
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
