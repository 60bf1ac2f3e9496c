// Injected pointer and key events: which thread takes them, and how they become
// window messages when that thread retrieves them.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <mutex>
#include <utility>

#include "yat/platform/win32/input.hpp"
#include "input/window_manager_input.hpp"
#include "windows/display.hpp"
#include "windows/window_moves.hpp"
#include "yat/platform/win32/faults.hpp"
#include "world.hpp"
#include "yat/base/overloaded.hpp"
#include "yat/base/thread_id.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/windows.hpp"

namespace yat::platform::win32 {

namespace {

POINT point_of(const Input& input) {
    return std::visit(yat::Overloaded{[](const PointerMove& m) { return m.at; },
                                      [](const PointerPress& p) { return p.at; },
                                      [](const WheelTurn& w) { return w.at; },
                                      [](const auto&) { return world().cursor; }},
                      input);
}

// The top-level window the display gave a pointer event to, if it named one.
HWND delivered_to(const Input& input) {
    return std::visit(yat::Overloaded{[](const PointerMove& m) { return m.delivered_to; },
                                      [](const PointerPress& p) { return p.delivered_to; },
                                      [](const WheelTurn& w) { return w.delivered_to; },
                                      [](const auto&) -> HWND { return nullptr; }},
                      input);
}

// Where a pointer event may land: below the window the display delivered it to,
// else below every top-level window in the layer's stacking.
std::vector<HWND> candidates(const Input& input) {
    HWND given = delivered_to(input);
    if (given != nullptr && find_window(given) != nullptr) return {given};
    return world().top_level;
}

bool contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

POINT client_origin(const Window& w) {
    POINT origin{w.client.left, w.client.top};
    for (const Window* parent = find_window(w.parent); parent != nullptr; parent = find_window(parent->parent)) {
        origin.x += parent->client.left;
        origin.y += parent->client.top;
    }
    return origin;
}

RECT screen_rect(const Window& w) {
    RECT r = w.rect;
    if (const Window* parent = find_window(w.parent)) {
        POINT origin = client_origin(*parent);
        r = RECT{r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
    }
    return r;
}

// Windows under the point, deepest child first, then its parent, then the next
// window below: the order hit tests are asked in.
void windows_under(const std::vector<HWND>& order, POINT at, std::vector<HWND>& found) {
    for (HWND h : order) {
        const Window* w = find_window(h);
        if (w == nullptr || (w->style & WS_VISIBLE) == 0 || !contains(screen_rect(*w), at)) continue;
        windows_under(w->children, at, found);
        found.push_back(h);
    }
}

// The thread a pointer event goes to: the one holding the capture, else the
// owner of the topmost window under the point.
std::optional<std::uint64_t> pointer_thread(POINT at, const std::vector<HWND>& order) {
    for (auto& [thread, queue] : world().queues)
        if (queue->capture != nullptr && find_window(queue->capture) != nullptr) return thread;
    std::vector<HWND> found;
    windows_under(order, at, found);
    // Off every window the pointer stays with the thread it was with, so the
    // moves of a drag reach the thread whose press started it.
    if (found.empty()) return world().pointer_thread;
    return world().pointer_thread = find_window(found.front())->thread;
}

WPARAM mouse_keys(const ThreadQueue& queue) {
    WPARAM keys = 0;
    if (queue.keys[VK_LBUTTON] & 0x80) keys |= MK_LBUTTON;
    if (queue.keys[VK_RBUTTON] & 0x80) keys |= MK_RBUTTON;
    if (queue.keys[VK_MBUTTON] & 0x80) keys |= MK_MBUTTON;
    if (queue.keys[VK_SHIFT] & 0x80) keys |= MK_SHIFT;
    if (queue.keys[VK_CONTROL] & 0x80) keys |= MK_CONTROL;
    return keys;
}

// A button message carries the buttons as they are after it (the key state
// changes only when the message is retrieved): a press has its button down, a release up.
WPARAM button_keys(WPARAM keys, MouseButton button, bool down) {
    WPARAM mine = button == MouseButton::left ? MK_LBUTTON : button == MouseButton::right ? MK_RBUTTON : MK_MBUTTON;
    return down ? keys | mine : keys & ~mine;
}

UINT button_message(MouseButton button, bool down, bool client) {
    switch (button) {
        case MouseButton::left: return client ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP) : (down ? WM_NCLBUTTONDOWN : WM_NCLBUTTONUP);
        case MouseButton::right: return client ? (down ? WM_RBUTTONDOWN : WM_RBUTTONUP) : (down ? WM_NCRBUTTONDOWN : WM_NCRBUTTONUP);
        case MouseButton::middle: return client ? (down ? WM_MBUTTONDOWN : WM_MBUTTONUP) : (down ? WM_NCMBUTTONDOWN : WM_NCMBUTTONUP);
    }
    return WM_NULL;
}

LPARAM screen_lparam(POINT p) { return point_lparam(p.x, p.y); }

// A frame drag takes the pointer until the button is released: moves move or
// size the window, the release ends it (and presses a caption button released over it).
void continue_frame_drag(std::unique_lock<std::mutex>& lock, ThreadQueue& queue, const Input& input) {
    FrameDrag drag = *queue.frame_drag;
    POINT at = point_of(input);
    const auto* press = std::get_if<PointerPress>(&input);
    bool released = press != nullptr && !press->down && press->button == MouseButton::left;
    if (released) {
        queue.frame_drag.reset();
        if (queue.capture == drag.window) queue.capture = nullptr;
    }
    lock.unlock();
    int dx = at.x - drag.start.x;
    int dy = at.y - drag.start.y;
    RECT r = drag.start_rect;
    if (drag.hit == HTCAPTION) {
        if (std::holds_alternative<PointerMove>(input) || released)
            SetWindowPos(drag.window, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (drag.hit >= HTLEFT && drag.hit <= HTBOTTOMRIGHT) {
        bool left = drag.hit == HTLEFT || drag.hit == HTTOPLEFT || drag.hit == HTBOTTOMLEFT;
        bool right = drag.hit == HTRIGHT || drag.hit == HTTOPRIGHT || drag.hit == HTBOTTOMRIGHT;
        bool top = drag.hit == HTTOP || drag.hit == HTTOPLEFT || drag.hit == HTTOPRIGHT;
        bool bottom = drag.hit == HTBOTTOM || drag.hit == HTBOTTOMLEFT || drag.hit == HTBOTTOMRIGHT;
        if (left) r.left += dx;
        if (right) r.right += dx;
        if (top) r.top += dy;
        if (bottom) r.bottom += dy;
        SetWindowPos(drag.window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (released && DefWindowProcW(drag.window, WM_NCHITTEST, 0, screen_lparam(at)) == drag.hit) {
        WPARAM command = drag.hit == HTCLOSE ? SC_CLOSE : drag.hit == HTMINBUTTON ? SC_MINIMIZE : SC_MAXIMIZE;
        if (drag.hit == HTMAXBUTTON && IsZoomed(drag.window)) command = SC_RESTORE;
        SendMessageW(drag.window, WM_SYSCOMMAND, command, screen_lparam(at));
    }
    lock.lock();
}

// The window a pointer event goes to and its hit-test code, asked of each
// window under the point in turn; HTTRANSPARENT hands on to the next one.
std::pair<HWND, LRESULT> pointer_target(std::unique_lock<std::mutex>& lock, ThreadQueue& queue, const Input& input) {
    if (queue.capture != nullptr && find_window(queue.capture) != nullptr) return {queue.capture, HTCLIENT};
    POINT at = point_of(input);
    std::vector<HWND> found;
    windows_under(candidates(input), at, found);
    for (HWND h : found) {
        const Window* w = find_window(h);
        if (w == nullptr) continue;
        if (w->thread != queue.thread) break;  // hit tests never cross to another thread's windows
        lock.unlock();
        LRESULT hit = SendMessageW(h, WM_NCHITTEST, 0, screen_lparam(at));
        lock.lock();
        if (hit != HTTRANSPARENT) return {hit == HTNOWHERE ? nullptr : h, hit};
    }
    return {nullptr, HTNOWHERE};
}

UINT double_click_message(MouseButton button) {
    switch (button) {
        case MouseButton::left: return WM_LBUTTONDBLCLK;
        case MouseButton::right: return WM_RBUTTONDBLCLK;
        case MouseButton::middle: return WM_MBUTTONDBLCLK;
    }
    return WM_NULL;
}

// Whether this press is the second of a double-click; else it may be the first of
// one. The lock is held, so the metrics are read at the system DPI directly.
bool completes_double_click(ThreadQueue& queue, HWND target, const PointerPress& press, DWORD time) {
    const std::optional<ThreadQueue::Click>& last = queue.last_click;
    bool second = last && last->window == target && last->button == press.button &&
                  time - last->time <= GetDoubleClickTime() &&
                  std::abs(press.at.x - last->at.x) * 2 <= GetSystemMetricsForDpi(SM_CXDRAG, world().system_dpi) &&
                  std::abs(press.at.y - last->at.y) * 2 <= GetSystemMetricsForDpi(SM_CYDRAG, world().system_dpi);
    if (second)
        queue.last_click.reset();
    else
        queue.last_click = ThreadQueue::Click{target, press.button, press.at, time};
    return second;
}

std::optional<MSG> pointer_message(std::unique_lock<std::mutex>& lock, ThreadQueue& queue, const Input& input) {
    POINT at = point_of(input);
    auto [target, hit] = pointer_target(lock, queue, input);
    const Window* w = find_window(target);
    if (w == nullptr) return std::nullopt;
    POINT origin = client_origin(*w);
    LPARAM client_at = point_lparam(at.x - origin.x, at.y - origin.y);
    bool client = hit == HTCLIENT;
    MSG msg{target, WM_NULL, 0, 0, static_cast<DWORD>(monotonic_millis()), at};
    std::visit(yat::Overloaded{
                   [&](const PointerMove& m) {
                       if (m.device != PointerDevice::mouse) {
                           BYTE down = queue.keys[VK_LBUTTON] & 0x80;
                           WORD flags = POINTER_MESSAGE_FLAG_INRANGE | POINTER_MESSAGE_FLAG_PRIMARY |
                                        (down ? POINTER_MESSAGE_FLAG_INCONTACT | POINTER_MESSAGE_FLAG_FIRSTBUTTON : 0);
                           msg.message = WM_POINTERUPDATE;
                           msg.wParam = (WPARAM{flags} << 16) | (m.pointer_id & 0xFFFF);
                           msg.lParam = screen_lparam(at);
                       } else {
                           msg.message = client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE;
                           msg.wParam = client ? mouse_keys(queue) : static_cast<WPARAM>(hit);
                           msg.lParam = client ? client_at : screen_lparam(at);
                       }
                   },
                   [&](const PointerPress& p) {
                       if (p.device != PointerDevice::mouse) {
                           WORD flags = POINTER_MESSAGE_FLAG_INRANGE | POINTER_MESSAGE_FLAG_PRIMARY |
                                        (p.down ? POINTER_MESSAGE_FLAG_NEW | POINTER_MESSAGE_FLAG_INCONTACT |
                                                      POINTER_MESSAGE_FLAG_FIRSTBUTTON
                                                : 0);
                           msg.message = p.down ? WM_POINTERDOWN : WM_POINTERUP;
                           msg.wParam = (WPARAM{flags} << 16) | (p.pointer_id & 0xFFFF);
                           msg.lParam = screen_lparam(at);
                       } else {
                           msg.message = button_message(p.button, p.down, client);
                           msg.wParam = client ? button_keys(mouse_keys(queue), p.button, p.down)
                                               : static_cast<WPARAM>(hit);
                           msg.lParam = client ? client_at : screen_lparam(at);
                           if (p.down && client && (w->class_style & CS_DBLCLKS) != 0 &&
                               completes_double_click(queue, target, p, msg.time))
                               msg.message = double_click_message(p.button);
                       }
                   },
                   [&](const WheelTurn& t) {
                       msg.message = t.horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL;
                       msg.wParam = (static_cast<WPARAM>(static_cast<WORD>(t.delta)) << 16) | mouse_keys(queue);
                       msg.lParam = screen_lparam(at);
                   },
                   [](const auto&) {}},
               input);
    return msg;
}

bool alt_down(const ThreadQueue& queue) { return (queue.keys[VK_MENU] & 0x80) != 0; }

std::optional<MSG> key_message(ThreadQueue& queue, const KeyStroke& key) {
    HWND target = queue.focus != nullptr ? queue.focus : queue.active;
    if (find_window(target) == nullptr) return std::nullopt;
    bool alt = alt_down(queue) || (key.virtual_key == VK_MENU && key.down);
    bool control = (queue.keys[VK_CONTROL] & 0x80) != 0;
    bool system = (alt && !control) || key.virtual_key == VK_F10;
    UINT message = key.down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    bool was_down = (queue.keys[key.virtual_key & 0xFF] & 0x80) != 0;
    DWORD lparam = 1 | (MapVirtualKeyW(key.virtual_key, MAPVK_VK_TO_VSC) << 16);
    if (alt) lparam |= 1u << 29;
    if (was_down || !key.down) lparam |= 1u << 30;
    if (!key.down) lparam |= 1u << 31;
    if (key.down) queue.key_texts.emplace_back(key.virtual_key, key.text);
    return MSG{target, message, key.virtual_key, static_cast<LPARAM>(lparam), static_cast<DWORD>(monotonic_millis()),
               world().cursor};
}

// What the display says is held with an event, and the key or button the event
// itself presses or releases.
std::pair<const Held*, WORD> held_with(const Input& input) {
    auto of_button = [](MouseButton b) {
        return b == MouseButton::left ? VK_LBUTTON : b == MouseButton::right ? VK_RBUTTON : VK_MBUTTON;
    };
    return std::visit(
        yat::Overloaded{[](const KeyStroke& k) { return std::pair{k.held ? &*k.held : nullptr, k.virtual_key}; },
                        [&](const PointerPress& p) { return std::pair{p.held ? &*p.held : nullptr, of_button(p.button)}; },
                        [](const PointerMove& m) { return std::pair{m.held ? &*m.held : nullptr, WORD{0}}; },
                        [](const WheelTurn& w) { return std::pair{w.held ? &*w.held : nullptr, WORD{0}}; },
                        [](const auto&) { return std::pair<const Held*, WORD>{nullptr, 0}; }},
        input);
}

bool within(HWND window, HWND top) {
    for (const Window* w = find_window(window); w != nullptr; w = find_window(w->parent))
        if (w->handle == top) return true;
    return false;
}

// The WM_MOUSELEAVE owed to the tracking window, once: tracking ends with it.
std::optional<MSG> leave_message(ThreadQueue& queue) {
    HWND tracked = std::exchange(queue.leave_tracked, nullptr);
    if (find_window(tracked) == nullptr) return std::nullopt;
    return MSG{tracked, WM_MOUSELEAVE, 0, 0, static_cast<DWORD>(monotonic_millis()), world().cursor};
}

// Whether a mouse move takes the pointer off the tracking window: to another
// window, to none of this thread's, or onto the tracking window's frame.
bool leaves_tracked(const ThreadQueue& queue, const Input& input, const std::optional<MSG>& msg) {
    const auto* move = std::get_if<PointerMove>(&input);
    if (queue.leave_tracked == nullptr || move == nullptr || move->device != PointerDevice::mouse) return false;
    return !msg || msg->hwnd != queue.leave_tracked || msg->message != WM_MOUSEMOVE;
}

}  // namespace

void route_input(std::unique_lock<std::mutex>& lock, ThreadQueue& queue, std::uint64_t id) {
    auto entry_of = [&] {
        return std::ranges::find_if(queue.posted,
                                    [&](const MSG& m) { return m.message == unrouted_input && m.wParam == id; });
    };
    auto stored = queue.inputs.find(id);
    if (stored == queue.inputs.end()) {
        if (auto entry = entry_of(); entry != queue.posted.end()) queue.posted.erase(entry);
        return;
    }
    Input input = std::move(stored->second);
    queue.inputs.erase(stored);
    std::optional<MSG> msg;
    std::optional<MSG> left;  // goes before `msg`
    if (auto [held, own] = held_with(input); held != nullptr) follow_held(queue, *held, own);
    if (const auto* key = std::get_if<KeyStroke>(&input)) {
        msg = key_message(queue, *key);
    } else if (const auto* held = std::get_if<HeldKeys>(&input)) {
        take_held_keys(queue, held->down);
    } else if (const auto* taken = std::get_if<InputTaken>(&input)) {
        // To where the keys go, as modes wait there: Alt alone, a drag holding the capture.
        HWND target = within(queue.focus, taken->window) ? queue.focus : taken->window;
        if (find_window(target) != nullptr)
            msg = MSG{target, WM_CANCELMODE, 0, 0, static_cast<DWORD>(monotonic_millis()), world().cursor};
    } else if (const auto* leave = std::get_if<PointerLeave>(&input)) {
        if (within(queue.leave_tracked, leave->window)) msg = leave_message(queue);
    } else if (window_of(input) != nullptr) {
        msg = window_manager_event(lock, input);
    } else if (queue.frame_drag && find_window(queue.frame_drag->window) != nullptr) {
        continue_frame_drag(lock, queue, input);
    } else {
        queue.frame_drag.reset();
        msg = pointer_message(lock, queue, input);
        if (leaves_tracked(queue, input, msg)) left = leave_message(queue);
        // A press in a window that is not the active one activates it first, as
        // the system's default answer to WM_MOUSEACTIVATE does; a press in the
        // active window gives it the display's focus too, which it may lack
        // (active from its start while the keys went elsewhere).
        const auto* press = std::get_if<PointerPress>(&input);
        if (msg && press != nullptr && press->down) {
            const Window* top = find_window(msg->hwnd);
            while (top != nullptr && top->parent != nullptr) top = find_window(top->parent);
            if (top != nullptr && (top->style & WS_DISABLED) == 0) {
                HWND window = top->handle;
                const bool inactive = window != queue.active;
                lock.unlock();
                if (inactive) activate(window);
                lock.lock();
                if (queue.active == window) {
                    lock.unlock();
                    display_take_focus(window);
                    lock.lock();
                }
            }
        }
    }
    auto entry = entry_of();
    if (entry == queue.posted.end()) return;
    if (left) entry = std::next(queue.posted.insert(entry, *left));
    if (msg)
        *entry = *msg;
    else
        queue.posted.erase(entry);
}

void start_frame_drag(HWND handle, LRESULT hit, LPARAM at) {
    std::unique_lock lock(world().mutex);
    Window* w = owned_window(handle, "DefWindowProcW");
    if (w == nullptr || w->parent != nullptr) return;
    ThreadQueue& queue = own_queue(lock);
    POINT start{static_cast<SHORT>(at & 0xFFFF), static_cast<SHORT>((at >> 16) & 0xFFFF)};
    queue.frame_drag = FrameDrag{handle, hit, start, w->rect};
    queue.capture = handle;
}

namespace {
// Pen and touch pointer ids by device, as injected; process-wide like the ids.
std::mutex& pointer_types_lock() {
    static auto* const lock = new std::mutex();
    return *lock;
}
std::map<UINT, POINTER_INPUT_TYPE>& pointer_types() {
    static auto* const types = new std::map<UINT, POINTER_INPUT_TYPE>();
    return *types;
}
void note_pointer_type(const Input& input) {
    auto note = [](PointerDevice device, UINT id) {
        if (device == PointerDevice::mouse) return;
        std::lock_guard lock(pointer_types_lock());
        pointer_types()[id & 0xFFFF] = device == PointerDevice::pen ? PT_PEN : PT_TOUCH;
    };
    if (const auto* move = std::get_if<PointerMove>(&input)) note(move->device, move->pointer_id);
    if (const auto* press = std::get_if<PointerPress>(&input)) note(press->device, press->pointer_id);
}
}  // namespace

bool inject(const Input& input) {
    note_pointer_type(input);
    std::shared_ptr<ThreadQueue> queue;
    {
        std::lock_guard lock(world().mutex);
        std::optional<std::uint64_t> thread;
        if (std::holds_alternative<KeyStroke>(input)) {
            if (const Window* w = find_window(world().foreground))
                thread = w->thread;
            else
                // Between one active window going and the next coming the keys go
                // where the display sent them, to the window under the pointer;
                // the thread's active window when they are handled takes them.
                thread = pointer_thread(world().cursor, world().top_level);
        } else if (HWND window = window_of(input)) {
            if (const Window* w = find_window(window)) thread = w->thread;
        } else {
            world().cursor = point_of(input);
            thread = pointer_thread(world().cursor, candidates(input));
        }
        if (!thread) return false;
        queue = queue_of(*thread);
        if (!queue) return false;
        std::uint64_t id = queue->next_input++;
        queue->inputs.emplace(id, input);
        queue->posted.push_back(MSG{nullptr, unrouted_input, id, 0, static_cast<DWORD>(monotonic_millis()), {}});
    }
    queue->wake.notify_all();
    return true;
}

}  // namespace yat::platform::win32

using namespace yat::platform::win32;

extern "C" HWND SetCapture(HWND handle) {
    if (take_fault(Call::SetCapture)) return nullptr;
    HWND previous;
    {
        std::unique_lock lock(world().mutex);
        if (owned_window(handle, "SetCapture") == nullptr) return nullptr;
        ThreadQueue& queue = own_queue(lock);
        previous = queue.capture;
        queue.capture = handle;
    }
    if (previous != nullptr && previous != handle && IsWindow(previous))
        SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(handle));
    return previous;
}

extern "C" BOOL ReleaseCapture() {
    if (take_fault(Call::ReleaseCapture)) return FALSE;
    HWND previous;
    {
        std::unique_lock lock(world().mutex);
        ThreadQueue& queue = own_queue(lock);
        previous = queue.capture;
        queue.capture = nullptr;
        queue.frame_drag.reset();
    }
    if (previous != nullptr && IsWindow(previous)) SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

extern "C" HWND GetCapture() {
    if (take_fault(Call::GetCapture)) return nullptr;
    std::unique_lock lock(world().mutex);
    return own_queue(lock).capture;
}

extern "C" BOOL GetCursorPos(POINT* point) {
    if (take_fault(Call::GetCursorPos)) return FALSE;
    if (point == nullptr) return FALSE;
    std::lock_guard lock(world().mutex);
    *point = world().cursor;
    return TRUE;
}

extern "C" BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
    if (track == nullptr || track->cbSize != sizeof(TRACKMOUSEEVENT) ||
        (track->dwFlags & ~(TME_LEAVE | TME_CANCEL)) != 0)
        return FALSE;
    std::unique_lock lock(world().mutex);
    if (owned_window(track->hwndTrack, "TrackMouseEvent") == nullptr) return FALSE;
    ThreadQueue& queue = own_queue(lock);
    if ((track->dwFlags & TME_CANCEL) == 0)
        queue.leave_tracked = track->hwndTrack;
    else if (queue.leave_tracked == track->hwndTrack)
        queue.leave_tracked = nullptr;
    return TRUE;
}

extern "C" BOOL GetPointerType(UINT pointer_id, POINTER_INPUT_TYPE* type) {
    std::lock_guard lock(pointer_types_lock());
    auto found = pointer_types().find(pointer_id);
    if (found == pointer_types().end() || type == nullptr) return FALSE;
    *type = found->second;
    return TRUE;
}
