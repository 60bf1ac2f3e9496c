/*
 * Gives the time since the process began, read from a clock source that can be swapped while other
 * threads read it.
 */
#include "yat/base/clock.hpp"

#include <atomic>

namespace yat {

namespace {
std::atomic<ClockSource> clock_source{nullptr};
const Instant process_origin = MonotonicClock::now();
}  // namespace

Instant monotonic_now() noexcept {
    if (auto source = clock_source.load(std::memory_order_acquire)) return source();
    return MonotonicClock::now();
}

void set_clock_source(ClockSource source) noexcept { clock_source.store(source, std::memory_order_release); }

std::uint64_t monotonic_millis() noexcept {
    auto elapsed = monotonic_now() - process_origin;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    // The origin comes from the real clock, so a swapped source may lie before it; that counts as
    // 0.
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace yat
