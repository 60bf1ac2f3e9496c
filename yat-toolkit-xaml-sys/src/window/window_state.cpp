/*
 * Moves a window between normal, minimised, maximised and full screen on request and reports where
 * it ended up. Full screen is made by hand: entering saves placement, DPI and styles in the
 * window's state entry, strips the frame and covers the monitor, and leaving puts them back. A
 * flag marks the changes made during a request, and the outcome is read back from the window only
 * after the flag has dropped. The handlers are file-wide, so a later registration replaces the
 * earlier one.
 */
#include "window/window_state.hpp"

#include "host/guard.hpp"
#include "window/content_layout.hpp"
#include "window/frame.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/system.hpp"

namespace yat::xaml {

namespace {

bool changing = false;
SecondaryHandlers handlers;
YatXamlWindowStateFn state_handler = nullptr;

void restore_if_minimised(HWND window) {
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
}

// The normal place saved at another DPI, at the window's DPI now: its size
// scaled about its top-left and fitted into its monitor's work area. It is kept
// as saved, so changes to and fro while full screen lose nothing to a fit.
RECT normal_place_now(HWND window, const WindowStateEntry& entry) {
    const RECT& saved = entry.saved_placement.rcNormalPosition;
    const int dpi = static_cast<int>(GetDpiForWindow(window));
    const int before = static_cast<int>(entry.saved_dpi);
    // MulDiv cannot divide by zero and answers -1, so a saved DPI of 0 returns the place unscaled.
    if (dpi == before || before == 0) return saved;
    // A place of 800 by 600 saved at 96 DPI becomes 1200 by 900 at 144, with the same left and top
    // before the fit.
    return fitted_to_work_area(RECT{saved.left, saved.top, saved.left + MulDiv(saved.right - saved.left, dpi, before),
                                    saved.top + MulDiv(saved.bottom - saved.top, dpi, before)});
}

void leave_full_screen(HWND window) {
    WindowStateEntry& entry = window_states()[window];
    if (!entry.full_screen) return;
    restore_if_minimised(window);
    // Cleared before the calls below, so a message handler they trigger already finds the entry
    // out of full screen.
    entry.full_screen = false;
    SetWindowLongPtrW(window, GWL_STYLE, entry.saved_style);
    SetWindowLongPtrW(window, GWL_EXSTYLE, entry.saved_ex_style);
    WINDOWPLACEMENT placement = entry.saved_placement;
    placement.rcNormalPosition = normal_place_now(window, entry);
    placement.showCmd = SW_SHOWNORMAL;
    // The placement may come from a window minimised out of the maximised state. The show command
    // and this flag are both overridden so that it lands in its normal place.
    placement.flags &= ~WPF_RESTORETOMAXIMIZED;
    SetWindowPlacement(window, &placement);
    // Changed style bits reach the frame only through SWP_FRAMECHANGED; the other flags keep the
    // place and order just restored.
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOOWNERZORDER | SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}

void enter_full_screen(HWND window) {
    WindowStateEntry& entry = window_states()[window];
    if (entry.full_screen) {
        restore_if_minimised(window);
        return;
    }
    MONITORINFO info{};
    info.cbSize = sizeof info;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    // Both queries come before the first change, so a failure leaves the window as it was and not
    // marked full screen.
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info) ||
        !GetWindowPlacement(window, &placement))
        return;
    entry.saved_placement = placement;
    entry.saved_dpi = GetDpiForWindow(window);
    // Restoring comes before the styles are read, because minimised and maximised are style bits
    // themselves; the placement was read earlier, to remember the original state.
    if (IsIconic(window) || IsZoomed(window)) ShowWindow(window, SW_RESTORE);
    entry.saved_style = GetWindowLongPtrW(window, GWL_STYLE);
    entry.saved_ex_style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    entry.full_screen = true;
    LONG_PTR style = (entry.saved_style & ~static_cast<LONG_PTR>(WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX)) |
                     static_cast<LONG_PTR>(WS_POPUP);
    LONG_PTR ex_style = entry.saved_ex_style & ~static_cast<LONG_PTR>(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE |
                                                                       WS_EX_CLIENTEDGE | WS_EX_STATICEDGE);
    SetWindowLongPtrW(window, GWL_STYLE, style);
    SetWindowLongPtrW(window, GWL_EXSTYLE, ex_style);
    const RECT& whole = info.rcMonitor;
    SetWindowPos(window, nullptr, whole.left, whole.top, whole.right - whole.left, whole.bottom - whole.top,
                 SWP_NOOWNERZORDER | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
}

// Scoped so that the flag drops on every way out of the block, before the outcome is reported.
struct ChangingState {
    ChangingState() { changing = true; }
    ~ChangingState() { changing = false; }
};

}  // namespace

bool window_state_changing() { return changing; }
const SecondaryHandlers& secondary_handlers() { return handlers; }

void notify_window_state(HWND window, std::int32_t state) {
    if (state_handler != nullptr) state_handler(context_of(window), state);
}

namespace body {

void yat_xaml_window_set_state(void* handle, int32_t state) {
    HWND window = window_of_handle(handle);
    if (window == nullptr || state < 0 || state > 3) return;
    {
        ChangingState guard;
        switch (state) {
            case 0:
                restore_if_minimised(window);
                leave_full_screen(window);
                if (IsZoomed(window)) ShowWindow(window, SW_RESTORE);
                break;
            case 1:
                if (!IsIconic(window)) ShowWindow(window, SW_MINIMIZE);
                break;
            case 2:
                restore_if_minimised(window);
                leave_full_screen(window);
                if (!IsZoomed(window)) ShowWindow(window, SW_MAXIMIZE);
                break;
            case 3:
                enter_full_screen(window);
                break;
        }
    }
    // A request that could not be met is answered too.
    std::int32_t now = query_window_state(window);
    WindowStateEntry& entry = window_states()[window];
    // Asking for 2 when the window stays at a known 0 still reports 0. Asking for 2 when it is
    // already known as 2 reports nothing.
    if (now != entry.state || now != state) {
        entry.state = now;
        notify_window_state(window, now);
    }
}

void yat_xaml_set_window_handlers(YatXamlWindowResizeFn resize, YatXamlWindowCloseFn close,
                                  YatXamlWindowActivationFn activation) {
    handlers = {resize, close, activation};
}

void yat_xaml_set_window_state_handler(YatXamlWindowStateFn handler) { state_handler = handler; }

}  // namespace body

}  // namespace yat::xaml
