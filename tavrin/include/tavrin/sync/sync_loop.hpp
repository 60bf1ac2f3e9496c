// The planner's heartbeat: every 5000 ms it refreshes the scene's today date and
// asks for a sync when local edits wait (the pending-sync flag) or every twelfth
// tick; it also asks once at start.
//
// The loop never runs a pass itself: it calls the sync request (the application
// binds it to `start_sync` for its scene), which starts one unless a pass already
// runs or no server is configured, and clears the pending flag when it does. The
// loop never completes; dropping its task ends it. UI thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "tavrin/scene/scene.hpp"
#include "yat/core/task/task.hpp"

namespace tavrin {

inline constexpr std::uint32_t sync_tick_ms = 5000;
inline constexpr std::uint32_t ticks_per_periodic_sync = 12;

using SyncRequest = std::function<void(const Scene&)>;

yat::core::Task<> sync_loop(Scene scene, SyncRequest request_sync);

}  // namespace tavrin
