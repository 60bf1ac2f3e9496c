// What the lifecycle delivery shares between its files.
#pragma once

namespace yat::core::detail {

inline constexpr const char* kLifecycleLog = "yat_core::lifecycle";

// Shuts the main-thread task executor down (only the first call does anything).
void shut_down_task_executor();

// DidExit: at most once per process. The process-exit hook passes false: by then
// the thread's records are gone, so only the exit line is written.
void deliver_did_exit(bool with_runtime);

}  // namespace yat::core::detail
