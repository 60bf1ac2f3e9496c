// The posters, the pending-timer table and the row-posting effect.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "yat/base/thread_id.hpp"
#include "yat/reactive/post_on_change.hpp"
#include "yat/reactive/reactive.hpp"
#include "yat/reactive/testing/loop_test.hpp"
#include "yat/testing/child_process.hpp"

namespace yat::reactive {
namespace {

using testing::LoopTest;
using testing::ManualLoop;

// Checks how work reaches the loop thread later: plain posts, delayed posts, timers fired through
// handles, and an effect that posts changed lists. Posted tasks wait until run_pending() or
// advance() runs them on the ManualLoop, whose virtual clock moves by the amounts the tests give
// it. Firing a timer handle also runs the calling thread's other timers that are due by the later
// of the present time and that handle's deadline, earliest first. The last tests run ManualLoop
// itself on fresh threads, so no loop from elsewhere is current there.
class PosterTest : public LoopTest {};

YAT_LOOP_TEST(PosterTest, MainPostsRunOnTheLoopInOrder) {
    EXPECT_TRUE(main_poster_installed());
    std::vector<int> order;
    post_to_main([&] { order.push_back(1); });
    std::thread other([&] { post_to_main([&] { order.push_back(2); }); });
    // The join fixes the order of the two posts, so the expected {1, 2} does not depend on thread
    // timing.
    other.join();
    EXPECT_TRUE(order.empty());
    loop.run_pending();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

YAT_LOOP_TEST(PosterTest, DelayedPostRunsAfterItsDelay) {
    bool fired = false;
    post_delayed(800, [&] { fired = true; });
    // One millisecond short of the delay must not fire, and the next one must, so the bound is
    // exact and inclusive.
    loop.advance(799);
    EXPECT_FALSE(fired);
    loop.advance(1);
    EXPECT_TRUE(fired);
}

YAT_LOOP_TEST(PosterTest, FiringAHandleRunsThisThreadsDueTimersInDeadlineOrder) {
    struct Case {
        const char* name;
        std::uint32_t advance_before_fire;  // after both are scheduled
        bool fire_long_first;
        std::vector<std::string> expected;
    };
    // In the third row no time has passed, but the handle fired has its deadline at 100. The 50 ms
    // timer falls within that limit and runs first. In the fourth row the limit is 50, so the 100
    // ms timer stays.
    const Case cases[] = {
        {"100 ms handle after both are due", 100, true, {"50", "100"}},
        {"50 ms handle first", 50, false, {"50"}},
        {"100 ms handle early runs itself and what is due by its deadline", 0, true, {"50", "100"}},
        {"50 ms handle early runs only itself", 0, false, {"50"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> order;
        auto long_timer = schedule_timer(100, [&] { order.push_back("100"); });
        auto short_timer = schedule_timer(50, [&] { order.push_back("50"); });
        loop.advance(c.advance_before_fire);
        if (c.fire_long_first)
            std::move(long_timer).fire();
        else
            std::move(short_timer).fire();
        EXPECT_EQ(order, c.expected);
        // Leave the table clean for the next row.
        loop.advance(100);
        // Both closures refer to this row's `order`, which dies at the end of the row. Whatever is
        // still scheduled has to run now, or a later row's fire() would run it against a destroyed
        // vector.
        std::move(long_timer).fire();
        std::move(short_timer).fire();
    }
}

YAT_LOOP_TEST(PosterTest, OtherThreadsTimersRunOnlyThroughTheirOwnHandle) {
    std::atomic<int> ran{0};
    std::optional<TimerHandle> foreign;
    // The timer belongs to the thread that scheduled it, and its entry outlives that thread. The
    // handle is carried out so that it can be fired here after the join.
    std::thread other([&] { foreign.emplace(schedule_timer(10, [&] { ran += 10; })); });
    other.join();
    auto mine = schedule_timer(10, [&] { ran += 1; });
    loop.advance(20);
    std::move(mine).fire();
    // Both timers are due at 20 ms, yet firing `mine` adds just its own 1, since the sweep of due
    // timers skips entries of other threads.
    EXPECT_EQ(ran.load(), 1);
    std::move(*foreign).fire();  // its own entry runs wherever it is fired
    EXPECT_EQ(ran.load(), 11);
}

YAT_LOOP_TEST(PosterTest, TimersScheduledByATimerRunWhenDueByTheLimit) {
    std::vector<std::string> order;
    // At time 100 this timer schedules two more. The one with delay 0 is due at 100, within the
    // limit of the firing in progress, so it runs in the same call. The other is due at 600 and
    // stays.
    auto handle = schedule_timer(100, [&] {
        order.push_back("first");
        (void)schedule_timer(0, [&] { order.push_back("due now"); });
        (void)schedule_timer(500, [&] { order.push_back("later"); });
    });
    loop.advance(100);
    std::move(handle).fire();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "due now"}));
    loop.advance(500);
    // An empty timer with delay 0 serves to start a sweep. With the clock at 600, that sweep also
    // picks up "later", whose own handle was dropped long before.
    schedule_timer(0, [] {}).fire();
    EXPECT_EQ(order.back(), "later");
}

YAT_LOOP_TEST(PosterTest, FailingTimerLeavesTheRestForLater) {
    std::vector<std::string> order;
    auto failing = schedule_timer(10, [] { panic("timer failed"); });
    (void)schedule_timer(20, [&] { order.push_back("second"); });
    loop.advance(30);
    // The panic leaves fire() at once, so the second timer does not run although it was due at 20
    // and the clock stands at 30. It stays in the table, and the next sweep runs it.
    EXPECT_THROW(std::move(failing).fire(), Panic);
    EXPECT_TRUE(order.empty());
    schedule_timer(0, [] {}).fire();
    EXPECT_EQ(order, std::vector<std::string>{"second"});
}

YAT_LOOP_TEST(PosterTest, PostOnChangePostsOnlyChangedLists) {
    auto rows = create_signal(std::vector<std::uint64_t>{1, 2});
    std::vector<std::vector<std::uint64_t>> delivered;
    NodeId target{1, 7};
    // The first closure is the tracked computation and the last one receives the target and the
    // list. An equal list is not posted, while {2, 1} after {1, 2} is, because the order of the
    // items counts.
    post_on_change<std::uint64_t>([rows] { return rows.get(); }, target,
                                  [&](NodeId node, std::vector<std::uint64_t> list) {
                                      EXPECT_EQ(node, target);
                                      delivered.push_back(std::move(list));
                                  });
    loop.run_pending();
    EXPECT_EQ(delivered.size(), 1u);  // the first run always posts
    rows.set({1, 2});
    loop.run_pending();
    EXPECT_EQ(delivered.size(), 1u);
    rows.set({2, 1});
    loop.run_pending();
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered.back(), (std::vector<std::uint64_t>{2, 1}));
}

YAT_LOOP_TEST(PosterTest, VirtualClockDrivesTheMonotonicClock) {
    auto before = monotonic_now();
    loop.advance(1500);
    // The difference is exact because monotonic_now() follows the loop's virtual clock while a
    // loop exists.
    EXPECT_EQ(monotonic_now() - before, std::chrono::milliseconds(1500));
}

// Posting without posters: the process's posters are set once, so this runs in a
// child process that never installs them.
TEST(PostersUnset, PostingFailsAndSchedulesNothing) {
    auto child = yat::testing::run_child(yat::testing::test_binary_dir() + "/yat_reactive_unset_posters", {}, {});
    EXPECT_EQ(child.exit_code, 0) << child.stderr_text;
    EXPECT_NE(child.stdout_text.find("main: yat-reactive: no main poster installed (backend not started)"),
              std::string::npos)
        << child.stdout_text;
    EXPECT_NE(child.stdout_text.find("delayed: yat-reactive: no delayed poster installed (backend not started)"),
              std::string::npos);
    // The zero shows that the refused delayed post left no timer behind, and that installing a
    // poster afterwards still takes effect.
    EXPECT_NE(child.stdout_text.find("installed before: 0, after: 1, timers: 0"), std::string::npos);
}

}  // namespace
}  // namespace yat::reactive

namespace yat::reactive::testing {
namespace {

TEST(ManualLoopTest, DelayedTasksRunInDueOrderWithTheClockAtTheirDueTime) {
    yat::testing::on_fresh_thread([] {
        ManualLoop loop;
        std::vector<std::string> order;
        auto start = ManualLoop::now();
        // Dividing two durations gives a plain number, here the whole milliseconds since the
        // start.
        auto at = [&] { return std::to_string((ManualLoop::now() - start) / std::chrono::milliseconds(1)); };
        loop.post_after(30, [&] { order.push_back("30 at " + at()); });
        loop.post_after(10, [&] {
            order.push_back("10 at " + at());
            loop.post([&] { order.push_back("posted by 10 at " + at()); });
            loop.post_after(5, [&] { order.push_back("15 at " + at()); });
        });
        loop.post_after(10, [&] { order.push_back("second 10 at " + at()); });
        loop.advance(20);
        // While advance(20) handles the task due at 10, that task posts one more and schedules
        // another for 15. The posted one runs before the second task due at 10, and the one for 15
        // still falls within the same advance.
        EXPECT_EQ(order, (std::vector<std::string>{"10 at 10", "posted by 10 at 10", "second 10 at 10", "15 at 15"}));
        EXPECT_EQ(at(), "20");
        // The clock ends at 20, past the last task that ran, and the task due at 30 is the one
        // left waiting.
        EXPECT_EQ(loop.delayed(), 1u);
        loop.advance(10);
        EXPECT_EQ(order.back(), "30 at 30");
    });
}

TEST(ManualLoopTest, NewestLoopIsCurrentAndTheRealClockReturnsAfterTheLast) {
    yat::testing::on_fresh_thread([] {
        EXPECT_EQ(ManualLoop::current(), nullptr);
        {
            ManualLoop outer;
            {
                ManualLoop inner;
                EXPECT_EQ(ManualLoop::current(), &inner);
            }
            // Destroying the inner loop makes the outer one current again, so loops have to end in
            // the reverse order of their creation, as nested blocks do.
            EXPECT_EQ(ManualLoop::current(), &outer);
            auto frozen = monotonic_now();
            EXPECT_EQ(monotonic_now(), frozen);
        }
        EXPECT_EQ(ManualLoop::current(), nullptr);
        auto a = monotonic_now();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_GT(monotonic_now(), a);
    });
}

// Kept disabled: it shows, with --gtest_also_run_disabled_tests, that a wait that
// never ends fails at the hang bound with the line it waited at.
TEST(ManualLoopTest, DISABLED_AWaitWhoseConditionNeverHoldsFailsWithItsPlace) {
    yat::testing::on_fresh_thread([] {
        ManualLoop loop;
        loop.run_until([] { return false; });
    });
}

}  // namespace
}  // namespace yat::reactive::testing
