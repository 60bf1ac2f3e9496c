// Frame features of windows the shim sets and the DWM answers: placement,
// regions, capture protection, flashing, frame extension, child enumeration.
// Kept per window for tests and the presenter to read; none of them draws.
#pragma once

#include <optional>
#include <vector>

#include "yat/platform/win32/windows.hpp"

using HRGN = void*;
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
struct FLASHWINFO {
    UINT cbSize;
    HWND hwnd;
    DWORD dwFlags;
    UINT uCount;
    DWORD dwTimeout;
};
struct MARGINS {
    int cxLeftWidth;
    int cxRightWidth;
    int cyTopHeight;
    int cyBottomHeight;
};

inline constexpr UINT WPF_RESTORETOMAXIMIZED = 0x0002;
inline constexpr DWORD WDA_NONE = 0x00;
inline constexpr DWORD WDA_MONITOR = 0x01;
inline constexpr DWORD WDA_EXCLUDEFROMCAPTURE = 0x11;
inline constexpr DWORD FLASHW_TRAY = 0x02;
inline constexpr DWORD FLASHW_ALL = 0x03;
inline constexpr DWORD FLASHW_TIMERNOFG = 0x0C;
inline constexpr int RGN_DIFF = 4;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;
inline constexpr int RGN_ERROR = 0;

extern "C" {
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
// Puts the normal rectangle back and shows the window with the show command.
BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement);
BOOL SetWindowDisplayAffinity(HWND window, DWORD affinity);
BOOL GetWindowDisplayAffinity(HWND window, DWORD* affinity);
BOOL FlashWindowEx(FLASHWINFO* info);
HRGN CreateRectRgn(int left, int top, int right, int bottom);
// Only RGN_DIFF of two regions into a third, the one combination the shim makes.
int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode);
// The window takes the region (freed with the window or the next region); null removes it.
int SetWindowRgn(HWND window, HRGN region, BOOL redraw);
HRESULT DwmExtendFrameIntoClientArea(HWND window, const MARGINS* margins);
// No caption buttons of its own: never handles a message.
BOOL DwmDefWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC procedure, LPARAM data);
}

namespace yat::platform::win32 {

struct FrameRecord {
    DWORD affinity = WDA_NONE;
    std::vector<FLASHWINFO> flashes;
    std::optional<MARGINS> extended;
    std::optional<std::vector<RECT>> region;  // the window's region as rectangles; none for the whole window
};
FrameRecord frame_record(HWND window);

}  // namespace yat::platform::win32
