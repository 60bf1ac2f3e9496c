#include "tavrin/sync/sync_loop.hpp"

#include "yat/core/task/ui_sleep.hpp"
#include "yat/spec/date.hpp"

namespace tavrin {

yat::core::Task<> sync_loop(Scene scene, SyncRequest request_sync) {
    request_sync(scene);
    std::uint32_t ticks = 0;
    for (;;) {
        co_await yat::core::ui_sleep(sync_tick_ms);
        ++ticks;
        // Written only when the date changed: every reader of today (visible items,
        // badges, due labels) re-runs on a write.
        scene.today.set_if_changed(yat::spec::today().fmt());
        // A request from the pending flag leaves the periodic count alone.
        if (scene.pending_sync.get_untracked() || ticks == ticks_per_periodic_sync) request_sync(scene);
        if (ticks == ticks_per_periodic_sync) ticks = 0;
    }
}

}  // namespace tavrin
