/*
 * Gives each thread a number on its first call, counting from 1, then repeats it.
 */
#include "yat/base/thread_id.hpp"

#include <atomic>

namespace yat {

std::uint64_t current_thread_number() noexcept {
    static std::atomic<std::uint64_t> next{1};
    thread_local const std::uint64_t mine = next.fetch_add(1, std::memory_order_relaxed);
    return mine;
}

}  // namespace yat
