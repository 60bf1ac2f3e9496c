// The launch record, the exit flag and the clean-exit line.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>

#include <fmt/format.h>

#include "lifecycle_internal.hpp"
#include "yat/base/clock.hpp"
#include "yat/base/env.hpp"
#include "yat/base/log.hpp"
#include "yat/base/run_status.hpp"
#include "yat/core/lifecycle/lifecycle.hpp"
#include "yat/core/memory_profile/memory_profile.hpp"
#include "yat/core/runtime/core_record.hpp"
#include "yat/core/task/executor.hpp"
#include "yat/platform/process_memory.hpp"

namespace yat::core {

namespace {


struct LaunchRecord {
    std::string name;
    std::optional<std::string> version;
    Instant started;
};

// Process-wide and leaked on purpose: the exit hook may run after every static
// object of the process was destroyed.
struct ExitState {
    // Guards the launch record only; the two flags are atomics and are used without it.
    std::mutex mutex;
    std::optional<LaunchRecord> launch;
    std::atomic<bool> exited{false};
    std::atomic<bool> hook_registered{false};
};

ExitState& exit_state() {
    static ExitState* state = new ExitState;
    return *state;
}

// Being noexcept, the hook ends the process through std::terminate if an exception leaves the
// report.
void exit_hook() noexcept { detail::deliver_did_exit(false); }

}  // namespace

void record_launch_info(std::string name, std::optional<std::string> version) {
    start_memory_profile();
    // The record is complete, start time included, before the lock is taken. A second call
    // replaces the first record and restarts the run time.
    LaunchRecord record{std::move(name), std::move(version), monotonic_now()};
    std::lock_guard lock(exit_state().mutex);
    exit_state().launch = std::move(record);
}

void register_exit_hook() {
    // exchange returns the old value, so only the first caller registers the hook, even with
    // several threads.
    if (exit_state().hook_registered.exchange(true)) return;
    std::atexit(exit_hook);
}

std::optional<std::uint64_t> working_set_size() { return platform::process_working_set(); }

// Missing parts get a fallback text. Name demo, version 1.2, 65 seconds and 12,000,000 bytes give
// "Clean exit for demo v1.2 (release) after 00:01:05. Memory usage: 12.00 MB".
std::string clean_exit_line(std::string_view name, const std::optional<std::string>& version,
                            std::optional<std::uint64_t> run_seconds, std::optional<std::uint64_t> working_set) {
    const std::string version_piece = version ? fmt::format(" v{}", *version) : std::string();
    // Hours are not wrapped into days: 3725 seconds give 01:02:05 and 360000 give 100:00:00.
    const std::string run_time = run_seconds ? fmt::format("{:02}:{:02}:{:02}", *run_seconds / 3600,
                                                           *run_seconds / 60 % 60, *run_seconds % 60)
                                             : std::string("an unknown time");
    // A megabyte is a million bytes here, so 52,428,800 bytes show as 52.43 MB.
    const std::string memory = working_set
                                   ? fmt::format("{:.2f} MB", static_cast<double>(*working_set) / 1'000'000.0)
                                   : std::string("unknown");
    return fmt::format("Clean exit for {}{} ({}) after {}. Memory usage: {}", name, version_piece, "release",
                       run_time, memory);
}

namespace detail {

void shut_down_task_executor() { shutdown_main_tasks(); }

void deliver_did_exit(bool with_runtime) {
    // Whichever comes first, the runtime's DidExit or the process-exit hook, does the work; the
    // other returns here.
    if (exit_state().exited.exchange(true)) return;
    if (with_runtime && core_runtime_available()) {
        // The executor goes down first, so DidExit handlers run when main-thread tasks have
        // already been shut down.
        shut_down_task_executor();
        run_lifecycle_handlers(LifecyclePhase::DidExit);
    }
    // A failed run said why at ERROR; it did not end clean.
    if (!log_enabled(LogLevel::info) || run_failed()) return;
    std::string name = "the app";
    std::optional<std::string> version;
    // Tells a recorded empty version from a missing one. An empty one prints no version and also
    // keeps the environment variable from being asked.
    bool version_known = false;
    std::optional<std::uint64_t> run_seconds;
    {
        // The lock covers only the copying; the environment, the memory reading and the log call
        // come after it.
        std::lock_guard lock(exit_state().mutex);
        if (const auto& launch = exit_state().launch) {
            if (!launch->name.empty()) name = launch->name;
            if (launch->version) {
                version_known = true;
                if (!launch->version->empty()) version = *launch->version;
            }
            const auto elapsed = monotonic_now() - launch->started;
            // A negative time becomes 0, because the cast to unsigned would turn it into a huge
            // number.
            run_seconds = elapsed.count() < 0
                              ? 0
                              : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
        }
    }
    if (!version_known) {
        auto from_env = env_utf8("YAT_APP_VERSION");
        if (from_env && !from_env->empty()) version = std::move(from_env);
    }
    const auto working_set = working_set_size();
    std::string line = clean_exit_line(name, version, run_seconds, working_set);
    // The summary gets the same reading as the line, so both speak of one memory figure.
    if (auto summary = memory_profile_summary(working_set)) line += ". " + *summary;
    YAT_LOG(info, detail::kLifecycleLog, "{}", line);
}

}  // namespace detail

}  // namespace yat::core
