/*
 * Runs a callback on a new thread, waits for its end and rethrows in the caller whatever exception
 * the callback threw.
 */
#include "yat/testing/fresh_thread.hpp"

#include <exception>

namespace yat::testing {

void run_on_fresh_thread(void* body, void (*call)(void* body)) {
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            call(body);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace yat::testing
