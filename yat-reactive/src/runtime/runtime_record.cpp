#include "runtime/runtime_record.hpp"

namespace yat::reactive {

ReactiveRuntime::ReactiveRuntime() {
    root = scopes.insert(make_scope(ScopeKey::null(), 0));
    owner = root;
    detail::live_read_record = this;
}

// Released in a fixed order, running no cleanup, effect or hook: the nodes, the
// scopes, the observer stack, the queue, the drain poster, the task spawner, the
// hooks, the one-shot callbacks (unrun) and the disposed-write set.
ReactiveRuntime::~ReactiveRuntime() {
    // A record built while another was being built may be the one dropped.
    if (detail::live_read_record == this) detail::live_read_record = nullptr;
    // A body still running (the runtime destroyed from inside it) must outlive its
    // return into the runtime's frames, which then fail as any later call does.
    nodes.for_each([](ReactiveNode& node) {
        if (node.body && node.body->runs > 0) new std::shared_ptr(std::move(node.body));
    });
    for (auto& body : running_orphans)
        if (body->runs > 0) new std::shared_ptr(std::move(body));
    { auto released = std::move(nodes); }
    { auto released = std::move(scopes); }
    { auto released = std::move(observers); }
    { auto released = std::move(pending); }
    { auto released = std::move(drain_poster); }
    { auto released = std::move(task_spawner); }
    { auto released = std::move(turn_end_hooks); }
    { auto released = std::move(turn_end_callbacks); }
    { auto released = std::move(disposed_writes); }
}

void destroy_runtime() noexcept { RuntimeSlot::destroy(); }

ReactiveRuntime& Take::acquire_slow(std::source_location where) {
    auto& rt = RuntimeSlot::get(where);
    if (rt.taken) fail_taken(where);
    return rt;
}

void Take::fail_taken(std::source_location where) {
    panic("yat-reactive: runtime already borrowed (reactive call made while the runtime is in use)", where);
}

NodeKey insert_node(ReactiveRuntime& rt, NodeKind kind, ScopeKey owner, const SourceLocation& created_at) {
    Scope* owner_scope = rt.scopes.get(owner);
    NodeKey key = rt.nodes.insert();
    rt.reader = nullptr;  // the arena may have moved
    auto& node = *rt.nodes.get(key);
    node.owner = owner;
    node.created_at = created_at;
    node.created = rt.creation_counter++;
    node.depth = owner_scope ? owner_scope->depth : 0;
    node.kind = kind;
    // A node under a stale owner is owned by no scope and lives until the thread ends.
    if (owner_scope) owner_scope->nodes.push_back(key);
    node.owned = owner_scope != nullptr;
    return key;
}

void record_disposed_write(ReactiveRuntime& rt, const SourceLocation& where) {
    rt.disposed_writes.insert(SiteKey{where.file_name(), where.line(), where.column()});
}

detail::SharedCallback stamp_and_schedule(ReactiveRuntime& rt, NodeKey key, ReactiveNode& node) {
    node.changed = rt.clock++;
    mark_subscribers(rt, key, node, NodeState::dirty);
    if (rt.batch_depth == 0 && !rt.draining && !rt.drain_scheduled) {
        // Set even with no poster installed: installing one posts the drain owed,
        // and a drain started otherwise before that runs the work.
        rt.drain_scheduled = true;
        return rt.drain_poster;
    }
    return nullptr;
}

void run_all(std::vector<Cleanup>& callbacks) {
    // Moved out first: a failure releases the rest unrun with the vector.
    auto taken = std::move(callbacks);
    for (auto& fn : taken) {
        auto once = std::move(fn);
        if (once) once();
    }
}

// The install points of the framework's start-up.

void install_drain_poster(std::function<void()> poster) {
    auto fresh = std::make_shared<const std::function<void()>>(std::move(poster));
    Take rt;
    // A write made before any poster existed scheduled a drain nobody posted; the
    // new poster carries it, or that work would wait for the first input.
    const bool owed = rt->drain_scheduled && !(rt->drain_poster && *rt->drain_poster);
    std::swap(rt->drain_poster, fresh);
    auto carrier = owed ? rt->drain_poster : nullptr;
    rt.release();  // the previous poster is released here, with the record free
    fresh.reset();
    if (carrier && *carrier) (*carrier)();
}

void install_task_spawner(std::shared_ptr<const TaskSpawner> spawner) {
    Take rt;
    std::swap(rt->task_spawner, spawner);
    rt.release();
}

std::shared_ptr<const TaskSpawner> task_spawner() {
    Take rt;
    return rt->task_spawner;
}

void on_turn_end(std::function<void()> hook) {
    auto shared = std::make_shared<const std::function<void()>>(std::move(hook));
    Take rt;
    rt->turn_end_hooks.push_back(std::move(shared));
}

}  // namespace yat::reactive
