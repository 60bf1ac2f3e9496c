// Effects: bodies that run once when created and again, in the drain at the end of
// the turn, whenever something they read has changed.
//
//     create_effect([=] { label.set_text(title.get()); });          // priority 1
//     create_effect([=] { push_value(node, value.get()); }, 0);     // runs first
//
// The body runs with the effect as observer (its tracked reads subscribe it) and its
// owner scope as current owner; the effect lives until that scope is disposed.
// Nodes and scopes the body creates belong to the owner scope and accumulate over
// re-runs unless the body makes and disposes a child scope itself. The drain runs
// queued effects by (priority, owner depth, creation order), each ascending; 0 is
// the binding priority, 1 the default. A mutable lambda keeps its state from run to
// run. Re-runs never happen inside a write: see `drain_effects` in runtime.hpp.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "yat/reactive/detail/value_cell.hpp"

namespace yat::reactive {

namespace detail {

struct EffectBody : NodeBody {
    virtual void run() = 0;
};

template <class F>
struct EffectFn final : EffectBody {
    explicit EffectFn(F fn) : fn(std::move(fn)) {}
    void run() override { fn(); }
    F fn;
};

NodeKey create_effect_node(std::shared_ptr<EffectBody> body, std::uint8_t priority, const SourceLocation& created_at);

}  // namespace detail

inline constexpr std::uint8_t binding_priority = 0;
inline constexpr std::uint8_t default_priority = 1;

// Creates the effect under the current owner, runs it once and returns its key.
template <class F>
NodeKey create_effect(F&& body, std::uint8_t priority = default_priority,
                      SourceLocation where = SourceLocation::current()) {
    using Fn = std::decay_t<F>;
    if constexpr (std::is_convertible_v<Fn, std::shared_ptr<detail::EffectBody>>)
        return detail::create_effect_node(std::forward<F>(body), priority, where);
    else
        return detail::create_effect_node(std::make_shared<detail::EffectFn<Fn>>(std::forward<F>(body)), priority,
                                          where);
}

}  // namespace yat::reactive
