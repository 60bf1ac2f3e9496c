// A thread's dispatcher queue (work posted from any thread, run on this one by
// its message window) and its dispatcher timers, and the queue's controller as
// CoreMessaging.dll makes it.
#include "yat/platform/xaml/hosting.hpp"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "hosting/island.hpp"
#include "hosting/thread_hosting.hpp"
#include "hosting/thread_poster.hpp"
#include "model/properties.hpp"
#include "yat/platform/win32/windows.hpp"

namespace xaml {

namespace dispatching = Microsoft::UI::Dispatching;
using namespace impl;

namespace impl {
namespace {
// Carries no work itself, only word that QueueData::waiting may hold some, so a message can find
// several handlers or, when an earlier one took them all, none.
constexpr UINT kQueueMessage = WM_APP + 0x101;

// Shared between the thread's queue object and the posters made from it, so it can outlive both
// queue and window. `lock` guards `waiting` and `ended`; `window` is set before the record is
// handed out.
struct QueueData {
    std::mutex lock;
    std::vector<dispatching::DispatcherQueueHandler> waiting;
    HWND window = nullptr;
    bool ended = false;
};
// Set once when the queue is made, then only read (from any thread).
struct QueueHolder {
    std::shared_ptr<QueueData> data;
};

// The ended check, the push and the post are under one lock, the same end_queue takes. So no
// handler is added after the queue has ended, and no message is posted to a window being
// destroyed.
bool enqueue(QueueData& data, const dispatching::DispatcherQueueHandler& handler) {
    std::lock_guard guard(data.lock);
    if (data.ended) return false;
    data.waiting.push_back(handler);
    return PostMessageW(data.window, kQueueMessage, 0, 0) != FALSE;
}

// Takes the whole list at once. Three enqueues post three messages: the first runs all three
// handlers in the order they were posted, the other two find the list empty.
LRESULT queue_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != kQueueMessage) return DefWindowProcW(window, message, wparam, lparam);
    auto data = reinterpret_cast<QueueData*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // end_queue clears the pointer before the window goes, so null means the queue has ended.
    if (!data) return 0;
    std::vector<dispatching::DispatcherQueueHandler> run;
    {
        std::lock_guard guard(data->lock);
        // Swapped out so that the handlers run without the lock: one that posts again would
        // otherwise block on a mutex its own thread holds. What it posts lands in the emptied
        // list, with a message of its own, and runs on a later turn.
        run.swap(data->waiting);
    }
    wake_frames();  // posted work may change what an island shows
    for (auto& r : run) report_failures(r);
    return 0;
}
}  // namespace

// Called by forget_hosting before it resets the thread's state, as the queue is reached through
// that state. Posters may still hold the record afterwards; `ended` makes their calls return
// false.
void end_queue() {
    if (NodePtr q = hosting_state().queue) {
        auto& data = state_of<QueueHolder>(*q).data;
        std::lock_guard guard(data->lock);
        data->ended = true;
        data->waiting.clear();
        if (IsWindow(data->window)) {
            SetWindowLongPtrW(data->window, GWLP_USERDATA, 0);
            DestroyWindow(data->window);
        }
    }
}

}  // namespace impl

namespace Microsoft::UI::Xaml {

namespace {
// The timers have no window, so the id is the one link back to the object. An id not in the map is
// a tick that was already on its way when Stop removed the entry.
void timer_procedure(HWND, UINT, UINT_PTR id, DWORD) {
    auto& timers = hosting_state().timers;
    auto it = timers.find(id);
    if (it == timers.end()) return;
    NodePtr timer = it->second.lock();
    // The map holds timers weakly. One dropped without Stop is found here, at its next tick, and
    // its system timer ended.
    if (!timer) {
        KillTimer(nullptr, id);
        timers.erase(it);
        return;
    }
    wake_frames();  // a timer's work may change what an island shows
    report_failures([&] { raise(*timer, "Tick", nullptr); });
}
// `id` is both the system timer's identifier and the key in the thread's timer map; 0 means
// stopped.
struct TimerData {
    Windows::Foundation::TimeSpan interval{};
    UINT_PTR id = 0;
};
}  // namespace
DispatcherTimer::DispatcherTimer() : IInspectable(take_node, make_node(class_info())) {}
Windows::Foundation::TimeSpan DispatcherTimer::Interval() const { return state_of<TimerData>(self(*this)).interval; }
void DispatcherTimer::Interval(Windows::Foundation::TimeSpan interval) const {
    if (interval.count() < 0) throw hresult_error(E_INVALIDARG);
    state_of<TimerData>(self(*this)).interval = interval;
    // A running timer starts over, so the new interval counts in full from now.
    if (IsEnabled()) Start();
}
bool DispatcherTimer::IsEnabled() const { return state_of<TimerData>(self(*this)).id != 0; }
void DispatcherTimer::Start() const {
    take_fault("DispatcherTimer.Start");
    Node& n = self(*this);
    auto& t = state_of<TimerData>(n);
    // With no window, SetTimer makes a new timer under a new id each time; the old one would go on
    // ticking beside it.
    if (t.id) Stop();
    // Fractions of a millisecond are dropped: 16.7 ms becomes 16.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.interval).count();
    t.id = SetTimer(nullptr, 0, static_cast<UINT>(std::max<std::int64_t>(ms, 0)), &timer_procedure);
    if (!t.id) throw hresult_error(E_FAIL);
    hosting_state().timers[t.id] = n.me;
    at_release(&forget_hosting);
}
// Erasing the entry matters as much as KillTimer, which leaves a tick already in the message
// queue.
void DispatcherTimer::Stop() const {
    auto& t = state_of<TimerData>(self(*this));
    if (!t.id) return;
    KillTimer(nullptr, t.id);
    hosting_state().timers.erase(t.id);
    t.id = 0;
}
event_token DispatcherTimer::Tick(const TickHandler& handler) const {
    return add_handler(self(*this), "Tick", handler);
}
void DispatcherTimer::Tick(const event_token& token) const { remove_handler(self(*this), "Tick", token); }
}  // namespace Microsoft::UI::Xaml

namespace Microsoft::UI::Dispatching {
namespace {}  // namespace
// Makes nothing: the result is a null handle until a controller has been created on this thread.
DispatcherQueue DispatcherQueue::GetForCurrentThread() {
    NodePtr q = hosting_state().queue;
    return q ? as_handle<DispatcherQueue>(q) : DispatcherQueue(nullptr);
}
bool DispatcherQueue::TryEnqueue(const DispatcherQueueHandler& handler) const {
    if (!node_) throw hresult_error(E_POINTER);
    return enqueue(*state_of<QueueHolder>(*node_).data, handler);  // any thread: the record is only read
}
bool DispatcherQueue::HasThreadAccess() const { return node_->thread == std::this_thread::get_id(); }
DispatcherQueueController DispatcherQueueController::CreateOnCurrentThread() {
    take_fault("DispatcherQueueController.CreateOnCurrentThread");
    auto& h = hosting_state();
    NodePtr q = h.queue;
    // One queue for each thread: a second call returns a new controller over the same queue.
    if (!q) {
        q = make_node(DispatcherQueue::class_info());
        auto data = std::make_shared<QueueData>();
        data->window = CreateWindowExW(0, window_class(u"yat_xaml_dispatcher", &queue_procedure), u"", 0, 0, 0, 0, 0,
                                       HWND_MESSAGE, nullptr, nullptr, nullptr);
        state_of<QueueHolder>(*q).data = data;
        // A bare pointer: the QueueHolder owns the record, and end_queue clears this before the
        // thread's state lets the queue go.
        SetWindowLongPtrW(data->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data.get()));
        h.queue = q;
        at_release(&forget_hosting);
    }
    NodePtr controller = make_node(class_info());
    controller->event.source = handle_of(q);
    return as_handle<DispatcherQueueController>(controller);
}
DispatcherQueue DispatcherQueueController::DispatcherQueue() const {
    return self(*this).event.source.as<Dispatching::DispatcherQueue>();
}
}  // namespace Microsoft::UI::Dispatching

namespace impl {
// Makes the thread's queue if it has none, so it must be called on the thread that is to run the
// work. The function returned may be called from any thread, and returns false once the queue has
// ended.
ThreadPoster current_thread_poster() {
    auto queue = dispatching::DispatcherQueueController::CreateOnCurrentThread().DispatcherQueue();
    // The queue's record alone: the queue object belongs to this thread.
    std::shared_ptr<QueueData> data = state_of<QueueHolder>(self(queue)).data;
    return [data](std::function<void()> work) { return enqueue(*data, work); };
}
}  // namespace impl

}  // namespace xaml

extern "C" HRESULT CreateDispatcherQueueController(DispatcherQueueOptions options, void** controller) {
    if (!controller) return xaml::E_POINTER;
    *controller = nullptr;
    if (options.dwSize != sizeof(DispatcherQueueOptions) || options.threadType != DQTYPE_THREAD_CURRENT)
        return E_INVALIDARG;
    try {
        auto made = xaml::Microsoft::UI::Dispatching::DispatcherQueueController::CreateOnCurrentThread();
        // The pointer handed out carries no ownership; the node is recorded in the thread's state,
        // which forget_hosting resets.
        xaml::impl::hosting_state().controllers.push_back(made.node());
        *controller = made.node().get();
        return S_OK;
    } catch (const xaml::hresult_error& e) {
        return e.code();
    }
}

