// The operations the backend calls on any shim window, main or secondary.
// A null handle, or a record whose window is gone, does nothing.
#include <algorithm>
#include <cmath>

#include "host/guard.hpp"
#include "window/frame.hpp"
#include "yat/platform/win32/menus.hpp"
#include "yat/platform/win32/metrics.hpp"

namespace yat::xaml {

namespace {

// For positions on the desktop, which span monitors; content sizes use the window's own scale
// instead.
double system_scale() { return GetDpiForSystem() / 96.0; }

// The system caches frame metrics, so a changed style shows only after SWP_FRAMECHANGED. Place,
// size and order stay.
void refresh_style(HWND window) {
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}

// Reads the style back before changing it, so the other bits survive.
void switch_style_bit(HWND window, DWORD bit, bool on) {
    LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    style = on ? (style | static_cast<LONG_PTR>(bit)) : (style & ~static_cast<LONG_PTR>(bit));
    SetWindowLongPtrW(window, GWL_STYLE, style);
    refresh_style(window);
}

void* canvas_handle(const muxc::Canvas& canvas) { return canvas ? box_element(canvas) : nullptr; }

}  // namespace

namespace body {

void yat_xaml_window_show(void* handle) {
    if (HWND window = window_of_handle(handle)) {
        // SW_SHOWNORMAL also brings a minimised or maximised window back to its normal size.
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
    }
}

void yat_xaml_window_raise(void* handle) {
    HWND window = window_of_handle(handle);
    if (window == nullptr) return;
    // Only a minimised window is restored; SW_SHOW leaves a maximised one maximised.
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(window);
}

void yat_xaml_window_attention(void* handle, int32_t critical) {
    HWND window = window_of_handle(handle);
    if (window == nullptr) return;
    // Critical flashes caption and taskbar button until the window comes to the foreground, so its
    // count is 0; otherwise the taskbar button flashes three times.
    FLASHWINFO info{sizeof(FLASHWINFO), window, critical != 0 ? FLASHW_ALL | FLASHW_TIMERNOFG : FLASHW_TRAY,
                    critical != 0 ? 0u : 3u, 0};
    FlashWindowEx(&info);
}

void yat_xaml_window_set_title(void* handle, const char* title) {
    if (HWND window = window_of_handle(handle)) SetWindowTextW(window, hstring_from_utf8(title).c_str());
}

// Writes left, top, width and height of the outer rectangle, so `out` needs room for four doubles.
// On 0 nothing was written.
int32_t yat_xaml_window_frame(void* handle, double* out) {
    HWND window = window_of_handle(handle);
    RECT outer{};
    if (window == nullptr || out == nullptr || !GetWindowRect(window, &outer)) return 0;
    double scale = system_scale();
    out[0] = outer.left / scale;
    out[1] = outer.top / scale;
    out[2] = (outer.right - outer.left) / scale;
    out[3] = (outer.bottom - outer.top) / scale;
    return 1;
}

// Position and size are each optional. The flags start with both switched off, and each part given
// switches its own back on.
void yat_xaml_window_set_content_size(void* handle, int32_t has_position, double x, double y, int32_t has_size,
                                      double width, double height) {
    HWND window = window_of_handle(handle);
    if (window == nullptr) return;
    UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    int left = 0, top = 0, outer_width = 0, outer_height = 0;
    if (has_position != 0) {
        left = static_cast<int>(std::lround(x * system_scale()));
        top = static_cast<int>(std::lround(y * system_scale()));
        flags &= ~SWP_NOMOVE;
    }
    if (has_size != 0) {
        double scale = window_scale(window);
        RECT outer{}, client{};
        GetWindowRect(window, &outer);
        GetClientRect(window, &client);
        WindowEntry* entry = entry_for(window);
        // The client rectangle starts at 0, so outer minus `client.right` is the frame's width:
        // 400 DIPs at scale 1.5 with 16 pixels of frame give 616. The height also adds the top
        // bars, because the size asked for is that of the content below them.
        outer_width = static_cast<int>(std::lround(width * scale)) + (outer.right - outer.left) - client.right;
        outer_height = static_cast<int>(std::lround(height * scale)) + (outer.bottom - outer.top) - client.bottom +
                       (entry != nullptr ? entry->top_bar_height : 0);
        flags &= ~SWP_NOSIZE;
    }
    // The place the program asks for, fitted into the work area; a window it
    // only sizes moves only when the fit moves it.
    RECT now{};
    // Whatever the caller left out is filled in from the present rectangle, so the fit judges the
    // window as it will really stand.
    GetWindowRect(window, &now);
    const RECT asked{(flags & SWP_NOMOVE) != 0 ? now.left : left, (flags & SWP_NOMOVE) != 0 ? now.top : top, 0, 0};
    const RECT wanted{asked.left, asked.top,
                      asked.left + ((flags & SWP_NOSIZE) != 0 ? now.right - now.left : outer_width),
                      asked.top + ((flags & SWP_NOSIZE) != 0 ? now.bottom - now.top : outer_height)};
    const RECT fitted = fitted_to_work_area(wanted);
    // The fit may change a part the caller did not ask for; its flag must go then, or SetWindowPos
    // would ignore the correction. A window enlarged near the right edge thus moves left.
    if (fitted.left != wanted.left || fitted.top != wanted.top) flags &= ~SWP_NOMOVE;
    if (fitted.right - fitted.left != wanted.right - wanted.left || fitted.bottom - fitted.top != wanted.bottom - wanted.top)
        flags &= ~SWP_NOSIZE;
    SetWindowPos(window, nullptr, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top, flags);
}

// Takes content sizes in DIPs; zero or less lifts a limit.
void yat_xaml_window_set_limits(void* handle, double min_width, double min_height, double max_width,
                                double max_height) {
    HWND window = window_of_handle(handle);
    WindowEntry* entry = entry_for(window);
    if (entry == nullptr) return;
    entry->min_width = min_width;
    entry->min_height = min_height;
    entry->max_width = max_width;
    entry->max_height = max_height;
    RECT outer{};
    GetWindowRect(window, &outer);
    // Setting the present size again makes the system ask for WM_GETMINMAXINFO, so a window
    // outside the new limits is brought within them at once and not on the next drag.
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
}

// Features: 0 stay on top, 1 taskbar, 2 resizing, 3 minimise box, 4 maximise box, 5 closing, 6
// visibility. An unknown number does nothing.
void yat_xaml_window_set_buttons(void* handle, int32_t feature, int32_t on) {
    HWND window = window_of_handle(handle);
    WindowEntry* entry = entry_for(window);
    if (entry == nullptr) return;
    switch (feature) {
        case 0:
            SetWindowPos(window, on != 0 ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                         SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
            break;
        case 1:
            // The taskbar button itself follows with the taskbar unit.
            entry->skip_taskbar = on != 0;
            break;
        case 2:
            // Needed in both places: the entry steers the resize bands of `frame_hit_test`, the
            // style bit the system's own border.
            entry->resizable = on != 0;
            switch_style_bit(window, WS_THICKFRAME, on != 0);
            break;
        case 3:
            switch_style_bit(window, WS_MINIMIZEBOX, on != 0);
            break;
        case 4:
            switch_style_bit(window, WS_MAXIMIZEBOX, on != 0);
            break;
        case 5:
            // The flag makes `frame_hook` swallow SC_CLOSE, while the greyed menu item shows it to
            // the user.
            entry->closable = on != 0;
            if (HMENU menu = GetSystemMenu(window, FALSE))
                EnableMenuItem(menu, static_cast<UINT>(SC_CLOSE),
                               MF_BYCOMMAND | (on != 0 ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
            break;
        case 6:
            ShowWindow(window, on != 0 ? SW_SHOW : SW_HIDE);
            break;
        default:
            break;
    }
}

void yat_xaml_window_set_appearance(void* handle, uint32_t appearance) {
    HWND window = window_of_handle(handle);
    WindowEntry* entry = entry_for(window);
    if (entry == nullptr) return;
    // 0 is light and 1 dark; anything from 2 up becomes -1, following the program's appearance.
    entry->own_appearance = appearance >= 2 ? -1 : static_cast<std::int32_t>(appearance);
    apply_window_appearance(window);
}

void yat_xaml_window_set_protected(void* handle, int32_t on) {
    HWND window = window_of_handle(handle);
    if (window == nullptr) return;
    if (on == 0) {
        SetWindowDisplayAffinity(window, WDA_NONE);
    } else if (!SetWindowDisplayAffinity(window, WDA_EXCLUDEFROMCAPTURE)) {
        SetWindowDisplayAffinity(window, WDA_MONITOR);
    }
}

// Answers the outer canvas `root`, which fills the island; the two functions below answer the
// inner `content`. Null while the canvas does not exist yet.
void* yat_xaml_window_content(void* handle) {
    return handle != nullptr ? canvas_handle(static_cast<ShimWindow*>(handle)->root) : nullptr;
}

void* yat_xaml_window_root(void* handle) {
    return handle != nullptr ? canvas_handle(static_cast<ShimWindow*>(handle)->content) : nullptr;
}

void* yat_xaml_window2_content(void* handle) {
    return handle != nullptr ? canvas_handle(static_cast<ShimWindow*>(handle)->content) : nullptr;
}

// The handle is ignored: the answer is for the main window, in DIPs, and 0 by 0 before it has a
// root. Either pointer may be null.
void yat_xaml_window_content_size(void*, double* width, double* height) {
    MainWindow* main = main_window_record();
    double w = 0, h = 0;
    if (main != nullptr && main->root) {
        // The window's client area, not the root's last layout: a resize is
        // reported before the island lays its root out again.
        RECT client{};
        GetClientRect(main->window, &client);
        const double scale = window_scale(main->window);
        w = (client.right - client.left) / scale;
        // The content sits below the menu bar and the toolbar: laid out at the
        // whole client's height, its bottom would lie past the window's edge.
        const double below_bars = main->content ? muxc::Canvas::GetTop(main->content) : 0.0;
        // A client area 900 pixels high at scale 1.5 is 600 DIPs; with content starting at 72 that
        // leaves 528. A window shorter than its bars answers 0, not a negative height.
        h = std::max(0.0, (client.bottom - client.top) / scale - below_bars);
    }
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
}

}  // namespace body

}  // namespace yat::xaml
