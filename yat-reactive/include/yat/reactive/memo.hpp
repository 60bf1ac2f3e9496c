// Memos: derived values computed from what their function reads.
//
// A memo is created dirty with no value and computed on its first read. When one of
// its sources changes it is marked dirty (its readers only learn that it may have
// changed), and the next read or drain recomputes it; when the new value equals the
// old one (by the equality given, `==` by default when T has it) the old value is
// kept and readers that depend only on the memo do not re-run.
//
//     auto total = create_memo([=] { return price.get() * count.get(); });
//     create_effect([=] { show(total.get()); });
//
// The memo function runs with the memo as observer and its owner as current owner;
// the equality runs while the runtime record is held, so it must not make reactive
// calls. A memo that reads itself while computing fails. Owned like a signal.
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "yat/reactive/detail/node_arena.hpp"
#include "yat/reactive/detail/value_cell.hpp"

namespace yat::reactive {

namespace detail {

// The type-erased compute step of a memo node. `compute` runs with the runtime
// released and keeps the result; `store` runs with the record held and moves the
// result into the node's cell; what it replaced is destroyed by `drop_garbage`
// once the record is released.
struct MemoFnBase : NodeBody {
    // Dropping what a store replaced runs none of the caller's code, so the store
    // does it itself, with the record held.
    bool garbage_is_trivial = false;
    virtual void compute() = 0;
    // True when the stored value changed; false when it was equal or none was computed.
    virtual bool store(ReactiveNode& node) = 0;
    virtual void drop_garbage() noexcept = 0;
};

struct NoEquality {};

[[noreturn]] void fail_memo_cycle();
[[noreturn]] void fail_memo_value_in_use();

template <class T, class F, class Eq>
class MemoFn final : public MemoFnBase {
public:
    MemoFn(F fn, Eq eq) : fn_(std::move(fn)), eq_(std::move(eq)) {
        garbage_is_trivial = std::is_trivially_destructible_v<T>;
    }

    // A memo that reads itself fails before this runs again: its function is
    // pinned while it computes.
    void compute() override { pending_.emplace(fn_()); }

    bool store(ReactiveNode& node) override {
        if constexpr (held_in_node<T>) {
            return store_held(node);
        } else {
            return store_shared(node.value);
        }
    }

    void drop_garbage() noexcept override {
        pending_.reset();  // computed for a node disposed meanwhile
        garbage_.reset();
        garbage_cell_.reset();
    }

private:
    // In place: a read in flight works on its own copy.
    bool store_held(ReactiveNode& node) {
        if (!pending_) return false;
        auto* held = node.held();
        if (!held->type) {
            ::new (static_cast<void*>(held)) ValueCell<T>(*pending_);
            pending_.reset();
            return true;
        }
        auto& cell = static_cast<ValueCell<T>&>(*held);
        if (cell.borrows < 0) fail_memo_value_in_use();
        bool changed = true;
        if constexpr (!std::is_same_v<Eq, NoEquality>)
            changed = !eq_(std::as_const(cell.value), std::as_const(*pending_));
        if (changed) cell.value = *pending_;
        pending_.reset();
        return changed;
    }

    bool store_shared(CellRef& slot) {
        if constexpr (std::is_trivially_destructible_v<T>) {
            // The common case, the cell held by its node alone and unread: compared
            // and replaced in place, leaving nothing to release later.
            if (pending_ && slot && slot->borrows == 0 && slot.use_count() == 1) [[likely]] {
                auto& cell = static_cast<ValueCell<T>&>(*slot);
                bool changed = true;
                if constexpr (!std::is_same_v<Eq, NoEquality>)
                    changed = !eq_(std::as_const(cell.value), std::as_const(*pending_));
                if (changed) cell.value = std::move(*pending_);
                pending_.reset();
                return changed;
            }
        }
        bool changed = store_pending(slot);
        if constexpr (std::is_trivially_destructible_v<T>) drop_garbage();  // runs no code of the caller's
        return changed;
    }

    bool store_pending(CellRef& slot) {
        if (!pending_) return false;
        if (slot) {
            auto& cell = static_cast<ValueCell<T>&>(*slot);
            if (cell.borrows < 0) fail_memo_value_in_use();
            if constexpr (!std::is_same_v<Eq, NoEquality>) {
                bool equal;
                {
                    ReadBorrow borrow(cell);
                    equal = eq_(std::as_const(cell.value), std::as_const(*pending_));
                }
                if (equal) {
                    garbage_ = std::move(pending_);
                    pending_.reset();
                    return false;
                }
            }
            // Nobody else holds the cell: replace the value in place.
            if (slot.use_count() == 1 && cell.borrows == 0) {
                garbage_.emplace(std::exchange(cell.value, std::move(*pending_)));
                pending_.reset();
                return true;
            }
        }
        // Readers in progress keep the old cell and its value.
        garbage_cell_ = std::exchange(slot, std::make_shared<ValueCell<T>>(std::move(*pending_)));
        pending_.reset();
        return true;
    }

    F fn_;
    [[no_unique_address]] Eq eq_;
    std::optional<T> pending_;
    std::optional<T> garbage_;
    CellRef garbage_cell_;
};

NodeKey insert_memo_node(std::shared_ptr<MemoFnBase> fn, const SourceLocation& created_at);

// The read prologue of a memo: brings it up to date, then reads as a signal does.
CellRef refreshed_memo_value(NodeKey key, bool tracked);

// The memo form of `copy_signal_value`.
bool copy_memo_value(NodeKey key, bool tracked, const void* type, CopyOut copy, void* out);

template <class T>
T read_memo_clone(NodeKey key, const SourceLocation& created_at, bool tracked, const SourceLocation& where) {
    if constexpr (copied_under_hold<T>) {
        if (const T* value = settled_value<T>(key, tracked)) [[likely]]
            return *value;
        return copy_through_runtime<T>(&copy_memo_value, key, created_at, tracked, where);
    } else {
        auto cell = typed_cell<T>(refreshed_memo_value(key, tracked));
        if (!cell) fail_disposed_read(created_at, where);
        ReadBorrow borrow(*cell);
        return cell->value;
    }
}

template <class T>
auto default_equality() {
    if constexpr (std::equality_comparable<T>)
        return std::equal_to<T>{};
    else
        return NoEquality{};
}

}  // namespace detail

template <class T>
class Memo {
public:
    constexpr Memo() noexcept = default;
    constexpr Memo(NodeKey key, SourceLocation created_at) noexcept : key_(key), created_at_(created_at) {}

    NodeKey key() const noexcept { return key_; }
    const SourceLocation& created_at() const noexcept { return created_at_; }

    T get(SourceLocation where = SourceLocation::current()) const {
        return detail::read_memo_clone<T>(key_, created_at_, true, where);
    }
    template <class F>
    auto with(F&& fn, SourceLocation where = SourceLocation::current()) const {
        if constexpr (detail::held_in_node<T>) {
            detail::HeldRead<T> read(key_, true, true);
            if (!read) detail::fail_disposed_read(created_at_, where);
            return std::forward<F>(fn)(read.value());
        } else {
            auto cell = detail::typed_cell<T>(detail::refreshed_memo_value(key_, true));
            if (!cell) detail::fail_disposed_read(created_at_, where);
            detail::ReadBorrow borrow(*cell);
            return std::forward<F>(fn)(std::as_const(cell->value));
        }
    }
    std::optional<T> try_get() const {
        return detail::try_copy<T>(key_, true, [key = key_] { return detail::refreshed_memo_value(key, true); });
    }
    T get_untracked(SourceLocation where = SourceLocation::current()) const {
        return detail::read_memo_clone<T>(key_, created_at_, false, where);
    }

    friend constexpr bool operator==(const Memo& a, const Memo& b) noexcept { return a.key_ == b.key_; }

private:
    NodeKey key_{};
    SourceLocation created_at_{};
};

// A memo under the current owner, compared with `==` when T has it.
template <class F>
auto create_memo(F fn, SourceLocation where = SourceLocation::current()) {
    using T = std::decay_t<std::invoke_result_t<F&>>;
    using Eq = decltype(detail::default_equality<T>());
    auto body = std::make_shared<detail::MemoFn<T, F, Eq>>(std::move(fn), Eq{});
    return Memo<T>(detail::insert_memo_node(std::move(body), where), where);
}

// A memo with its own equality: `eq(old, new)` true keeps the old value.
template <class F, class Eq>
auto create_memo(F fn, Eq eq, SourceLocation where = SourceLocation::current()) {
    using T = std::decay_t<std::invoke_result_t<F&>>;
    auto body = std::make_shared<detail::MemoFn<T, F, Eq>>(std::move(fn), std::move(eq));
    return Memo<T>(detail::insert_memo_node(std::move(body), where), where);
}

}  // namespace yat::reactive
