// System values of the window layer: the monitors, the OS build, the theme
// and display state, and the modules the XAML shim loads by name.
//
// The display's monitors as its X server reports them (RandR's monitors, else
// the root window; their work areas from the window manager's _NET_WORKAREA),
// or one 1920 x 1080 primary monitor without a display, its work area the whole
// screen; then the further monitors a test adds; build 22631; a light theme; the display on. Tests and the
// presenter change them with `set_system_values`: a theme change posts
// WM_SETTINGCHANGE with "ImmersiveColorSet" to every top-level window, and
// watchers of the UI settings are told on a thread of their own, as the
// system's settings object raises its events off the UI thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "yat/platform/win32/messages.hpp"

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
inline constexpr GUID GUID_CONSOLE_DISPLAY_STATE{0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
inline constexpr WPARAM PBT_POWERSETTINGCHANGE = 0x8013;
inline constexpr DWORD DEVICE_NOTIFY_WINDOW_HANDLE = 0;
struct POWERBROADCAST_SETTING {
    GUID PowerSetting;
    DWORD DataLength;
    BYTE Data[4];  // the system's record ends in a one-byte array; the display state needs four
};
using HPOWERNOTIFY = void*;

struct MONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};
struct MONITORINFOEXW : MONITORINFO {
    WCHAR szDevice[32];
};
struct DISPLAY_DEVICEW {
    DWORD cb;
    WCHAR DeviceName[32];
    WCHAR DeviceString[128];
    DWORD StateFlags;
    WCHAR DeviceID[128];
    WCHAR DeviceKey[128];
};
inline constexpr DWORD MONITORINFOF_PRIMARY = 1;
inline constexpr DWORD MONITOR_DEFAULTTONULL = 0;
inline constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
inline constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
inline constexpr WPARAM SPI_SETWORKAREA = 0x002F;  // WM_SETTINGCHANGE's wParam when a work area changed
inline constexpr int MDT_EFFECTIVE_DPI = 0;
using MONITORENUMPROC = BOOL (*)(HMONITOR, HDC, RECT*, LPARAM);

struct RTL_OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
using NTSTATUS = LONG;

extern "C" {
HPOWERNOTIFY RegisterPowerSettingNotification(HANDLE recipient, const GUID* setting, DWORD flags);
BOOL UnregisterPowerSettingNotification(HPOWERNOTIFY notification);
BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC procedure, LPARAM data);
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);
HMONITOR MonitorFromWindow(HWND window, DWORD flags);
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
BOOL EnumDisplayDevicesW(LPCWSTR device, DWORD index, DISPLAY_DEVICEW* info, DWORD flags);
// The module exports of "ntdll.dll", "Shcore.dll" and the App SDK's bootstrap.
NTSTATUS RtlGetVersion(RTL_OSVERSIONINFOW* info);
HRESULT GetDpiForMonitor(HMONITOR monitor, int dpi_type, UINT* dpi_x, UINT* dpi_y);
HRESULT MddBootstrapInitialize2(UINT major_minor, LPCWSTR version_tag, ULONGLONG min_version, int options);
}

namespace yat::platform::win32 {

// A monitor beside the primary one, in physical pixels.
struct MonitorValues {
    RECT rect{};
    RECT work{};
    UINT dpi = 0;                  // its effective DPI; 0: the system's
    std::u16string description{};  // the device's description; empty: "Generic PnP Monitor"
    friend bool operator==(const MonitorValues&, const MonitorValues&) = default;
};

struct SystemValues {
    bool dark_theme = false;
    bool animations = true;
    double text_scale = 1.0;
    DWORD build = 22631;
    DWORD display_state = 1;        // 0 off, 1 on, 2 dimmed
    HRESULT bootstrap_result = S_OK;  // what MddBootstrapInitialize2 answers
    std::vector<MonitorValues> more_monitors{};  // enumerated after the primary monitor, in order
};
SystemValues system_values();
void set_system_values(const SystemValues& values);

// Told, on a thread of its own, after the animations or text scale changed.
// Answers an id for `unwatch_ui_settings`.
int watch_ui_settings(std::function<void()> changed);
void unwatch_ui_settings(int id);

// Registers "ntdll.dll", "Shcore.dll" and "Microsoft.WindowsAppRuntime.Bootstrap.dll"
// in the module table. The backend's start-up calls it before loading any of them.
void register_system_modules();

}  // namespace yat::platform::win32

// A new random GUID (version 4), from libuuid.
extern "C" HRESULT CoCreateGuid(GUID* guid);
