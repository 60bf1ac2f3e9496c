// Work that must wait until the tree is free, and the containment of posted work.
//
// Callbacks posted to the UI thread (main-thread and delayed posters, the drain
// task) go through `run_or_defer`: they run at once when the tree is free, else
// right after the access holding it ends. A failing callback is contained: it
// logs a warning, resets the reactive runtime, and the caller carries on.
#pragma once

#include <functional>

namespace yat::core {

using DeferredCallback = std::move_only_function<void()>;

// Runs the callback under containment and frees it.
void run_contained(DeferredCallback callback);
// Runs now when the tree is free, defers while it is borrowed, drops the callback
// unrun once the thread's record is gone. Never fails.
void run_or_defer(DeferredCallback callback);
// Appends to the deferred callbacks, whatever the tree's state.
void defer_callback(DeferredCallback callback);
// Runs the deferred callbacks in order, in passes, until a pass finds none;
// callbacks deferred during a pass run in the next.
void run_deferred();

}  // namespace yat::core
