#include "yat/testing/hang_guard.hpp"

#include <fmt/core.h>

#include <stdexcept>
#include <thread>

namespace yat::testing {

bool poll_until(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void wait_until(std::string_view what, const std::function<bool()>& condition) {
    if (!poll_until(condition))
        throw std::runtime_error(fmt::format("gave up waiting for {} after {} s", what, kHangBound.count()));
}

}  // namespace yat::testing
