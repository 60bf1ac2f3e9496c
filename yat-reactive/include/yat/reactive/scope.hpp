// Owner scopes: the tree that owns every signal, memo, trigger and effect of a
// thread, with cleanups and context values.
//
// New nodes and child scopes are created under the current owner (the root unless
// code runs inside `with_owner`, an effect or a memo). `dispose_scope` removes a
// scope and everything under it in one step: child scopes first (depth first, in
// creation order), then the scope's nodes (unsubscribed and removed), then the
// nodes' cleanups, then the scope's own cleanups; cleanups run with the runtime
// released and may use the whole reactive interface. A stale key is never an error
// here: disposal does nothing, `on_cleanup` drops the closure unrun, `use_context`
// finds nothing.
//
//     auto row = with_owner(list_scope, [] { return create_child_scope(); });
//     with_owner(row, [&] { build_row(); });
//     on_cleanup(row, [] { unregister(); });
//     dispose_scope(row);
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "yat/base/keys.hpp"
#include "yat/reactive/detail/value_cell.hpp"

namespace yat::reactive {

using Cleanup = std::move_only_function<void()>;

ScopeKey root_scope();
ScopeKey current_owner();
ScopeKey create_child_scope();
ScopeKey create_scope_under(ScopeKey parent);
// A scope with no parent (depth 0): only an explicit `dispose_scope` disposes it.
ScopeKey create_detached_scope();
bool scope_is_alive(ScopeKey scope);
void dispose_scope(ScopeKey scope);

// Makes `owner` current and returns the previous owner. `with_owner` is the
// scoped form; the two steps are for owner switches that span more than a call.
ScopeKey swap_current_owner(ScopeKey owner);
void restore_current_owner(ScopeKey saved);

namespace detail {
struct RestoreOwner {
    ScopeKey saved;
    ~RestoreOwner();
};
}  // namespace detail

// Runs `fn` with `owner` as current owner (not validated: what is created under a
// stale owner belongs to no scope), restoring the previous owner also on failure.
template <class F>
decltype(auto) with_owner(ScopeKey owner, F&& fn) {
    detail::RestoreOwner restore{swap_current_owner(owner)};
    return std::forward<F>(fn)();
}

// Registers `fn` to run when `scope` is disposed; false (and `fn` dropped unrun)
// when the scope is stale.
bool on_cleanup(ScopeKey scope, Cleanup fn);
inline bool on_cleanup(Cleanup fn) { return on_cleanup(current_owner(), std::move(fn)); }

namespace detail {
void provide_context_erased(ScopeKey scope, const void* type, std::shared_ptr<void> value);
std::shared_ptr<void> use_context_erased(ScopeKey scope, const void* type);
}  // namespace detail

// Stores `value` in the scope under T, replacing (and releasing) an earlier one.
template <class T>
void provide_context(ScopeKey scope, std::shared_ptr<T> value) {
    using V = std::remove_cv_t<T>;
    detail::provide_context_erased(scope, detail::type_id<V>(), std::const_pointer_cast<V>(std::move(value)));
}

// The nearest value of T from `scope` up through its parents; null when none.
template <class T>
std::shared_ptr<T> use_context(ScopeKey scope) {
    return std::static_pointer_cast<T>(detail::use_context_erased(scope, detail::type_id<std::remove_cv_t<T>>()));
}
template <class T>
std::shared_ptr<T> use_context() {
    return use_context<T>(current_owner());
}

}  // namespace yat::reactive
