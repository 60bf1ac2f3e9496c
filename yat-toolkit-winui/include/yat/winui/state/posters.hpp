// The backend's two posters: how closures from any thread reach the UI thread.
//
// A closure travels in one box (`std::unique_ptr<PostedTask>`) through the shim's
// loop: `run_posted_closure` runs it once inside the FFI guard and frees it;
// `drop_posted_closure` frees it unrun when the loop will never run it (the loop
// ended, its window went). Delays above 2147483647 ms, which the shim's timers do
// not take, are split: the closure rides a wrapper that posts the rest of the
// delay when its piece has passed (4294967295 ms is three pieces).
//
// Threads: the posters may be called from any thread; closures run on the UI
// thread. The trap: a closure posted before the main window exists waits in the
// shim until the window is there.
#pragma once

#include <cstdint>

#include "yat/core/tree/native_backend.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {

// The longest delay one timer of the shim takes.
inline constexpr std::uint32_t max_timer_delay_ms = 2147483647u;

void winui_main_poster(core::PostedTask task);
void winui_delayed_poster(std::uint64_t delay_ms, core::PostedTask task);

// The callbacks given with every post; `box` is a `core::PostedTask*` on the heap.
void run_posted_closure(void* box) noexcept;
void drop_posted_closure(void* box) noexcept;

// Where the posters hand their boxes: the shim's loop, unless a test puts its
// own loop in (process-wide; null functions restore the shim's).
struct PostLoop {
    void (*post)(YatXamlPostFn function, void* data, YatXamlPostFn drop) = nullptr;
    void (*post_delayed)(std::uint32_t delay_ms, YatXamlPostFn function, void* data, YatXamlPostFn drop) = nullptr;
};
void set_post_loop(PostLoop loop) noexcept;

}  // namespace yat::winui
