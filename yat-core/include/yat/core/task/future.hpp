// The poll model every asynchronous operation of the framework follows.
//
// A future is anything with `poll(Context&) -> std::optional<T>`: an answer means
// ready with that output, none means pending. A pending future has stored a copy
// of the context's `Waker` wherever its completion will come from, and the waker
// fires once it can make progress; the task that owns the future is then polled
// again on the UI thread. Futures without an output answer `std::monostate`.
//
// Wakers carry only a task id and may be copied to, and woken from, any thread:
// waking posts one poll request for the task through the main poster, so every
// continuation runs on the UI thread. Everything else about a future belongs to
// the UI thread.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace yat::core {

class Waker {
public:
    explicit Waker(std::uint64_t task) noexcept : task_(task) {}

    std::uint64_t task_id() const noexcept { return task_; }

    // Posts a poll of the task to the UI thread; one boxed call, nothing else is
    // allocated. Waking a finished or cancelled task costs that one call. Without
    // an installed main poster this is the poster's "not installed" panic.
    void wake() const;

    friend bool operator==(const Waker&, const Waker&) = default;

private:
    std::uint64_t task_;
};

// What a poll carries: the waker of the task being polled.
class Context {
public:
    explicit Context(const Waker& waker) noexcept : waker_(&waker) {}
    const Waker& waker() const noexcept { return *waker_; }

private:
    const Waker* waker_;
};

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
}  // namespace detail

template <class F>
concept Future = requires(std::remove_reference_t<F>& f, Context& cx) {
    { f.poll(cx) };
    requires detail::IsOptional<decltype(f.poll(cx))>::value;
};

// The output of a future: what `co_await` on it answers.
template <Future F>
using FutureOutput = typename decltype(std::declval<std::remove_reference_t<F>&>().poll(
    std::declval<Context&>()))::value_type;

// A future that is ready at once with a value.
template <class T>
class Ready {
public:
    explicit Ready(T value) : value_(std::move(value)) {}
    std::optional<T> poll(Context&) { return std::move(value_); }

private:
    std::optional<T> value_;
};

}  // namespace yat::core
