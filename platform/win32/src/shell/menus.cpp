// Popup menus, the system menu and the tray, kept as records.
#include "yat/platform/win32/menus.hpp"
#include "yat/platform/win32/faults.hpp"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "yat/platform/clipboard.hpp"

namespace yat::platform::win32 {

namespace {

// A menu's items and the submenus that die with it. A submenu's handle stands in both lists: as
// the id of its popup item and here for ownership.
struct Menu {
    std::vector<MenuItem> items;
    std::vector<HMENU> submenus;  // owned, in the order of their items
};

// Everything the menu and tray functions share, under one lock. The helpers below expect it to be
// held already and must not take it again, since the mutex is not recursive.
struct Records {
    std::mutex mutex;
    std::map<HMENU, std::unique_ptr<Menu>> menus;
    // Only handles: the menus themselves live in the table above, and one may be gone while its
    // handle still stands here.
    std::map<HWND, HMENU> system_menus;
    // Title paths for popups yet to come, oldest first. Each popup shown uses up one.
    std::deque<std::vector<std::u16string>> choices;
    std::vector<ShownPopup> shown;
    std::vector<TrayIcon> tray;
    // Makes one tray call fail and is cleared by that call.
    bool fail_notify = false;
};
Records& records() {
    static Records* const instance = new Records();
    return *instance;
}

// A handle is looked up, never followed as a pointer, so a null or destroyed one gives null
// instead of a read of freed memory.
Menu* menu_of(HMENU handle) {
    auto found = records().menus.find(handle);
    return found == records().menus.end() ? nullptr : found->second.get();
}

// The items with their submenus' items filled in, as a snapshot.
std::vector<MenuItem> snapshot(const Menu& menu) {
    std::vector<MenuItem> items = menu.items;
    // A popup item carries its submenu's handle as its id. If that menu has since been destroyed,
    // the item stays with no children.
    for (MenuItem& item : items)
        if ((item.flags & MF_POPUP) != 0)
            if (const Menu* sub = menu_of(reinterpret_cast<HMENU>(item.id))) item.submenu = snapshot(*sub);
    return items;
}

// Follows the titles down one level per step and returns the id of the item at the end, or 0 for
// no choice. For {"File", "Open"} it finds the popup "File" at depth 0, then "Open" in its submenu
// at depth 1. {"File"} alone ends on a popup and gives 0, as does a path that goes on past a plain
// item.
UINT_PTR chosen_command(const std::vector<MenuItem>& items, const std::vector<std::u16string>& path, std::size_t depth) {
    if (depth >= path.size()) return 0;
    // With equal titles the first item wins, even if it is disabled and a later one is not.
    auto item = std::ranges::find(items, path[depth], &MenuItem::text);
    if (item == items.end() || (item->flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) != 0) return 0;
    if ((item->flags & MF_POPUP) != 0) return chosen_command(item->submenu, path, depth + 1);
    return depth + 1 == path.size() ? item->id : 0;
}

void destroy(HMENU handle) {
    Menu* menu = menu_of(handle);
    if (menu == nullptr) return;
    // Copied first, because the erase below frees the menu that holds the list. Erasing the parent
    // before its children also ends the recursion if a handle turns up twice: the second visit
    // finds nothing.
    std::vector<HMENU> subs = menu->submenus;
    records().menus.erase(handle);
    for (HMENU sub : subs) destroy(sub);
}

HMENU new_menu() {
    auto menu = std::make_unique<Menu>();
    // The record's address serves as the handle, unique while the menu lives. It must be read
    // before the move below empties the pointer.
    auto handle = reinterpret_cast<HMENU>(menu.get());
    records().menus.emplace(handle, std::move(menu));
    return handle;
}

}  // namespace

void queue_menu_choice(std::vector<std::u16string> title_path) {
    std::lock_guard lock(records().mutex);
    records().choices.push_back(std::move(title_path));
}

std::vector<ShownPopup> take_shown_popups() {
    std::lock_guard lock(records().mutex);
    // Taking empties the list, so each popup is reported once.
    return std::exchange(records().shown, {});
}

std::vector<TrayIcon> tray_icons() {
    std::lock_guard lock(records().mutex);
    return records().tray;
}

void fail_next_notify_icon() {
    std::lock_guard lock(records().mutex);
    records().fail_notify = true;
}

}  // namespace yat::platform::win32

using namespace yat::platform::win32;

extern "C" HMENU CreatePopupMenu() {
    if (take_fault(Call::CreatePopupMenu)) return nullptr;
    std::lock_guard lock(records().mutex);
    return new_menu();
}

extern "C" BOOL AppendMenuW(HMENU handle, UINT flags, UINT_PTR item, LPCWSTR text) {
    if (take_fault(Call::AppendMenuW)) return FALSE;
    std::lock_guard lock(records().mutex);
    Menu* menu = menu_of(handle);
    // Both handles are checked before anything is stored, so a failed call leaves the menu as it
    // was. For a popup, the item parameter is itself a menu handle.
    if (menu == nullptr || ((flags & MF_POPUP) != 0 && menu_of(reinterpret_cast<HMENU>(item)) == nullptr)) {
        SetLastError(1401);  // ERROR_INVALID_MENU_HANDLE
        return FALSE;
    }
    menu->items.push_back(MenuItem{flags, item, (flags & MF_SEPARATOR) != 0 || text == nullptr ? u"" : text, {}});
    // From here the parent owns the submenu, and destroying the parent destroys it too.
    if ((flags & MF_POPUP) != 0) menu->submenus.push_back(reinterpret_cast<HMENU>(item));
    return TRUE;
}

extern "C" BOOL DestroyMenu(HMENU handle) {
    if (take_fault(Call::DestroyMenu)) return FALSE;
    std::lock_guard lock(records().mutex);
    if (menu_of(handle) == nullptr) return FALSE;
    destroy(handle);
    return TRUE;
}

extern "C" HMENU GetSystemMenu(HWND window, BOOL) {
    if (take_fault(Call::GetSystemMenu)) return nullptr;
    std::lock_guard lock(records().mutex);
    // The first request for a window creates a null entry. Being a reference, it is filled in
    // place below, and it is filled anew if the menu was destroyed since.
    HMENU& menu = records().system_menus[window];
    if (menu_of(menu) == nullptr) {
        menu = new_menu();
        menu_of(menu)->items.push_back(MenuItem{MF_STRING, 0xF060, u"Close", {}});  // SC_CLOSE
    }
    return menu;
}

extern "C" BOOL EnableMenuItem(HMENU handle, UINT item, UINT enable) {
    if (take_fault(Call::EnableMenuItem)) return FALSE;
    std::lock_guard lock(records().mutex);
    Menu* menu = menu_of(handle);
    // The answer is a previous state, where 0 means the item was enabled, so a missing menu or
    // item needs a value of its own.
    if (menu == nullptr) return -1;
    for (MenuItem& entry : menu->items) {
        // A popup's id is a handle, which could happen to equal a command's number.
        if ((entry.flags & MF_POPUP) != 0 || entry.id != item) continue;
        BOOL previous = static_cast<BOOL>(entry.flags & (MF_GRAYED | MF_DISABLED));
        // Only the two state bits change; the kind of item is kept. Disabling an enabled item
        // returns 0, and enabling it again returns the bits that were set before.
        entry.flags = (entry.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
        return previous;
    }
    return -1;
}

extern "C" BOOL TrackPopupMenuEx(HMENU handle, UINT flags, int x, int y, HWND window, void*) {
    if (take_fault(Call::TrackPopupMenuEx)) return FALSE;
    UINT_PTR command = 0;
    {
        // The lock ends with this block. The message sent below runs a window procedure, which may
        // well call menu functions and would otherwise wait for itself.
        std::lock_guard lock(records().mutex);
        Menu* menu = menu_of(handle);
        if (menu == nullptr) {
            SetLastError(1401);
            return FALSE;
        }
        // The choice is made from this copy, so the record shows exactly the items it was made
        // from, whatever happens to the menu afterwards.
        ShownPopup shown{snapshot(*menu), POINT{x, y}, flags, window};
        if (!records().choices.empty()) {
            command = chosen_command(shown.items, records().choices.front(), 0);
            // Used up even when the path led to nothing, so a wrong title cannot spill over into
            // the next popup.
            records().choices.pop_front();
        }
        records().shown.push_back(std::move(shown));
    }
    // The command goes back as the result, with 0 for no choice, and no message is sent. Without
    // this flag the result says only that the popup was shown.
    if ((flags & TPM_RETURNCMD) != 0) return static_cast<BOOL>(command);
    if (command != 0 && (flags & TPM_NONOTIFY) == 0) SendMessageW(window, WM_COMMAND, command, 0);
    return TRUE;
}

extern "C" UINT RegisterWindowMessageW(LPCWSTR name) {
    if (take_fault(Call::RegisterWindowMessageW)) return 0;
    // Window messages and clipboard formats share one registry of names, so registering a name
    // again, by either call, gives the same number.
    return RegisterClipboardFormatW(name);
}

extern "C" BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data) {
    if (take_fault(Call::Shell_NotifyIconW)) return FALSE;
    if (data == nullptr) return FALSE;
    std::lock_guard lock(records().mutex);
    // The flag is cleared as it is read, so only this call fails, and it fails before the tray is
    // touched.
    if (std::exchange(records().fail_notify, false)) return FALSE;
    auto& tray = records().tray;
    // Window and id together name an icon; two windows may use the same id.
    auto icon = std::ranges::find_if(tray, [&](const TrayIcon& t) { return t.window == data->hWnd && t.id == data->uID; });
    switch (message) {
        case NIM_ADD:
            if (icon != tray.end()) return FALSE;
            tray.push_back(TrayIcon{data->hWnd, data->uID, 0, nullptr, u"", 0});
            // The push may have moved the vector's storage, so the iterator is taken afresh. The
            // new icon then gets its fields from the shared code below, like a modified one.
            icon = tray.end() - 1;
            break;
        case NIM_MODIFY:
        case NIM_SETVERSION:
            if (icon == tray.end()) return FALSE;
            break;
        case NIM_DELETE:
            if (icon == tray.end()) return FALSE;
            tray.erase(icon);
            return TRUE;
        default: return FALSE;
    }
    // Only the version is taken here; the flags and other fields of the record are not looked at.
    if (message == NIM_SETVERSION) {
        icon->version = data->uVersion;
        return TRUE;
    }
    // A field counts only if its flag is set, so a modification that brings just a new tip leaves
    // icon and message alone.
    if ((data->uFlags & NIF_MESSAGE) != 0) icon->callback_message = data->uCallbackMessage;
    if ((data->uFlags & NIF_ICON) != 0) icon->icon = data->hIcon;
    if ((data->uFlags & NIF_TIP) != 0) {
        // Stops at 127 units, so a tip array filled to its end without a terminator is not read
        // past.
        std::size_t n = 0;
        while (n < 127 && data->szTip[n] != 0) ++n;
        icon->tip.assign(data->szTip, n);
    }
    return TRUE;
}

namespace yat::platform::win32 {

LRESULT send_tray_event(const TrayIcon& icon, UINT event, int x, int y) {
    // Packs the point into one number, y in the upper half and x in the lower: x 10, y 20 gives 20
    // * 65536 + 10 = 1310730. The mask keeps a negative x from spilling into y's half.
    const auto anchor = static_cast<WPARAM>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) | (x & 0xFFFF));
    // The event sits in the low 16 bits and the icon's id above it, so an id is passed on only in
    // its low 16 bits.
    const auto what = static_cast<LPARAM>((static_cast<std::uint64_t>(icon.id & 0xFFFF) << 16) | (event & 0xFFFF));
    return SendMessageW(icon.window, icon.callback_message, anchor, what);
}

void restart_taskbar() {
    std::vector<HWND> windows;
    {
        std::lock_guard lock(records().mutex);
        // A window with several icons is collected once and so gets one message.
        for (const TrayIcon& icon : records().tray)
            if (std::ranges::find(windows, icon.window) == windows.end()) windows.push_back(icon.window);
        // Cleared before the windows are told: they answer by adding their icons again, and
        // NIM_ADD fails for one that is still listed.
        records().tray.clear();
    }
    const UINT created = RegisterWindowMessageW(u"TaskbarCreated");
    for (HWND window : windows) SendMessageW(window, created, 0, 0);
}

}  // namespace yat::platform::win32
