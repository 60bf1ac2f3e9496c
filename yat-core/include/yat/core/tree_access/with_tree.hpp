// `with_tree`: the one way to reach this thread's tree.
//
// An access takes the tree exclusively, runs one operation (or a short fixed
// sequence), gives the tree back, then flushes: it dispatches the events posted
// meanwhile (when any were) and runs the deferred callbacks. A `TreeHost`
// operation that takes the tree again is a programming error (a Panic; the slot is
// free again once it has unwound). Without an installed tree every access fails
// with "yat: no tree installed on this thread".
//
//     auto kind = with_tree([&](TreeHost& tree) { return tree.kind(node); });
//
// Forms:
// - `with_tree`: access and flush; for call sites that stand alone.
// - `with_tree_no_flush`: access only; for several accesses in a row or inside an
//   effect, whose caller calls `flush_tree_work` once afterwards.
// - `try_with_tree`: does nothing while the tree is borrowed or missing (false or
//   none); otherwise access and flush.
#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "yat/base/guarded.hpp"
#include "yat/core/tree/tree_host.hpp"

namespace yat::core {

inline constexpr const char* no_tree_message = "yat: no tree installed on this thread";

// Holds the tree exclusively for its lifetime; giving it back does not flush.
class TreeBorrow {
public:
    TreeBorrow() : TreeBorrow(take()) {}  // Panic: borrowed already, or no tree
    TreeBorrow(TreeBorrow&&) noexcept = default;
    TreeHost& tree() const noexcept { return **guard_; }

    // A borrow when the tree is free and installed; nothing otherwise.
    static std::optional<TreeBorrow> try_take();

private:
    using Slot = Guarded<std::unique_ptr<TreeHost>>;
    explicit TreeBorrow(Slot::WriteGuard guard) noexcept : guard_(std::move(guard)) {}
    static Slot::WriteGuard take();
    Slot::WriteGuard guard_;
};

// Dispatches when an event was posted during the access, then runs the deferred
// callbacks.
void flush_tree_work();

template <class F>
    requires std::invocable<F&, TreeHost&>
decltype(auto) with_tree_no_flush(F&& op) {
    TreeBorrow borrow;
    return std::forward<F>(op)(borrow.tree());
}

template <class F>
    requires std::invocable<F&, TreeHost&>
auto with_tree(F&& op) -> std::invoke_result_t<F&, TreeHost&> {
    using R = std::invoke_result_t<F&, TreeHost&>;
    if constexpr (std::is_void_v<R>) {
        with_tree_no_flush(std::forward<F>(op));
        flush_tree_work();
    } else {
        R result = with_tree_no_flush(std::forward<F>(op));
        flush_tree_work();
        return result;
    }
}

// False (void operations) or none (others) when the tree is borrowed or missing.
template <class F>
    requires std::invocable<F&, TreeHost&>
auto try_with_tree(F&& op) {
    using R = std::invoke_result_t<F&, TreeHost&>;
    using Answer = std::conditional_t<std::is_void_v<R>, bool, std::optional<R>>;
    Answer answer{};
    {
        auto borrow = TreeBorrow::try_take();
        if (!borrow) return answer;
        if constexpr (std::is_void_v<R>) {
            std::forward<F>(op)(borrow->tree());
            answer = true;
        } else {
            answer.emplace(std::forward<F>(op)(borrow->tree()));
        }
    }
    flush_tree_work();
    return answer;
}

// ---- The tree slot --------------------------------------------------------------------

// Installs the thread's tree; a tree installed before is released first. The host
// then lives until the thread ends or another install replaces it.
void install_tree(std::unique_ptr<TreeHost> host);
// Releases the installed tree (orderly exit, tests). Fails while it is borrowed.
void uninstall_tree();
// True while a tree is installed or borrowed; false once the record is gone.
// Never fails.
bool tree_installed() noexcept;
// True while an access holds the tree; false once the record is gone.
bool tree_borrowed();

}  // namespace yat::core
