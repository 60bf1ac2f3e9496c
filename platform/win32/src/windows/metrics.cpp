/*
 * Answers system metrics, DPI values, frame sizes and window attributes. Sizes are kept for 96 DPI
 * in one switch and scaled on request; frame_insets adds up a frame from them, and the
 * AdjustWindowRect calls grow a client rectangle by the result. The system DPI, each window's DPI
 * and its attributes are guarded by the world's lock, while the touch values are atomics. Exported
 * calls use one another, so a fault set for an inner call shows in the outer one's answer: with
 * GetSystemMetricsForDpi failing, a frame piece counts as 0.
 */
#include "yat/platform/win32/metrics.hpp"

#include <atomic>
#include <cmath>
#include <cstring>

#include "system/monitors.hpp"
#include "windows/display.hpp"
#include "world.hpp"
#include "yat/platform/win32/faults.hpp"
#include "yat/platform/win32/windows.hpp"

namespace yat::platform::win32 {

namespace {

// The touch hardware tests set: no touch points, and a laptop (not slate) mode.
std::atomic<int> touch_points{0};
std::atomic<int> slate_mode_metric{1};

// An index without a case gives 0, which a caller cannot tell from a metric that is 0. The two
// screen sizes are read from the primary monitor at each call, so they follow a change of it.
int at_96(int index) {
    switch (index) {
        case SM_MAXIMUMTOUCHES: return touch_points.load();
        case SM_CONVERTIBLESLATEMODE: return slate_mode_metric.load();
        case SM_CXSCREEN: {
            RECT primary = primary_monitor_rect();
            return primary.right - primary.left;
        }
        case SM_CYSCREEN: {
            RECT primary = primary_monitor_rect();
            return primary.bottom - primary.top;
        }
        case SM_CYCAPTION: return 23;
        case SM_CXBORDER:
        case SM_CYBORDER: return 1;
        case SM_CXFIXEDFRAME:
        case SM_CYFIXEDFRAME: return 3;
        case SM_CYMENU: return 20;
        case SM_CXSIZE:
        case SM_CYSIZE: return 36;
        case SM_CXFRAME:
        case SM_CYFRAME: return 4;
        case SM_CXMINTRACK: return 136;
        case SM_CYMINTRACK: return 39;
        case SM_CXEDGE:
        case SM_CYEDGE: return 2;
        case SM_CXSMICON:
        case SM_CYSMICON: return 16;
        case SM_CXICON:
        case SM_CYICON: return 32;
        case SM_CXDRAG:
        case SM_CYDRAG: return 4;
        case SM_CXPADDEDBORDER: return 4;
        default: return 0;  // SM_MENUDROPALIGNMENT among them
    }
}

// The screen size is the monitor's rectangle as it stands. Scaling it would make a screen 1920
// wide answer 2880 at 144 DPI.
bool scales(int index) { return index != SM_CXSCREEN && index != SM_CYSCREEN; }

}  // namespace

// The metric runs opposite to the flag: SM_CONVERTIBLESLATEMODE is 0 in slate mode. The two values
// are stored one after the other, so a reader on another thread may see the new touch count with
// the old mode.
void set_touch_metrics(int maximum_touches, bool slate_mode) {
    touch_points = maximum_touches;
    slate_mode_metric = slate_mode ? 0 : 1;
}

void set_system_dpi(UINT dpi) {
    std::lock_guard lock(world().mutex);
    // 0 is taken as 96, since a system DPI of 0 would scale sizes to nothing.
    world().system_dpi = dpi == 0 ? 96 : dpi;
}

// Gives the four widths between client and outer edges, not a rectangle on the screen. It is also
// called with the world's lock held, so it asks for metrics at a given DPI; GetSystemMetrics would
// go through GetDpiForSystem, which takes that lock and may open the display.
RECT frame_insets(DWORD style, DWORD ex_style, UINT dpi) {
    int side = 0;
    // One border kind is chosen, the resize border before the others. Each piece is rounded before
    // it is added: at 96 DPI the side is 4 + 4 = 8, at 120 it is 5 + 5 = 10.
    if ((style & WS_THICKFRAME) != 0)
        side = GetSystemMetricsForDpi(SM_CXFRAME, dpi) + GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);
    else if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_DLGFRAME) != 0 || (ex_style & WS_EX_DLGMODALFRAME) != 0)
        side = GetSystemMetricsForDpi(SM_CXFIXEDFRAME, dpi);
    else if ((style & WS_BORDER) != 0)
        side = GetSystemMetricsForDpi(SM_CXBORDER, dpi);
    if ((ex_style & WS_EX_CLIENTEDGE) != 0) side += GetSystemMetricsForDpi(SM_CXEDGE, dpi);
    int top = side;
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a test for
    // non-zero would give a merely bordered window a title bar. With a resize border at 96 DPI the
    // top is 8 + 23 = 31.
    if ((style & WS_CAPTION) == WS_CAPTION) top += GetSystemMetricsForDpi(SM_CYCAPTION, dpi);
    return RECT{side, top, side, side};
}

}  // namespace yat::platform::win32

using namespace yat::platform::win32;

// Rounds halves away from zero, as the system does.
extern "C" int MulDiv(int number, int numerator, int denominator) {
    // The check comes before the division, and -1 is the failure answer. The product below is
    // formed in 64 bits, so two large ints do not overflow it.
    if (denominator == 0) return -1;
    return static_cast<int>(std::llround(static_cast<double>(static_cast<long long>(number) * numerator) / denominator));
}

extern "C" int GetSystemMetricsForDpi(int index, UINT dpi) {
    if (take_fault(Call::GetSystemMetricsForDpi)) return 0;
    int value = at_96(index);
    return scales(index) ? MulDiv(value, static_cast<int>(dpi), 96) : value;
}

extern "C" int GetSystemMetrics(int index) {
    if (take_fault(Call::GetSystemMetrics)) return 0;
    return GetSystemMetricsForDpi(index, GetDpiForSystem());
}

extern "C" UINT GetDpiForSystem() {
    if (take_fault(Call::GetDpiForSystem)) return 0;
    // Must come before the lock: the display calls may not be made with the window layer's lock
    // held.
    display_open();  // a process with a display reads its scale before answering
    std::lock_guard lock(world().mutex);
    return world().system_dpi;
}

extern "C" UINT GetDpiForWindow(HWND handle) {
    if (take_fault(Call::GetDpiForWindow)) return 0;
    std::lock_guard lock(world().mutex);
    Window* window = owned_window(handle, "GetDpiForWindow");
    return window == nullptr ? 0 : window->dpi;
}

extern "C" UINT GetDoubleClickTime() { return 500; }
extern "C" UINT GetCaretBlinkTime() { return 530; }

// Turns a wanted client rectangle into the outer one. At 96 DPI, a client of 0, 0, 800, 600 with a
// caption and resize border becomes -8, -31, 808, 608; a menu adds 20 more at the top only.
extern "C" BOOL AdjustWindowRectExForDpi(RECT* rect, DWORD style, BOOL menu, DWORD ex_style, UINT dpi) {
    if (take_fault(Call::AdjustWindowRectExForDpi)) return FALSE;
    if (rect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT insets = frame_insets(style, ex_style, dpi);
    rect->left -= insets.left;
    rect->top -= insets.top + (menu ? GetSystemMetricsForDpi(SM_CYMENU, dpi) : 0);
    rect->right += insets.right;
    rect->bottom += insets.bottom;
    return TRUE;
}

extern "C" BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style) {
    if (take_fault(Call::AdjustWindowRectEx)) return FALSE;
    return AdjustWindowRectExForDpi(rect, style, menu, ex_style, GetDpiForSystem());
}

extern "C" BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
    if (take_fault(Call::AdjustWindowRect)) return FALSE;
    return AdjustWindowRectExForDpi(rect, style, menu, 0, GetDpiForSystem());
}

extern "C" HRESULT DwmGetWindowAttribute(HWND handle, DWORD attribute, PVOID value, DWORD size) {
    if (take_fault(Call::DwmGetWindowAttribute)) return E_FAIL;
    std::lock_guard lock(world().mutex);
    Window* window = owned_window(handle, "DwmGetWindowAttribute");
    if (window == nullptr || value == nullptr) return E_INVALIDARG;
    if (attribute == DWMWA_EXTENDED_FRAME_BOUNDS) {
        if (size < sizeof(RECT)) return E_INVALIDARG;
        // What the window shows of itself, as a capture has it: the strip above the
        // client and the client; the resize borders at the sides and bottom are not drawn.
        RECT shown{window->client.left, window->rect.top, window->client.right, window->client.bottom};
        // A child window reports its whole rectangle, borders included.
        if (window->parent != nullptr) shown = window->rect;
        std::memcpy(value, &shown, sizeof(RECT));
        return S_OK;
    }
    auto kept = window->dwm_attributes.find(attribute);
    // Only an attribute set before can be read. A larger buffer is accepted and its bytes past the
    // stored size stay untouched; a smaller one fails and nothing is copied.
    if (kept == window->dwm_attributes.end() || kept->second.size() > size) return E_INVALIDARG;
    std::memcpy(value, kept->second.data(), kept->second.size());
    return S_OK;
}

extern "C" HRESULT DwmSetWindowAttribute(HWND handle, DWORD attribute, LPCVOID value, DWORD size) {
    if (take_fault(Call::DwmSetWindowAttribute)) return E_FAIL;
    std::lock_guard lock(world().mutex);
    Window* window = owned_window(handle, "DwmSetWindowAttribute");
    // These two describe what the window looks like and are not the caller's to set; the frame
    // bounds are worked out from its rectangles at each read.
    if (window == nullptr || value == nullptr || attribute == DWMWA_CAPTION_BUTTON_BOUNDS ||
        attribute == DWMWA_EXTENDED_FRAME_BOUNDS)
        return E_INVALIDARG;
    const auto* bytes = static_cast<const BYTE*>(value);
    // The bytes are kept uninterpreted and replace any earlier value, its length included. A value
    // set with 4 bytes then needs a buffer of at least 4 to be read back.
    window->dwm_attributes[attribute].assign(bytes, bytes + size);
    return S_OK;
}
