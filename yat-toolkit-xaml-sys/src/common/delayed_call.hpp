// Running a piece of shim work once, later, on the UI thread: the delayed
// checks of gestures (a tap waiting for a second one, a mouse long press) and
// the delayed setters of animations.
//
// The deadline is kept in nanoseconds on the monotonic clock; a timer that
// fires early is re-armed for the whole milliseconds still left, rounded up.
// A failure inside the job is swallowed. The trap: call it on the UI thread
// (every XAML handler runs there); the job then runs on that thread's timers,
// and is dropped unrun when the message loop ends first.
#pragma once

#include <cstdint>
#include <functional>

namespace yat::xaml {

void run_after_delay(std::uint32_t delay_ms, std::function<void()> job);

}  // namespace yat::xaml
