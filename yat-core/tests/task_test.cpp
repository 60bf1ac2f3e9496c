/*
 * Drives coroutine tasks by hand, one poll at a time, to check when their bodies run, what they
 * return and how they end. Gate is the future they wait on: it reads its behavior from a GateState
 * that the test keeps and changes between polls, and it writes back what happened to it. A test
 * polls a task until it waits on a gate, opens the gate or makes it throw, and polls again. The
 * state must outlive each gate that points to it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "yat/core/task/task.hpp"

namespace yat::core {
namespace {

// A future that stays pending until opened; it records the wakers it saw and
// counts its destruction.
struct GateState {
    bool open = false;
    int value = 0;
    // Takes precedence over `open`, so a gate can fail whether or not it is open.
    bool throw_on_poll = false;
    int polls = 0;
    // Counts gates that still own their state; an emptied, moved-from gate adds nothing.
    int destroyed = 0;
    std::vector<std::uint64_t> seen_tasks;
};

class Gate {
public:
    explicit Gate(GateState& s) : s_(&s) {}
    // Clears the source, so one gate is counted once however often it is moved on its way into a
    // coroutine frame. A moved-from gate must not be polled, because `poll` uses the pointer
    // unchecked.
    Gate(Gate&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
    ~Gate() {
        if (s_) ++s_->destroyed;
    }
    std::optional<int> poll(Context& cx) {
        // The count and the task id are recorded before the gate can throw, so failed polls are
        // included.
        ++s_->polls;
        s_->seen_tasks.push_back(cx.waker().task_id());
        if (s_->throw_on_poll) throw std::runtime_error("gate failed");
        if (!s_->open) return std::nullopt;
        return s_->value;
    }

private:
    GateState* s_;
};

template <class T>
std::optional<typename Task<T>::Output> poll_once(Task<T>& task, std::uint64_t id = 7) {
    // The waker and its context live only for this one poll, so each poll passes in new ones with
    // the same id by default.
    Waker waker(id);
    Context cx(waker);
    return task.poll(cx);
}

TEST(Task, IsLazyAndResumesOnlyWhenItsAwaitedFutureIsReady) {
    GateState gate;
    std::vector<std::string> trace;
    // The coroutine reaches its captures through the closure, so `body` has to stay alive as long
    // as the task does.
    auto body = [&]() -> Task<int> {
        trace.push_back("start");
        const int v = co_await Gate(gate);
        trace.push_back("after gate");
        co_return v * 2;
    };
    Task<int> task = body();
    EXPECT_TRUE(trace.empty()) << "nothing runs before the first poll";

    EXPECT_EQ(poll_once(task), std::nullopt);
    EXPECT_EQ(poll_once(task), std::nullopt);
    EXPECT_EQ(trace, (std::vector<std::string>{"start"}));
    EXPECT_EQ(gate.polls, 2) << "a pending future is polled again, the frame is not resumed";

    gate.open = true;
    gate.value = 21;
    // This third poll finds the gate ready with 21, resumes the body behind the await and returns
    // 21 * 2 = 42.
    EXPECT_EQ(poll_once(task), 42);
    EXPECT_EQ(trace, (std::vector<std::string>{"start", "after gate"}));
    EXPECT_TRUE(task.done());
    EXPECT_EQ(gate.destroyed, 1);
    EXPECT_THROW(poll_once(task), Panic);
}

TEST(Task, ChildTasksRunInPlaceWithTheParentsContext) {
    GateState inner, outer;
    auto child = [&](int add) -> Task<int> {
        const int v = co_await Gate(inner);
        co_return v + add;
    };
    auto parent = [&]() -> Task<> {
        // The first child is a temporary owned by the await expression; the second is a named
        // local that can still be inspected after its await.
        const int a = co_await child(1);
        Task<int> lvalue = child(10);
        const int b = co_await lvalue;  // polled in place, owned by the parent
        EXPECT_TRUE(lvalue.done());
        outer.value = a + b;
        co_await Gate(outer);
    };
    Task<> task = parent();
    EXPECT_EQ(poll_once(task, 31), std::nullopt);
    inner.open = true;
    inner.value = 100;
    // One poll finishes both children, since the gate they share is open: 100 + 1 and 100 + 10
    // make the 211 checked next.
    EXPECT_EQ(poll_once(task, 31), std::nullopt);  // both children done, waiting on outer
    EXPECT_EQ(outer.value, 211);
    outer.open = true;
    EXPECT_TRUE(poll_once(task, 31).has_value());
    // The gates sit inside the children, yet the id they saw is the one given to the outermost
    // poll.
    for (std::uint64_t id : inner.seen_tasks) EXPECT_EQ(id, 31u);
}

TEST(Task, DestroyingASuspendedTaskDestroysEveryAwaitedFutureOnce) {
    GateState gate;
    int locals_destroyed = 0;
    struct Local {
        int* count;
        ~Local() { ++*count; }
    };
    auto child = [&]() -> Task<int> {
        Local l{&locals_destroyed};
        co_return co_await Gate(gate);
    };
    auto parent = [&]() -> Task<> {
        Local l{&locals_destroyed};
        co_await child();
    };
    {
        Task<> task = parent();
        EXPECT_EQ(poll_once(task), std::nullopt);
        Task<> moved = std::move(task);  // moving hands the frame over
        EXPECT_EQ(poll_once(moved), std::nullopt);
    }
    // Two task objects existed, but the frame has a single owner, so the gate inside it is
    // destroyed once.
    EXPECT_EQ(gate.destroyed, 1);
    // One `Local` lives in the parent's frame and one in the child's; neither body reached its
    // end.
    EXPECT_EQ(locals_destroyed, 2);

    // A task never polled destroys its frame without running it.
    GateState unused;
    { Task<> never = [&]() -> Task<> { co_await Gate(unused); }(); }
    EXPECT_EQ(unused.polls, 0);
}

TEST(Task, FailuresSurfaceAtTheAwaitOrPropagateOutOfPoll) {
    // The gate throws either on the very first poll, or after the whole chain has been suspended
    // once.
    for (bool fail_later : {false, true}) {
        GateState gate;
        gate.throw_on_poll = !fail_later;
        std::string caught;
        auto child = [&]() -> Task<int> { co_return co_await Gate(gate); };
        auto parent = [&]() -> Task<int> {
            try {
                co_return co_await child();
            } catch (const std::runtime_error& e) {
                caught = e.what();
            }
            co_return -1;
        };
        Task<int> task = parent();
        if (fail_later) {
            EXPECT_EQ(poll_once(task), std::nullopt);
            gate.throw_on_poll = true;
        }
        // The exception passes from the gate through the child into the parent's `try`, so the
        // parent goes on and returns -1 normally.
        EXPECT_EQ(poll_once(task), -1) << fail_later;
        EXPECT_EQ(caught, "gate failed") << fail_later;
    }

    GateState gate;
    auto failing = [&]() -> Task<> { co_await Gate(gate); };
    Task<> task = failing();
    EXPECT_EQ(poll_once(task), std::nullopt);
    gate.throw_on_poll = true;
    // Nothing in this coroutine catches the error, so it leaves through `poll` with its type
    // unchanged.
    EXPECT_THROW(poll_once(task), std::runtime_error);
    EXPECT_TRUE(task.done());
    EXPECT_THROW(poll_once(task), Panic) << "a failed task is finished";
}

}  // namespace
}  // namespace yat::core
