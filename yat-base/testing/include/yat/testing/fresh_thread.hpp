// Runs a test body on a thread of its own: the runtimes are per-thread records,
// so every test starts from fresh ones and leaves nothing behind for the next.
#pragma once

#include <exception>
#include <thread>
#include <utility>

namespace yat::testing {

template <class F>
void on_fresh_thread(F&& body) {
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            body();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace yat::testing
