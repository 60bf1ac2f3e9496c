// Position, show state, activation and focus of windows.
#include <algorithm>
#include <utility>

#include "windows/window_moves.hpp"
#include "windows/display.hpp"
#include "windows/dpi_change.hpp"
#include "system/monitors.hpp"
#include "world.hpp"
#include "yat/platform/win32/faults.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/presentation.hpp"

namespace yat::platform::win32 {

namespace {

// Moves, sizes, shows, activates and focuses windows by editing the table behind world().mutex and
// telling window procedures through messages. SetWindowPos is the centre: ShowWindow works out a
// rectangle and flags and leaves the change to it, and it calls activate once a shown top-level
// window is in place. State is read or written under the lock, the lock is dropped, and only then
// is a message sent, because a procedure may call straight back into these functions. After a
// message the window is looked up again by handle, since its procedure may have destroyed it.
// Active window and focus belong to a thread's queue, while the foreground window is one value for
// the whole table.
constexpr int minimised_x = -32000;

// A child's client rectangle is stored relative to its parent's client area, so the origins are
// summed up the parent chain. A child client at (10, 20) in a parent whose client starts at (108,
// 131) gives (118, 151). The callers hold the layer's lock, which the window lookups rely on.
POINT client_origin_on_screen(const Window& window) {
    POINT origin{window.client.left, window.client.top};
    if (const Window* parent = find_window(window.parent)) {
        POINT outer = client_origin_on_screen(*parent);
        origin.x += outer.x;
        origin.y += outer.y;
    }
    return origin;
}

// The minimised bit is tested first, so a style with both bits set counts as minimised.
WPARAM size_type(DWORD style) {
    if ((style & WS_MINIMIZE) != 0) return SIZE_MINIMIZED;
    if ((style & WS_MAXIMIZE) != 0) return SIZE_MAXIMIZED;
    return SIZE_RESTORED;
}

// Both bits are cleared before the new one is set, so a window is never left minimised and
// maximised at once; a state of 0 restores it. ShowWindow calls this before SetWindowPos, which
// reads the bits to decide whether the new rectangle is also the one to restore to.
void set_show_state(HWND handle, DWORD state) {
    std::lock_guard lock(world().mutex);
    if (Window* w = find_window(handle)) w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | state;
}

// Whether the minimised or maximised state differs from the one WM_SIZE last told.
bool show_state_changed(HWND handle, DWORD old_state) {
    // A window that no longer exists counts as unchanged.
    std::lock_guard lock(world().mutex);
    Window* w = find_window(handle);
    return w != nullptr && (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) != old_state;
}

// The front of the list is the top of the stacking order, for children within their parent as for
// top-level windows. The window is taken out first, so it never appears twice. With [T, A, B], T
// topmost, raising B with a null `after` first leaves [T, A], then steps past T and gives [T, B,
// A].
void reorder(Window& window, HWND after) {
    std::vector<HWND>* order = &world().top_level;
    if (Window* parent = find_window(window.parent)) order = &parent->children;
    std::erase(*order, window.handle);
    if (after == HWND_TOPMOST) window.ex_style |= WS_EX_TOPMOST;
    if (after == HWND_NOTOPMOST) window.ex_style &= ~WS_EX_TOPMOST;
    if (after == HWND_BOTTOM) {
        order->push_back(window.handle);
        return;
    }
    auto place = order->begin();
    if (after != nullptr && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
        // The window goes directly below `after`; when `after` is not in this list, the place is
        // the end and the window goes to the bottom.
        place = std::ranges::find(*order, after);
        if (place != order->end()) ++place;
    } else if ((window.ex_style & WS_EX_TOPMOST) == 0) {
        // Below every topmost window.
        while (place != order->end()) {
            const Window* other = find_window(*place);
            if (other == nullptr || (other->ex_style & WS_EX_TOPMOST) == 0) break;
            ++place;
        }
    }
    order->insert(place, window.handle);
}

}  // namespace

// Each coordinate is cut to 16 bits before packing, so a negative x cannot spill into the half
// that holds y: (-8, 5) becomes 0x0005FFF8. The receiver has to read the halves back as signed
// values.
LPARAM point_lparam(int x, int y) {
    return static_cast<LPARAM>(static_cast<DWORD>(static_cast<WORD>(x) | (static_cast<DWORD>(static_cast<WORD>(y)) << 16)));
}

MINMAXINFO default_limits(HWND handle) {
    // The window's monitor is looked up before the layer's lock is taken: the
    // first look may connect to the display.
    DisplayMonitor monitor = monitor_nearest(window_rect_of(handle));
    std::lock_guard lock(world().mutex);
    Window* window = find_window(handle);
    UINT dpi = window == nullptr ? 96 : window->dpi;
    RECT insets = window == nullptr ? RECT{} : frame_insets(window->style, window->ex_style, dpi);
    // Maximised, the client fills the monitor's work area: the caption shows,
    // the borders lie beyond its edges. No window grows past its monitor.
    const RECT& work = monitor.work;
    MINMAXINFO limits{};
    // The left inset also serves as the amount hidden above the top edge, so only the border goes
    // off the monitor and the caption stays. With insets of 8, 31, 8, 8 and a work area of 1920 by
    // 1040 at (0, 0), the window is 1936 by 1056 at (-8, -8), and its client spans y 23 to 1040.
    limits.ptMaxSize = {(work.right - work.left) + insets.left + insets.right,
                        (work.bottom - work.top) + insets.left + insets.bottom};
    limits.ptMaxPosition = {work.left - insets.left, work.top - insets.left};
    limits.ptMinTrackSize = {GetSystemMetricsForDpi(SM_CXMINTRACK, dpi), GetSystemMetricsForDpi(SM_CYMINTRACK, dpi)};
    limits.ptMaxTrackSize = {(monitor.rect.right - monitor.rect.left) + insets.left + insets.right,
                             (monitor.rect.bottom - monitor.rect.top) + insets.top + insets.bottom};
    return limits;
}

// The procedure answers in outer sizes, and the frame to take off is the present difference
// between the window and client rectangles. With a frame of 16 by 39, a minimum track size of 136
// by 39 becomes a client of 120 by 1, as no side goes below 1. A window destroyed while answering
// gives all zeros.
ClientLimits client_limits(HWND handle) {
    MINMAXINFO limits = default_limits(handle);
    SendMessageW(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    std::lock_guard lock(world().mutex);
    Window* w = find_window(handle);
    if (w == nullptr) return {};
    SIZE frame{(w->rect.right - w->rect.left) - (w->client.right - w->client.left),
               (w->rect.bottom - w->rect.top) - (w->client.bottom - w->client.top)};
    auto client = [&](POINT outer) {
        return SIZE{std::max<LONG>(1, outer.x - frame.cx), std::max<LONG>(1, outer.y - frame.cy)};
    };
    return ClientLimits{client(limits.ptMinTrackSize), client(limits.ptMaxTrackSize)};
}

// The top left corner stays and only the right and bottom edges move. The client and restored
// rectangles are overwritten with the whole window, so this suits creation, before WM_NCCALCSIZE
// has cut the client out. std::clamp requires each minimum to be no greater than its maximum.
void clamp_window_size(HWND handle, const MINMAXINFO& limits) {
    std::lock_guard lock(world().mutex);
    Window* w = find_window(handle);
    if (w == nullptr) return;
    LONG width = std::clamp(w->rect.right - w->rect.left, limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x);
    LONG height = std::clamp(w->rect.bottom - w->rect.top, limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y);
    w->rect.right = w->rect.left + width;
    w->rect.bottom = w->rect.top + height;
    w->client = w->restored = w->rect;
}

RECT window_rect_of(HWND handle) {
    std::lock_guard lock(world().mutex);
    Window* w = find_window(handle);
    return w == nullptr ? RECT{} : w->rect;
}

void set_client_rect(HWND handle, const RECT& client) {
    std::lock_guard lock(world().mutex);
    if (Window* w = find_window(handle)) w->client = client;
}

// A minimised or missing window gets an empty client at the outer top left corner.
RECT default_client(HWND handle, const RECT& outer) {
    std::lock_guard lock(world().mutex);
    Window* w = find_window(handle);
    if (w == nullptr || (w->style & WS_MINIMIZE) != 0) return RECT{outer.left, outer.top, outer.left, outer.top};
    RECT insets = frame_insets(w->style, w->ex_style, w->dpi);
    RECT client{outer.left + insets.left, outer.top + insets.top, outer.right - insets.right,
                outer.bottom - insets.bottom};
    // A window narrower or lower than its frame gets an empty client, not an inverted one: 10 wide
    // with insets of 8 on both sides gives left 8 and right 2, and right is raised to 8.
    client.right = std::max(client.right, client.left);
    client.bottom = std::max(client.bottom, client.top);
    return client;
}

void send_size_and_move(HWND handle, bool size, bool move) {
    RECT client;
    DWORD style;
    {
        std::lock_guard lock(world().mutex);
        Window* w = find_window(handle);
        if (w == nullptr) return;
        client = w->client;
        style = w->style;
        // The state is recorded before WM_SIZE goes out, so a SetWindowPos made from inside the
        // handler compares against the state being told now and does not see the same change
        // again.
        if (size) w->last_size_state = style & (WS_MINIMIZE | WS_MAXIMIZE);
    }
    if (size)
        SendMessageW(handle, WM_SIZE, size_type(style),
                     point_lparam(client.right - client.left, client.bottom - client.top));
    if (move) SendMessageW(handle, WM_MOVE, 0, point_lparam(client.left, client.top));
}

// The queue is updated before any message, so a handler that asks for the active window already
// gets the new one. The old window hears of its loss before the new one hears of its gain. Focus
// is not touched here.
void activate(HWND handle) {
    HWND previous;
    {
        std::unique_lock lock(world().mutex);
        ThreadQueue& queue = own_queue(lock);
        previous = queue.active;
        // The foreground is set even when the window is already the thread's active one, as the
        // two can differ; in that case no message follows.
        world().foreground = handle;
        if (previous == handle) return;
        queue.active = handle;
    }
    if (previous != nullptr && IsWindow(previous)) {
        SendMessageW(previous, WM_NCACTIVATE, FALSE, 0);
        SendMessageW(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(handle));
    }
    SendMessageW(handle, WM_NCACTIVATE, TRUE, 0);
    SendMessageW(handle, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
}

// The foreground and active roles are given up separately: a window that is only the foreground
// one loses that silently, and messages go out only if it was active.
void deactivate(HWND handle) {
    HWND focus = nullptr;
    {
        std::unique_lock lock(world().mutex);
        ThreadQueue& queue = own_queue(lock);
        if (world().foreground == handle) world().foreground = nullptr;
        if (queue.active != handle) return;
        queue.active = nullptr;
        // The focus may be on a child (a hosted island): it loses the keyboard too.
        for (const Window* w = find_window(queue.focus); w != nullptr; w = find_window(w->parent))
            if (w->handle == handle) {
                // Focus is cleared only when the walk up from the focused window reaches this one;
                // focus in another window tree stays where it is. WM_KILLFOCUS waits until the
                // lock is released.
                focus = std::exchange(queue.focus, nullptr);
                break;
            }
    }
    SendMessageW(handle, WM_NCACTIVATE, FALSE, 0);
    SendMessageW(handle, WM_ACTIVATE, WA_INACTIVE, 0);
    if (focus != nullptr && IsWindow(focus)) SendMessageW(focus, WM_KILLFOCUS, 0, 0);
}

// The successor is chosen before deactivate runs, because deactivate clears the active handle that
// the choice depends on. When the leaving window is not active no successor is sought, yet
// deactivate still runs to give up the foreground.
void pass_activation_on(HWND leaving) {
    HWND next = nullptr;
    {
        std::unique_lock lock(world().mutex);
        ThreadQueue& queue = own_queue(lock);
        if (queue.active == leaving) {
            // A successor must belong to the calling thread, since activation is kept in that
            // thread's queue. Windows already being destroyed are passed over, so activation does
            // not land on one about to vanish.
            auto takes_it = [&](HWND h) {
                const Window* w = find_window(h);
                return w != nullptr && h != leaving && w->parent == nullptr && !w->message_only && !w->destroying &&
                       w->thread == queue.thread && (w->style & WS_VISIBLE) != 0 && (w->style & WS_DISABLED) == 0;
            };
            const Window* w = find_window(leaving);
            if (w != nullptr && takes_it(w->owner)) next = w->owner;
            // The list runs from top to bottom and the first match is kept. If the leaving window
            // is owned by B and the list is [A, B], B still wins over A, because the owner was
            // tried before the loop.
            for (HWND h : world().top_level)
                if (next == nullptr && takes_it(h)) next = h;
        }
    }
    deactivate(leaving);
    if (next != nullptr) activate(next);
}

// The result keeps the stacking order, topmost first, and is a copy of handles, so a window in it
// may be gone by the time the caller uses it.
std::vector<HWND> top_level_windows() {
    std::lock_guard lock(world().mutex);
    std::vector<HWND> shown;
    for (HWND h : world().top_level)
        if (const Window* w = find_window(h); w != nullptr && (w->style & WS_VISIBLE) != 0) shown.push_back(h);
    return shown;
}

// The two queries go through the public calls and so take the lock themselves; they must not be
// run with it held. No window becomes an empty optional, never a zero handle.
WindowQuery window_table_query() {
    WindowQuery query;
    query.active_window = []() -> std::optional<WindowHandle> {
        HWND active = GetActiveWindow();
        if (active == nullptr) return std::nullopt;
        return reinterpret_cast<WindowHandle>(active);
    };
    query.foreground_window = []() -> std::optional<ForegroundWindow> {
        HWND foreground = GetForegroundWindow();
        DWORD process = 0;
        // The window can be destroyed between the two calls; a thread number of 0 then reports no
        // foreground window.
        if (foreground == nullptr || GetWindowThreadProcessId(foreground, &process) == 0) return std::nullopt;
        return ForegroundWindow{reinterpret_cast<WindowHandle>(foreground), static_cast<std::int64_t>(process)};
    };
    return query;
}

}  // namespace yat::platform::win32

using namespace yat::platform::win32;

extern "C" BOOL GetWindowRect(HWND handle, RECT* rect) {
    if (take_fault(Call::GetWindowRect)) return FALSE;
    std::lock_guard lock(world().mutex);
    Window* w = owned_window(handle, "GetWindowRect");
    if (w == nullptr || rect == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = w->rect;
    // A child's stored rectangle is relative to its parent's client area, while callers expect
    // screen coordinates, so the parent's client origin is added.
    if (const Window* parent = find_window(w->parent)) {
        POINT origin = client_origin_on_screen(*parent);
        *rect = RECT{rect->left + origin.x, rect->top + origin.y, rect->right + origin.x, rect->bottom + origin.y};
    }
    return TRUE;
}

extern "C" BOOL GetClientRect(HWND handle, RECT* rect) {
    if (take_fault(Call::GetClientRect)) return FALSE;
    std::lock_guard lock(world().mutex);
    Window* w = owned_window(handle, "GetClientRect");
    if (w == nullptr || rect == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

extern "C" BOOL ScreenToClient(HWND handle, POINT* point) {
    if (take_fault(Call::ScreenToClient)) return FALSE;
    std::lock_guard lock(world().mutex);
    Window* w = owned_window(handle, "ScreenToClient");
    if (w == nullptr || point == nullptr) return FALSE;
    // Subtracts the same origin that ClientToScreen adds, so the two undo each other as long as
    // the window stays put.
    POINT origin = client_origin_on_screen(*w);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

extern "C" BOOL ClientToScreen(HWND handle, POINT* point) {
    if (take_fault(Call::ClientToScreen)) return FALSE;
    std::lock_guard lock(world().mutex);
    Window* w = owned_window(handle, "ClientToScreen");
    if (w == nullptr || point == nullptr) return FALSE;
    POINT origin = client_origin_on_screen(*w);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

// Runs in a fixed order: WM_WINDOWPOSCHANGING, which may alter the request, then WM_NCCALCSIZE
// when the client must be worked out anew, then the stored state, then WM_WINDOWPOSCHANGED, and
// activation last. The lock is released around each message.
extern "C" BOOL SetWindowPos(HWND handle, HWND after, int x, int y, int width, int height, UINT flags) {
    if (take_fault(Call::SetWindowPos)) return FALSE;
    RECT old_rect;
    RECT old_client;
    DWORD old_style;
    bool top_level;
    {
        std::lock_guard lock(world().mutex);
        Window* w = owned_window(handle, "SetWindowPos");
        if (w == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        old_rect = w->rect;
        old_client = w->client;
        // This is the show state last told by WM_SIZE, not the current style: ShowWindow has
        // already changed the style bits by the time it calls here, so comparing with the style
        // would hide the change.
        old_style = w->last_size_state;
        top_level = w->parent == nullptr && !w->message_only;
    }
    WINDOWPOS pos{handle, after, x, y, width, height, flags};
    // Arguments that the flags tell us to ignore are replaced with the present values, so the
    // procedure sees real numbers and the rectangle can be built from pos without looking at the
    // flags again.
    if ((flags & SWP_NOMOVE) != 0) {
        pos.x = old_rect.left;
        pos.y = old_rect.top;
    }
    if ((flags & SWP_NOSIZE) != 0) {
        pos.cx = old_rect.right - old_rect.left;
        pos.cy = old_rect.bottom - old_rect.top;
    }
    SendMessageW(handle, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    RECT rect{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
    bool moved = rect.left != old_rect.left || rect.top != old_rect.top;
    bool sized = rect.right - rect.left != old_rect.right - old_rect.left ||
                 rect.bottom - rect.top != old_rect.bottom - old_rect.top;
    // A plain move carries the client along by the same distance: a window going from (100, 100)
    // to (150, 120) takes its client from (108, 131) to (158, 151). This value stands unless
    // WM_NCCALCSIZE replaces it.
    RECT client{old_client.left + rect.left - old_rect.left, old_client.top + rect.top - old_rect.top,
                old_client.right + rect.left - old_rect.left, old_client.bottom + rect.top - old_rect.top};
    {
        std::lock_guard lock(world().mutex);
        if (Window* w = find_window(handle)) {
            w->rect = rect;
            // A place chosen before the window shows is where it asks to be put;
            // moves after that (the window manager's among them) are moves.
            if ((flags & SWP_NOMOVE) == 0 && (w->style & WS_VISIBLE) == 0) w->positioned = true;
        }
    }
    if (sized || (pos.flags & SWP_FRAMECHANGED) != 0) {
        // The first rectangle goes in as the new window rectangle and comes back as the new client
        // rectangle; the other two are the old window and old client for reference.
        NCCALCSIZE_PARAMS params{{rect, old_rect, old_client}, &pos};
        SendMessageW(handle, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
        client = params.rgrc[0];
    }
    {
        std::lock_guard lock(world().mutex);
        Window* w = find_window(handle);
        // The procedure may have destroyed the window during the messages above.
        if (w == nullptr) return FALSE;
        w->client = client;
        if ((pos.flags & SWP_SHOWWINDOW) != 0) w->style |= WS_VISIBLE;
        if ((pos.flags & SWP_HIDEWINDOW) != 0) w->style &= ~WS_VISIBLE;
        if ((pos.flags & SWP_NOZORDER) == 0 && !w->message_only) reorder(*w, pos.hwndInsertAfter);
        // A plain move of a visible window does not ask for painting; a new size, a new frame or
        // being shown does.
        if ((w->style & WS_VISIBLE) != 0 && (sized || (pos.flags & (SWP_SHOWWINDOW | SWP_FRAMECHANGED)) != 0))
            w->needs_paint = true;
        // While the window is minimised or maximised the restored rectangle is left alone, so it
        // still holds the normal place that SW_RESTORE returns to.
        if ((w->style & (WS_MINIMIZE | WS_MAXIMIZE)) == 0) w->restored = rect;
    }
    // The flags are brought in line with what really happened, so a call that asks for the present
    // place and size is reported as neither a move nor a resize. The show state counts as a size
    // change, so a window maximised to the size it already had is still told of its new state.
    if (!moved) pos.flags |= SWP_NOMOVE;
    if (!sized) pos.flags |= SWP_NOSIZE;
    // What default processing reads to choose between WM_SIZE and WM_MOVE.
    if (client.right - client.left == old_client.right - old_client.left &&
        client.bottom - client.top == old_client.bottom - old_client.top && !show_state_changed(handle, old_style))
        pos.flags |= SWP_NOCLIENTSIZE;
    if (client.left == old_client.left && client.top == old_client.top) pos.flags |= SWP_NOCLIENTMOVE;
    SendMessageW(handle, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (top_level) picture_window_changed(handle);
    if ((flags & SWP_NOACTIVATE) == 0 && (flags & SWP_HIDEWINDOW) == 0 && top_level && IsWindowVisible(handle))
        activate(handle);
    return TRUE;
}

// The return value tells whether the window was visible before the call, not whether the call
// worked. The style and restored rectangle are copied at the start, so the decisions below rest on
// the state before any message was sent.
extern "C" BOOL ShowWindow(HWND handle, int command) {
    if (take_fault(Call::ShowWindow)) return FALSE;
    DWORD style;
    RECT restored;
    bool unplaced;
    {
        std::lock_guard lock(world().mutex);
        Window* w = owned_window(handle, "ShowWindow");
        if (w == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (w->message_only) return FALSE;
        style = w->style;
        restored = w->restored;
        unplaced = !w->positioned && w->parent == nullptr;
    }
    bool visible = (style & WS_VISIBLE) != 0;
    // A window the program left the system to place is placed by the window
    // manager; without one, the layer puts it where one would: inside its
    // monitor's work area, not past the screen's edge at the default place.
    if (!visible && unplaced && command != SW_HIDE && display_unmanaged()) {
        const RECT fitted = fitted_to_work_area(restored, every_monitor());
        if (!same_rect(fitted, restored))
            SetWindowPos(handle, nullptr, fitted.left, fitted.top, fitted.right - fitted.left,
                         fitted.bottom - fitted.top, SWP_NOZORDER | SWP_NOACTIVATE);
        // The copy was taken before the move and has to follow it, or the restore below would go
        // back to the old place.
        restored = fitted;
    }
    bool minimised = (style & WS_MINIMIZE) != 0;
    bool maximised = (style & WS_MAXIMIZE) != 0;
    // WM_SHOWWINDOW announces a change of visibility, so it is skipped for a window that is
    // already showing, and it goes out before the style changes.
    auto show_first = [&] {
        if (!visible) SendMessageW(handle, WM_SHOWWINDOW, TRUE, 0);
    };
    UINT keep = SWP_NOZORDER | SWP_SHOWWINDOW;
    switch (command) {
        case SW_HIDE:
            if (!visible) return FALSE;
            SendMessageW(handle, WM_SHOWWINDOW, FALSE, 0);
            SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            // Activation moves on after the window is hidden.
            pass_activation_on(handle);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            if (minimised && visible) break;
            show_first();
            // The state is set first so that SetWindowPos keeps the restored rectangle and sees
            // that WM_SIZE is due. SWP_FRAMECHANGED has the client worked out again even if the
            // size happens to match.
            set_show_state(handle, WS_MINIMIZE);
            SetWindowPos(handle, nullptr, minimised_x, minimised_x, 160, 28, keep | SWP_NOACTIVATE | SWP_FRAMECHANGED);
            // SW_SHOWMINIMIZED leaves activation as it was; only SW_MINIMIZE gives it up, and no
            // other window is activated in its place.
            if (command == SW_MINIMIZE) deactivate(handle);
            break;
        case SW_MAXIMIZE: {
            if (maximised && visible) break;
            show_first();
            // The limits are computed while the old style is still in force, and the procedure may
            // change them before they are used as the maximised place and size.
            MINMAXINFO limits = default_limits(handle);
            SendMessageW(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
            set_show_state(handle, WS_MAXIMIZE);
            SetWindowPos(handle, nullptr, limits.ptMaxPosition.x, limits.ptMaxPosition.y, limits.ptMaxSize.x,
                         limits.ptMaxSize.y, keep | SWP_FRAMECHANGED);
            break;
        }
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOWNOACTIVATE: {
            UINT activation = command == SW_SHOWNOACTIVATE ? SWP_NOACTIVATE : 0;
            show_first();
            if (minimised || maximised) {
                // With both bits cleared before the move, SetWindowPos records this rectangle as
                // the restored one again.
                set_show_state(handle, 0);
                SetWindowPos(handle, nullptr, restored.left, restored.top, restored.right - restored.left,
                             restored.bottom - restored.top, keep | SWP_FRAMECHANGED | activation);
            } else {
                SetWindowPos(handle, nullptr, 0, 0, 0, 0, keep | SWP_NOMOVE | SWP_NOSIZE | activation);
            }
            break;
        }
        default: {  // SW_SHOW, SW_SHOWNA and the rest show in the present state
            show_first();
            // Of the commands that arrive here, only SW_SHOW activates the window.
            UINT activation = command == SW_SHOW ? 0 : SWP_NOACTIVATE;
            SetWindowPos(handle, nullptr, 0, 0, 0, 0, keep | SWP_NOMOVE | SWP_NOSIZE | activation);
        }
    }
    return visible ? TRUE : FALSE;
}

extern "C" BOOL UpdateWindow(HWND handle) {
    if (take_fault(Call::UpdateWindow)) return FALSE;
    bool paint;
    {
        std::lock_guard lock(world().mutex);
        Window* w = owned_window(handle, "UpdateWindow");
        if (w == nullptr) return FALSE;
        // A hidden window keeps its paint request until it is shown, and the call still succeeds
        // when there is nothing to paint.
        paint = w->needs_paint && (w->style & WS_VISIBLE) != 0;
    }
    if (paint) SendMessageW(handle, WM_PAINT, 0, 0);
    return TRUE;
}

// The rectangle and erase arguments are ignored: the whole window is marked. A hidden window is
// not marked, because SetWindowPos marks it when it is shown.
extern "C" BOOL InvalidateRect(HWND handle, const RECT*, BOOL) {
    if (take_fault(Call::InvalidateRect)) return FALSE;
    {
        std::lock_guard lock(world().mutex);
        Window* w = owned_window(handle, "InvalidateRect");
        if (w == nullptr) return FALSE;
        if ((w->style & WS_VISIBLE) != 0) w->needs_paint = true;
        // The owning thread may be waiting for messages and has to wake up to notice the paint
        // request.
        if (auto queue = queue_of(w->thread)) queue->wake.notify_all();
    }
    invalidate_picture(handle);
    return TRUE;
}

extern "C" HWND GetActiveWindow() {
    if (take_fault(Call::GetActiveWindow)) return nullptr;
    // The active window belongs to the calling thread's queue, so another thread may get a
    // different answer.
    std::unique_lock lock(world().mutex);
    return own_queue(lock).active;
}

extern "C" HWND GetForegroundWindow() {
    if (take_fault(Call::GetForegroundWindow)) return nullptr;
    std::lock_guard lock(world().mutex);
    return world().foreground;
}

extern "C" BOOL SetForegroundWindow(HWND handle) {
    if (take_fault(Call::SetForegroundWindow)) return FALSE;
    {
        std::lock_guard lock(world().mutex);
        Window* w = owned_window(handle, "SetForegroundWindow");
        // Only top-level windows can come to the foreground; children and message-only windows are
        // refused.
        if (w == nullptr || w->parent != nullptr || w->message_only) return FALSE;
    }
    activate(handle);
    // Under a window manager the display's focus and stacking are its to give:
    // it is asked, and the focus it gives comes back as a FocusChange.
    display_activate(handle);
    return TRUE;
}

// A null handle is valid and takes the focus from the thread's focused window. A null result can
// mean either that nothing had the focus or that the call failed.
extern "C" HWND SetFocus(HWND handle) {
    if (take_fault(Call::SetFocus)) return nullptr;
    HWND previous;
    {
        std::unique_lock lock(world().mutex);
        if (handle != nullptr && owned_window(handle, "SetFocus") == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        ThreadQueue& queue = own_queue(lock);
        previous = queue.focus;
        if (previous == handle) return previous;
        // The new focus is stored before the messages, so GetFocus called from the WM_KILLFOCUS
        // handler already returns it.
        queue.focus = handle;
    }
    if (previous != nullptr && IsWindow(previous))
        SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
    if (handle != nullptr) SendMessageW(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

extern "C" HWND GetFocus() {
    if (take_fault(Call::GetFocus)) return nullptr;
    std::unique_lock lock(world().mutex);
    return own_queue(lock).focus;
}
