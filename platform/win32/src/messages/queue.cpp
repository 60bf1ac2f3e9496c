// Posting, retrieving, dispatching and sending messages.
#include <algorithm>

#include "messages/timers.hpp"
#include "world.hpp"
#include "yat/base/panic.hpp"
#include "yat/base/thread_id.hpp"
#include "yat/platform/win32/faults.hpp"
#include "yat/platform/win32/presentation.hpp"

namespace yat::platform::win32 {

namespace {

// WM_QUIT passes whatever the filter, so a loop that retrieves for one window or range still
// learns that it must end.
bool in_filter(const MSG& m, HWND filter, UINT min, UINT max) {
    if (m.message == WM_QUIT) return true;
    if (filter == HWND_THREAD_MESSAGES) {
        if (m.hwnd != nullptr) return false;
    } else if (filter != nullptr && m.hwnd != filter) {
        return false;
    }
    // Zero for both bounds means no range at all; otherwise both ends are included.
    return (min == 0 && max == 0) || (m.message >= min && m.message <= max);
}

bool range_holds(UINT message, UINT min, UINT max) {
    return (min == 0 && max == 0) || (message >= min && message <= max);
}

// The time is cut to 32 bits as in GetTickCount, and the cursor position is left at zero.
MSG stamped(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return MSG{window, message, wparam, lparam, static_cast<DWORD>(monotonic_millis()), {}};
}

// The retrieval order of one look at the queue; sent messages were handed over
// before. Injected events are routed as the search reaches them, so a handler of
// an earlier one (taking the capture, say) decides where a later one goes.
std::optional<MSG> take_next(std::unique_lock<std::mutex>& lock, ThreadQueue& queue, HWND filter, UINT min, UINT max,
                             bool remove) {
    for (;;) {
        // Unrouted input matches any filter, since its window and message are not known until it
        // is routed.
        auto posted = std::ranges::find_if(queue.posted, [&](const MSG& m) {
            return m.message == unrouted_input || in_filter(m, filter, min, max);
        });
        if (posted == queue.posted.end()) break;
        if (posted->message == unrouted_input) {
            // This function does not erase the entry itself, so it counts on route_input to take
            // it out. The search then starts over, because the queue may have changed and the
            // iterator can no longer be used.
            route_input(lock, queue, posted->wParam);
            continue;
        }
        MSG msg = *posted;
        if (remove) {
            queue.posted.erase(posted);
            // Noted only on removal, so a message that is merely peeked at is not counted as
            // retrieved.
            note_retrieved(queue, msg);
        }
        return msg;
    }
    // Painting comes after everything posted, and is not stored in the queue: the message is made
    // up from needs_paint. Nothing is cleared here, so the same window is reported again until its
    // flag is reset elsewhere.
    if (range_holds(WM_PAINT, min, max) && filter != HWND_THREAD_MESSAGES) {
        for (const WindowSlot& slot : world().slots) {
            const Window* w = slot.window.get();
            if (w == nullptr || w->thread != queue.thread || !w->needs_paint) continue;
            if (filter != nullptr && w->handle != filter) continue;
            return stamped(w->handle, WM_PAINT, 0, 0);
        }
    }
    // Timers come last; while a matching window waits to be painted, they are not reached.
    if (range_holds(WM_TIMER, min, max)) return take_due_timer(queue, filter, remove);
    return std::nullopt;
}

// Waits for a wake-up of the queue, or until the first timer or held-back picture is due.
void wait_for_work(std::unique_lock<std::mutex>& lock, ThreadQueue& queue, std::optional<yat::Instant> timer,
                   std::optional<yat::Instant> picture) {
    std::optional<yat::Instant> first = picture;
    if (timer) first = first ? std::min(*first, *timer) : *timer;
    std::optional<std::chrono::steady_clock::time_point> until;
    // Due times are on the layer's clock but the wait needs a steady_clock time, so the remaining
    // span is carried over: due in 20 ms becomes now plus 20 ms. A time already past ends the wait
    // at once.
    if (first) until = std::chrono::steady_clock::now() + (*first - yat::monotonic_now());
    // Marks the thread as idle for hung, which would otherwise take a long quiet wait for a thread
    // that has stopped responding.
    queue.waiting = true;
    if (until)
        queue.wake.wait_until(lock, *until);
    else
        queue.wake.wait(lock);
    queue.waiting = false;
    queue.last_look = yat::monotonic_now();
}

// Neither waiting for messages nor looking at its queue for five seconds, as the system judges it.
bool hung(const ThreadQueue& queue) {
    return !queue.waiting && monotonic_now() - queue.last_look > std::chrono::milliseconds(5000);
}

bool filter_is_live(HWND filter) {
    return filter == nullptr || filter == HWND_THREAD_MESSAGES || find_window(filter) != nullptr;
}

// Sends across threads: queued for the owner, which runs it when it retrieves
// messages; meanwhile this thread hands over what is sent to it, so two threads
// sending to each other do not wait for ever.
LRESULT send_across(std::unique_lock<std::mutex>& lock, Window& window, UINT message, WPARAM wparam, LPARAM lparam,
                    std::optional<std::chrono::milliseconds> patience, bool abort_if_hung, bool& answered) {
    ThreadQueue& own = own_queue(lock);
    std::shared_ptr<ThreadQueue> owner = queue_of(window.thread);
    // The owner may have no queue yet; one is made for it so that the message is kept until it
    // first looks.
    if (!owner) owner = world().queues[window.thread] = std::make_shared<ThreadQueue>(window.thread);
    if (abort_if_hung && hung(*owner)) {
        answered = false;
        SetLastError(ERROR_TIMEOUT);
        return 0;
    }
    auto sent = std::make_shared<SentMessage>();
    sent->window = window.handle;
    sent->message = message;
    sent->wparam = wparam;
    sent->lparam = lparam;
    // The wait below is on this thread's own queue, so the message carries that queue for the
    // owner to wake.
    sent->sender = queue_of(own.thread);
    owner->sent.push_back(sent);
    owner->wake.notify_all();
    auto deadline = std::chrono::steady_clock::now() + patience.value_or(std::chrono::milliseconds(0));
    while (!sent->done) {
        deliver_sent(lock, own);
        // Handing over messages can let go of the lock, and the answer may have come meanwhile;
        // waiting without this check could miss a wake-up that is already past.
        if (sent->done) break;
        // The time-out applies only until the owner starts on the message. Once its procedure
        // runs, the sender waits for the result however long that takes.
        if (patience && !sent->started) {
            if (std::chrono::steady_clock::now() >= deadline) {
                // Taken back from the owner's queue, so that the window does not act on a message
                // whose sender has already reported failure.
                std::erase(owner->sent, sent);
                answered = false;
                SetLastError(ERROR_TIMEOUT);
                return 0;
            }
            own.waiting = true;
            own.wake.wait_until(lock, deadline);
        } else {
            own.waiting = true;
            own.wake.wait(lock);
        }
        // A sender hands over what is sent to it meanwhile, so it is never hung.
        own.waiting = false;
        own.last_look = yat::monotonic_now();
    }
    // A message can be finished without having reached its window; the sender then sees an invalid
    // handle, not a time-out.
    answered = sent->delivered;
    if (!answered) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return sent->result;
}

LRESULT send(HWND handle, UINT message, WPARAM wparam, LPARAM lparam, std::optional<std::chrono::milliseconds> patience,
             bool abort_if_hung, bool& answered) {
    answered = false;
    // A window of another process answers only WM_COPYDATA; without a time-out of
    // its own, a send waits a minute for it.
    if (is_proxy(handle))
        return send_to_proxy(handle, message, lparam, static_cast<UINT>(patience.value_or(std::chrono::minutes(1)).count()),
                             answered);
    std::unique_lock lock(world().mutex);
    Window* window = find_window(handle);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Only a window of another thread goes through a queue. One of this thread has its procedure
    // called directly, ahead of anything posted, and no time-out applies.
    if (window->thread != current_thread_number())
        return send_across(lock, *window, message, wparam, lparam, patience, abort_if_hung, answered);
    WNDPROC procedure = window->procedure;
    // The procedure is called without the lock, because it may itself post or send, which takes
    // the same non-recursive mutex.
    lock.unlock();
    answered = true;
    return procedure == nullptr ? 0 : procedure(handle, message, wparam, lparam);
}

}  // namespace

}  // namespace yat::platform::win32

using namespace yat::platform::win32;

extern "C" BOOL PostMessageW(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
    if (take_fault(Call::PostMessageW)) return FALSE;
    std::shared_ptr<ThreadQueue> queue;
    {
        std::unique_lock lock(world().mutex);
        // Without a window the message goes to the calling thread's own queue. No wake-up is
        // needed, as the thread that would wait on it is the one running here.
        if (handle == nullptr) {
            ThreadQueue& own = own_queue(lock);
            own.posted.push_back(stamped(nullptr, message, wparam, lparam));
            return TRUE;
        }
        Window* window = find_window(handle);
        if (window == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // The shared pointer keeps the queue alive for the notification, which is sent after the
        // lock is released.
        queue = queue_of(window->thread);
        if (!queue) queue = world().queues[window->thread] = std::make_shared<ThreadQueue>(window->thread);
        queue->posted.push_back(stamped(handle, message, wparam, lparam));
    }
    queue->wake.notify_all();
    return TRUE;
}

extern "C" DWORD GetQueueStatus(UINT flags) {
    std::unique_lock lock(world().mutex);
    ThreadQueue& queue = own_queue(lock);
    DWORD held = queue.sent.empty() ? 0 : QS_SENDMESSAGE;
    for (const MSG& m : queue.posted) {
        if (m.message == unrouted_input) held |= QS_INPUT;  // routed as it is taken
        else if (m.message >= WM_MOUSEMOVE && m.message <= WM_MOUSEHWHEEL) held |= QS_MOUSE;
        else if (m.message >= WM_KEYDOWN && m.message <= WM_KEYDOWN + 8) held |= QS_KEY;
        else held |= QS_POSTMESSAGE;
    }
    held &= flags;
    // Both halves carry the same bits: with only QS_POSTMESSAGE (0x0008) held and asked for, the
    // result is 0x00080008.
    return (held << 16) | held;
}

extern "C" void PostQuitMessage(int exit_code) {
    if (take_fault(Call::PostQuitMessage)) return;
    std::unique_lock lock(world().mutex);
    // Queued like any posted message, so messages posted earlier and matching the filter are
    // retrieved before the quit.
    own_queue(lock).posted.push_back(stamped(nullptr, WM_QUIT, static_cast<WPARAM>(exit_code), 0));
}

extern "C" BOOL PeekMessageW(MSG* msg, HWND filter, UINT min, UINT max, UINT remove) {
    if (take_fault(Call::PeekMessageW)) return FALSE;
    std::unique_lock lock(world().mutex);
    if (!filter_is_live(filter)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    ThreadQueue& queue = own_queue(lock);
    queue.last_look = yat::monotonic_now();
    // Sent messages are handed over on every look, even when the filter then finds nothing and the
    // call returns FALSE.
    deliver_sent(lock, queue);
    present_due_pictures(lock, queue.thread);
    std::optional<MSG> next = take_next(lock, queue, filter, min, max, (remove & PM_REMOVE) != 0);
    if (!next) return FALSE;
    *msg = *next;
    return TRUE;
}

extern "C" BOOL GetMessageW(MSG* msg, HWND filter, UINT min, UINT max) {
    if (take_fault(Call::GetMessageW)) return -1;
    std::unique_lock lock(world().mutex);
    ThreadQueue& queue = own_queue(lock);
    queue.last_look = yat::monotonic_now();
    for (;;) {
        // Checked on each round, since a procedure run while handing over messages or drawing may
        // have destroyed the window being filtered for.
        if (!filter_is_live(filter)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return -1;
        }
        deliver_sent(lock, queue);
        PictureWork pictures = present_due_pictures(lock, queue.thread);
        if (std::optional<MSG> next = take_next(lock, queue, filter, min, max, true)) {
            *msg = *next;
            return next->message == WM_QUIT ? FALSE : TRUE;
        }
        if (pictures.presented) continue;  // sent messages may have come while drawing
        // A manual clock does not move while its thread sleeps here, so a timer would not come
        // due; stopping loudly beats a test that hangs.
        if (manual_clock_running()) yat::panic("GetMessageW would wait for ever under a manual clock");
        // The next timer counts only if the range admits WM_TIMER. Otherwise a due timer would end
        // each wait at once without take_next ever returning it, and the loop would spin.
        wait_for_work(lock, queue, range_holds(WM_TIMER, min, max) ? next_timer_due(queue, filter) : std::nullopt,
                      pictures.next);
    }
}

extern "C" BOOL WaitMessage() {
    if (take_fault(Call::WaitMessage)) return FALSE;
    std::unique_lock lock(world().mutex);
    ThreadQueue& queue = own_queue(lock);
    queue.last_look = yat::monotonic_now();
    PictureWork pictures = present_due_pictures(lock, queue.thread);
    // Looks without removing, so the message found is still there for the retrieval that follows.
    // Waiting sent messages are only reported here, not handed over.
    if (pictures.presented || !queue.sent.empty() || !queue.posted.empty() || take_next(lock, queue, nullptr, 0, 0, false))
        return TRUE;
    if (manual_clock_running()) yat::panic("WaitMessage would wait for ever under a manual clock");
    wait_for_work(lock, queue, next_timer_due(queue, nullptr), pictures.next);
    return TRUE;
}

extern "C" LRESULT DispatchMessageW(const MSG* msg) {
    if (take_fault(Call::DispatchMessageW)) return 0;
    if (msg == nullptr) return 0;
    // A timer set with a procedure carries it in lParam and is called directly, which is why this
    // comes before the null window check: such a timer needs no window.
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        auto procedure = reinterpret_cast<TIMERPROC>(msg->lParam);
        procedure(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (msg->hwnd == nullptr) return 0;
    return call_procedure(msg->hwnd, msg->message, msg->wParam, msg->lParam, "DispatchMessageW");
}

extern "C" LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (take_fault(Call::SendMessageW)) return 0;
    bool answered = false;
    // No time-out and no way to report failure: a 0 may be the window's answer or mean that it was
    // not reached.
    return send(window, message, wparam, lparam, std::nullopt, false, answered);
}

extern "C" LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT flags,
                                       UINT timeout_ms, DWORD_PTR* result) {
    if (take_fault(Call::SendMessageTimeoutW)) return 0;
    bool answered = false;
    LRESULT value = send(window, message, wparam, lparam, std::chrono::milliseconds(timeout_ms),
                         (flags & SMTO_ABORTIFHUNG) != 0, answered);
    // Success is the return value and the window's answer goes to result, so an answer of 0 can be
    // told from a failure. On failure result is left untouched.
    if (!answered) return 0;
    if (result != nullptr) *result = static_cast<DWORD_PTR>(value);
    return 1;
}
