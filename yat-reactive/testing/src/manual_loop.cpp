/*
 * Drives a loop by hand on three pieces of process-wide state: the current-loop pointer, the mutex
 * that guards it, and an atomic count of virtual nanoseconds. Each loop remembers the one it
 * displaced and puts it back when it ends. The installed forwarders take the process-wide mutex
 * first and the loop's own mutex second. Tasks are moved out under the loop's mutex but run
 * without it, so they may post again. `LoopTest::run_body` joins the parts: posters, a fresh
 * thread, a loop, set-up, the body, then tear-down.
 */
#include "yat/reactive/testing/manual_loop.hpp"
#include "yat/reactive/testing/loop_test.hpp"

#include <algorithm>
#include <fmt/core.h>
#include <atomic>
#include <mutex>

#include "yat/base/log.hpp"
#include "yat/base/panic.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/testing/hang_guard.hpp"

namespace yat::reactive::testing {

namespace {

// Guards `current_loop` against a loop going away while another thread posts to it.
std::mutex current_mutex;
ManualLoop* current_loop = nullptr;
// Nanoseconds of the steady clock's epoch; only ever moves forward.
std::atomic<std::int64_t> virtual_nanos{0};

Instant virtual_source() noexcept { return Instant(std::chrono::nanoseconds(virtual_nanos.load())); }

// A failed exchange reloads `seen`, so the loop ends as soon as any thread has brought the clock
// to `when` or past it. With the clock at 80, a move to 50 changes nothing.
void move_clock_to(Instant when) noexcept {
    auto target = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
    auto seen = virtual_nanos.load();
    while (seen < target && !virtual_nanos.compare_exchange_weak(seen, target)) {
    }
}

}  // namespace

ManualLoop::ManualLoop() {
    std::lock_guard lock(current_mutex);
    previous_ = current_loop;
    // Never behind the real clock: instants taken before the loop stay in the past.
    move_clock_to(MonotonicClock::now());
    set_clock_source(&virtual_source);
    current_loop = this;
}

// Puts the predecessor back unconditionally, so nested loops have to end in reverse order of their
// creation.
ManualLoop::~ManualLoop() {
    std::lock_guard lock(current_mutex);
    current_loop = previous_;
    // Only the outermost loop gives up the clock source. `virtual_nanos` keeps its value, so a
    // later loop never starts behind an earlier one.
    if (!previous_) set_clock_source(nullptr);
}

ManualLoop* ManualLoop::current() noexcept {
    std::lock_guard lock(current_mutex);
    return current_loop;
}

namespace {

// Posts through the current loop, under the lock that keeps it alive meanwhile.
// With no loop (a thread finishing after its test ended) the task is dropped.
template <class F>
void with_current_loop(F&& post) {
    std::lock_guard lock(current_mutex);
    if (current_loop)
        post(*current_loop);
    else
        YAT_LOG(warn, "yat_reactive::testing", "task posted with no ManualLoop alive; dropped");
}

}  // namespace

Instant ManualLoop::now() noexcept { return virtual_source(); }

void ManualLoop::post(PostedTask task) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
    }
    posted_.notify_all();
}

void ManualLoop::post_after(std::uint32_t delay_ms, PostedTask task) {
    // The due time is fixed at posting. A delay of 0 is due at once but still waits for `advance`,
    // if only `advance(0)`, because `run_pending` never looks at `delayed_`.
    Instant due = now() + std::chrono::milliseconds(delay_ms);
    std::lock_guard lock(mutex_);
    delayed_.push_back({due, next_order_++, std::move(task)});
}

std::size_t ManualLoop::run_pending() {
    constexpr std::size_t limit = 1'000'000;
    std::size_t ran = 0;
    for (;;) {
        PostedTask task;
        {
            // The lock covers only the pop. Held during the task, it would deadlock as soon as the
            // task posted to this loop.
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return ran;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        // Checked before the call: task 1,000,000 still runs, and the next one is taken off the
        // queue and dropped by the panic.
        if (++ran > limit) panic("ManualLoop: tasks keep posting tasks");
        task();
    }
}

void ManualLoop::run_until(const std::function<bool()>& done, std::source_location caller) {
    // Also tasks that keep posting tasks without bringing `done` about end here.
    const auto deadline = std::chrono::steady_clock::now() + yat::testing::kHangBound;
    for (;;) {
        run_pending();
        if (done()) return;
        std::unique_lock lock(mutex_);
        // The queue is tested under `mutex_`, so a post made since `run_pending` returned is not
        // missed. `done` is looked at again only after a post, so a thread that makes it true has
        // to post something too.
        if (!posted_.wait_until(lock, deadline, [&] { return !queue_.empty(); }) ||
            std::chrono::steady_clock::now() > deadline)
            panic(fmt::format("ManualLoop::run_until at {}:{} gave up after {} s: its condition never held",
                              caller.file_name(), caller.line(), yat::testing::kHangBound.count()));
    }
}

void ManualLoop::advance(std::uint32_t ms) {
    // The target is fixed once, and tasks added on the way count if they fall within it. From 0,
    // `advance(50)` runs a task due at 10; if that one posts with a delay of 20, the new task runs
    // at 30 in the same call.
    Instant target = now() + std::chrono::milliseconds(ms);
    for (;;) {
        PostedTask task;
        {
            std::lock_guard lock(mutex_);
            auto due = std::min_element(delayed_.begin(), delayed_.end(), [](const Delayed& a, const Delayed& b) {
                return a.due < b.due || (a.due == b.due && a.order < b.order);
            });
            if (due == delayed_.end() || due->due > target) break;
            move_clock_to(due->due);
            task = std::move(due->task);
            delayed_.erase(due);
        }
        // Whatever this task queues runs before the clock moves to the next due time, so it sees
        // the time at which it was posted.
        task();
        run_pending();
    }
    move_clock_to(target);
    run_pending();
}

std::size_t ManualLoop::queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

std::size_t ManualLoop::delayed() const {
    std::lock_guard lock(mutex_);
    return delayed_.size();
}

void ManualLoop::install_drain_poster() {
    // The poster keeps a bare pointer to this loop, so the loop has to outlive every drain posted
    // from this thread.
    reactive::install_drain_poster([this] { post([] { drain_effects(); }); });
}

void install_test_posters() {
    static std::once_flag once;
    std::call_once(once, [] {
        install_main_poster(
            [](PostedTask task) { with_current_loop([&](ManualLoop& loop) { loop.post(std::move(task)); }); });
        install_delayed_poster([](std::uint32_t delay_ms, PostedTask task) {
            with_current_loop([&](ManualLoop& loop) { loop.post_after(delay_ms, std::move(task)); });
        });
    });
}

}  // namespace yat::reactive::testing

namespace yat::reactive::testing {

void LoopTest::run_body(void* body, void (*call)(void* body, ManualLoop& loop)) {
    install_test_posters();
    yat::testing::on_fresh_thread([&] {
        ManualLoop loop;
        struct TearDown {
            LoopTest& self;
            ManualLoop& loop;
            // Destructors are noexcept by default, and an exception from `thread_tear_down` would
            // then end the process.
            ~TearDown() noexcept(false) { self.thread_tear_down(loop); }
        };
        thread_set_up(loop);
        // Made after the loop, so it is destroyed first and tear-down still has a live loop. Made
        // after `thread_set_up`, so a set-up that throws skips tear-down.
        TearDown tear_down{*this, loop};
        call(body, loop);
    });
}

}  // namespace yat::reactive::testing
