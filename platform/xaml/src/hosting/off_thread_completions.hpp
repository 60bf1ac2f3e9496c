// How a dialog's or a picker's operation completes: on the UI thread, or (a
// driver option) on a thread of its own, as the real platform's may.
#pragma once

#include <functional>
#include <thread>

namespace xaml::impl {

// Runs `completion` (which completes one operation) here, or on a new thread
// the calling UI thread joins before going on. That thread may complete the
// UI thread's operations; nothing else of the UI thread's is its to touch.
void complete_operation(const std::function<void()>& completion);
// Whether this thread is completing an operation owned by `owner`'s thread.
bool completing_for(std::thread::id owner);

}  // namespace xaml::impl
