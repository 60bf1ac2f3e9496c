// Triggers: tracking and notifying around data kept outside the runtime.
#include <gtest/gtest.h>

#include "yat/reactive/inspect.hpp"
#include "yat/reactive/reactive.hpp"
#include "yat/reactive/testing/loop_test.hpp"

namespace yat::reactive {
namespace {

using testing::LoopTest;
using testing::ManualLoop;

class TriggerTest : public LoopTest {};

// Creating the effect runs it once, so `runs` is already 1 before the notifications, and the drain
// brings it to 2.
YAT_LOOP_TEST(TriggerTest, NotificationsRerunTrackersOncePerDrain) {
    auto trigger = create_trigger();
    int outside = 0;
    int seen = -1;
    int runs = 0;
    create_effect([&] {
        trigger.track();
        seen = outside;
        ++runs;
    });
    outside = 3;
    // Read after the effect exists, so the difference below counts the two notifications alone.
    auto clock = inspect::runtime().clock;
    trigger.notify();
    trigger.notify();
    // Each notification advances the clock, but the effect is pending once and a single task is
    // queued, so two notifications cost one rerun.
    EXPECT_EQ(inspect::runtime().clock, clock + 2);
    EXPECT_EQ(inspect::runtime().pending.size(), 1u);
    EXPECT_EQ(loop.queued(), 1u);
    loop.run_pending();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(seen, 3);
}

YAT_LOOP_TEST(TriggerTest, NotifyInsideABatchPostsNothing) {
    auto trigger = create_trigger();
    int runs = 0;
    create_effect([&] { trigger.track(), ++runs; });
    // The rerun happens before `batch` returns, which is why `runs` is 2 without a call to
    // `run_pending`.
    batch([&] { trigger.notify(); });
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(loop.queued(), 0u);
}

YAT_LOOP_TEST(TriggerTest, TrackOutsideARunRecordsNothing) {
    auto trigger = create_trigger();
    trigger.track();
    // With no effect running, `track` finds no subscriber to record, inside `untrack` or outside
    // it.
    untrack([&] { trigger.track(); });
    EXPECT_TRUE(inspect::node(trigger.key())->subscribers.empty());
}

YAT_LOOP_TEST(TriggerTest, DisposedTriggerIsHarmless) {
    auto scope = create_child_scope();
    // The trigger belongs to `scope`, so disposing the scope ends it while the handle is still
    // held.
    auto trigger = with_owner(scope, [] { return create_trigger(); });
    dispose_scope(scope);
    auto effect = create_effect([trigger] { trigger.track(); });
    EXPECT_TRUE(inspect::node(effect)->sources.empty());
    auto clock = inspect::runtime().clock;
    // Three notifications of the disposed trigger add one to `disposed_writes`, leave the clock
    // alone and schedule no drain.
    for (int i = 0; i < 3; ++i) trigger.notify();
    auto info = inspect::runtime();
    EXPECT_EQ(info.disposed_writes, 1u);
    EXPECT_EQ(info.clock, clock);
    EXPECT_FALSE(info.drain_scheduled);
    EXPECT_EQ(loop.queued(), 0u);
}

YAT_LOOP_TEST(TriggerTest, CreatedUnderAGivenOwner) {
    auto scope = create_child_scope();
    auto trigger = create_trigger_under(scope);
    EXPECT_EQ(inspect::node(trigger.key())->owner, scope);
    EXPECT_EQ(inspect::node(trigger.key())->kind, 0u);
}

}  // namespace
}  // namespace yat::reactive
