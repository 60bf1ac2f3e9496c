// The UI thread's task executor.
//
// Every asynchronous job of the framework and the application (the sync loop,
// network exchanges, awaited dialogs, timers) is a task: a future without output
// kept in this thread's task table under an id and polled on the UI thread
// whenever its waker fires, from any thread.
//
//     const std::uint64_t id = spawn_local(sync_loop(scene));   // polled once at once
//     cancel_main_task(id);                                     // destroys its frame
//
// A task is never polled inside its own poll: a poll requested meanwhile (through
// a message loop nested in the poll) is recorded and served by the running poll as
// soon as it returns pending. No borrow of the table is held while a future is
// polled or dropped, so a task may spawn, cancel or wake tasks, itself included.
//
// Failures: a poll that panics unwinds to whoever called `poll_main_task` (for a
// wake-up, the loop's runner of posted calls, which contains it; for the first
// poll, the caller of `spawn_local`); the task is removed on the way.
//
// At termination `shutdown_main_tasks` drops every remaining task exactly once;
// from then on nothing is spawned or polled on this thread.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include "yat/core/task/future.hpp"

namespace yat::core {

// A boxed future without output. Its destructor may throw (a failing drop at
// shutdown is contained and logged), so boxes are destroyed through
// `drop_boxed_future` where a failure must not end the process.
class LocalFuture {
public:
    virtual ~LocalFuture() noexcept(false) = default;
    // True once the future completed.
    virtual bool poll(Context& cx) = 0;
};
using BoxedFuture = std::unique_ptr<LocalFuture>;

namespace detail {
template <class F>
class BoxedFutureOf final : public LocalFuture {
public:
    explicit BoxedFutureOf(F&& future) : future_(std::move(future)) {}
    bool poll(Context& cx) override { return future_.poll(cx).has_value(); }

private:
    F future_;
};
}  // namespace detail

// Boxes a future whose output is `std::monostate` (a `Task<>` among them). A
// result that matters is handled inside the task, never dropped by the executor.
template <class F>
    requires Future<F> && (!std::is_reference_v<F>)
BoxedFuture box_future(F&& future) {
    static_assert(std::is_same_v<FutureOutput<F>, std::monostate>,
                  "spawn a future without output (Task<>); handle its result inside the task");
    return std::make_unique<detail::BoxedFutureOf<F>>(std::move(future));
}

// Stores the future under a new id (the first of a thread is 1) and polls it once
// before returning the id. Answers 0, dropping the future unpolled, when this
// thread's core runtime is gone or its executor is shut down.
std::uint64_t spawn_boxed(BoxedFuture future);

template <class F>
    requires Future<F> && (!std::is_reference_v<F>)
std::uint64_t spawn_local(F&& future) {
    return spawn_boxed(box_future(std::move(future)));
}

// Polls the task now, if it exists and is not being polled already; a request
// for a task that is being polled is served by that poll. Nothing after shutdown.
void poll_main_task(std::uint64_t id);

// Removes the task and drops its future. A task being polled loses its entry and
// is dropped when that poll ends. Nothing for an unknown id or once the runtime
// is gone.
void cancel_main_task(std::uint64_t id);

// Sets the executor shut down and drops every remaining task once; a task whose
// drop fails is logged ("an async task panicked during shutdown; continuing task
// cleanup") and the others are still dropped. Only the first call does anything.
void shutdown_main_tasks();

// True once the executor is shut down or this thread's core record is gone (or
// was never made): nothing spawned now would be polled. Never fails.
bool main_tasks_shut_down() noexcept;

// Whether the id has an entry (spawned, not finished, not cancelled).
bool main_task_alive(std::uint64_t id);

// The handle the reactive runtime's spawner answers: aborting cancels the task;
// dropping it does nothing.
class TaskHandle {
public:
    explicit TaskHandle(std::uint64_t id) noexcept : id_(id) {}
    std::uint64_t id() const noexcept { return id_; }
    void abort() const { cancel_main_task(id_); }

private:
    std::uint64_t id_;
};

// Installs this executor as the calling thread's reactive task spawner.
void install_main_task_spawner();

}  // namespace yat::core

namespace yat::reactive {

// The reactive runtime's task spawner: hands a boxed future to `spawn_boxed`.
struct TaskSpawner {
    yat::core::TaskHandle operator()(yat::core::BoxedFuture future) const {
        return yat::core::TaskHandle(yat::core::spawn_boxed(std::move(future)));
    }
};

}  // namespace yat::reactive
