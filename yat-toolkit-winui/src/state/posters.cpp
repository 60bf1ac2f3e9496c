/*
 * Hands tasks to the XAML loop through C callbacks. Each task is moved to the heap and travels as
 * a void pointer; the loop must then call either run_posted_closure or drop_posted_closure once,
 * since both free the box.
 */
#include "yat/winui/state/posters.hpp"

#include <atomic>
#include <memory>
#include <utility>

#include "yat/spec/ffi_guard.hpp"

namespace yat::winui {
namespace {

using PostFn = decltype(PostLoop::post);
using PostDelayedFn = decltype(PostLoop::post_delayed);

// Process-wide values set from tests only; atomics so any posting thread reads them.
std::atomic<PostFn> loop_post{nullptr};
std::atomic<PostDelayedFn> loop_post_delayed{nullptr};

void* box_task(core::PostedTask task) { return new core::PostedTask(std::move(task)); }

void post_box(void* box) {
    PostFn post = loop_post.load(std::memory_order_acquire);
    (post ? post : &yat_xaml_post)(&run_posted_closure, box, &drop_posted_closure);
}

void post_box_after(std::uint32_t delay_ms, void* box) {
    PostDelayedFn post = loop_post_delayed.load(std::memory_order_acquire);
    (post ? post : &yat_xaml_post_delayed)(delay_ms, &run_posted_closure, box, &drop_posted_closure);
}

}  // namespace

void winui_main_poster(core::PostedTask task) { post_box(box_task(std::move(task))); }

// A delay above the timer limit is covered in hops. With limit L and a delay of 2L + 5, two steps
// of L run first, then the task itself is posted with 5.
void winui_delayed_poster(std::uint64_t delay_ms, core::PostedTask task) {
    if (delay_ms <= max_timer_delay_ms) {
        post_box_after(static_cast<std::uint32_t>(delay_ms), box_task(std::move(task)));
        return;
    }
    const std::uint64_t rest = delay_ms - max_timer_delay_ms;
    post_box_after(max_timer_delay_ms, box_task([rest, task = std::move(task)]() mutable {
                       winui_delayed_poster(rest, std::move(task));
                   }));
}

// Ownership is taken before anything else, so the box is freed even when the task in it is empty.
void run_posted_closure(void* box) noexcept {
    std::unique_ptr<core::PostedTask> task(static_cast<core::PostedTask*>(box));
    if (!task) return;
    spec::ffi_guard_void([&] {
        if (*task) (*task)();
    });
}

void drop_posted_closure(void* box) noexcept { delete static_cast<core::PostedTask*>(box); }

// A null member brings back the built-in function. The two stores are separate, so a thread
// posting meanwhile may see only one of them changed.
void set_post_loop(PostLoop loop) noexcept {
    loop_post.store(loop.post, std::memory_order_release);
    loop_post_delayed.store(loop.post_delayed, std::memory_order_release);
}

}  // namespace yat::winui
