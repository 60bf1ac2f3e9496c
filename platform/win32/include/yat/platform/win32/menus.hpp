// Popup menus and the tray as records: what the shim builds and shows is kept
// for tests and the presenter to read, and the user's choice in a popup is
// queued beforehand (`queue_menu_choice`), as no one is there to click.
//
// TrackPopupMenuEx takes the oldest queued choice: a path of item titles down
// the submenus, or an empty path for a menu dismissed. Without a queued choice
// the menu is dismissed. A choice naming a grayed item, a separator or no item
// at all chooses nothing.
#pragma once

#include <string>
#include <vector>

#include "yat/platform/win32/messages.hpp"

inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;
inline constexpr UINT WM_COMMAND = 0x0111;

inline constexpr DWORD NIM_ADD = 0;
inline constexpr DWORD NIM_MODIFY = 1;
inline constexpr DWORD NIM_DELETE = 2;
inline constexpr DWORD NIM_SETVERSION = 4;
inline constexpr UINT NIF_MESSAGE = 0x01;
inline constexpr UINT NIF_ICON = 0x02;
inline constexpr UINT NIF_TIP = 0x04;
inline constexpr UINT NIF_SHOWTIP = 0x80;

struct NOTIFYICONDATAW {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    WCHAR szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    WCHAR szInfo[256];
    UINT uVersion;  // shares its place with the time-out, as on the system
    WCHAR szInfoTitle[64];
    DWORD dwInfoFlags;
    BYTE guidItem[16];
    HICON hBalloonIcon;
};

extern "C" {
HMENU CreatePopupMenu();
// With MF_POPUP, `item` is the submenu, which the menu owns from then on.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text);
BOOL DestroyMenu(HMENU menu);
// The window's system menu: one SC_CLOSE item titled "Close".
HMENU GetSystemMenu(HWND window, BOOL revert);
// Answers the item's previous state, -1 when there is no such item.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
// With TPM_RETURNCMD the chosen command (0 for none); else TRUE, and the choice
// is sent as WM_COMMAND to the window.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND window, void* params);
// Registered names share one table with the clipboard formats, as on the system.
UINT RegisterWindowMessageW(LPCWSTR name);
BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data);
}

namespace yat::platform::win32 {

struct MenuItem {
    UINT flags = 0;
    UINT_PTR id = 0;
    std::u16string text;
    std::vector<MenuItem> submenu;
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};
struct ShownPopup {
    std::vector<MenuItem> items;
    POINT at{};
    UINT flags = 0;
    HWND window = nullptr;
};

void queue_menu_choice(std::vector<std::u16string> title_path);
// The popups shown so far, oldest first; taken, so the next call starts empty.
std::vector<ShownPopup> take_shown_popups();

// The tray as the system would show it: an icon per (window, id).
struct TrayIcon {
    HWND window = nullptr;
    UINT id = 0;
    UINT callback_message = 0;
    HICON icon = nullptr;
    std::u16string tip;
    UINT version = 0;
};
std::vector<TrayIcon> tray_icons();
// Makes the next Shell_NotifyIconW fail, as a tray not there yet does.
void fail_next_notify_icon();

// What a user and the shell do to the tray, for tests: an event on an icon
// arrives as its callback message in the version 4 layout (the icon's id in
// LPARAM's high word, the event in its low word, the anchor point in WPARAM);
// a restarted taskbar forgets every icon and sends the registered
// "TaskbarCreated" message to each window that had one.
LRESULT send_tray_event(const TrayIcon& icon, UINT event, int x, int y);
void restart_taskbar();

}  // namespace yat::platform::win32
