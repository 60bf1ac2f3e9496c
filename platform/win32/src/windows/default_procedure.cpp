// Default processing of window messages: what a window procedure hands on.
#include <algorithm>

#include "windows/window_moves.hpp"
#include "yat/platform/win32/faults.hpp"
#include "world.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/metrics.hpp"

namespace yat::platform::win32 {

namespace {

// A copy of what the frame answers need, taken under the world's mutex, so hit_test and
// clamp_to_limits can go on without holding it.
struct Frame {
    RECT rect;
    RECT insets;
    DWORD style;
    UINT dpi;
    bool top_level;
    RECT client;  // as WM_NCCALCSIZE last answered, in the coordinates of `rect`
};

std::optional<Frame> frame_of(HWND handle) {
    std::lock_guard lock(world().mutex);
    Window* w = owned_window(handle, "DefWindowProcW");
    if (w == nullptr) return std::nullopt;
    return Frame{w->rect, frame_insets(w->style, w->ex_style, w->dpi), w->style, w->dpi, w->parent == nullptr,
                 w->client};
}

// The system's answer from the frame alone: borders, caption buttons, caption, client.
LRESULT hit_test(HWND handle, LPARAM lparam) {
    std::optional<Frame> frame = frame_of(handle);
    if (!frame) return HTNOWHERE;
    // Both halves are sign-extended, since screen coordinates are negative left of or above the
    // primary monitor: 0xFFF6 is -10, not 65526.
    POINT point{static_cast<SHORT>(lparam & 0xFFFF), static_cast<SHORT>((lparam >> 16) & 0xFFFF)};
    // A child's `rect` isn't in screen coordinates as the point is, so GetWindowRect's answer
    // replaces it. `client` stays in the old coordinates, which is why the client test below is
    // for top-level windows.
    if (!frame->top_level) {
        RECT screen;
        GetWindowRect(handle, &screen);
        frame->rect = screen;
    }
    const RECT& r = frame->rect;
    if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) return HTNOWHERE;
    // The client area is the client's, also where a window took its caption in
    // with WM_NCCALCSIZE: the frame only answers around it.
    const RECT& c = frame->client;
    if (frame->top_level && point.x >= c.left && point.x < c.right && point.y >= c.top && point.y < c.bottom)
        return HTCLIENT;
    const RECT& in = frame->insets;
    bool left = point.x < r.left + in.left;
    bool right = point.x >= r.right - in.right;
    bool bottom = point.y >= r.bottom - in.bottom;
    // The top inset takes in the caption, so the sizing strip along the top uses the left border's
    // thickness instead.
    bool top = point.y < r.top + in.left;
    // Corners are tested before edges, as a point in a corner is on two edges at once. A maximized
    // window gets no sizing answers.
    if ((frame->style & WS_THICKFRAME) != 0 && (frame->style & WS_MAXIMIZE) == 0) {
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
    }
    if (point.y < r.top + in.top && (frame->style & WS_CAPTION) == WS_CAPTION && !left && !right) {
        int button = GetSystemMetricsForDpi(SM_CXSIZE, frame->dpi);
        // Counted from the inner side of the right border. With the right edge at 800, a border of
        // 8 and buttons of 36, x 770 is 22 away and closes, 740 is 52 away and maximizes, 700 is
        // 92 away and minimizes.
        int from_right = r.right - in.right - point.x;
        if ((frame->style & WS_SYSMENU) != 0) {
            if (from_right < button) return HTCLOSE;
            if ((frame->style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) != 0) {
                if (from_right < 2 * button) return HTMAXBUTTON;
                if (from_right < 3 * button) return HTMINBUTTON;
            }
        }
        return HTCAPTION;
    }
    if (left || right || bottom || top) return 18;  // HTBORDER
    return HTCLIENT;
}

void clamp_to_limits(HWND handle, WINDOWPOS& pos) {
    std::optional<Frame> frame = frame_of(handle);
    // Children, minimized windows and windows with neither caption nor sizing frame keep the size
    // asked for.
    if (!frame || !frame->top_level || (frame->style & WS_MINIMIZE) != 0 ||
        (frame->style & (WS_CAPTION | WS_THICKFRAME)) == 0)
        return;
    MINMAXINFO limits = default_limits(handle);
    // The defaults are filled in first, so a window procedure that changes one field, or none,
    // still leaves the other limits set.
    SendMessageW(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    // std::clamp needs a lower bound not above the upper one, so the upper is raised to the
    // minimum: with a minimum of 300 and a maximum of 200 the width becomes 300.
    pos.cx = std::clamp(pos.cx, static_cast<int>(limits.ptMinTrackSize.x),
                        std::max(static_cast<int>(limits.ptMinTrackSize.x), static_cast<int>(limits.ptMaxTrackSize.x)));
    pos.cy = std::clamp(pos.cy, static_cast<int>(limits.ptMinTrackSize.y),
                        std::max(static_cast<int>(limits.ptMinTrackSize.y), static_cast<int>(limits.ptMaxTrackSize.y)));
}

LRESULT system_command(HWND handle, WPARAM command, LPARAM at) {
    switch (command & 0xFFF0) {
        case SC_CLOSE: SendMessageW(handle, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(handle, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(handle, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(handle, SW_RESTORE); break;
        // The low bits carry the hit-test code the drag started on (sizing edges as 1-8).
        case SC_MOVE: start_frame_drag(handle, HTCAPTION, at); break;
        // Undoes the numbering of press_frame: HTLEFT is 10, so the bottom right corner, 17,
        // travels as 8 and comes back as 8 + 10 - 1.
        case SC_SIZE: start_frame_drag(handle, static_cast<LRESULT>(command & 0x000F) + HTLEFT - 1, at); break;
        default: break;
    }
    return 0;
}

// A press on the frame: a caption drag moves, an edge sizes, a caption button
// waits for its release.
LRESULT press_frame(HWND handle, LRESULT hit, LPARAM at) {
    if (hit == HTCAPTION) {
        // Sent as a command, not started directly, so the window procedure sees the move first and
        // can refuse it. A maximized window isn't moved.
        if (!IsZoomed(handle)) SendMessageW(handle, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, at);
    } else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
        if (!IsZoomed(handle)) SendMessageW(handle, WM_SYSCOMMAND, SC_SIZE | static_cast<WPARAM>(hit - HTLEFT + 1), at);
    } else if (hit == HTCLOSE || hit == HTMINBUTTON || hit == HTMAXBUTTON) {
        start_frame_drag(handle, hit, at);
    }
    return 0;
}

}  // namespace

}  // namespace yat::platform::win32

using namespace yat::platform::win32;

extern "C" LRESULT DefWindowProcW(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
    if (take_fault(Call::DefWindowProcW)) return 0;
    switch (message) {
        case WM_NCCREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
            if (create != nullptr && create->lpszName != nullptr) SetWindowTextW(handle, create->lpszName);
            return TRUE;
        }
        case WM_NCCALCSIZE:
            // With `wparam` set the rectangle is the first of those in NCCALCSIZE_PARAMS,
            // otherwise `lparam` points straight at it. Either way the client rectangle replaces
            // the window's in place.
            if (wparam != 0) {
                auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
                params->rgrc[0] = default_client(handle, params->rgrc[0]);
            } else {
                auto* rect = reinterpret_cast<RECT*>(lparam);
                *rect = default_client(handle, *rect);
            }
            return 0;
        case WM_WINDOWPOSCHANGING: {
            auto* pos = reinterpret_cast<WINDOWPOS*>(lparam);
            // The structure is changed in place, so the sender finds the limited size in it. With
            // SWP_NOSIZE, cx and cy ask for nothing and are left alone.
            if ((pos->flags & SWP_NOSIZE) == 0) clamp_to_limits(handle, *pos);
            return 0;
        }
        case WM_WINDOWPOSCHANGED: {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
            // A window procedure that handles WM_WINDOWPOSCHANGED and doesn't hand it on gets no
            // size or move message from here.
            send_size_and_move(handle, (pos->flags & SWP_NOCLIENTSIZE) == 0, (pos->flags & SWP_NOCLIENTMOVE) == 0);
            return 0;
        }
        case WM_CLOSE: DestroyWindow(handle); return 0;
        case WM_SYSCOMMAND: return system_command(handle, wparam, lparam);
        case WM_NCHITTEST: return hit_test(handle, lparam);
        case WM_NCLBUTTONDOWN: return press_frame(handle, static_cast<LRESULT>(wparam), lparam);
        case WM_ACTIVATE:
            if ((wparam & 0xFFFF) != WA_INACTIVE) SetFocus(handle);
            return 0;
        case WM_NCACTIVATE: return TRUE;
        // What waited for a release another program took ends: a frame drag.
        case WM_CANCELMODE:
            if (GetCapture() == handle) ReleaseCapture();
            return 0;
        // A window keeps its small and big icon; setting one answers the one it
        // replaced, and a top-level window shows the new one on the display.
        case WM_SETICON:
        case WM_GETICON: {
            // `wparam` indexes the window's icons below, so values past ICON_BIG are turned away
            // before the lookup.
            if (wparam > ICON_BIG) return 0;
            HICON previous = nullptr;
            {
                std::lock_guard lock(world().mutex);
                Window* w = owned_window(handle, "DefWindowProcW");
                if (w == nullptr) return 0;
                previous = w->icons[wparam];
                if (message == WM_GETICON) return reinterpret_cast<LRESULT>(previous);
                w->icons[wparam] = reinterpret_cast<HICON>(lparam);
            }
            // Called once the lock's scope has ended. WM_GETICON has returned by then, as it
            // changes nothing.
            picture_icons_changed(handle);
            return reinterpret_cast<LRESULT>(previous);
        }
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            std::lock_guard lock(world().mutex);
            // Nothing is drawn, but the mark is cleared, so the window no longer counts as needing
            // paint.
            if (Window* w = owned_window(handle, "DefWindowProcW")) w->needs_paint = false;
            return 0;
        }
        default: return 0;
    }
}

extern "C" LRESULT CallWindowProcW(WNDPROC procedure, HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
    // A null procedure answers 0 instead of being called.
    return procedure == nullptr ? 0 : procedure(handle, message, wparam, lparam);
}
