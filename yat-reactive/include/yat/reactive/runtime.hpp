// The thread's reactive runtime: the drain, batches, untracked regions, turn-end
// work and the install points of the framework's start-up.
//
// Every thread that touches the reactive interface gets a runtime of its own,
// created on first use and destroyed at thread exit (after which any reactive call
// on that thread fails). Only the UI thread's matters; other threads reach it
// through the posters (posters.hpp).
//
// A turn: writes mark and queue effects; `drain_effects` runs the queue, sorted by
// (priority, owner depth, creation order), repeats while runs queue more, then runs
// the one-shot turn-end callbacks and the persistent turn-end hooks. One effect runs
// at most 100 times per pass (the 101st take is skipped with a warning) and a drain
// gives up after 8 passes (with a warning, the rest left queued). A write outside a
// batch and a drain posts one drain through the drain poster; later writes before
// that drain post nothing.
//
// The one trap: the runtime record is held exclusively for short steps only, but
// `Signal::update` closures, `set_if_changed` equality and memo equality run while
// it is held; a reactive call from there fails as re-entrant use.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "yat/base/keys.hpp"

namespace yat::reactive {

// Runs the pending effects and the turn-end work on the calling thread. Returns at
// once when a drain is already running (drains never nest).
void drain_effects();
// Drains now even inside a batch (the batch depth is 0 for its duration).
void flush_effects_now();
// Brings the runtime to rest after a contained failure: no drain running or
// scheduled, batch depth 0, queued one-shot turn-end callbacks dropped unrun, the
// observer stack empty, the root current. Queued effects stay queued and run at
// the next drain. Posts nothing. Safe to store as a plain recovery hook.
void reset_runtime() noexcept;

// Destroys the calling thread's runtime now, running no cleanup, effect or hook;
// any reactive call on this thread fails afterwards. The UI thread calls it in its
// teardown order; a runtime still alive at thread exit is destroyed then.
void destroy_runtime() noexcept;

// True inside a batch or while a drain runs its effects.
bool runtime_busy();

// The drain poster: called (with the runtime released) by the first write that
// needs a drain; it must arrange for `drain_effects` to run on this thread.
// Installing the first poster calls it at once when a write before it is still
// waiting for its drain.
void install_drain_poster(std::function<void()> poster);

// The task spawner is defined by the UI task executor; the runtime only holds it.
struct TaskSpawner;
void install_task_spawner(std::shared_ptr<const TaskSpawner> spawner);
std::shared_ptr<const TaskSpawner> task_spawner();

// A persistent hook run after every drain pass, for the life of the thread.
void on_turn_end(std::function<void()> hook);

// Inside a batch or a drain, queues `fn` for the drain's turn-end stage and returns
// an empty function; otherwise hands `fn` back for the caller to run at once.
std::move_only_function<void()> defer_to_turn_end(std::move_only_function<void()> fn);

// Subscribes the running observer to a node, as a tracked read does; nothing
// outside a run, inside an untracked region, or for a disposed node.
void track_read(NodeKey key);

// An untracked region opened and closed by hand (`untrack` is the scoped form):
// `push_untracked` pushes the empty observer, `pop_observer` removes the top entry
// (nothing on an empty stack).
void push_untracked();
void pop_observer() noexcept;

namespace detail {
struct PopObserver {
    ~PopObserver() { pop_observer(); }
};
void enter_batch();
// Lowers the batch depth; true when the outermost batch ended with work pending.
bool leave_batch() noexcept;
struct LeaveBatch {
    bool armed = true;
    ~LeaveBatch() {
        if (armed) leave_batch();
    }
};
}  // namespace detail

// Runs `fn` with tracking suspended: reads inside subscribe nothing.
template <class F>
decltype(auto) untrack(F&& fn) {
    push_untracked();
    detail::PopObserver pop;
    return std::forward<F>(fn)();
}

// Runs `fn` inside a batch: writes post no drain; when the outermost batch ends
// with work pending, the drain runs at once. A failing `fn` drains nothing.
template <class F>
decltype(auto) batch(F&& fn) {
    detail::enter_batch();
    detail::LeaveBatch leave;
    if constexpr (std::is_void_v<decltype(std::forward<F>(fn)())>) {
        std::forward<F>(fn)();
        leave.armed = false;
        if (detail::leave_batch()) drain_effects();
    } else {
        decltype(auto) result = std::forward<F>(fn)();
        leave.armed = false;
        if (detail::leave_batch()) drain_effects();
        return result;
    }
}

}  // namespace yat::reactive
