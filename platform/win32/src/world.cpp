/*
 * Keeps the process-wide table of windows and the message queue of each thread that has used one,
 * and carries sent messages to the procedures that answer them. A thread gets its queue from
 * `own_queue`, which also arms the clean-up that runs `end_thread_queue` at thread exit. Sent
 * messages go through `deliver_sent` to `call_procedure`, and `finish_sent` wakes whoever waits
 * for the result. The functions that look up or change windows and queues expect the caller to
 * hold the world's mutex, while `call_procedure`, `end_thread_queue` and `report_discarded` are
 * entered without it.
 */
#include "world.hpp"

#include <algorithm>
#include <atomic>

#include "yat/base/panic.hpp"
#include "yat/base/thread_id.hpp"

namespace yat::platform::win32 {

namespace {

std::atomic<DiscardHook> discard_hook{nullptr};
thread_local const std::string* sent_directory = nullptr;

// Ends the thread's queue when the thread ends, as the system does.
struct QueueEnd {
    bool armed = false;
    ~QueueEnd() {
        if (armed) end_thread_queue();
    }
};
thread_local QueueEnd queue_end;

std::uint32_t slot_index(HWND handle) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle) & 0xFFFF'FFFFu);
}
std::uint32_t slot_generation(HWND handle) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle) >> 32);
}

// Called with the world's lock held, so a waiter that checks `done` under it sees `result` and
// `delivered` complete. A message with neither a queue nor a condition variable to wake is just
// marked.
void finish_sent(SentMessage& sent, LRESULT result, bool delivered) {
    sent.result = result;
    sent.delivered = delivered;
    sent.done = true;
    if (sent.sender) sent.sender->wake.notify_all();
    if (sent.finished) sent.finished->notify_all();
}

}  // namespace

World& world() {
    static World* const instance = new World();
    return *instance;
}

ThreadQueue& own_queue(std::unique_lock<std::mutex>&) {
    std::uint64_t thread = current_thread_number();
    auto& slot = world().queues[thread];
    if (!slot) {
        slot = std::make_shared<ThreadQueue>(thread);
        queue_end.armed = true;
    }
    return *slot;
}

std::shared_ptr<ThreadQueue> queue_of(std::uint64_t thread) {
    auto found = world().queues.find(thread);
    return found == world().queues.end() ? nullptr : found->second;
}

Window* find_window(HWND handle) {
    std::uint32_t index = slot_index(handle);
    auto& slots = world().slots;
    if (index == 0 || index >= slots.size()) return nullptr;
    WindowSlot& slot = slots[index];
    if (slot.generation != slot_generation(handle) || !slot.window) return nullptr;
    return slot.window.get();
}

// A stale or null handle gives null without a panic, so callers still have to check the result.
Window* owned_window(HWND handle, const char* call) {
    Window* window = find_window(handle);
    if (window != nullptr && window->thread != current_thread_number())
        panic(std::string(call) + " on a window of another thread");
    return window;
}

HWND new_window_slot(std::unique_ptr<Window> window) {
    World& w = world();
    std::uint32_t index;
    if (!w.free_slots.empty()) {
        index = w.free_slots.back();
        w.free_slots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(w.slots.size());
        w.slots.emplace_back();
    }
    WindowSlot& slot = w.slots[index];
    // Index 3 at generation 2 gives 0x0000000200000003, which `find_window` splits again and
    // compares with the slot's current generation.
    auto handle = reinterpret_cast<HWND>((std::uintptr_t{slot.generation} << 32) | index);
    window->handle = handle;
    slot.window = std::move(window);
    return handle;
}

void free_window_slot(HWND handle, std::vector<MSG>& dropped) {
    World& w = world();
    Window* window = find_window(handle);
    if (window == nullptr) return;
    if (auto queue = queue_of(window->thread)) {
        std::erase_if(queue->posted, [&](const MSG& m) {
            if (m.hwnd != handle) return false;
            dropped.push_back(m);
            return true;
        });
        std::erase_if(queue->timers, [&](const Timer& t) { return t.window == handle; });
        // Whoever waits for these would never be answered once they leave the queue, so each ends
        // with result 0 and `delivered` false.
        std::erase_if(queue->sent, [&](const std::shared_ptr<SentMessage>& sent) {
            if (sent->window != handle) return false;
            finish_sent(*sent, 0, false);
            return true;
        });
        if (queue->active == handle) queue->active = nullptr;
        if (queue->focus == handle) queue->focus = nullptr;
        if (queue->capture == handle) queue->capture = nullptr;
    }
    if (Window* parent = find_window(window->parent)) std::erase(parent->children, handle);
    std::erase(w.top_level, handle);
    WindowSlot& slot = w.slots[slot_index(handle)];
    slot.window.reset();
    // A generation at its end retires the slot rather than wrap onto old handles.
    if (++slot.generation != 0) w.free_slots.push_back(slot_index(handle));
}

void report_discarded(const std::vector<MSG>& dropped) {
    if (DiscardHook hook = discard_hook.load(std::memory_order_acquire))
        for (const MSG& m : dropped) hook(m);
}

void set_discard_hook(DiscardHook hook) { discard_hook.store(hook, std::memory_order_release); }

void end_thread_queue() {
    std::vector<MSG> dropped;
    std::vector<HWND> freed;
    {
        std::unique_lock lock(world().mutex);
        std::uint64_t thread = current_thread_number();
        auto queue = queue_of(thread);
        if (!queue) return;
        std::vector<HWND> owned;
        for (const WindowSlot& slot : world().slots)
            if (slot.window && slot.window->thread == thread) owned.push_back(slot.window->handle);
        for (HWND handle : owned) free_window_slot(handle, dropped);
        // The freed windows' own messages are already in `dropped`; what remains was addressed to
        // none of them. An unrouted input entry is a placeholder and not yet a message, so the
        // hook does not hear of it.
        for (const MSG& m : queue->posted)
            if (m.message != unrouted_input) dropped.push_back(m);
        for (auto& sent : queue->sent) finish_sent(*sent, 0, false);
        world().queues.erase(thread);
        freed = std::move(owned);
    }
    // Done after the unlock, since `drop_window_listener` must not be called with the lock held;
    // the discard hook likewise runs outside it.
    for (HWND handle : freed) {
        drop_window_listener(handle);
        picture_window_gone(handle);
    }
    report_discarded(dropped);
}

void deliver_sent(std::unique_lock<std::mutex>& lock, ThreadQueue& queue) {
    while (!queue.sent.empty()) {
        std::shared_ptr<SentMessage> sent = queue.sent.front();
        // Taken off before the lock is released, so a procedure that comes back into
        // `deliver_sent` goes on with the next message and does not run this one twice.
        queue.sent.pop_front();
        sent->started = true;
        bool live = find_window(sent->window) != nullptr;
        lock.unlock();
        const std::string* outer = sent_directory;
        set_sent_directory(sent->directory.empty() ? nullptr : &sent->directory);
        LRESULT result = 0;
        try {
            if (live) result = call_procedure(sent->window, sent->message, sent->wparam, sent->lparam, "SendMessageW");
        } catch (...) {
            set_sent_directory(outer);
            // The caller's lock is held again before the exception goes on, as on a normal return,
            // and the sender is released with `delivered` false.
            lock.lock();
            finish_sent(*sent, 0, false);
            throw;
        }
        set_sent_directory(outer);
        lock.lock();
        finish_sent(*sent, result, live);
    }
}

LRESULT call_procedure(HWND handle, UINT message, WPARAM wparam, LPARAM lparam, const char* call) {
    WNDPROC procedure = nullptr;
    {
        std::lock_guard lock(world().mutex);
        Window* window = owned_window(handle, call);
        if (window == nullptr) return 0;
        // Copied out under the lock, as the procedure runs without it and may destroy the window.
        procedure = window->procedure;
    }
    return procedure == nullptr ? 0 : procedure(handle, message, wparam, lparam);
}

void set_sent_directory(const std::string* directory) { sent_directory = directory; }

const std::string* current_sent_directory() { return sent_directory; }

}  // namespace yat::platform::win32
