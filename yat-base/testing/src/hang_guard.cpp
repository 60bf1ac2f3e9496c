#include "yat/testing/hang_guard.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace yat::testing {

bool poll_until(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + bound;
    for (;;) {
        const auto start = clock::now();
        if (condition()) return true;
        const auto now = clock::now();
        if (now > deadline) return false;
        // Resting as long as the check took: a costly one (a window's picture
        // read and searched, a database queried) then takes at most half a
        // core from the process it waits for, which on a small machine is the
        // one doing the work.
        std::this_thread::sleep_for(std::max<clock::duration>(std::chrono::milliseconds(1), now - start));
    }
}

void wait_until(std::string_view what, const std::function<bool()>& condition) {
    if (!poll_until(condition))
        throw std::runtime_error(fmt::format("gave up waiting for {} after {} s", what, kHangBound.count()));
}

}  // namespace yat::testing
