// Window classes, creation, destruction and the window's stored values.
#include <algorithm>
#include <vector>

#include "windows/display.hpp"
#include "windows/window_moves.hpp"
#include "world.hpp"
#include "yat/base/thread_id.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/win32/faults.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/windows.hpp"

namespace yat::platform::win32 {

namespace {

// Keeps the class list and the window table, and carries windows through creation and destruction.
// A class must be registered before CreateWindowExW can use it, and the window copies what it
// needs from the class, which can be unregistered only when no window of that name is left.
// Creation puts the window in the table before its first message, so the procedure can already use
// the handle; destruction frees the slot after the last one. The small getters and setters share
// one helper that looks the window up under the lock, and showing and activation are left to the
// window-moving functions.
const WindowClass* find_class(LPCWSTR name) {
    for (const WindowClass& c : world().classes)
        if (same_name(c.name, text_of(name))) return &c;
    return nullptr;
}

// A default x makes y default as well, and a default width does the same for the height, whatever
// the caller passed for the second value. A top-level window with default x, y 5 and size 640 by
// 480 gets {100, 100, 740, 580}.
RECT placed_rect(int x, int y, int width, int height, bool child) {
    if (x == CW_USEDEFAULT) {
        x = child ? 0 : 100;
        y = child ? 0 : 100;
    }
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : 1280;
        height = child ? 0 : 720;
    }
    return RECT{x, y, x + width, y + height};
}

}  // namespace

// Appends handles so that the caller can send messages after releasing the lock it must hold here.
// For P with children A and B, where A has child C, parents first gives P, A, C, B and children
// first gives C, A, B, P.
void walk_subtree(HWND handle, bool parents_first, std::vector<HWND>& order) {
    Window* window = find_window(handle);
    if (window == nullptr) return;
    if (parents_first) order.push_back(handle);
    for (HWND child : window->children) walk_subtree(child, parents_first, order);
    if (!parents_first) order.push_back(handle);
}

}  // namespace yat::platform::win32

using namespace yat::platform::win32;

extern "C" ATOM RegisterClassExW(const WNDCLASSEXW* window_class) {
    if (take_fault(Call::RegisterClassExW)) return 0;
    if (window_class == nullptr || window_class->lpszClassName == nullptr || window_class->lpfnWndProc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard lock(world().mutex);
    // Lookup goes by name and stops at the first match, so a second class of the same name could
    // never be found.
    if (find_class(window_class->lpszClassName) != nullptr) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    ATOM atom = world().next_atom++;
    // The name is copied, so the caller's string need not outlive the call.
    world().classes.push_back(WindowClass{std::u16string(window_class->lpszClassName), window_class->style,
                                          window_class->lpfnWndProc,
                                          window_class->hInstance, window_class->hCursor,
                                          window_class->hbrBackground, atom});
    return atom;
}

extern "C" BOOL UnregisterClassW(LPCWSTR class_name, HINSTANCE) {
    if (take_fault(Call::UnregisterClassW)) return FALSE;
    std::lock_guard lock(world().mutex);
    const WindowClass* found = find_class(class_name);
    if (found == nullptr) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    // Slots can be empty, hence the test before the name is compared.
    for (const WindowSlot& slot : world().slots)
        if (slot.window && yat::platform::same_name(slot.window->class_name, found->name)) {
            SetLastError(1412);  // ERROR_CLASS_HAS_WINDOWS
            return FALSE;
        }
    // The entry is matched by its address in the list, so exactly the class found above goes. The
    // pointer must not be used after this.
    std::erase_if(world().classes, [&](const WindowClass& c) { return &c == found; });
    return TRUE;
}

// The messages follow the order programs expect: WM_GETMINMAXINFO for framed top-level windows,
// WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE and WM_MOVE, and showing comes last. Either
// create message can refuse, and the window is then destroyed and null returned.
extern "C" HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR title, DWORD style, int x, int y,
                                int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    if (take_fault(Call::CreateWindowExW)) return nullptr;
    HWND handle = nullptr;
    bool child = (style & WS_CHILD) != 0;
    bool message_only = parent == HWND_MESSAGE;
    // A window is made at the system DPI, which a process with a display reads from it first.
    if (!child && !message_only) display_open();
    {
        std::unique_lock lock(world().mutex);
        const WindowClass* window_class = find_class(class_name);
        if (window_class == nullptr) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        Window* parent_window = message_only || parent == nullptr ? nullptr : owned_window(parent, "CreateWindowExW");
        // A child must have a parent, while a top-level window may go without; a parent that was
        // given but not found fails in both cases.
        if ((parent != nullptr && !message_only && parent_window == nullptr) || (child && parent_window == nullptr)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        auto window = std::make_unique<Window>();
        window->thread = yat::current_thread_number();
        window->class_name = window_class->name;
        window->class_style = window_class->style;
        window->title = yat::platform::text_of(title);
        window->procedure = window_class->procedure;
        window->instance = instance;
        // The window starts hidden whatever the caller asked for; ShowWindow at the end adds
        // WS_VISIBLE, so the create handlers run before anything shows.
        window->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
        window->ex_style = ex_style;
        window->message_only = message_only;
        // The one parent argument has two meanings: for a child it is the parent, for another
        // window the owner. At most one of the two fields is set here.
        window->parent = child ? parent : nullptr;
        window->owner = child || message_only ? nullptr : parent;
        // Remembers whether the program chose the place, which ShowWindow checks before it fits a
        // window into the work area.
        window->positioned = x != CW_USEDEFAULT;
        window->dpi = world().system_dpi;
        window->rect = message_only ? RECT{} : placed_rect(x, y, width, height, child);
        window->client = window->rect;
        window->restored = window->rect;
        handle = new_window_slot(std::move(window));
        if (child)
            parent_window->children.insert(parent_window->children.begin(), handle);
        else if (!message_only)
            world().top_level.insert(world().top_level.begin(), handle);
        own_queue(lock);
    }
    // Holds the caller's values as passed, including CW_USEDEFAULT and the full style, not the
    // placed rectangle or the reduced style stored in the window.
    CREATESTRUCTW create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), title,
                         class_name, ex_style};
    if (!child && !message_only && (style & (WS_CAPTION | WS_THICKFRAME)) != 0) {
        MINMAXINFO limits = default_limits(handle);
        SendMessageW(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        // Clamping resets the client to the whole window, so it has to come before WM_NCCALCSIZE
        // below.
        clamp_window_size(handle, limits);
    }
    if (SendMessageW(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) == FALSE) {
        DestroyWindow(handle);
        return nullptr;
    }
    RECT client = window_rect_of(handle);
    // With FALSE the message carries a single rectangle: the window's goes in and the client's
    // comes back in the same place.
    SendMessageW(handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
    set_client_rect(handle, client);
    if (SendMessageW(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    // The procedure may have destroyed the window during WM_CREATE while still returning success.
    if (!IsWindow(handle)) return nullptr;
    send_size_and_move(handle);
    if (message_only && title != nullptr && title[0] != 0) bind_window_listener(handle, class_name, title);
    // A child is shown without being activated.
    if ((style & WS_VISIBLE) != 0 && !message_only) ShowWindow(handle, child ? SW_SHOWNA : SW_SHOW);
    return handle;
}

// Works in stages: owned windows, hiding, activation, messages, and only then the slots. The
// window stays in the table until both destroy messages have gone out, so handlers can still read
// its values.
extern "C" BOOL DestroyWindow(HWND handle) {
    if (take_fault(Call::DestroyWindow)) return FALSE;
    std::vector<HWND> owned;
    {
        std::lock_guard lock(world().mutex);
        Window* window = owned_window(handle, "DestroyWindow");
        if (window == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // A procedure may call this again for the same window while it is going away; the flag
        // ends that second call at once with success.
        if (window->destroying) return TRUE;
        window->destroying = true;
        // The handles are gathered first and destroyed after the lock is released, because each of
        // those calls takes the lock and sends messages of its own.
        for (const WindowSlot& slot : world().slots)
            if (slot.window && slot.window->owner == handle && !slot.window->destroying)
                owned.push_back(slot.window->handle);
    }
    // Owned windows go first, as the system does.
    for (HWND o : owned) DestroyWindow(o);
    if (IsWindowVisible(handle))
        SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Runs while the window is still in the table, since its owner is read there as the first
    // choice for activation.
    pass_activation_on(handle);
    std::vector<HWND> parents_first;
    std::vector<HWND> children_first;
    {
        std::lock_guard lock(world().mutex);
        // The tree is walked only now, so children added or removed by the handlers above are
        // accounted for.
        walk_subtree(handle, true, parents_first);
        walk_subtree(handle, false, children_first);
        for (HWND h : parents_first)
            if (Window* w = find_window(h)) w->destroying = true;
    }
    // A parent gets WM_DESTROY while its children still exist, and gets WM_NCDESTROY after theirs.
    for (HWND h : parents_first) SendMessageW(h, WM_DESTROY, 0, 0);
    for (HWND h : children_first) SendMessageW(h, WM_NCDESTROY, 0, 0);
    std::vector<MSG> dropped;
    {
        std::lock_guard lock(world().mutex);
        // Messages dropped along with the windows are collected under the lock and reported once
        // it is released.
        for (HWND h : children_first) free_window_slot(h, dropped);
        if (world().foreground == handle) world().foreground = nullptr;
    }
    for (HWND h : children_first) {
        drop_window_listener(h);
        picture_window_gone(h);
    }
    report_discarded(dropped);
    return TRUE;
}

extern "C" BOOL IsWindow(HWND handle) {
    if (take_fault(Call::IsWindow)) return FALSE;
    // A proxy handle is not looked up in the window table and gets its answer without the lock.
    if (is_proxy(handle)) return proxy_alive(handle) ? TRUE : FALSE;
    std::lock_guard lock(world().mutex);
    return find_window(handle) != nullptr ? TRUE : FALSE;
}

namespace {
// Runs `read` with the lock held, so the callback must not send messages. A failed lookup sets the
// last error and returns the result type's empty value: 0, FALSE or null.
template <class F>
auto read_window(HWND handle, const char* call, F&& read) -> decltype(read(std::declval<Window&>())) {
    std::lock_guard lock(world().mutex);
    Window* window = owned_window(handle, call);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return {};
    }
    return read(*window);
}
}  // namespace

extern "C" BOOL IsWindowVisible(HWND handle) {
    if (take_fault(Call::IsWindowVisible)) return FALSE;
    return read_window(handle, "IsWindowVisible", [](Window& w) { return (w.style & WS_VISIBLE) != 0 ? TRUE : FALSE; });
}

extern "C" BOOL IsIconic(HWND handle) {
    if (take_fault(Call::IsIconic)) return FALSE;
    return read_window(handle, "IsIconic", [](Window& w) { return (w.style & WS_MINIMIZE) != 0 ? TRUE : FALSE; });
}

extern "C" BOOL IsZoomed(HWND handle) {
    if (take_fault(Call::IsZoomed)) return FALSE;
    return read_window(handle, "IsZoomed", [](Window& w) { return (w.style & WS_MAXIMIZE) != 0 ? TRUE : FALSE; });
}

extern "C" HWND GetParent(HWND handle) {
    if (take_fault(Call::GetParent)) return nullptr;
    // A child gives its parent and an owned top-level window gives its owner, so a result does not
    // by itself show that the window is a child.
    return read_window(handle, "GetParent", [](Window& w) { return w.parent != nullptr ? w.parent : w.owner; });
}

extern "C" LONG_PTR GetWindowLongPtrW(HWND handle, int index) {
    if (take_fault(Call::GetWindowLongPtrW)) return 0;
    // A result of 0 can be a stored 0 or a failure, and the last error is not cleared on success
    // here.
    return read_window(handle, "GetWindowLongPtrW", [&](Window& w) -> LONG_PTR {
        switch (index) {
            case GWL_STYLE: return static_cast<LONG_PTR>(w.style);
            case GWL_EXSTYLE: return static_cast<LONG_PTR>(w.ex_style);
            case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w.procedure);
            case GWLP_USERDATA: return w.user_data;
            default: SetLastError(1413); return 0;  // ERROR_INVALID_INDEX
        }
    });
}

// Style changes take effect on the frame at the next SWP_FRAMECHANGED, as on the system.
extern "C" LONG_PTR SetWindowLongPtrW(HWND handle, int index, LONG_PTR value) {
    if (take_fault(Call::SetWindowLongPtrW)) return 0;
    return read_window(handle, "SetWindowLongPtrW", [&](Window& w) -> LONG_PTR {
        LONG_PTR previous = 0;
        switch (index) {
            case GWL_STYLE:
                previous = static_cast<LONG_PTR>(w.style);
                w.style = static_cast<DWORD>(value);
                break;
            case GWL_EXSTYLE:
                previous = static_cast<LONG_PTR>(w.ex_style);
                w.ex_style = static_cast<DWORD>(value);
                break;
            case GWLP_WNDPROC:
                previous = reinterpret_cast<LONG_PTR>(w.procedure);
                w.procedure = reinterpret_cast<WNDPROC>(value);
                break;
            case GWLP_USERDATA:
                previous = w.user_data;
                w.user_data = value;
                break;
            default: SetLastError(1413); return 0;
        }
        // Clearing the last error lets a caller tell a previous value of 0 from a failure, which
        // also returns 0.
        SetLastError(0);
        return previous;
    });
}

extern "C" BOOL SetWindowTextW(HWND handle, LPCWSTR text) {
    if (take_fault(Call::SetWindowTextW)) return FALSE;
    BOOL set = read_window(handle, "SetWindowTextW", [&](Window& w) {
        w.title = yat::platform::text_of(text);
        return TRUE;
    });
    // The picture is updated after the helper has released the lock, and only if the title was
    // stored.
    if (set) picture_window_changed(handle);
    return set;
}

extern "C" DWORD GetWindowThreadProcessId(HWND handle, DWORD* process_id) {
    if (take_fault(Call::GetWindowThreadProcessId)) return 0;
    std::lock_guard lock(world().mutex);
    Window* window = find_window(handle);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The windows in this table belong to this process, so its own id is the answer; a caller that
    // needs only the thread may pass null.
    if (process_id != nullptr) *process_id = GetCurrentProcessId();
    return static_cast<DWORD>(window->thread);
}
