// Whether an island has the keyboard: its top-level window is the active one
// and the focus is in the island's window (or on its host, whose keys go to the
// island). Without it the focused element keeps the island's focus, as the
// platform keeps it across a deactivation, but shows none of it: no caret and
// no blink to wake for, no underline, fill or ring; a shown tip goes.
#include <map>
#include <mutex>

#include "hosting/island.hpp"
#include "popups/menus.hpp"
#include "popups/tool_tips.hpp"
#include "render/render.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/windows.hpp"

namespace xaml::impl {
namespace {

// The procedure each host had before its island listened in, by window. A
// host that keeps the focus itself when it is activated again (as
// DefWindowProc does) sends the island no WM_SETFOCUS, so the island hears its
// host's activation and focus as well as its own window's focus.
// Leaked: a host of any thread may outlive the thread's objects.
std::mutex hooks_lock;
std::map<HWND, WNDPROC>& host_procedures() {
    static auto* procedures = new std::map<HWND, WNDPROC>();
    return *procedures;
}

HWND top_level_of(HWND window) {
    while (window && (static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)) & WS_CHILD) != 0)
        window = GetParent(window);
    return window;
}

LRESULT host_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    WNDPROC previous = nullptr;
    {
        std::lock_guard guard(hooks_lock);
        auto& procedures = host_procedures();
        if (auto it = procedures.find(window); it != procedures.end()) {
            previous = it->second;
            if (message == WM_NCDESTROY) procedures.erase(it);
        }
    }
    LRESULT result = previous ? CallWindowProcW(previous, window, message, wparam, lparam)
                              : DefWindowProcW(window, message, wparam, lparam);
    // After the host's own handling: an activation puts the focus somewhere first.
    if (message == WM_ACTIVATE || message == WM_SETFOCUS || message == WM_KILLFOCUS)
        if (NodePtr island = island_of_window(window)) report_failures([&] { window_focus_changed(*island); });
    if (message == WM_CANCELMODE)
        if (NodePtr island = island_of_window(window)) menu_keys_interrupted(*island);
    return result;
}

}  // namespace

void watch_host_activation(Node& island) {
    HWND host = island_data(island).host;
    if (!host) return;
    std::lock_guard guard(hooks_lock);
    auto& procedures = host_procedures();
    if (procedures.contains(host)) return;
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(host, GWLP_WNDPROC));
    // Unread, the host keeps its own: the island then hears its focus alone.
    if (!previous || previous == &host_procedure) return;
    procedures[host] = previous;
    SetWindowLongPtrW(host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&host_procedure));
}

void window_focus_changed(Node& island) {
    IslandData& d = island_data(island);
    if (!d.window) return;
    HWND focus = GetFocus();
    const bool has_keys = GetActiveWindow() == top_level_of(d.host) && focus && (focus == d.window || focus == d.host);
    if (has_keys == d.window_focused) return;
    d.window_focused = has_keys;
    // The focused element's look changes; the whole island, as what changes is
    // spread over it (an underline, a ring, a selection's fill).
    note_picture_change();
    wake_frames();
    if (has_keys) {
        caret_moved(d);  // the caret shows at once and blinks from now
    } else {
        dismiss_tool_tip(island);
        menu_keys_interrupted(island);
    }
}

}  // namespace xaml::impl
