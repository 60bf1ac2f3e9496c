// Runs a test body on a thread of its own: the runtimes are per-thread records,
// so every test starts from fresh ones and leaves nothing behind for the next.
#pragma once

#include <thread>
#include <type_traits>

namespace yat::testing {

// Runs `call(body)` on a new thread, joins it and rethrows what it threw. The
// thread and its exception handling are compiled once, in the test main library,
// rather than once for every test body.
void run_on_fresh_thread(void* body, void (*call)(void* body));

template <class F>
void on_fresh_thread(F&& body) {
    run_on_fresh_thread(&body, [](void* b) { (*static_cast<std::remove_reference_t<F>*>(b))(); });
}

}  // namespace yat::testing
