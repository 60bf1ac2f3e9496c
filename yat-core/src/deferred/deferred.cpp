/*
 * Runs main-thread callbacks at once when the tree is free and otherwise queues them until
 * run_deferred empties the queue. Both ways lead through run_contained, so a panic ends only the
 * callback that raised it.
 */
#include "yat/core/deferred/deferred.hpp"

#include <utility>
#include <vector>

#include "deferred/deferred_group.hpp"
#include "yat/base/log.hpp"
#include "yat/base/panic.hpp"
#include "yat/core/runtime/core_record.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::core {

void run_contained(DeferredCallback callback) {
    auto failure = contain([&] {
        // Moved into a local so that what the callback captured is also destroyed inside the
        // containment.
        auto run = std::move(callback);
        run();
    });
    if (!failure) return;
    YAT_LOG(warn, "yat_core",
            "a posted main-thread task panicked and was contained — the app continues, but reactive/UI state "
            "may be inconsistent until the next interaction. Cause: {}",
            *failure);
    reactive::reset_runtime();
}

void defer_callback(DeferredCallback callback) {
    deferred_group().deferred.write()->push_back(std::move(callback));
}

void run_or_defer(DeferredCallback callback) {
    if (!core_runtime_available()) return;  // the thread is being torn down: dropped unrun
    if (tree_borrowed()) {
        deferred_group().deferred.write()->push_back(std::move(callback));
        return;
    }
    run_contained(std::move(callback));
}

void run_deferred() {
    for (;;) {
        std::vector<DeferredCallback> pass;
        {
            // The guard ends with this block, before any callback runs: a callback may defer
            // another, which the next pass then picks up.
            auto deferred = deferred_group().deferred.write();
            pass.swap(*deferred);
        }
        if (pass.empty()) return;
        for (auto& callback : pass) run_contained(std::move(callback));
    }
}

}  // namespace yat::core
