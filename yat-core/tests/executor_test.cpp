/*
 * Checks the executor that polls tasks on the UI thread, driven by a manual loop so that queued
 * calls and timers run when a test asks for it. Spawning polls a task once right away; later polls
 * come from wakes, which post a call that run_pending executes. Probes act as tasks and count
 * polls and drops, which makes reentrancy, cancellation, failure and shutdown visible as plain
 * numbers. Ids start at 1, and 0 means a refused spawn.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <thread>

#include "core_state.hpp"
#include "yat/core/lifecycle/lifecycle.hpp"
#include "yat/core/task/completion_slot.hpp"
#include "yat/core/task/executor.hpp"
#include "yat/core/task/task.hpp"
#include "yat/core/task/ui_sleep.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/reactive/testing/loop_test.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::core {
namespace {

using reactive::testing::ManualLoop;

// A future scripted per poll; counts polls and its own destruction.
struct ProbeState {
    int polls = 0;
    int dropped = 0;
    // True finishes the task and false leaves it pending, so an unscripted probe never finishes by
    // itself. The poll number starts at 1.
    std::function<bool(Context&, int poll)> on_poll = [](Context&, int) { return false; };
};

// Probe states live in the fixture: tasks still pending at the end of a body are
// dropped with the thread's core runtime, after the body's locals.
class ExecutorTest : public reactive::testing::LoopTest {
public:
    // A deque keeps references to its elements valid when more are added at the end, so a test may
    // hold several probes at once.
    ProbeState& probe() { return probes_.emplace_back(); }

private:
    std::deque<ProbeState> probes_;
};

class Probe {
public:
    explicit Probe(ProbeState& s) : s_(&s) {}
    // Clearing the source leaves one owner of the state, so moving a probe into the executor does
    // not count as a drop.
    Probe(Probe&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
    ~Probe() {
        if (s_) ++s_->dropped;
    }
    std::optional<std::monostate> poll(Context& cx) {
        const int n = ++s_->polls;
        if (s_->on_poll(cx, n)) return std::monostate{};
        return std::nullopt;
    }

private:
    ProbeState* s_;
};

const std::vector<std::uint64_t>& rewoken_list() {
    static std::vector<std::uint64_t> copy;
    copy = *task_group().rewoken_tasks.read();
    return copy;
}

YAT_LOOP_TEST(ExecutorTest, IdsStartAtOneAndAReadyTaskFinishesInsideSpawn) {
    ProbeState& ready = self.probe();
    ProbeState& pending = self.probe();
    ready.on_poll = [](Context&, int) { return true; };
    EXPECT_EQ(spawn_local(Probe(ready)), 1u);
    EXPECT_EQ(ready.polls, 1);
    EXPECT_EQ(ready.dropped, 1);
    EXPECT_FALSE(main_task_alive(1));

    EXPECT_EQ(spawn_local(Probe(pending)), 2u);
    EXPECT_TRUE(main_task_alive(2));
    EXPECT_EQ(pending.polls, 1);
}

YAT_LOOP_TEST(ExecutorTest, WakesFromOtherThreadsArePolledOncePerPost) {
    CompletionSlot<int> slot;
    int got = 0;
    auto body = [&]() -> Task<> {
        std::optional<int> value = co_await slot.wait();
        got = value.value_or(-1);
    };
    const std::uint64_t id = spawn_local(body());
    // Joining first makes the check below certain: the value is already in the slot, yet the
    // waiter has not run because the wake is only a queued call.
    std::thread([slot] { slot.complete(42); }).join();
    EXPECT_EQ(got, 0) << "nothing runs off the UI thread";
    EXPECT_EQ(loop.queued(), 1u);
    loop.run_pending();
    EXPECT_EQ(got, 42);
    EXPECT_FALSE(main_task_alive(id));

    ProbeState& probe = self.probe();
    const std::uint64_t waiting = spawn_local(Probe(probe));
    std::thread([waiting] {
        Waker w(waiting);
        w.wake();
        w.wake();
        Waker(w).wake();
    }).join();
    loop.run_pending();
    // One poll inside spawn plus one for each of the three wakes; wakes of the same task are not
    // merged.
    EXPECT_EQ(probe.polls, 4);
}

YAT_LOOP_TEST(ExecutorTest, CompletionSlotsCloseFromEitherSide) {
    // A sink dropped without completing wakes the waiting task with none.
    std::vector<std::optional<int>> got;
    auto waiter = [&](CompletionSlot<int> slot) -> Task<> { got.push_back(co_await slot.wait()); };
    CompletionSlot<int> dropped_sink;
    spawn_local(waiter(dropped_sink));
    {
        CompletionSink<int> sink(dropped_sink);
        CompletionSink<int> moved = std::move(sink);
    }
    loop.run_pending();
    EXPECT_EQ(got, (std::vector<std::optional<int>>{std::nullopt}));

    // A second completion replaces a value not yet taken; a completed sink does
    // not close again.
    CompletionSlot<int> twice;
    spawn_local(waiter(twice));
    {
        CompletionSink<int> sink(twice);
        sink.complete(1);
        sink.complete(2);  // ignored: a sink completes once
    }
    // The waiter has not run yet, so this replaces the 1 from the sink, whose destructor at the
    // brace above left the slot open.
    twice.complete(3);
    loop.run_pending();
    EXPECT_EQ(got.back(), 3);

    // The waiting side going away closes the slot for the producer, without a wake.
    CompletionSlot<int> abandoned;
    const std::uint64_t id = spawn_local(waiter(abandoned));
    EXPECT_FALSE(abandoned.is_closed());
    cancel_main_task(id);
    EXPECT_TRUE(abandoned.is_closed());
    EXPECT_EQ(loop.queued(), 0u);
    abandoned.complete(9);  // harmless
    EXPECT_EQ(loop.queued(), 0u);
}

YAT_LOOP_TEST(ExecutorTest, APollRequestedDuringAPollIsServedByTheRunningPoll) {
    // A message loop nested in the poll runs the posted wake-up.
    ProbeState& nested = self.probe();
    // The first poll posts a wake and runs the loop while the task is still being polled. The task
    // is not entered a second time; the request is noted and the running poll goes round once
    // more, giving two polls. The empty rewoken list shows that the note was used up.
    nested.on_poll = [&](Context& cx, int n) {
        if (n == 1) {
            cx.waker().wake();
            loop.run_pending();
        }
        return false;
    };
    spawn_local(Probe(nested));
    EXPECT_EQ(nested.polls, 2) << "polled again within the running poll";
    EXPECT_TRUE(rewoken_list().empty());
    loop.run_pending();
    EXPECT_EQ(nested.polls, 2);

    // Waking itself without a nested loop: the posted call polls it afterwards.
    ProbeState& self_wake = self.probe();
    self_wake.on_poll = [](Context& cx, int n) {
        if (n == 1) cx.waker().wake();
        return false;
    };
    spawn_local(Probe(self_wake));
    EXPECT_EQ(self_wake.polls, 1);
    loop.run_pending();
    EXPECT_EQ(self_wake.polls, 2);
}

YAT_LOOP_TEST(ExecutorTest, CancellingFromInsideItsOwnPollDropsItAfterThePoll) {
    ProbeState& probe = self.probe();
    std::uint64_t id = 0;
    probe.on_poll = [&](Context&, int n) {
        // The id is assigned only after spawn_local returns, and the first poll runs inside that
        // call, so cancelling has to wait for the second poll.
        if (n == 2) {
            cancel_main_task(id);
            EXPECT_EQ(probe.dropped, 0) << "not while it is being polled";
        }
        return false;
    };
    id = spawn_local(Probe(probe));
    Waker(id).wake();
    loop.run_pending();
    EXPECT_EQ(probe.polls, 2);
    EXPECT_EQ(probe.dropped, 1);
    // A wake or cancel for an id that is gone does nothing, and neither does cancelling id 0.
    Waker(id).wake();
    loop.run_pending();
    EXPECT_EQ(probe.polls, 2);
    cancel_main_task(id);
    cancel_main_task(0);
}

YAT_LOOP_TEST(ExecutorTest, AFailedPollLeavesNoEntryBehind) {
    ProbeState& probe = self.probe();
    probe.on_poll = [](Context&, int n) -> bool {
        if (n == 2) throw std::runtime_error("poll failed");
        return false;
    };
    const std::uint64_t id = spawn_local(Probe(probe));
    Waker(id).wake();
    EXPECT_THROW(loop.run_pending(), std::runtime_error);
    EXPECT_EQ(probe.dropped, 1);
    // Repeated wakes for the failed task must neither poll it again nor leave its id in the
    // rewoken list.
    for (int i = 0; i < 50; ++i) Waker(id).wake();
    loop.run_pending();
    EXPECT_FALSE(main_task_alive(id));
    EXPECT_TRUE(rewoken_list().empty());
    EXPECT_EQ(probe.polls, 2);
    cancel_main_task(id);
    shutdown_main_tasks();
}

YAT_LOOP_TEST(ExecutorTest, AFirstPollFailureUnwindsOutOfSpawn) {
    ProbeState& probe = self.probe();
    probe.on_poll = [](Context&, int) -> bool { throw std::runtime_error("first poll"); };
    EXPECT_THROW(spawn_local(Probe(probe)), std::runtime_error);
    // spawn_local threw instead of returning an id, so the test asks for 1, the first id handed
    // out.
    EXPECT_FALSE(main_task_alive(1));
    EXPECT_EQ(probe.dropped, 1);
}

struct ThrowingDrop {
    int* dropped;
    std::optional<std::monostate> poll(Context&) { return std::nullopt; }
    ThrowingDrop(int* d) : dropped(d) {}
    ThrowingDrop(ThrowingDrop&& o) noexcept : dropped(std::exchange(o.dropped, nullptr)) {}
    // Destructors are noexcept by default, so without noexcept(false) an exception leaving here
    // would end the process. The count goes up before the panic, and a moved-from object has a
    // null pointer and stays quiet.
    ~ThrowingDrop() noexcept(false) {
        if (dropped) {
            ++*dropped;
            panic("drop failed");
        }
    }
};

YAT_LOOP_TEST(ExecutorTest, ShutdownDropsEveryTaskOnceAndContainsAFailingDrop) {
    yat::testing::LogCapture log(LogLevel::warn);
    ProbeState& a = self.probe();
    ProbeState& b = self.probe();
    int throwing = 0;
    spawn_local(Probe(a));
    // The failing task sits between two probes, so whether tasks are dropped in spawn order or in
    // reverse, one probe still has to be dropped after the failure.
    spawn_local(ThrowingDrop(&throwing));
    spawn_local(Probe(b));
    shutdown_main_tasks();
    shutdown_main_tasks();
    EXPECT_EQ(a.dropped, 1);
    EXPECT_EQ(b.dropped, 1);
    EXPECT_EQ(throwing, 1);
    EXPECT_EQ(log.count("an async task panicked during shutdown; continuing task cleanup"), 1u);

    ProbeState& late = self.probe();
    EXPECT_EQ(spawn_local(Probe(late)), 0u);
    EXPECT_EQ(late.polls, 0);
    EXPECT_EQ(late.dropped, 1);
    Waker(1).wake();
    loop.run_pending();
    EXPECT_EQ(a.polls, 1);
}

YAT_LOOP_TEST(ExecutorTest, SleepFiresOnTheUiThreadAfterItsDelay) {
    std::vector<std::uint32_t> woke;
    auto sleeper = [&](std::uint32_t ms) -> Task<> {
        co_await ui_sleep(ms);
        woke.push_back(ms);
    };
    spawn_local(sleeper(150));
    spawn_local(sleeper(0));
    EXPECT_TRUE(woke.empty()) << "a zero sleep is pending on its first poll";
    loop.advance(0);
    EXPECT_EQ(woke, (std::vector<std::uint32_t>{0}));
    loop.advance(149);
    EXPECT_EQ(woke.size(), 1u);
    loop.advance(1);
    EXPECT_EQ(woke, (std::vector<std::uint32_t>{0, 150}));

    // A fired sleep stays ready; a dropped one still fires harmlessly.
    Sleep s = ui_sleep(5);
    // The sleep is polled by hand here; 99 is the id of no task in this test, so the wake sent
    // when it fires reaches nobody.
    const Waker w(99);
    Context cx(w);
    EXPECT_FALSE(s.poll(cx));
    loop.advance(5);
    EXPECT_TRUE(s.poll(cx));
    EXPECT_TRUE(s.poll(cx));
    {
        Sleep dropped = ui_sleep(5);
        EXPECT_FALSE(dropped.poll(cx));
    }
    loop.advance(5);
}

YAT_LOOP_TEST(ExecutorTest, TheReactiveSpawnerHandsFuturesToTheExecutor) {
    install_main_task_spawner();
    auto spawner = reactive::task_spawner();
    ASSERT_TRUE(spawner);
    ProbeState& kept = self.probe();
    ProbeState& aborted = self.probe();
    {
        TaskHandle handle = (*spawner)(box_future(Probe(kept)));
        EXPECT_EQ(handle.id(), 1u);
    }
    EXPECT_TRUE(main_task_alive(1)) << "dropping the handle does not cancel";
    TaskHandle handle = (*spawner)(box_future(Probe(aborted)));
    handle.abort();
    EXPECT_EQ(aborted.dropped, 1);
    EXPECT_FALSE(main_task_alive(handle.id()));
}

YAT_LOOP_TEST(ExecutorTest, WillTerminateDropsTheRemainingTasks) {
    ProbeState& probe = self.probe();
    spawn_local(Probe(probe));
    // No explicit shutdown call is needed: delivering the phase drops pending tasks and makes
    // later spawns return 0.
    deliver_lifecycle(LifecyclePhase::WillTerminate);
    EXPECT_EQ(probe.dropped, 1);
    ProbeState& late = self.probe();
    EXPECT_EQ(spawn_local(Probe(late)), 0u);
}

}  // namespace
}  // namespace yat::core
