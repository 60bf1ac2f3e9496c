// Frame metrics and DPI of the window layer: the system's values at 96 DPI,
// scaled by DPI / 96 with the system's rounding (MulDiv, halves away from zero).
//
// At 96 DPI: caption 23, sizing frame 4, padded border 4, fixed frame 3, caption
// button 36 wide, small icon 16, drag threshold 4, no touch, double-click 500
// ms, one 1920 x 1080 screen. So a WS_OVERLAPPEDWINDOW's client area sits 8
// pixels in from the left and 31 down from the top. The window frame the DWM
// reports is the window rectangle; the caption buttons' bounds are not known
// (that call fails, and callers fall back to three SM_CXSIZE buttons).
#pragma once

#include "yat/platform/win32/messages.hpp"

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXFIXEDFRAME = 7;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CYFIXEDFRAME = 8;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CXSIZE = 30;
inline constexpr int SM_CYSIZE = 31;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CXMINTRACK = 34;
inline constexpr int SM_CYMINTRACK = 35;
inline constexpr int SM_MENUDROPALIGNMENT = 40;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;
inline constexpr int SM_CXDRAG = 68;
inline constexpr int SM_CYDRAG = 69;
inline constexpr int SM_CXPADDEDBORDER = 92;
inline constexpr int SM_MAXIMUMTOUCHES = 95;
inline constexpr int SM_CONVERTIBLESLATEMODE = 0x2003;

inline constexpr DWORD DWMWA_NCRENDERING_POLICY = 2;
inline constexpr DWORD DWMWA_CAPTION_BUTTON_BOUNDS = 5;
inline constexpr DWORD DWMWA_EXTENDED_FRAME_BOUNDS = 9;
inline constexpr DWORD DWMWA_USE_IMMERSIVE_DARK_MODE = 20;
inline constexpr DWORD DWMWA_SYSTEMBACKDROP_TYPE = 38;

extern "C" {
int GetSystemMetrics(int index);
int GetSystemMetricsForDpi(int index, UINT dpi);
UINT GetDpiForSystem();
UINT GetDpiForWindow(HWND window);
UINT GetDoubleClickTime();
// The caret's on and off phases, each this many milliseconds (Windows' default).
UINT GetCaretBlinkTime();
int MulDiv(int number, int numerator, int denominator);
// Grows a client rectangle to the window rectangle of that style.
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style);
BOOL AdjustWindowRectExForDpi(RECT* rect, DWORD style, BOOL menu, DWORD ex_style, UINT dpi);
HRESULT DwmGetWindowAttribute(HWND window, DWORD attribute, PVOID value, DWORD size);
// Kept per window and answered back by DwmGetWindowAttribute.
HRESULT DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size);
}

namespace yat::platform::win32 {

// The system's (and its one monitor's) DPI; windows made later take it. 96 at first.
void set_system_dpi(UINT dpi);

// The touch hardware: SM_MAXIMUMTOUCHES answers `maximum_touches`, and
// SM_CONVERTIBLESLATEMODE 0 in slate mode, else 1 (a convertible used as a laptop).
void set_touch_metrics(int maximum_touches, bool slate_mode);

// The frame a window of this style has around its client area, at `dpi`.
RECT frame_insets(DWORD style, DWORD ex_style, UINT dpi);

}  // namespace yat::platform::win32
