/*
 * Reports the state of the calling thread's reactive record as info values, for the whole runtime,
 * one node or one scope. Each query holds the record through `Take` until it returns, so it panics
 * when the record is already held and creates one on a thread that has none. Nothing is refreshed
 * or run, so a memo awaiting an update shows its present state.
 */
#include "yat/reactive/inspect.hpp"

#include "runtime/runtime_record.hpp"

namespace yat::reactive::inspect {

RuntimeInfo runtime() {
    Take rt;
    RuntimeInfo info;
    info.clock = rt->clock;
    // The number the next node gets: after three insertions it reads 3, and the newest node's
    // `created` is 2.
    info.creation_counter = rt->creation_counter;
    info.root = rt->root;
    info.owner = rt->owner;
    // In queueing order, as the drain sorts only what it takes; keys of disposed nodes may still
    // appear.
    info.pending.assign(rt->pending.begin(), rt->pending.end());
    info.observers = static_cast<std::uint32_t>(rt->observers.size());
    info.batch_depth = rt->batch_depth;
    info.turn_end_callbacks = static_cast<std::uint32_t>(rt->turn_end_callbacks.size());
    info.turn_end_hooks = static_cast<std::uint32_t>(rt->turn_end_hooks.size());
    // Counts distinct call sites, so repeated writes from one line and column add one.
    info.disposed_writes = static_cast<std::uint32_t>(rt->disposed_writes.size());
    info.live_nodes = rt->nodes.size();
    info.live_scopes = rt->scopes.size();
    info.draining = rt->draining;
    info.drain_scheduled = rt->drain_scheduled;
    info.drain_poster = static_cast<bool>(rt->drain_poster);
    return info;
}

std::optional<NodeInfo> node(NodeKey key) {
    Take rt;
    auto* node = rt->nodes.get(key);
    if (!node) return std::nullopt;
    NodeInfo info;
    info.sources.assign(node->sources.begin(), node->sources.end());
    info.subscribers.assign(node->subscribers.begin(), node->subscribers.end());
    info.owner = node->owner;
    info.created = node->created;
    info.changed = node->changed;
    info.last_run = node->last_run;
    info.depth = node->depth;
    info.cleanups = node->cleanups ? static_cast<std::uint32_t>(node->cleanups->size()) : 0u;
    info.queued = node->queued != 0;
    info.kind = static_cast<std::uint8_t>(node->kind);
    info.state = static_cast<std::uint8_t>(node->state);
    info.priority = node->priority;
    return info;
}

std::optional<ScopeInfo> scope(ScopeKey key) {
    Take rt;
    auto* scope = rt->scopes.get(key);
    if (!scope) return std::nullopt;
    ScopeInfo info;
    info.children = scope->children;
    info.nodes = scope->nodes;
    info.parent = scope->parent;
    info.depth = scope->depth;
    info.cleanups = static_cast<std::uint32_t>(scope->cleanups.size());
    info.contexts = static_cast<std::uint32_t>(scope->contexts.size());
    return info;
}

}  // namespace yat::reactive::inspect
