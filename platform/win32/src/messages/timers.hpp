// Timers as the queue sees them: made into WM_TIMER on retrieval.
#pragma once

#include <optional>

#include "world.hpp"

namespace yat::platform::win32 {

// Whether a timer's window passes a retrieval's window filter.
bool timer_in_filter(const Timer& timer, HWND filter);
// The due timer with the earliest deadline (ties by id) as a WM_TIMER, re-armed
// from now when `remove`. The lock must be held.
std::optional<MSG> take_due_timer(ThreadQueue& queue, HWND filter, bool remove);
// When the first timer passing the filter is due, for a waiting retrieval.
std::optional<Instant> next_timer_due(const ThreadQueue& queue, HWND filter);

}  // namespace yat::platform::win32
