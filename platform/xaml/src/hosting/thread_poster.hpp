// Work handed to a thread's message loop from any other thread, through the
// thread's dispatcher queue, without holding an object of that thread: what a
// background job keeps to report back to the thread that started it.
#pragma once

#include <functional>

namespace xaml::impl {

// Runs `work` later on the thread that made the poster, in order; false (and
// `work` dropped) once that thread's queue has ended.
using ThreadPoster = std::function<bool(std::function<void()>)>;
// Makes the calling thread's dispatcher queue when it has none yet.
ThreadPoster current_thread_poster();

}  // namespace xaml::impl
