// The monotonic clock every library reads, injectable for tests.
//
// `monotonic_now()` answers the steady clock unless a test installed a source;
// the virtual clock of test loops installs itself here so deadlines computed by
// the runtime follow `advance(ms)`.
#pragma once

#include <chrono>
#include <cstdint>

namespace yat {

using MonotonicClock = std::chrono::steady_clock;
using Instant = MonotonicClock::time_point;

Instant monotonic_now() noexcept;

// A test clock: a plain function pointer so it can be swapped from any thread
// without locking. Pass nullptr to go back to the real clock.
using ClockSource = Instant (*)() noexcept;
void set_clock_source(ClockSource source) noexcept;

// Milliseconds since an arbitrary, fixed origin of this process.
std::uint64_t monotonic_millis() noexcept;

}  // namespace yat
