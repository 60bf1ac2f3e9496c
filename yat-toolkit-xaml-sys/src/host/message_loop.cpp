/*
 * Carries calls from any thread to the UI thread and runs the loop that delivers them. A posted
 * call becomes a heap record whose pointer travels in a window message; the window procedure hands
 * it to run_posted_call. A delayed call makes the same trip first, only to have its timer armed on
 * the UI thread. One mutex guards the target windows and the early queue, while timers and
 * accelerators have no lock and belong to the UI thread. When the loop ends, both queues are
 * emptied through the drop functions.
 */
#include "host/message_loop.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <string_view>

#include <fmt/core.h>

#include "host/guard.hpp"
#include "host/stop_signals.hpp"
#include "yat/base/clock.hpp"
#include "yat/base/log.hpp"
#include "yat/base/run_status.hpp"
#include "yat/platform/dl.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/platform/xaml/hosting.hpp"

namespace yat::xaml {

namespace {

// Each record ends in one of two ways, run or dropped, and whoever does it deletes the record.
struct PostedCall {
    YatXamlPostFn function;
    void* data;
    YatXamlPostFn drop;
};

void drop_call(PostedCall* call) {
    if (call->drop != nullptr) call->drop(call->data);
    delete call;
}

// Process-wide and leaked: any thread may post while the process exits.
struct PostState {
    std::mutex mutex;
    bool main_window_created = false;
    HWND main_window = nullptr;
    HWND shell_window = nullptr;
    std::deque<PostedCall*> pre_window;
};
PostState& posts() {
    static PostState* const instance = new PostState();
    return *instance;
}

// A posted call whose window went before it was retrieved still reaches its drop.
void discard_posted_call(const MSG& message) {
    if (message.message == WM_POSTED_CALL && message.lParam != 0)
        drop_call(reinterpret_cast<PostedCall*>(message.lParam));
}

// The lock is held across PostMessageW, so the main window cannot be withdrawn between being
// chosen and being posted to.
void post_record(PostedCall* call) {
    std::unique_lock lock(posts().mutex);
    static const bool hooked = (platform::win32::set_discard_hook(&discard_posted_call), true);
    (void)hooked;
    HWND target = posts().main_window;
    // The created flag tells a window that is still to come, worth queueing for, from one that is
    // gone.
    if (target == nullptr && !posts().main_window_created) {
        posts().pre_window.push_back(call);
        return;
    }
    if (target == nullptr) target = posts().shell_window;
    if (target == nullptr || !PostMessageW(target, WM_POSTED_CALL, 0, reinterpret_cast<LPARAM>(call))) {
        // Released first because the drop function is the caller's code and may post again, which
        // would deadlock on this mutex.
        lock.unlock();
        drop_call(call);
    }
}

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(monotonic_now().time_since_epoch()).count();
}

// Delayed calls, by thread-timer id; UI thread only.
struct DelayedCall {
    YatXamlPostFn function;
    void* data;
    YatXamlPostFn drop;
    std::uint32_t delay_ms;
    std::int64_t deadline_ns;
};
std::map<UINT_PTR, DelayedCall*>& timers() {
    static std::map<UINT_PTR, DelayedCall*> table;
    return table;
}

// An early timer is set again under the same id, so its table key stays valid. If that fails, the
// call runs a little early instead of being lost.
void fire_delayed(HWND, UINT, UINT_PTR id, DWORD) {
    auto found = timers().find(id);
    if (found == timers().end()) return;
    DelayedCall* call = found->second;
    std::int64_t now = now_ns();
    if (now < call->deadline_ns && SetTimer(nullptr, id, remaining_ms(call->deadline_ns, now), &fire_delayed) == id)
        return;
    // The timer and its entry go before the call runs: a function that pumps messages itself could
    // otherwise see the same timer fire again and run twice.
    KillTimer(nullptr, id);
    timers().erase(found);
    call->function(call->data);
    delete call;
}

// The timer counts the whole delay from here, while the deadline was fixed at posting, so time
// spent in the queue adds to the wait.
void arm_delayed(void* data) {
    auto* call = static_cast<DelayedCall*>(data);
    UINT_PTR id = SetTimer(nullptr, 0, call->delay_ms, &fire_delayed);
    if (id == 0) {
        call->function(call->data);
        delete call;
        return;
    }
    timers()[id] = call;
}

void drop_delayed(void* data) {
    auto* call = static_cast<DelayedCall*>(data);
    if (call->drop != nullptr) call->drop(call->data);
    delete call;
}

// Called when the loop ends: what is still queued behind the quit message or
// waiting on a timer will never run.
void drop_pending() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, WM_POSTED_CALL, WM_POSTED_CALL, PM_REMOVE)) {
        // PeekMessageW returns WM_QUIT whatever the filter says, so the message is checked again
        // before its lParam is taken for a record.
        if (message.message == WM_POSTED_CALL && message.lParam != 0)
            drop_call(reinterpret_cast<PostedCall*>(message.lParam));
    }
    // Moved out first, so a drop function that touches the timer table does not disturb this loop.
    auto pending = std::move(timers());
    timers().clear();
    for (auto& [id, call] : pending) {
        KillTimer(nullptr, id);
        drop_delayed(call);
    }
}

using PreTranslate = BOOL (*)(const MSG*);
// Looked up once. When the library or the export is absent the answer stays null and the loop
// skips this step.
PreTranslate content_pre_translate() {
    static const PreTranslate function = [] {
        HMODULE module = LoadLibraryW(u"Microsoft.UI.Windowing.Core.dll");
        return module ? reinterpret_cast<PreTranslate>(GetProcAddress(module, "ContentPreTranslateMessage")) : nullptr;
    }();
    return function;
}

// Modifiers must match exactly: Ctrl+Shift gives 1 + 2 = 3, which an entry for Ctrl alone, 1, does
// not take. Alt combinations arrive as WM_SYSKEYDOWN. The first match consumes the key, even with
// an empty action.
bool run_accelerator(const MSG& message) {
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
    auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    int mask = (down(VK_CONTROL) ? 1 : 0) | (down(VK_SHIFT) ? 2 : 0) | (down(VK_MENU) ? 4 : 0);
    for (const Accelerator& entry : accelerators()) {
        if (static_cast<WPARAM>(entry.virtual_key) == message.wParam && entry.modifiers == mask) {
            // A copy runs: an action that installs a new application menu empties the table.
            const std::function<void()> action = entry.action;
            if (action) action();
            return true;
        }
    }
    return false;
}

}  // namespace

// With 2,300,000 ns left this gives 3 ms; rounding down would give 2 and fire early again. A
// deadline already reached gives 0.
std::uint32_t remaining_ms(std::int64_t deadline_ns, std::int64_t now_ns) {
    if (deadline_ns <= now_ns) return 0;
    return static_cast<std::uint32_t>((deadline_ns - now_ns + 999'999) / 1'000'000);
}

std::vector<Accelerator>& accelerators() {
    static std::vector<Accelerator> table;
    return table;
}

void publish_main_window(HWND window) {
    std::lock_guard lock(posts().mutex);
    posts().main_window_created = true;
    posts().main_window = window;
    // Flushed under the lock, so a call posted meanwhile by another thread lands behind the
    // earlier ones.
    while (!posts().pre_window.empty()) {
        PostedCall* call = posts().pre_window.front();
        posts().pre_window.pop_front();
        PostMessageW(window, WM_POSTED_CALL, 0, reinterpret_cast<LPARAM>(call));
    }
}

void withdraw_main_window() {
    std::lock_guard lock(posts().mutex);
    // The created flag stays set, which sends later posts to the shell window instead of the early
    // queue.
    posts().main_window = nullptr;
}

void set_shell_window(HWND window) {
    std::lock_guard lock(posts().mutex);
    posts().shell_window = window;
}

void end_as_failed(std::string_view why) noexcept {
    static std::atomic_flag ending;
    if (!ending.test_and_set()) YAT_LOG(error, "yat_toolkit_xaml", "{}", why);
    // _Exit does not flush C streams, so buffered output would be lost without this.
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

void end_after_escaped_failure(std::string_view what) noexcept {
    end_as_failed(fmt::format("an exception escaped a window procedure: {}", what));
}

void run_posted_call(LPARAM record) {
    if (record == 0) return;
    auto* call = reinterpret_cast<PostedCall*>(record);
    call->function(call->data);
    delete call;
}

namespace {

void pump_messages() {
    MSG message{};
    // Stops on WM_QUIT, which gives 0, and on an error, which gives -1. A message taken by either
    // early step is neither translated nor dispatched.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (run_accelerator(message)) continue;
        if (PreTranslate pre_translate = content_pre_translate(); pre_translate && pre_translate(&message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace

namespace body {

int32_t yat_xaml_run(void*) {
    {
        // The inner scope makes the drops run before the display is checked and the result
        // returned, even if later code here gains another exit.
        struct DropPendingAtEnd {
            ~DropPendingAtEnd() { drop_pending(); }
        } drop_at_end;
        watch_stop_signals();
        watch_display_loss();
        dispatch_ending_on_failure(&pump_messages);
    }
    // The application closed through its own path, its store written; it ends
    // with the display, not as a run that ended well, and through its own end,
    // so what its exit handlers finish (replies owed, transfers) is not cut.
    if (display_lost()) {
        if (take_end_after_display_loss()) {
            YAT_LOG(error, "yat_toolkit_xaml", "the display went away: no window can show again, so the application has ended");
            note_run_failed();
        }
        return EXIT_FAILURE;
    }
    return 0;
}

// Posts to the calling thread's own queue, so it ends the loop only when called on the UI thread.
void yat_xaml_quit() { PostQuitMessage(0); }

void yat_xaml_post(YatXamlPostFn function, void* data, YatXamlPostFn drop) {
    if (function == nullptr) {
        if (drop != nullptr) drop(data);
        return;
    }
    post_record(new PostedCall{function, data, drop});
}

void yat_xaml_post_delayed(uint32_t delay_ms, YatXamlPostFn function, void* data, YatXamlPostFn drop) {
    if (function == nullptr) {
        if (drop != nullptr) drop(data);
        return;
    }
    // Widened to 64 bits before multiplying: the longest delay, about 4.29 billion ms, would
    // overflow 32 bits as nanoseconds. The delayed record rides inside a posted one, whose drop
    // frees both it and the caller's data.
    auto* call = new DelayedCall{function, data, drop, delay_ms, now_ns() + std::int64_t{delay_ms} * 1'000'000};
    post_record(new PostedCall{&arm_delayed, call, &drop_delayed});
}

}  // namespace body

// Skips the queue and sets the timer on the calling thread; the function must not be null, as it
// is called unchecked.
void arm_delayed_call(std::uint32_t delay_ms, YatXamlPostFn function, void* data, YatXamlPostFn drop) {
    arm_delayed(new DelayedCall{function, data, drop, delay_ms, now_ns() + std::int64_t{delay_ms} * 1'000'000});
}

}  // namespace yat::xaml
