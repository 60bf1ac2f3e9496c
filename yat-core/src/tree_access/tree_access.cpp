#include "tree_access/tree_access_group.hpp"
#include "yat/core/appearance/appearance.hpp"
#include "yat/core/appearance/motion.hpp"
#include "yat/core/deferred/deferred.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/nav/nav_registry.hpp"
#include "yat/core/runtime/core_record.hpp"
#include "yat/core/tree_access/with_tree.hpp"

namespace yat::core {

TreeBorrow::Slot::WriteGuard TreeBorrow::take() {
    auto guard = tree_access_group().tree.write();  // a conflicting borrow fails here
    if (!*guard) panic(no_tree_message);            // the guard frees the slot as this unwinds
    return guard;
}

std::optional<TreeBorrow> TreeBorrow::try_take() {
    if (!core_runtime_available()) return std::nullopt;
    auto& slot = tree_access_group().tree;
    if (slot.is_borrowed() || !*slot.read()) return std::nullopt;
    return TreeBorrow(slot.write());
}

void flush_tree_work() {
    dispatch_requested_flush();
    run_deferred();
}

void install_tree(std::unique_ptr<TreeHost> host) {
    reset_nav_state();
    std::unique_ptr<TreeHost> previous;
    {
        auto slot = tree_access_group().tree.write();
        previous = std::exchange(*slot, std::move(host));
    }
    // Released after the slot is free again: its destructor may reach the runtime.
    previous.reset();
    // The platform's look from the start: theme and dark mode, then motion.
    refresh_theme();
    (void)theme_signal();
    refresh_reduce_motion();
}

void uninstall_tree() {
    std::unique_ptr<TreeHost> previous;
    {
        auto slot = tree_access_group().tree.write();
        previous = std::move(*slot);
    }
    previous.reset();
}

bool tree_installed() noexcept {
    if (!core_runtime_alive()) return false;  // never created (so no tree), or gone
    auto& slot = tree_access_group().tree;
    // A borrow in progress implies a host.
    return slot.borrow_count() < 0 || (slot.borrow_count() == 0 && *slot.read() != nullptr);
}

bool tree_borrowed() { return core_runtime_available() && tree_access_group().tree.is_borrowed(); }

}  // namespace yat::core
