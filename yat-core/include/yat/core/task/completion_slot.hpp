// `CompletionSlot<T>`: a one-shot channel from any thread to a UI-thread task.
//
// The producer (a network callback thread, a timer, the dialog dispatcher)
// completes the slot with a value or closes it without one; the waiting task
// awaits `slot.wait()`, which answers the value, or none when the slot was closed
// empty. Completing or closing wakes the stored waker after the lock is released,
// so a wake never runs under the slot's mutex. A slot holds at most one value: a
// second completion replaces a value not yet taken.
//
//     CompletionSlot<Response> slot;
//     start_exchange(request, CompletionSink(slot));   // completed on another thread
//     std::optional<Response> r = co_await slot.wait();
//
// Cancel path: dropping the waiting future before it finished closes the slot
// (the producer may ask `is_closed` and stop); dropping a `CompletionSink` that
// never completed closes it too, so the waiting task wakes and sees none.
// Copies of a slot share one state.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "yat/core/task/future.hpp"

namespace yat::core {

template <class T>
class CompletionSlot {
public:
    CompletionSlot() : state_(std::make_shared<State>()) {}

    // Any thread. Stores the value (dropping one not yet taken), closes the slot
    // and wakes the waiting task.
    void complete(T value) const {
        std::optional<T> replaced;
        std::optional<Waker> waker;
        {
            std::lock_guard lock(state_->mutex);
            replaced = std::exchange(state_->value, std::move(value));
            state_->closed = true;
            waker = std::exchange(state_->waker, std::nullopt);
        }
        if (waker) waker->wake();
    }

    // Any thread. Closes the slot without a value and wakes the waiting task.
    void close() const {
        std::optional<Waker> waker;
        {
            std::lock_guard lock(state_->mutex);
            state_->closed = true;
            waker = std::exchange(state_->waker, std::nullopt);
        }
        if (waker) waker->wake();
    }

    bool is_closed() const {
        std::lock_guard lock(state_->mutex);
        return state_->closed;
    }

    // UI thread: the value when one was stored (taken out); ready with none when
    // closed without one; otherwise stores the context's waker (replacing the one
    // of an earlier poll) and stays pending.
    std::optional<std::optional<T>> poll(Context& cx) const {
        std::lock_guard lock(state_->mutex);
        if (state_->value) return std::optional<std::optional<T>>(std::exchange(state_->value, std::nullopt));
        if (state_->closed) return std::optional<std::optional<T>>(std::optional<T>());
        state_->waker = cx.waker();
        return std::nullopt;
    }

    class Wait;
    // The future a task awaits.
    Wait wait() const { return Wait(*this); }

private:
    struct State {
        std::mutex mutex;
        std::optional<T> value;
        std::optional<Waker> waker;
        bool closed = false;
    };

    // The waiting side went away: close without waking (its waker is its own).
    void abandon() const noexcept {
        std::lock_guard lock(state_->mutex);
        state_->closed = true;
        state_->waker.reset();
    }

    std::shared_ptr<State> state_;
};

template <class T>
class CompletionSlot<T>::Wait {
public:
    explicit Wait(CompletionSlot slot) : slot_(std::move(slot)) {}
    Wait(Wait&& other) noexcept : slot_(other.slot_), finished_(std::exchange(other.finished_, true)) {}
    Wait& operator=(Wait&&) = delete;
    ~Wait() {
        if (!finished_) slot_.abandon();
    }

    std::optional<std::optional<T>> poll(Context& cx) {
        auto out = slot_.poll(cx);
        if (out) finished_ = true;
        return out;
    }

private:
    CompletionSlot slot_;
    bool finished_ = false;
};

// The producer's end: completes the slot once; dropped without completing, it
// closes the slot so the waiting task wakes and sees none. Move-only.
template <class T>
class CompletionSink {
public:
    explicit CompletionSink(CompletionSlot<T> slot) : slot_(std::move(slot)) {}
    CompletionSink(CompletionSink&& other) noexcept
        : slot_(std::move(other.slot_)), done_(std::exchange(other.done_, true)) {}
    CompletionSink& operator=(CompletionSink&&) = delete;
    ~CompletionSink() {
        if (!done_) slot_.close();
    }

    void complete(T value) {
        if (std::exchange(done_, true)) return;
        slot_.complete(std::move(value));
    }
    // Whether the waiting side is gone (or the slot already completed).
    bool is_closed() const { return slot_.is_closed(); }

private:
    CompletionSlot<T> slot_;  // moved from (empty) only when done_
    bool done_ = false;
};

}  // namespace yat::core
