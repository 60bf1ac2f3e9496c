// The two effect shapes that keep native views in step with reactive values.
//
// A binding effect computes its value (tracked), compares it with the value it
// applied last and, only when they differ, applies it with tracking suspended, so
// nothing read while applying ever subscribes the effect. The value is stored only
// after the apply step returns: a failing apply leaves the previous value, and the
// next run applies again. A seed is the value the builder already applied; with
// it, the first run applies nothing while the value is unchanged. Equality is the
// value type's `==` (memberwise, a NaN component never equal).
//
// A change effect skips its first run and applies on every later run, without
// comparing; its source may return nothing and only subscribe (a trigger).
//
// Binding effects run at priority 0, change effects at 1, so within one drain pass
// the bindings have applied before the change effects look. An apply step that
// calls the tree goes through `with_tree`, whose flush is the step's tail.
//
//     create_binding_effect([=] { return title.get(); },
//                           [=](const std::string& text) { set_title(node, text); }, built_title);
//
// UI thread only. An apply step that re-enters its own effect fails (borrow check).
#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "yat/base/guarded.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::reactive {

template <class Source, class Apply>
    requires std::invocable<Source&> && (!std::is_void_v<std::invoke_result_t<Source&>>)
NodeKey create_binding_effect(Source source, Apply apply,
                              std::optional<std::decay_t<std::invoke_result_t<Source&>>> seed = std::nullopt,
                              SourceLocation where = SourceLocation::current()) {
    using T = std::decay_t<std::invoke_result_t<Source&>>;
    struct State {
        Source source;
        Apply apply;
        std::unique_ptr<Guarded<std::optional<T>>> previous;
        void operator()() {
            T value = source();
            {
                auto last = previous->read();
                if (last->has_value() && **last == value) return;
            }
            untrack([&] { apply(std::as_const(value)); });
            *previous->write() = std::move(value);
        }
    };
    return create_effect(
        State{std::move(source), std::move(apply), std::make_unique<Guarded<std::optional<T>>>(std::move(seed))},
        binding_priority, where);
}

template <class Source, class Apply>
    requires std::invocable<Source&>
NodeKey create_change_effect(Source source, Apply apply, SourceLocation where = SourceLocation::current()) {
    using R = std::invoke_result_t<Source&>;
    if constexpr (std::is_void_v<R>) {
        struct State {
            Source source;
            Apply apply;
            std::unique_ptr<Guarded<bool>> has_run;
            void operator()() {
                source();
                if (!std::exchange(*has_run->write(), true)) return;
                untrack([&] { apply(); });
            }
        };
        return create_effect(State{std::move(source), std::move(apply), std::make_unique<Guarded<bool>>(false)},
                             default_priority, where);
    } else {
        using T = std::decay_t<R>;
        struct State {
            Source source;
            Apply apply;
            std::unique_ptr<Guarded<std::optional<T>>> last;
            void operator()() {
                T value = source();
                std::optional<T> previous;
                {
                    auto cell = last->write();
                    previous = std::exchange(*cell, value);
                }
                if (!previous) return;
                untrack([&] { apply(std::as_const(value)); });
            }
        };
        return create_effect(
            State{std::move(source), std::move(apply), std::make_unique<Guarded<std::optional<T>>>()},
            default_priority, where);
    }
}

}  // namespace yat::reactive
