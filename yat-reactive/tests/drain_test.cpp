// Effects and the drain: order, bounds, turn-end work, batches and the reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "yat/reactive/inspect.hpp"
#include "yat/reactive/reactive.hpp"
#include "yat/reactive/testing/loop_test.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::reactive {
namespace {

using testing::LoopTest;
using testing::ManualLoop;
using yat::testing::LogCapture;

class DrainTest : public LoopTest {};

// The first run takes place inside `create_effect`, with the effect's own scope as current owner,
// and the previous owner is back afterwards. At rest the effect is in state 0, off the queue, and
// no observer is left behind.
YAT_LOOP_TEST(DrainTest, EffectRunsOnceAtCreationUnderItsOwner) {
    auto scope = create_child_scope();
    ScopeKey seen_owner;
    int runs = 0;
    NodeKey effect = with_owner(scope, [&] {
        return create_effect([&] {
            seen_owner = current_owner();
            ++runs;
        });
    });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen_owner, scope);
    EXPECT_EQ(current_owner(), root_scope());
    auto info = inspect::node(effect);
    EXPECT_EQ(info->kind, 2u);
    EXPECT_EQ(info->state, 0u);
    EXPECT_FALSE(info->queued);
    EXPECT_GT(info->last_run, 0u);
    EXPECT_EQ(inspect::runtime().observers, 0u);
}

// The node is still created and can be inspected; only its first run is withheld.
YAT_LOOP_TEST(DrainTest, EffectUnderStaleOwnerNeverRuns) {
    auto scope = create_child_scope();
    dispose_scope(scope);
    int runs = 0;
    auto effect = with_owner(scope, [&] { return create_effect([&] { ++runs; }); });
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(inspect::node(effect));
}

// Priority decides first, then the smaller depth, then age. The effect "deep priority 1" is older
// than "root priority 1, second" but runs after it, because it sits at depth 2 and the other at
// depth 0.
YAT_LOOP_TEST(DrainTest, QueueRunsByPriorityThenDepthThenCreation) {
    auto source = create_signal(0);
    std::vector<std::string> order;
    auto effect = [&](const char* name, std::uint8_t priority) {
        create_effect(
            [&order, source, name] {
                (void)source.get();
                order.push_back(name);
            },
            priority);
    };
    auto deep = with_owner(create_child_scope(), [] { return create_child_scope(); });
    with_owner(deep, [&] { effect("deep priority 0", 0); });
    effect("root priority 1, first", 1);
    with_owner(deep, [&] { effect("deep priority 1", 1); });
    effect("root priority 1, second", 1);
    effect("root priority 0", 0);
    // Each effect has already run once at creation, so those entries are cleared and only the
    // drain's order remains.
    order.clear();
    source.set(1);
    loop.run_pending();
    EXPECT_EQ(order, (std::vector<std::string>{"root priority 0", "deep priority 0", "root priority 1, first",
                                               "root priority 1, second", "deep priority 1"}));
}

// The write puts the effect on the pending list, and disposal has to keep it from running there.
// The one run counted is the run at creation.
YAT_LOOP_TEST(DrainTest, QueuedEffectDisposedBeforeTheDrainIsSkipped) {
    auto source = create_signal(0);
    auto scope = create_child_scope();
    int runs = 0;
    with_owner(scope, [&] { create_effect([&] { (void)source.get(), ++runs; }); });
    source.set(1);
    EXPECT_EQ(inspect::runtime().pending.size(), 1u);
    dispose_scope(scope);
    loop.run_pending();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(inspect::runtime().pending.empty());
}

YAT_LOOP_TEST(DrainTest, SelfFeedingEffectHitsTheRerunCapOnce) {
    LogCapture logs(LogLevel::warn);
    auto counter = create_signal(0);
    auto other = create_signal(0);
    int other_runs = 0;
    // The effect reads the counter it writes, so each run queues the next one.
    NodeKey looping = create_effect([counter] { counter.set(counter.get() + 1); });
    create_effect([&] { (void)other.get(), ++other_runs; });
    loop.run_pending();  // the first run's write queued it and posted a drain
    EXPECT_EQ(counter.get_untracked(), 101);  // 1 at creation + 100 in the pass
    auto info = inspect::node(looping);
    // Once capped, the effect is off the queue and at rest. Left queued, it would start over in
    // the next drain without any new write.
    EXPECT_FALSE(info->queued);
    EXPECT_EQ(info->state, 0u);
    EXPECT_EQ(logs.count("exceeded the re-run cap; skipping it for the rest of this drain (the next source write "
                         "re-arms it)"),
              1u);
    EXPECT_EQ(logs.count("drain_test.cpp"), 1u);  // names the effect's creation site
    // The pass went on with other work, and a new source write re-arms the effect.
    other.set(1);
    loop.run_pending();
    EXPECT_EQ(other_runs, 2);
    counter.set(0);
    loop.run_pending();
    // This time no creation run adds to the count: the write sets 0 and the pass adds 100.
    EXPECT_EQ(counter.get_untracked(), 100);
    EXPECT_EQ(logs.count("exceeded the re-run cap"), 2u);
}

// Each pass runs the queued effects and then the hook, whose write queues the effect for the next
// pass. The effect thus runs in passes 2 to 8, seven times, and the eighth hook call leaves it
// queued.
YAT_LOOP_TEST(DrainTest, HookThatKeepsSchedulingStopsAfterEightPasses) {
    LogCapture logs(LogLevel::warn);
    auto source = create_signal(0);
    int effect_runs = 0;
    int hook_runs = 0;
    auto effect = create_effect([&] { (void)source.get(), ++effect_runs; });
    on_turn_end([&] {
        ++hook_runs;
        source.update([](int& v) { ++v; });
    });
    // Discards the run at creation, so that only runs of this drain are counted.
    effect_runs = 0;
    drain_effects();
    EXPECT_EQ(hook_runs, 8);
    EXPECT_EQ(effect_runs, 7);  // the first pass had nothing queued
    EXPECT_EQ(logs.count("yat-reactive: turn-end callbacks still scheduling work after 8 rounds; deferring the rest "
                         "to the next turn"),
              1u);
    auto info = inspect::node(effect);
    EXPECT_TRUE(info->queued);
    // State 2 marks an effect that has to run; state 1, seen in the memo test below, marks one
    // that is only to be checked.
    EXPECT_EQ(info->state, 2u);
    EXPECT_EQ(inspect::runtime().pending, std::vector<NodeKey>{effect});
    EXPECT_FALSE(inspect::runtime().draining);
}

// Deferred callbacks run before hooks and only once, while hooks stay registered and run in each
// drain, even when no effect is queued.
YAT_LOOP_TEST(DrainTest, EmptyDrainStillRunsTurnEndWork) {
    std::vector<std::string> order;
    on_turn_end([&] { order.push_back("hook 1"); });
    on_turn_end([&] { order.push_back("hook 2"); });
    batch([&] {
        auto fn = defer_to_turn_end([&] { order.push_back("callback"); });
        // An empty result means that the runtime took the closure; a non-empty one would leave it
        // to the caller to run.
        EXPECT_FALSE(fn);
    });
    // The batch ended with a callback queued: it drained at once.
    EXPECT_EQ(order, (std::vector<std::string>{"callback", "hook 1", "hook 2"}));
    order.clear();
    drain_effects();
    EXPECT_EQ(order, (std::vector<std::string>{"hook 1", "hook 2"}));
}

// The inner call comes back before the drain has finished, so -1 directly follows each value and
// no run starts inside another.
YAT_LOOP_TEST(DrainTest, DrainInsideADrainReturnsAtOnce) {
    auto source = create_signal(0);
    std::vector<int> seen;
    create_effect([&] {
        seen.push_back(source.get());
        drain_effects();
        seen.push_back(-1);
    });
    source.set(1);
    loop.run_pending();
    EXPECT_EQ(seen, (std::vector<int>{0, -1, 1, -1}));
}

// With no batch or drain under way there is no turn end to wait for, so the closure comes back
// unrun and the caller has to call it.
YAT_LOOP_TEST(DrainTest, DeferOutsideBatchAndDrainHandsTheClosureBack) {
    int ran = 0;
    auto back = defer_to_turn_end([&] { ++ran; });
    ASSERT_TRUE(back);
    back();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(runtime_busy());

    // From an effect in the drain: queued for the turn end.
    auto source = create_signal(0);
    std::vector<std::string> order;
    create_effect([&] {
        // The run at creation is not part of a drain, and a closure deferred there would be handed
        // back; leaving early keeps that case out.
        if (source.get() == 0) return;
        order.push_back("effect");
        auto fn = defer_to_turn_end([&] {
            order.push_back("callback");
            // From a turn-end callback `draining` is clear: runs at once.
            auto again = defer_to_turn_end([&] { order.push_back("nested"); });
            if (again) again();
        });
        EXPECT_FALSE(fn);
        EXPECT_TRUE(runtime_busy());
    });
    source.set(1);
    loop.run_pending();
    EXPECT_EQ(order, (std::vector<std::string>{"effect", "callback", "nested"}));
}

// The inner batch ends at depth 1, so it drains nothing and `runs` is still 1 after it. The
// outermost end drains on the spot: the two writes give one further run, and no task is left on
// the loop.
YAT_LOOP_TEST(DrainTest, BatchNestsAndDrainsOnceAtTheOutermostEnd) {
    auto source = create_signal(0);
    int runs = 0;
    create_effect([&] { (void)source.get(), ++runs; });
    int result = batch([&] {
        source.set(1);
        batch([&] { source.set(2); });
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(inspect::runtime().batch_depth, 1u);
        return 7;
    });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(loop.queued(), 0u);
    EXPECT_EQ(inspect::runtime().batch_depth, 0u);
}

// A batch left by an exception still lowers the depth but skips its drain, so the effect stays
// queued. The explicit drain afterwards runs it, which also shows that the write was kept.
YAT_LOOP_TEST(DrainTest, FailingBatchLowersTheDepthAndDrainsNothing) {
    auto source = create_signal(0);
    int runs = 0;
    create_effect([&] { (void)source.get(), ++runs; });
    EXPECT_THROW(batch([&] {
                     source.set(1);
                     panic("boom");
                 }),
                 Panic);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(inspect::runtime().batch_depth, 0u);
    drain_effects();
    EXPECT_EQ(runs, 2);
}

// The flush ignores the batch depth and leaves it at 1, so the batch is still open afterwards.
YAT_LOOP_TEST(DrainTest, FlushEffectsNowDrainsInsideABatch) {
    auto source = create_signal(0);
    int runs = 0;
    create_effect([&] { (void)source.get(), ++runs; });
    batch([&] {
        source.set(1);
        flush_effects_now();
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(inspect::runtime().batch_depth, 1u);
    });
}

// Going from 1 to 3 leaves the parity at 1. The write only puts the effect in state 1; the drain
// then finds the memo unchanged and returns it to state 0 without a run. Going to 4 turns the
// parity to 0, and the effect runs.
YAT_LOOP_TEST(DrainTest, CheckedEffectRunsOnlyWhenAMemoChanged) {
    auto source = create_signal(1);
    auto parity = create_memo([source] { return source.get() % 2; });
    int runs = 0;
    auto effect = create_effect([&] { (void)parity.get(), ++runs; });
    source.set(3);  // same parity: the effect is checked, not run
    EXPECT_EQ(inspect::node(effect)->state, 1u);
    loop.run_pending();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(inspect::node(effect)->state, 0u);
    source.set(4);
    loop.run_pending();
    EXPECT_EQ(runs, 2);
}

YAT_LOOP_TEST(DrainTest, ResetAfterAFailureBringsTheRuntimeToRest) {
    auto source = create_signal(0);
    int callbacks = 0;
    create_effect([&] {
        // The source is 0 at creation, so the failure comes in the drain and not out of
        // `create_effect`.
        if (source.get() == 1) {
            (void)defer_to_turn_end([&] { ++callbacks; });
            panic("effect failed");
        }
    });
    source.set(1);
    EXPECT_THROW(loop.run_pending(), Panic);
    auto stuck = inspect::runtime();
    EXPECT_TRUE(stuck.draining);
    drain_effects();  // returns at once while `draining` is left set
    EXPECT_EQ(callbacks, 0);

    // The reset is called under another owner and inside a batch, so both have something to be
    // reset. The enclosing calls then unwind over a runtime already at rest, and the depth must
    // still read 0 and the owner the root.
    with_owner(create_child_scope(), [] {
        batch([] { reset_runtime(); });
    });
    auto rest = inspect::runtime();
    EXPECT_FALSE(rest.draining);
    EXPECT_FALSE(rest.drain_scheduled);
    EXPECT_EQ(rest.batch_depth, 0u);
    EXPECT_EQ(rest.turn_end_callbacks, 0u);
    EXPECT_EQ(rest.observers, 0u);
    EXPECT_EQ(rest.owner, rest.root);
    drain_effects();
    EXPECT_EQ(callbacks, 0);  // dropped unrun
}

// The failing effect has priority 0 and runs ahead of the other two, which stay pending when it
// throws. The reset keeps that list but schedules no drain, so they wait for the next write.
YAT_LOOP_TEST(DrainTest, EffectsLeftQueuedByAFailureRunAtTheNextWrite) {
    auto source = create_signal(0);
    auto unrelated = create_signal(0);
    std::vector<std::string> runs;
    create_effect(
        [&] {
            if (source.get() == 1) panic("first effect failed");
        },
        0);
    create_effect([&] { runs.push_back("second " + std::to_string(source.get())); });
    create_effect([&] { runs.push_back("third " + std::to_string(source.get())); });
    runs.clear();
    source.set(1);
    EXPECT_THROW(loop.run_pending(), Panic);
    reset_runtime();
    EXPECT_TRUE(runs.empty());
    // The failing effect had already left the list, so only the other two are counted.
    EXPECT_EQ(inspect::runtime().pending.size(), 2u);
    // No effect reads `unrelated`. The two run because they were pending already, and they see the
    // source at 1.
    unrelated.set(1);  // posts a drain, which runs both
    loop.run_pending();
    EXPECT_EQ(runs, (std::vector<std::string>{"second 1", "third 1"}));
    runs.clear();
    source.set(2);  // and they keep following their source
    loop.run_pending();
    EXPECT_EQ(runs, (std::vector<std::string>{"second 2", "third 2"}));
}

// The batch drains at its end, so the panic of the first callback comes out of `batch` itself. The
// second callback is discarded with it and does not run in the later drain.
YAT_LOOP_TEST(DrainTest, FailingTurnEndCallbackDropsTheRestOfTheStage) {
    int ran = 0;
    EXPECT_THROW(batch([&] {
                     (void)defer_to_turn_end([] { panic("callback failed"); });
                     (void)defer_to_turn_end([&] { ++ran; });
                 }),
                 Panic);
    // An effect that throws leaves this flag set and needs `reset_runtime`; after a failed
    // callback the next drain works without it.
    EXPECT_FALSE(inspect::runtime().draining);  // a turn-end failure leaves it clear
    drain_effects();
    EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace yat::reactive
