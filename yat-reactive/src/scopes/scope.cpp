// Owner scopes: creation, the current owner, disposal, cleanups and contexts.
#include "runtime/runtime_record.hpp"

namespace yat::reactive {

namespace {

ScopeKey insert_scope(ReactiveRuntime& rt, ScopeKey parent) {
    Scope* parent_scope = rt.scopes.get(parent);
    ScopeKey key = rt.scopes.insert(make_scope(parent, parent_scope ? parent_scope->depth + 1 : 1));
    // Inserting may move the arena: look the parent up again.
    if (auto* live_parent = rt.scopes.get(parent)) live_parent->children.push_back(key);
    return key;
}

}  // namespace

ScopeKey root_scope() {
    Take rt;
    return rt->root;
}

ScopeKey current_owner() {
    Take rt;
    return rt->owner;
}

ScopeKey create_child_scope() {
    Take rt;
    return insert_scope(*rt, rt->owner);
}

ScopeKey create_scope_under(ScopeKey parent) {
    Take rt;
    return insert_scope(*rt, parent);
}

ScopeKey create_detached_scope() {
    Take rt;
    return rt->scopes.insert(make_scope(ScopeKey::null(), 0));
}

bool scope_is_alive(ScopeKey scope) {
    Take rt;
    return rt->scopes.contains(scope);
}

ScopeKey swap_current_owner(ScopeKey owner) {
    Take rt;
    return std::exchange(rt->owner, owner);
}

void restore_current_owner(ScopeKey saved) {
    Take rt;
    rt->owner = saved;
}

detail::RestoreOwner::~RestoreOwner() {
    if (auto* rt = runtime_for_undo()) rt->owner = saved;
}

namespace {

// A body still running is parked until its runs return; an idle one is released
// with the record free.
void park_or_release(ReactiveRuntime& rt, std::shared_ptr<detail::NodeBody> body,
                     std::vector<std::shared_ptr<void>>& released) {
    if (!body) return;
    if (body->runs > 0)
        rt.running_orphans.push_back(std::move(body));
    else
        released.push_back(std::move(body));
}

}  // namespace

void dispose_scope(ScopeKey key) {
    std::vector<ScopeKey> children;
    {
        Take rt;
        auto* scope = rt->scopes.get(key);
        if (!scope) return;
        children = scope->children;
    }
    // Depth first, before anything of this scope.
    for (ScopeKey child : children) dispose_scope(child);

    std::vector<Cleanup> node_cleanups;
    std::vector<Cleanup> scope_cleanups;
    std::vector<std::shared_ptr<void>> released;  // destroyed once the record is free
    {
        Take rt;
        auto removed = rt->scopes.remove(key);
        if (!removed) return;  // a child's cleanup disposed this scope
        Scope& scope = *removed;
        for (auto& context : scope.contexts) released.push_back(std::move(context.value));
        scope_cleanups = std::move(scope.cleanups);
        if (auto* parent = rt->scopes.get(scope.parent)) swap_remove(parent->children, key);
        released.reserve(released.size() + scope.nodes.size());
        for (NodeKey node_key : scope.nodes) {
            if (!rt->nodes.contains(node_key)) continue;
            auto cleanups = clear_sources(*rt, node_key);
            for (auto& cleanup : cleanups) node_cleanups.push_back(std::move(cleanup));
            auto& node = rt->nodes.at(node_key);
            for (NodeKey subscriber : node.subscribers)
                if (auto* reader = rt->nodes.get(subscriber)) forget_source(*reader, node_key);
            auto gone = rt->nodes.remove(node_key);
            rt->reader = nullptr;
            if (gone->value) released.push_back(std::move(gone->value));
            park_or_release(*rt, std::move(gone->body), released);
        }
    }
    released.clear();
    run_all(node_cleanups);
    run_all(scope_cleanups);
}

bool on_cleanup(ScopeKey scope, Cleanup fn) {
    Take rt;
    auto* live = rt->scopes.get(scope);
    if (!live) return false;  // `fn` is dropped unrun once the record is free
    live->cleanups.push_back(std::move(fn));
    return true;
}

namespace detail {

void provide_context_erased(ScopeKey scope, const void* type, std::shared_ptr<void> value) {
    Take rt;
    auto* live = rt->scopes.get(scope);
    if (!live) return;
    for (auto& entry : live->contexts) {
        if (entry.type == type) {
            // The replaced value leaves with `value` after the record is released.
            std::swap(entry.value, value);
            return;
        }
    }
    live->contexts.push_back({type, std::move(value)});
}

std::shared_ptr<void> use_context_erased(ScopeKey scope, const void* type) {
    Take rt;
    for (auto* live = rt->scopes.get(scope); live; live = rt->scopes.get(live->parent))
        for (auto& entry : live->contexts)
            if (entry.type == type) return entry.value;
    return nullptr;
}

}  // namespace detail

}  // namespace yat::reactive
