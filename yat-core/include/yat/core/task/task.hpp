// `Task<T>`: the one coroutine type of the framework's asynchronous code.
//
//     Task<std::optional<Answer>> ask() {
//         co_await ui_sleep(150);
//         auto answer = co_await present(spec);   // any Future, or a child Task
//         co_return answer;
//     }
//     spawn_local(run());                          // the UI-thread executor polls it
//
// A task is lazy (nothing runs before its first poll), move-only, and owns its
// coroutine frame. It is itself a Future: `poll` resumes the frame, which runs
// until it completes or awaits a future that is pending. `co_await` accepts only
// Futures: the awaited future is polled at once with the task's context and, while
// pending, again at each later poll of the task before the frame is resumed; a
// child Task therefore runs in place, inside its parent's poll, on the same stack.
//
// Cancelling is destroying: dropping a suspended task destroys its frame, which
// destroys the futures it awaits (a child task's frame with it). Those destructors
// are the cancel path of every operation (closing a completion slot, dropping an
// exchange); they are noexcept and must not need the core runtime, which may be
// gone when a frame is dropped at thread teardown.
//
// Failures: a panic thrown inside the frame propagates out of `poll` to whoever
// polled the task (the frame is then finished and only waits to be destroyed).
// A failing child task or future is rethrown at the parent's `co_await`, so a
// parent may catch it like any call. Polling a finished task is a panic.
//
// UI thread only, like everything a task touches; other threads reach a task only
// through its waker.
#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "yat/base/panic.hpp"
#include "yat/core/task/future.hpp"

namespace yat::core {

template <class T = void>
class Task;

namespace detail {

// What a task's frame awaits while it is suspended: re-polled by `Task::poll`
// before the frame resumes.
struct AwaitSlot {
    void* awaiter = nullptr;
    bool (*poll)(void* awaiter, Context& cx) = nullptr;  // true: ready, resume the frame
};

class TaskPromiseBase {
public:
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    // Rethrown from `resume`: the failure unwinds to the poller, and the frame
    // counts as suspended at its final point.
    void unhandled_exception() { throw; }

    template <class F>
    auto await_transform(F&& future);

    Context* context = nullptr;  // set for the duration of a poll
    AwaitSlot waiting{};
};

// The awaiter of `co_await future`. `F` is an lvalue reference for an lvalue
// future (polled in place) and a value for a temporary (owned by the frame).
template <class F>
class FutureAwaiter {
public:
    using Output = FutureOutput<F>;

    FutureAwaiter(F&& future, TaskPromiseBase& promise) : future_(std::forward<F>(future)), promise_(&promise) {}

    bool await_ready() {
        output_ = future_.poll(*promise_->context);
        return output_.has_value();
    }
    void await_suspend(std::coroutine_handle<>) noexcept {
        promise_->waiting = AwaitSlot{this, &FutureAwaiter::poll_again};
    }
    decltype(auto) await_resume() {
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
        if constexpr (std::is_same_v<Output, std::monostate>)
            return;
        else
            return Output(std::move(*output_));
    }

private:
    // A failure of a later poll resumes the frame so that it surfaces at the
    // `co_await`, as a failure of the first poll does.
    static bool poll_again(void* self, Context& cx) {
        auto* awaiter = static_cast<FutureAwaiter*>(self);
        try {
            awaiter->output_ = awaiter->future_.poll(cx);
        } catch (...) {
            awaiter->failure_ = std::current_exception();
            return true;
        }
        return awaiter->output_.has_value();
    }

    F future_;
    TaskPromiseBase* promise_;
    std::optional<Output> output_;
    std::exception_ptr failure_;
};

template <class F>
auto TaskPromiseBase::await_transform(F&& future) {
    static_assert(Future<F>, "co_await in a Task takes a Future (poll(Context&) -> std::optional<T>) or a Task");
    return FutureAwaiter<F>(std::forward<F>(future), *this);
}

template <class T>
class TaskPromise : public TaskPromiseBase {
public:
    Task<T> get_return_object() noexcept;
    template <class U>
        requires std::convertible_to<U&&, T>
    void return_value(U&& value) {
        output.emplace(std::forward<U>(value));
    }
    std::optional<T> output;
};

template <>
class TaskPromise<void> : public TaskPromiseBase {
public:
    Task<void> get_return_object() noexcept;
    void return_void() noexcept { output.emplace(); }
    std::optional<std::monostate> output;
};

}  // namespace detail

template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::TaskPromise<T>;
    using Output = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    Task(Task&& other) noexcept : frame_(std::exchange(other.frame_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            destroy();
            frame_ = std::exchange(other.frame_, {});
        }
        return *this;
    }
    ~Task() { destroy(); }

    // Runs the frame until it completes (the output) or awaits a pending future
    // (none).
    std::optional<Output> poll(Context& cx) {
        if (!frame_ || frame_.done()) panic("Task polled after it completed");
        promise_type& promise = frame_.promise();
        promise.context = &cx;
        struct ClearContext {
            promise_type* p;
            ~ClearContext() { p->context = nullptr; }
        } clear{&promise};

        if (promise.waiting.poll) {
            if (!promise.waiting.poll(promise.waiting.awaiter, cx)) return std::nullopt;
            promise.waiting = {};
        }
        frame_.resume();
        if (!frame_.done()) return std::nullopt;
        return std::move(promise.output);
    }

    // True once the frame completed or failed.
    bool done() const noexcept { return !frame_ || frame_.done(); }

private:
    friend promise_type;
    explicit Task(std::coroutine_handle<promise_type> frame) noexcept : frame_(frame) {}

    void destroy() noexcept {
        if (frame_) std::exchange(frame_, {}).destroy();
    }

    std::coroutine_handle<promise_type> frame_;
};

namespace detail {
template <class T>
Task<T> TaskPromise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}
inline Task<void> TaskPromise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}
}  // namespace detail

}  // namespace yat::core
