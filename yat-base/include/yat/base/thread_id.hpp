// A number for the calling thread, unique for the life of the process.
// `std::thread::id` values are reused once a thread ends; these never are.
#pragma once

#include <cstdint>

namespace yat {

std::uint64_t current_thread_number() noexcept;

}  // namespace yat
