/*
 * Keeps timers as deadlines in a thread's queue and turns one into a WM_TIMER message when a
 * retrieval asks for it. SetTimer and KillTimer change the calling thread's list under the world's
 * lock; take_due_timer and next_timer_due read a queue handed to them and take no lock themselves.
 * A timer stays in the list after its message is taken and merely gets a new deadline, so it
 * repeats until it is erased.
 */
#include "messages/timers.hpp"

#include <algorithm>

#include "yat/platform/win32/faults.hpp"

namespace yat::platform::win32 {

namespace {
Instant deadline_after(UINT elapse_ms) {
    // An elapse below the minimum is raised to it, so a timer set with 0 cannot be due again at
    // once and crowd out other work.
    return monotonic_now() + std::chrono::milliseconds(std::max(elapse_ms, USER_TIMER_MINIMUM));
}
}  // namespace

bool timer_in_filter(const Timer& timer, HWND filter) {
    if (filter == nullptr) return true;
    if (filter == HWND_THREAD_MESSAGES) return timer.window == nullptr;
    return timer.window == filter;
}

std::optional<MSG> take_due_timer(ThreadQueue& queue, HWND filter, bool remove) {
    Instant now = monotonic_now();
    Timer* first = nullptr;
    for (Timer& timer : queue.timers) {
        if (timer.due > now || !timer_in_filter(timer, filter)) continue;
        // The id breaks ties, so the choice does not depend on the order in the list: with equal
        // deadlines, id 3 goes before id 7.
        if (first == nullptr || timer.due < first->due || (timer.due == first->due && timer.id < first->id))
            first = &timer;
    }
    if (first == nullptr) return std::nullopt;
    MSG msg{first->window, WM_TIMER, first->id, reinterpret_cast<LPARAM>(first->procedure),
            static_cast<DWORD>(monotonic_millis()), {}};
    // Counting from now rather than from the old deadline merges missed periods: a 100 ms timer
    // taken 350 ms late yields one message and is due again 100 ms later, not three more times at
    // once.
    if (remove) first->due = deadline_after(first->elapse_ms);
    return msg;
}

std::optional<Instant> next_timer_due(const ThreadQueue& queue, HWND filter) {
    std::optional<Instant> first;
    for (const Timer& timer : queue.timers)
        if (timer_in_filter(timer, filter) && (!first || timer.due < *first)) first = timer.due;
    return first;
}

}  // namespace yat::platform::win32

using namespace yat::platform::win32;

extern "C" UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse_ms, TIMERPROC procedure) {
    if (take_fault(Call::SetTimer)) return 0;
    std::unique_lock lock(world().mutex);
    if (window != nullptr && owned_window(window, "SetTimer") == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    ThreadQueue& queue = own_queue(lock);
    auto live = std::ranges::find_if(queue.timers, [&](const Timer& t) { return t.window == window && t.id == id; });
    // Without a window, id 0 asks for a new timer and so must not match a live one.
    if (live != queue.timers.end() && (window != nullptr || id != 0)) {
        live->elapse_ms = elapse_ms;
        live->procedure = procedure;
        live->due = deadline_after(elapse_ms);
        return window == nullptr ? id : 1;
    }
    // A thread timer's id comes from the layer: a new one, never an old one again.
    UINT_PTR given = window == nullptr ? world().next_timer_id++ : id;
    queue.timers.push_back(Timer{window, given, elapse_ms, procedure, deadline_after(elapse_ms)});
    // A window's timer answers 1 instead of its id, because the id may be 0 and 0 means failure.
    return window == nullptr ? given : 1;
}

extern "C" BOOL KillTimer(HWND window, UINT_PTR id) {
    if (take_fault(Call::KillTimer)) return FALSE;
    std::unique_lock lock(world().mutex);
    if (window != nullptr && owned_window(window, "KillTimer") == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    ThreadQueue& queue = own_queue(lock);
    auto erased = std::erase_if(queue.timers, [&](const Timer& t) { return t.window == window && t.id == id; });
    if (erased == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
