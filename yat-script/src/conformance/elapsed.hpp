// Whole milliseconds since an instant of the monotonic clock (the loop's virtual
// clock in tests), 0 for an instant in the future.
#pragma once

#include <chrono>
#include <cstdint>

#include "yat/base/clock.hpp"

namespace yat::script::conformance {

inline std::uint64_t millis_since(Instant start) {
    const auto elapsed = monotonic_now() - start;
    if (elapsed.count() < 0) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace yat::script::conformance
