// The process-wide posters through which work reaches the UI thread.
//
// `MAIN_POSTER` runs a task on the UI thread soon; `DELAYED_POSTER` runs one after
// a delay. The framework's start-up sets each once, before the backend starts; they
// are never removed (leaked on purpose: threads may post while the process exits)
// and are read from any thread without locking. Posting before they are set fails.
//
//     post_to_main([text = std::move(text)] { apply(text); });      // any thread
//     post_delayed(800, [] { autodrive(); });
//
// `post_delayed` goes through a process-wide table of pending timers: when a timer
// fires on a thread it also runs that thread's other timers already due by its own
// deadline, in (deadline, id) order. The table's mutex is the runtime's only lock;
// it is never held while a task runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <source_location>
#include <utility>

#include "yat/base/clock.hpp"
#include "yat/base/panic.hpp"
#include "yat/base/process_value.hpp"

namespace yat::reactive {

// A one-shot closure posted to the UI thread, possibly from another thread (the
// coroutine task type of the UI-thread executor is yat::core::Task).
using PostedTask = std::move_only_function<void()>;
using MainPoster = std::function<void(PostedTask)>;
using DelayedPoster = std::function<void(std::uint32_t delay_ms, PostedTask)>;

extern SetOnce<MainPoster> MAIN_POSTER;
extern SetOnce<DelayedPoster> DELAYED_POSTER;

// Set once; a second call keeps the first poster. True when this call set it.
bool install_main_poster(MainPoster poster);
bool install_delayed_poster(DelayedPoster poster);
bool main_poster_installed() noexcept;

namespace detail {
[[noreturn]] void fail_no_main_poster(const std::source_location& where);
[[noreturn]] void fail_no_delayed_poster(const std::source_location& where);
}  // namespace detail

template <class F>
void post_to_main(F&& task, std::source_location where = std::source_location::current()) {
    auto* poster = MAIN_POSTER.get();
    if (!poster) detail::fail_no_main_poster(where);
    (*poster)(PostedTask(std::forward<F>(task)));
}

// What `DELAYED_POSTER` receives, boxed as a task: running it fires the timer.
class TimerHandle {
public:
    TimerHandle(std::uint64_t id, Instant deadline) noexcept : id_(id), deadline_(deadline) {}
    std::uint64_t id() const noexcept { return id_; }
    Instant deadline() const noexcept { return deadline_; }

    // Runs, on the calling thread, this timer's task and every timer of this thread
    // due by the later of now and this deadline, earliest first (ties by id). A
    // failing task propagates; timers not yet run stay for a later fire.
    void fire() &&;
    void operator()() { std::move(*this).fire(); }

private:
    std::uint64_t id_;
    Instant deadline_;
};

// Adds a timer for the calling thread, due `delay_ms` from now.
TimerHandle schedule_timer(std::uint32_t delay_ms, PostedTask task);

template <class F>
void post_delayed(std::uint32_t delay_ms, F&& task, std::source_location where = std::source_location::current()) {
    auto* poster = DELAYED_POSTER.get();
    if (!poster) detail::fail_no_delayed_poster(where);
    (*poster)(delay_ms, PostedTask(schedule_timer(delay_ms, PostedTask(std::forward<F>(task)))));
}

// Timers of all threads still waiting (tests and diagnostics).
std::size_t pending_timer_count();

}  // namespace yat::reactive
