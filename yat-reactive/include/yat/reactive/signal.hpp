// Signals: the runtime's writable values.
//
// A `Signal<T>` is a trivially copyable handle {node key, creation site}; the value
// lives in the thread's runtime, owned by the scope that was current at creation,
// and goes away when that scope is disposed. Reads made while an effect or memo
// runs subscribe it; writes stamp the signal, mark its subscribers dirty and,
// outside a batch and a drain, post one drain through the drain poster.
//
//     auto count = create_signal(0);
//     create_effect([=] { log(count.get()); });
//     count.update([](int& n) { ++n; });      // the effect re-runs at the next drain
//
// Rules:
// - `get`/`with` on a disposed signal fail ("read of disposed Signal created at
//   file:line:column ..."); `try_get`/`try_with` yield nothing. Writes to a disposed
//   signal do nothing but record their call site.
// - Writing a signal while a `with`/`try_with` read of it is in flight fails.
// - `update`'s closure and `set_if_changed`'s equality run while the runtime
//   record is held: no reactive call may be made from them (it fails as re-entrant
//   use). Replaced values are destroyed after the record is released.
// - `set` and `update` always notify; only `set_if_changed` compares.
// - Thread-affine: a handle means something only on the thread that created it.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include "yat/reactive/detail/node_arena.hpp"
#include "yat/reactive/detail/value_cell.hpp"

namespace yat::reactive {

template <class T>
class Signal {
public:
    // An absent signal (version 0): every read fails or yields nothing.
    constexpr Signal() noexcept = default;
    constexpr Signal(NodeKey key, SourceLocation created_at) noexcept : key_(key), created_at_(created_at) {}

    NodeKey key() const noexcept { return key_; }
    const SourceLocation& created_at() const noexcept { return created_at_; }

    // Tracked reads.
    T get(SourceLocation where = SourceLocation::current()) const {
        return detail::read_clone<T>(key_, created_at_, true, where);
    }
    template <class F>
    auto with(F&& fn, SourceLocation where = SourceLocation::current()) const {
        return detail::read_with<T>(key_, created_at_, true, where, std::forward<F>(fn));
    }
    std::optional<T> try_get() const {
        return detail::try_copy<T>(key_, false, [key = key_] { return detail::track_signal_value(key, true); });
    }
    // nothing for a disposed signal; else the closure's result (`true` for a void closure).
    template <class F>
    auto try_with(F&& fn) const {
        using R = std::invoke_result_t<F, const T&>;
        if constexpr (detail::held_in_node<T>) {
            detail::HeldRead<T> read(key_, false, true);
            if constexpr (std::is_void_v<R>) {
                if (!read) return false;
                std::forward<F>(fn)(read.value());
                return true;
            } else {
                using Out = std::optional<std::remove_cvref_t<R>>;
                if (!read) return Out{};
                return Out(std::forward<F>(fn)(read.value()));
            }
        } else {
            return try_with_cell(std::forward<F>(fn));
        }
    }

    // Untracked reads: subscribe nothing.
    T get_untracked(SourceLocation where = SourceLocation::current()) const {
        return detail::read_clone<T>(key_, created_at_, false, where);
    }
    template <class F>
    auto with_untracked(F&& fn, SourceLocation where = SourceLocation::current()) const {
        return detail::read_with<T>(key_, created_at_, false, where, std::forward<F>(fn));
    }

    // Writes. The old value is destroyed after the runtime record is released.
    void set(T value, SourceLocation where = SourceLocation::current()) const {
        detail::WriteScope scope(key_, where);
        auto* cell = scope.typed<T>();
        if (!cell) return;
        std::optional<T> old;
        {
            detail::WriteBorrow borrow(*cell, where);
            old.emplace(std::exchange(cell->value, std::move(value)));
        }
        detail::call_poster(scope.commit(true));
    }

    void set_if_changed(T value, SourceLocation where = SourceLocation::current()) const {
        detail::WriteScope scope(key_, where);
        auto* cell = scope.typed<T>();
        if (!cell) return;
        std::optional<T> old;
        {
            detail::WriteBorrow borrow(*cell, where);
            if (!(cell->value == value)) old.emplace(std::exchange(cell->value, std::move(value)));
        }
        detail::call_poster(scope.commit(old.has_value()));
    }

    template <class F>
    void update(F&& fn, SourceLocation where = SourceLocation::current()) const {
        detail::WriteScope scope(key_, where);
        auto* cell = scope.typed<T>();
        if (!cell) return;
        {
            detail::WriteBorrow borrow(*cell, where);
            std::forward<F>(fn)(cell->value);
        }
        detail::call_poster(scope.commit(true));
    }

    // Notifies the subscribers as a write does, storing nothing.
    void notify(SourceLocation where = SourceLocation::current()) const {
        detail::WriteScope scope(key_, where);
        if (!scope.cell()) return;
        { detail::WriteBorrow borrow(*scope.cell(), where); }
        detail::call_poster(scope.commit(true));
    }

    friend constexpr bool operator==(const Signal& a, const Signal& b) noexcept { return a.key_ == b.key_; }

private:
    // `try_with` on a shared cell.
    template <class F>
    auto try_with_cell(F&& fn) const {
        using R = std::invoke_result_t<F, const T&>;
        auto cell = detail::typed_cell<T>(detail::track_signal_value(key_, true));
        if constexpr (std::is_void_v<R>) {
            if (!cell) return false;
            detail::ReadBorrow borrow(*cell);
            std::forward<F>(fn)(std::as_const(cell->value));
            return true;
        } else {
            using Out = std::optional<std::remove_cvref_t<R>>;
            if (!cell) return Out{};
            detail::ReadBorrow borrow(*cell);
            return Out(std::forward<F>(fn)(std::as_const(cell->value)));
        }
    }

    NodeKey key_{};
    SourceLocation created_at_{};
};

// A new signal under the current owner.
template <class T>
Signal<std::decay_t<T>> create_signal(T&& initial, SourceLocation where = SourceLocation::current()) {
    using V = std::decay_t<T>;
    if constexpr (detail::held_in_node<V>) {
        const V value(std::forward<T>(initial));
        return Signal<V>(detail::insert_held_value_node(nullptr, &detail::place_cell<V>, &value, where), where);
    } else {
        auto key = detail::insert_value_node(std::make_shared<detail::ValueCell<V>>(std::forward<T>(initial)), where);
        return Signal<V>(key, where);
    }
}

// A new signal under the given owner (the current owner is left alone).
template <class T>
Signal<std::decay_t<T>> create_signal_under(ScopeKey owner, T&& initial,
                                            SourceLocation where = SourceLocation::current()) {
    using V = std::decay_t<T>;
    if constexpr (detail::held_in_node<V>) {
        const V value(std::forward<T>(initial));
        return Signal<V>(detail::insert_held_value_node(&owner, &detail::place_cell<V>, &value, where), where);
    } else {
        auto key = detail::insert_value_node_under(
            owner, std::make_shared<detail::ValueCell<V>>(std::forward<T>(initial)), where);
        return Signal<V>(key, where);
    }
}

}  // namespace yat::reactive
