#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>

#include "sync_fixture.hpp"
#include "tavrin/sync/sync_loop.hpp"
#include "yat/core/task/executor.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/spec/date.hpp"

namespace tavrin {
namespace {

class SyncLoopTest : public yat::reactive::testing::LoopTest {
public:
    testing::PlannerFiles files;
};

std::atomic<std::int64_t> wall_clock_ms{0};

// The wall clock in UTC, moved by hand with the loop's virtual clock.
struct UtcWallClock {
    UtcWallClock(std::int64_t start_ms) {
        setenv("TZ", "UTC", 1);
        tzset();
        wall_clock_ms = start_ms;
        yat::spec::set_wall_clock_source([]() noexcept -> std::int64_t { return wall_clock_ms.load(); });
    }
    ~UtcWallClock() {
        yat::spec::set_wall_clock_source(nullptr);
        unsetenv("TZ");
        tzset();
    }
};

YAT_LOOP_TEST(SyncLoopTest, RequestsAtStartEveryTwelveTicksAndAfterEdits) {
    // 2024-05-10 23:59:40 UTC: the date changes during the fourth tick.
    UtcWallClock clock(1715385580000);
    testing::Device device(self.files.open());
    const Scene scene = device.scene;
    int today_runs = 0;
    yat::reactive::create_effect([&] {
        scene.today.get();
        ++today_runs;
    });
    loop.run_pending();
    ASSERT_EQ(today_runs, 1);

    int tick = 0;
    std::vector<int> requests;
    // Stands in for `start_sync`, which clears the pending flag when it starts a pass.
    auto request = [&](const Scene& s) {
        requests.push_back(tick);
        s.pending_sync.set(false);
    };
    const std::uint64_t id = yat::core::spawn_local(sync_loop(scene, request));
    EXPECT_EQ(requests, std::vector<int>{0});

    for (tick = 1; tick <= 24; ++tick) {
        if (tick == 3) scene.pending_sync.set(true);
        wall_clock_ms += sync_tick_ms;
        loop.advance(sync_tick_ms);
        loop.run_pending();
    }
    EXPECT_EQ(requests, (std::vector<int>{0, 3, 12, 24}));
    EXPECT_EQ(scene.today.get_untracked(), "2024-05-11");
    EXPECT_EQ(today_runs, 2);  // one write, at midnight
    yat::core::cancel_main_task(id);
}

}  // namespace
}  // namespace tavrin
