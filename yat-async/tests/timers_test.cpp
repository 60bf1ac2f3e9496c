/*
 * Checks the timers' order, waking, cancelling, containment and thread start, then the network
 * clock built on them. Most tests make a private registry, so that no thread or pending timer is
 * shared between them, and collect labels from the timer thread through a small recorder that
 * blocks the test until enough have fired. Timers that must not fire are given an hour or more,
 * and those that must fire get a few milliseconds at most, so results do not hang on the machine's
 * speed.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "yat/async/network_clock.hpp"
#include "yat/async/timers.hpp"
#include "yat/base/clock.hpp"
#include "yat/testing/child_process.hpp"
#include "yat/testing/hang_guard.hpp"
#include "yat/testing/log_capture.hpp"

namespace {

using namespace yat::async;
using yat::Duration;

constexpr Duration hour = Duration::from_seconds(3600);

std::string thread_name() {
    // Room for the longest name Linux allows, 15 characters, and its terminator.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// Collects the labels of fired callbacks; `wait_for(n)` blocks until n fired, or
// fails at the hang bound.
class Fired {
public:
    TimerCallback record(std::string label) {
        return [this, label = std::move(label)] {
            std::lock_guard lock(mutex_);
            labels_.push_back(label);
            changed_.notify_all();
        };
    }
    // Labels recorded before the call count too. The copy returned holds all that have fired so
    // far, which can be more than n, so a test that compares the whole list needs its other timers
    // to be far off.
    std::vector<std::string> wait_for(std::size_t n) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, yat::testing::kHangBound, [&] { return labels_.size() >= n; }))
            throw std::runtime_error("gave up waiting for " + std::to_string(n) + " timers to fire; " +
                                     std::to_string(labels_.size()) + " did");
        return labels_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> labels_;
};

TEST(Timers, FireEarliestFirstOnTheTimerThread) {
    TimerRegistry registry;
    EXPECT_FALSE(registry.thread_started());
    Fired fired;
    // The first callback holds the thread until every registration is in, so the
    // order below is decided by deadlines alone.
    std::promise<void> go;
    std::shared_future<void> released = go.get_future().share();
    std::promise<std::pair<std::string, std::thread::id>> seen;
    registry.register_timer({}, [&] {
        seen.set_value({thread_name(), std::this_thread::get_id()});
        released.wait();
    });
    EXPECT_TRUE(registry.thread_started());
    // Registered first, due last: an hour away, so however slow the machine is
    // between two registrations, the later ones are due before it.
    registry.register_timer(hour, fired.record("late"));
    registry.register_timer(Duration::from_millis(1), fired.record("early"));
    registry.register_timer(Duration::from_millis(1), fired.record("early, second"));
    go.set_value();
    // Both ask for 1 ms, but the second deadline is taken later or at the same instant, and for
    // equal ones the lower id goes first.
    EXPECT_EQ(fired.wait_for(2), (std::vector<std::string>{"early", "early, second"}));
    // A callback leaves the registry before it runs, so the holding one and the two early ones no
    // longer count.
    EXPECT_EQ(registry.pending(), 1u) << "the late one waits on";
    const auto [name, id] = seen.get_future().get();
    EXPECT_EQ(name, "yat-timers");
    EXPECT_NE(id, std::this_thread::get_id());
}

TEST(Timers, AShorterDelayWakesTheWaitingThread) {
    TimerRegistry registry;
    Fired fired;
    // Registered first, so the thread may already be asleep until this deadline. Without the wake
    // in register_timer the 1 ms timer would wait with it, and wait_for would give up.
    registry.register_timer(hour, fired.record("hour"));
    registry.register_timer(Duration::from_millis(1), fired.record("soon"));
    EXPECT_EQ(fired.wait_for(1), std::vector<std::string>{"soon"});
    EXPECT_EQ(registry.pending(), 1u);
}

TEST(Timers, CancelDestroysUnrunOnceAndIgnoresRepeats) {
    TimerRegistry registry;
    // The use count shows whether the callback still exists: one share is held here and one by the
    // capture, so a fall from 2 to 1 means the closure was destroyed.
    auto token = std::make_shared<int>(0);
    bool ran = false;
    const TimerId id = registry.register_timer(hour, [&ran, token] { ran = true; });
    EXPECT_EQ(token.use_count(), 2);
    registry.cancel(id);
    EXPECT_EQ(token.use_count(), 1);  // destroyed at once
    registry.cancel(id);
    registry.cancel(id + 100);  // never given out
    EXPECT_EQ(registry.pending(), 0u);

    Fired fired;
    const TimerId done = registry.register_timer({}, fired.record("done"));
    // The cancelled id is not handed out again.
    EXPECT_GT(done, id);
    fired.wait_for(1);
    registry.cancel(done);  // after it fired
    EXPECT_FALSE(ran);
}

TEST(Timers, AThrowingCallbackIsContainedAndLogged) {
    yat::testing::LogCapture log;
    TimerRegistry registry;
    Fired fired;
    registry.register_timer({}, [] { throw std::runtime_error("boom"); });
    registry.register_timer(Duration::from_millis(1), fired.record("after"));
    // The throwing callback has the earlier deadline, and its failure is logged before the thread
    // takes the next one. So when "after" fires, the thread has survived and the log is settled.
    fired.wait_for(1);
    EXPECT_EQ(log.count("boom"), 1u);
}

TEST(Timers, ATimerRegisteredByACallbackFiresAfterItReturns) {
    TimerRegistry registry;
    std::atomic<bool> returned = false;
    std::promise<bool> inner;
    registry.register_timer({}, [&] {
        // Due at once, yet the one timer thread is still inside the outer callback, so the inner
        // one must read true. Registering here also shows that the registry's mutex is not held
        // while a callback runs.
        registry.register_timer({}, [&] { inner.set_value(returned.load()); });
        returned = true;
    });
    EXPECT_TRUE(inner.get_future().get());
}

TEST(Timers, AnUnrepresentableDelayNeverFiresAndStaysCancellable) {
    TimerRegistry registry;
    Fired fired;
    const TimerId forever = registry.register_timer(Duration::max(), fired.record("forever"));
    // Smaller than Duration::max(), so this covers any delay past the clock's range and not just
    // the one special value.
    registry.register_timer({UINT64_MAX / 2, 0}, fired.record("nearly forever"));
    registry.register_timer({}, fired.record("now"));
    // The other two sit at the clock's last instant, and must neither fire nor keep the due timer
    // from running.
    EXPECT_EQ(fired.wait_for(1), std::vector<std::string>{"now"});
    EXPECT_EQ(registry.pending(), 2u);
    registry.cancel(forever);
    EXPECT_EQ(registry.pending(), 1u);
}

TEST(Timers, RealDeadlinesWhileTheMonotonicClockIsFrozen) {
    // A test loop's virtual clock replaces the monotonic clock; network time-outs
    // must still run on real time.
    yat::set_clock_source([]() noexcept { return yat::Instant{}; });
    TimerRegistry registry;
    Fired fired;
    registry.register_timer(Duration::from_millis(5), fired.record("real"));
    // The deadline is both computed and checked on the steady clock, so it passes although the
    // replaced source returns the same instant each time.
    EXPECT_EQ(fired.wait_for(1), std::vector<std::string>{"real"});
    yat::set_clock_source(nullptr);
}

TEST(Timers, AFailedThreadStartLeavesTheFlagClearAndRetries) {
    int attempts = 0;
    TimerRegistry registry("yat-timers", [&](std::function<void()> body) {
        if (++attempts == 1) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        std::thread(std::move(body)).detach();
    });
    Fired fired;
    registry.register_timer({}, fired.record("first"));
    // The starter's exception stays inside register_timer. The caller still gets an id, and the
    // timer stays pending with no thread to run it.
    EXPECT_FALSE(registry.thread_started());
    EXPECT_EQ(registry.pending(), 1u);
    registry.register_timer({}, fired.record("second"));
    EXPECT_TRUE(registry.thread_started());
    // The second registration starts the thread, which finds both timers queued and runs the
    // earlier one first.
    EXPECT_EQ(fired.wait_for(2), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(attempts, 2);
}

TEST(Timers, NoTimerThreadBeforeTheFirstRegistration) {
    // Needs a process of its own: the process-wide timer thread never ends, so another test here
    // could already have started it.
    const auto result =
        yat::testing::run_child(yat::testing::test_binary_dir() + "/yat_async_timer_child", {}, {});
    EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
    EXPECT_EQ(result.stdout_text, "before=0 after=1\n");
}

TEST(NetworkClock, MeasuresRealTimeAndSchedulesOnTheTimerThread) {
    const auto clock = system_network_clock();
    const Duration first = clock->now();
    std::promise<std::string> ran;
    clock->schedule(Duration::from_millis(1), [&] { ran.set_value(thread_name()); });
    EXPECT_EQ(ran.get_future().get(), "yat-timers");
    // At least the 1 ms delay has passed since the first reading, so strictly greater holds.
    EXPECT_GT(clock->now(), first);
    // Compares the pointers: both calls must return the same object.
    EXPECT_EQ(system_network_clock(), clock);
}

}  // namespace
