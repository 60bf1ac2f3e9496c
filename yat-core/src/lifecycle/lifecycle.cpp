// The lifecycle table and the delivery of phases.
#include "yat/core/lifecycle/lifecycle.hpp"

#include <array>
#include <utility>

#include "lifecycle/lifecycle_group.hpp"
#include "lifecycle_internal.hpp"
#include "yat/base/log.hpp"
#include "yat/base/panic.hpp"
#include "yat/core/dispatch/dispatch_handoffs.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::core {

namespace {

// Indexed by phase code, so the order must match the enum's values. The handler table has the same
// nine slots.
constexpr std::array<std::string_view, 9> kPhaseNames = {
    "WillLaunch",  "DidLaunch",           "DidBecomeActive",         "WillResignActive", "WillEnterForeground",
    "DidEnterBackground", "DidReceiveMemoryWarning", "WillTerminate", "DidExit",
};

std::size_t code(LifecyclePhase phase) noexcept { return static_cast<std::size_t>(phase); }

// The phases this program's backend never delivers.
bool never_delivered(LifecyclePhase phase) noexcept {
    return phase == LifecyclePhase::WillEnterForeground || phase == LifecyclePhase::DidEnterBackground ||
           phase == LifecyclePhase::DidReceiveMemoryWarning;
}

}  // namespace

std::string_view lifecycle_phase_name(LifecyclePhase phase) noexcept {
    // A code outside the table gives "unknown". on_lifecycle and lifecycle_handlers_for index the
    // handler table without such a check and need a valid phase.
    return code(phase) < kPhaseNames.size() ? kPhaseNames[code(phase)] : std::string_view("unknown");
}

void on_lifecycle(LifecyclePhase phase, LifecycleHandler handler) {
    {
        auto table = lifecycle_group().handlers.write();
        auto& entry = (*table)[code(phase)];
        // The entry is created on first registration, and phases_with_handlers() counts a phase as
        // used by its presence.
        if (!entry) entry.emplace();
        entry->push_back(std::move(handler));
    }
    // Runs after the block has released the table. With no tree installed the warning waits for
    // check_registered_lifecycle_phases().
    if (tree_installed()) warn_if_lifecycle_unsupported(phase);
}

// The installed tree's answer wins. The fixed list in never_delivered() decides when there is no
// tree or it could not be reached.
bool lifecycle_supported(LifecyclePhase phase) {
    if (tree_installed()) {
        if (auto answer = try_with_tree([&](TreeHost& tree) { return tree.lifecycle_phase_supported(phase); }))
            return *answer;
    }
    return !never_delivered(phase);
}

void warn_if_lifecycle_unsupported(LifecyclePhase phase) {
    if (lifecycle_supported(phase)) return;
    // insert reports false for a phase already in the set, so testing and marking are one step.
    // The temporary guard ends before the log call.
    if (!lifecycle_group().warned_phases.write()->insert(phase).second) return;
    YAT_LOG(warn, detail::kLifecycleLog,
            "an `on_lifecycle({})` handler was registered, but this backend never delivers that phase, so it will "
            "not run. Guard it with `yat::lifecycle_supported(..)` or a `yat::require_lifecycle!(..)` compile-time "
            "check (docs/lifecycle.md).",
            lifecycle_phase_name(phase));
}

void check_registered_lifecycle_phases() {
    // Walks a returned list, so the handler table is not held while the tree is asked.
    for (LifecyclePhase phase : phases_with_handlers()) warn_if_lifecycle_unsupported(phase);
}

std::vector<LifecycleHandler> lifecycle_handlers_for(LifecyclePhase phase) {
    auto table = lifecycle_group().handlers.read();
    const auto& entry = (*table)[code(phase)];
    return entry ? *entry : std::vector<LifecycleHandler>{};
}

std::vector<LifecyclePhase> phases_with_handlers() {
    std::vector<LifecyclePhase> phases;
    auto table = lifecycle_group().handlers.read();
    for (std::size_t i = 0; i < table->size(); ++i)
        if ((*table)[i]) phases.push_back(static_cast<LifecyclePhase>(i));
    return phases;
}

// The frame background state is set before the check for handlers, so it follows the phase even
// when no handler is registered.
void run_lifecycle_handlers(LifecyclePhase phase) {
    if (phase == LifecyclePhase::DidBecomeActive || phase == LifecyclePhase::WillEnterForeground)
        set_frames_background(false);
    else if (phase == LifecyclePhase::DidEnterBackground)
        set_frames_background(true);
    // A copy: handlers registered by a running handler wait for the next delivery.
    const std::vector<LifecycleHandler> handlers = lifecycle_handlers_for(phase);
    if (handlers.empty()) return;
    bool failed = false;
    reactive::batch([&] {
        for (const LifecycleHandler& handler : handlers) {
            // contain() gives a false result when the handler finished normally. After a panic the
            // loop logs it and goes on, so later handlers still run.
            if (!contain([&] { (*handler)(); })) continue;
            failed = true;
            YAT_LOG(warn, detail::kLifecycleLog,
                    "an on_lifecycle({}) handler panicked and was contained — the app continues.",
                    lifecycle_phase_name(phase));
        }
    });
    // Done once, after the batch has closed, however many handlers failed.
    if (failed) reactive::reset_runtime();
}

void deliver_lifecycle(LifecyclePhase phase) {
    switch (phase) {
        // The order matters: window frames are remembered first, then tasks are shut down, and
        // handlers run last. The later shutdown in DidExit does nothing more.
        case LifecyclePhase::WillTerminate:
            remember_open_window_frames();
            detail::shut_down_task_executor();
            run_lifecycle_handlers(phase);
            return;
        case LifecyclePhase::DidExit:
            // Goes through the once-per-process check, so a repeated DidExit neither runs handlers
            // nor writes the line again.
            detail::deliver_did_exit(true);
            return;
        default:
            run_lifecycle_handlers(phase);
    }
}

namespace handoff {

void deliver_lifecycle_phase(LifecyclePhase phase) { deliver_lifecycle(phase); }

}  // namespace handoff

}  // namespace yat::core
