// Lifecycle phases: where the application stands in its life.
//
// Handlers registered per phase run on the UI thread, in registration order,
// inside one reactive batch, each contained so that a failing handler cannot take
// the application down. WillTerminate first remembers the frames of the open
// windows and shuts the task executor down; DidExit, delivered at most once per
// process (by the run, or by the process-exit hook, whichever comes first), writes
// the clean-exit line. The launch record and the exit flag are process-wide;
// everything else belongs to the UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "yat/core/lifecycle/lifecycle_phase.hpp"

namespace yat::core {

using LifecycleHandler = std::shared_ptr<const std::function<void()>>;

// "WillLaunch" ... "DidExit".
std::string_view lifecycle_phase_name(LifecyclePhase phase) noexcept;

void on_lifecycle(LifecyclePhase phase, LifecycleHandler handler);
template <class F>
void on_lifecycle(LifecyclePhase phase, F&& handler) {
    on_lifecycle(phase, std::make_shared<const std::function<void()>>(std::forward<F>(handler)));
}

// Whether the backend ever delivers the phase (asked of the tree when there is one).
bool lifecycle_supported(LifecyclePhase phase);
// Warns once per phase and thread about handlers that will never run.
void warn_if_lifecycle_unsupported(LifecyclePhase phase);
// Launch: the warning for every phase registered before the tree existed.
void check_registered_lifecycle_phases();

void deliver_lifecycle(LifecyclePhase phase);
void run_lifecycle_handlers(LifecyclePhase phase);

// Copies of the registered handlers; the phases that have any, in ascending order.
std::vector<LifecycleHandler> lifecycle_handlers_for(LifecyclePhase phase);
std::vector<LifecyclePhase> phases_with_handlers();

// The run stores the application's name and version before WillLaunch; the
// clean-exit line reports them with the time since.
void record_launch_info(std::string name, std::optional<std::string> version);
// Registers (once per process) the exit hook that delivers DidExit when the
// process ends without the run having delivered it.
void register_exit_hook();
// The process's working set in bytes; none when it cannot be read.
std::optional<std::uint64_t> working_set_size();

// "Clean exit for {name}{ v version} (release) after {hh:mm:ss}. Memory usage: {x.xx MB}".
std::string clean_exit_line(std::string_view name, const std::optional<std::string>& version,
                            std::optional<std::uint64_t> run_seconds, std::optional<std::uint64_t> working_set);

}  // namespace yat::core
