// Status items in the taskbar's notification area: one record per id, its icon
// drawn from a glyph of the icon font or an image file (tinted to the taskbar's
// colour), shown through the hidden shell window, whose procedure answers the
// icons' clicks and shows their menus as popup menus.
//
// Records live in creation order until a retain list leaves them out; their
// icon numbers are never reused. A tray that is not there (a failed
// Shell_NotifyIconW) keeps the record; the next set, or "TaskbarCreated" after
// the taskbar restarts, shows it again. UI thread only.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "host/guard.hpp"
#include "host/message_loop.hpp"
#include "menus/menu_items.hpp"
#include "system/system_queries.hpp"
#include "system/taskbar_button.hpp"
#include "window/window_style.hpp"
#include "yat/platform/gfx/gdiplus.hpp"
#include "yat/platform/win32/gdi.hpp"
#include "yat/platform/win32/menus.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/process.hpp"
#include "yat/platform/win32/shell.hpp"
#include "yat/platform/win32/windows.hpp"

namespace yat::xaml {

namespace {

// This message and WM_POSTED_CALL both reach the shell window's procedure, so their numbers must
// stay distinct.
constexpr UINT tray_callback_message = WM_APP + 2;
constexpr UINT nin_select = 0x400;
constexpr UINT nin_keyselect = 0x401;
// szTip holds 128 units, and the last is kept for the terminator.
constexpr std::size_t tooltip_units = 127;

// A plain holder with no destructor: the vector may move records about without touching their
// icons, so whoever drops a record must call release_icon first.
struct StatusRecord {
    std::string id;
    std::int32_t number = 0;
    HICON icon = nullptr;
    // True when this record drew the icon and must destroy it; false for the shared default icon,
    // which other records and the windows may still be using.
    bool owns_icon = false;
    std::u16string tooltip;
    std::string menu;
    // Zero means the item has no action of its own, and a click then opens the menu instead.
    std::uint64_t action = 0;
    // Kept as last given, so that a later set can tell whether the icon has to be drawn again.
    std::string glyph, image;
    std::int32_t template_image = 0;
};

struct StatusItems {
    std::vector<StatusRecord> records;
    std::int32_t next_number = 1;
    HWND shell = nullptr;
    // Kind 0 carries an action's value; kind 1 is the Exit role, with value 0.
    void (*handler)(std::int32_t kind, std::uint64_t value) = nullptr;
};
StatusItems& status_items() {
    static StatusItems items;
    return items;
}

// Leaves the record with no icon and no ownership, so a second call does nothing, and redraw_icon
// can store a borrowed icon without clearing the flag itself.
void release_icon(StatusRecord& record) {
    if (record.owns_icon && record.icon != nullptr) DestroyIcon(record.icon);
    record.icon = nullptr;
    record.owns_icon = false;
}

// White on a dark taskbar (and when the setting cannot be read), black on a light one.
COLORREF taskbar_ink() {
    DWORD light = 0;
    DWORD size = sizeof(light);
    if (RegGetValueW(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     u"SystemUsesLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size) != ERROR_SUCCESS)
        return 0xFFFFFF;
    return light == 0 ? 0xFFFFFF : 0x000000;
}

// The glyph drawn white on black, its coverage then made the alpha of the ink.
HICON draw_glyph_icon(char16_t code, COLORREF ink, int size) {
    if (size < 1) return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size;
    // With the negative height and 32 bits a pixel, the rows follow one another without padding,
    // so the pixels can be walked below as one flat array.
    info.bmiHeader.biHeight = -size;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const std::u16string face = hstring_from_utf8(icon_font_face()).str();
    // A negative height asks for the character height rather than the cell height, so the glyph
    // fills the square. Greyscale antialiasing gives the three channels the same coverage;
    // ClearType would make them differ, and the loop below reads just one.
    HFONT font = CreateFontW(-size, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, face.c_str());
    HICON icon = nullptr;
    if (colour != nullptr && bits != nullptr && font != nullptr) {
        auto* pixels = static_cast<std::uint32_t*>(bits);
        const std::size_t count = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
        std::fill(pixels, pixels + count, 0u);
        HGDIOBJ old_bitmap = SelectObject(dc, colour);
        HGDIOBJ old_font = SelectObject(dc, font);
        SetTextColor(dc, 0xFFFFFF);
        SetBkMode(dc, TRANSPARENT);
        RECT box{0, 0, size, size};
        const WCHAR glyph = static_cast<WCHAR>(code);
        DrawTextW(dc, &glyph, 1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // GDI may batch its drawing; without the flush the loop could read pixels the text has not
        // reached yet.
        GdiFlush();
        // Both old objects go back before the icon is made and the new ones are deleted, as a
        // bitmap or font still selected into a device context cannot be deleted properly.
        SelectObject(dc, old_font);
        SelectObject(dc, old_bitmap);
        // A COLORREF has red in its low byte, while the bitmap's pixels have blue there, so the
        // channels are taken apart here and put back in the other order.
        const std::uint32_t red = ink & 0xFF, green = (ink >> 8) & 0xFF, blue = (ink >> 16) & 0xFF;
        // GDI's text drawing leaves no usable alpha, so the whole pixel is rebuilt from its
        // coverage. At coverage 128, white ink gives 0x80808080 and black ink 0x80000000; at
        // coverage 0 either gives 0, fully transparent.
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t c = pixels[i] & 0xFF;  // premultiplied: each channel scaled by the coverage
            pixels[i] = (c << 24) | ((c * red / 255) << 16) | ((c * green / 255) << 8) | (c * blue / 255);
        }
        const std::vector<std::uint8_t> zeros(count / 8 + static_cast<std::size_t>(size), 0);
        HBITMAP mask = CreateBitmap(size, size, 1, 1, zeros.data());
        ICONINFO parts{TRUE, 0, 0, mask, colour};
        // CreateIconIndirect copies both bitmaps, so mask and colour still belong to this function
        // and are deleted on success as well as on failure.
        if (mask != nullptr) icon = CreateIconIndirect(&parts);
        if (mask != nullptr) DeleteObject(mask);
    }
    if (font != nullptr) DeleteObject(font);
    if (colour != nullptr) DeleteObject(colour);
    DeleteDC(dc);
    return icon;
}

// The image scaled into the square; a template image keeps only its shape, in the ink.
HICON draw_image_icon(const std::string& path, bool template_image, COLORREF ink, int size) {
    if (size < 1) return nullptr;
    const GdiplusSession gdiplus;
    if (!gdiplus.started) return nullptr;
    HICON icon = nullptr;
    GpBitmap* source = nullptr;
    GpBitmap* scaled = nullptr;
    GpGraphics* graphics = nullptr;
    const std::u16string file = hstring_from_utf8(path.c_str()).str();
    // The chain stops at the first failure. The pointers start as null, so the clean-up below
    // frees just what was made, and a missing or unreadable file ends as a null icon.
    bool drawn = GdipCreateBitmapFromFile(file.c_str(), &source) == Ok &&
                 GdipCreateBitmapFromScan0(size, size, 0, PixelFormat32bppARGB, nullptr, &scaled) == Ok &&
                 GdipGetImageGraphicsContext(scaled, &graphics) == Ok && GdipGraphicsClear(graphics, 0) == Ok &&
                 GdipSetInterpolationMode(graphics, InterpolationModeHighQualityBicubic) == Ok &&
                 GdipSetPixelOffsetMode(graphics, PixelOffsetModeHighQuality) == Ok &&
                 GdipDrawImageRectI(graphics, source, 0, 0, size, size) == Ok;
    // Released before the pixels are locked, so that no drawing is still pending on the bitmap.
    if (graphics) GdipDeleteGraphics(graphics);
    if (drawn && template_image) {
        const GpRect all{0, 0, size, size};
        BitmapData data{};
        drawn = GdipBitmapLockBits(scaled, &all, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB,
                                   &data) == Ok;
        if (drawn) {
            // Turns the COLORREF's order into ARGB's: 0x332211 becomes 0x112233.
            const std::uint32_t rgb = ((ink & 0xFF) << 16) | (ink & 0xFF00) | ((ink >> 16) & 0xFF);
            for (int y = 0; y < size; ++y) {
                // Stride counts bytes and need not equal the row's width in pixels, so each row is
                // found by byte arithmetic and cast afterwards.
                auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(data.Scan0) +
                                                             static_cast<std::ptrdiff_t>(y) * data.Stride);
                // This format's alpha is not premultiplied, so the ink goes in unscaled, unlike in
                // draw_glyph_icon. An image without transparency becomes a solid square of the
                // ink.
                for (int x = 0; x < size; ++x) row[x] = (row[x] & 0xFF000000u) | rgb;
            }
            GdipBitmapUnlockBits(scaled, &data);
        }
    }
    if (drawn && GdipCreateHICONFromBitmap(scaled, &icon) != Ok) icon = nullptr;
    if (scaled) GdipDisposeImage(scaled);
    if (source) GdipDisposeImage(source);
    return icon;
}

// Chooses the glyph, then the image, then the default icon. A drawing that fails also ends at the
// default, so a bad path or glyph does not fail the caller's set.
void redraw_icon(StatusRecord& record) {
    release_icon(record);
    const int size = small_icon_size();
    const COLORREF ink = taskbar_ink();
    HICON drawn = nullptr;
    if (!record.glyph.empty()) {
        // A glyph wins over the image, even one that names no character.
        const long code = std::wcstol(std::wstring(record.glyph.begin(), record.glyph.end()).c_str(), nullptr, 16);
        // Text that is not hexadecimal parses as 0 and is not drawn: "E713" gives 0xE713, while
        // "zz" gives 0 and so the default icon.
        if ((code & 0xFFFF) != 0) drawn = draw_glyph_icon(static_cast<char16_t>(code & 0xFFFF), ink, size);
    } else if (!record.image.empty()) {
        drawn = draw_image_icon(record.image, record.template_image != 0, ink, size);
    }
    if (drawn != nullptr) {
        record.icon = drawn;
        record.owns_icon = true;
    } else {
        // Borrowed, not owned: release_icon has already cleared owns_icon, and setting it here
        // would destroy an icon that is still in use elsewhere.
        record.icon = default_tray_icon();
    }
}

// Declared ahead because shell_window registers the procedure, while the procedure reaches
// shell_window again through show_record and show_popup.
LRESULT shell_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Makes the window on first use. A failed creation leaves items.shell null, so the next call tries
// again.
HWND shell_window() {
    StatusItems& items = status_items();
    if (items.shell != nullptr) return items.shell;
    register_window_class(u"yat_xaml_shell", &shell_window_procedure);
    // A top-level window that is never shown, rather than a message-only one, because
    // "TaskbarCreated" is broadcast and message-only windows do not receive broadcasts. The tool
    // window style keeps it off the taskbar.
    items.shell = CreateWindowExW(WS_EX_TOOLWINDOW, u"yat_xaml_shell", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  nullptr, nullptr);
    if (items.shell != nullptr) set_shell_window(items.shell);
    return items.shell;
}

void show_record(const StatusRecord& record, bool add) {
    HWND shell = shell_window();
    if (shell == nullptr) return;
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = shell;
    data.uID = static_cast<UINT>(record.number);
    // From version 4 on the shell leaves out the standard tooltip unless NIF_SHOWTIP asks for it.
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    data.uCallbackMessage = tray_callback_message;
    data.hIcon = record.icon;
    // A second bound for the copy, taken from the array itself, so the terminator below has room
    // whatever length the record holds.
    const std::size_t units = std::min(record.tooltip.size(), std::size(data.szTip) - 1);
    std::copy_n(record.tooltip.begin(), units, data.szTip);
    data.szTip[units] = 0;
    if (Shell_NotifyIconW(add ? NIM_ADD : NIM_MODIFY, &data) && add) {
        // Version 4: the icon number in LPARAM's high word, the anchor point in WPARAM.
        data.uVersion = 4;
        Shell_NotifyIconW(NIM_SETVERSION, &data);
    }
}

// Without a handler the event is dropped.
void report(std::int32_t kind, std::uint64_t value) {
    if (auto handler = status_items().handler) handler(kind, value);
}

// What a menu item reports when chosen, in the handler's terms. Its place in the vector, counted
// from 1, is the item's command id.
struct Choice {
    std::int32_t kind;
    std::uint64_t value;
};

// "&" doubled: titles show literally, with no mnemonic.
std::u16string literal_title(std::string_view title) {
    std::u16string wide = hstring_from_utf8(std::string(title).c_str()).str();
    std::u16string out;
    for (char16_t c : wide) {
        out += c;
        if (c == u'&') out += u'&';
    }
    return out;
}

// Action lines and the Exit role become items; other roles are left out.
HMENU build_popup(std::string_view text, std::vector<Choice>& choices) {
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return nullptr;
    std::vector<std::pair<HMENU, std::u16string>> open;
    auto parent = [&] { return open.empty() ? menu : open.back().first; };
    // The entry is popped first, so that parent() then names the enclosing menu; otherwise the
    // submenu would be appended to itself. Appending at the end line keeps the order, since
    // nothing else goes into the enclosing menu while the submenu is open.
    auto close_submenu = [&] {
        auto [submenu, title] = std::move(open.back());
        open.pop_back();
        AppendMenuW(parent(), MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), title.c_str());
    };
    for (std::string_view line : split_lines(text)) {
        if (line.empty()) continue;
        const std::vector<std::string_view> fields = split_fields(line);
        // A field the line does not have reads as empty, so a short line gives an item that is
        // neither greyed nor checked.
        auto field = [&](std::size_t index) { return index < fields.size() ? fields[index] : std::string_view(); };
        const char kind = fields[0].size() == 1 ? fields[0][0] : '\0';
        if (kind == '-') {
            AppendMenuW(parent(), MF_SEPARATOR, 0, nullptr);
            continue;
        }
        if (kind == 'S') {
            if (HMENU submenu = CreatePopupMenu()) open.emplace_back(submenu, literal_title(field(6)));
            continue;
        }
        if (kind == 'E') {
            if (!open.empty()) close_submenu();
            continue;
        }
        Choice choice{0, 0};
        if (kind == 'A') {
            choice.value = field_unsigned(field(1));
        } else {
            const std::int64_t role = fields.size() > 2 ? field_integer(field(2)) : -1;
            if (role != 8) continue;  // only Exit is offered in a tray menu
            choice.kind = 1;
        }
        UINT flags = MF_STRING;
        if (field(5) == "0") flags |= MF_GRAYED;
        if (field(8) == "1") flags |= MF_CHECKED;
        // Stored before the append, so that the new size is the item's id: the first item gets 1
        // and the third 3. Id 0 is never given out, because TrackPopupMenuEx returns 0 when
        // nothing was chosen.
        choices.push_back(choice);
        const std::u16string title = literal_title(field(6));
        AppendMenuW(parent(), flags, choices.size(), title.c_str());
    }
    while (!open.empty()) close_submenu();
    return menu;
}

// Takes the text by value: messages are still dispatched while the menu is up, and one of them may
// change or remove the record it came from.
void show_popup(std::string menu_text, POINT at) {
    std::vector<Choice> choices;
    HMENU menu = build_popup(menu_text, choices);
    if (menu == nullptr) return;
    HWND shell = shell_window();
    // Without the foreground, the menu would not close when the user clicks elsewhere. The empty
    // message posted after tracking belongs to the same known rule for notification icon menus.
    SetForegroundWindow(shell);
    // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND to the shell
    // window, whose procedure does not handle it.
    UINT flags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON;
    if (GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0) flags |= TPM_RIGHTALIGN;
    const BOOL chosen = TrackPopupMenuEx(menu, flags, at.x, at.y, shell, nullptr);
    PostMessageW(shell, WM_NULL, 0, 0);
    DestroyMenu(menu);
    // Back from id to index: 3 reads choices[2]. The menu is already destroyed and choices is
    // local, so the handler is free to set or drop status items.
    if (chosen > 0 && static_cast<std::size_t>(chosen) <= choices.size()) {
        const Choice& choice = choices[static_cast<std::size_t>(chosen) - 1];
        report(choice.kind, choice.value);
    }
}

UINT taskbar_created_message() {
    static const UINT message = RegisterWindowMessageW(u"TaskbarCreated");
    return message;
}

// Unpacks the version 4 message, so it relies on the NIM_SETVERSION sent in show_record.
void tray_event(WPARAM wparam, LPARAM lparam) {
    const auto number = static_cast<std::int32_t>((static_cast<std::uint64_t>(lparam) >> 16) & 0xFFFF);
    const auto event = static_cast<UINT>(static_cast<std::uint64_t>(lparam) & 0xFFFF);
    // The halves are read as signed, since a monitor left of or above the primary one has negative
    // coordinates: 0xFF38 is -200, not 65336.
    const POINT at{static_cast<std::int16_t>(wparam & 0xFFFF), static_cast<std::int16_t>((wparam >> 16) & 0xFFFF)};
    auto& records = status_items().records;
    auto found = std::ranges::find(records, number, &StatusRecord::number);
    // A click may still be queued when its record is dropped; it then finds no number and is
    // ignored.
    if (found == records.end()) return;
    // Copied: the record may change while its menu is up.
    if (event == nin_select || event == nin_keyselect) {
        // An action takes the click for itself, and the menu is then reached through
        // WM_CONTEXTMENU. After either call found is not used again, because the records may have
        // changed meanwhile.
        if (found->action != 0) report(0, found->action);
        else show_popup(found->menu, at);
    } else if (event == WM_CONTEXTMENU) {
        show_popup(found->menu, at);
    }
}

LRESULT shell_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_POSTED_CALL) {
        run_posted_call(lparam);
        return 0;
    }
    if (message == tray_callback_message) {
        tray_event(wparam, lparam);
        return 0;
    }
    if (message == taskbar_created_message()) {
        // A new taskbar knows none of the icons, so each is added afresh, in creation order, with
        // the icon its record already holds.
        for (const StatusRecord& record : status_items().records) show_record(record, true);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

namespace body {

// Creates the record for an unknown id or updates the one that has it. Null strings count as
// empty.
void yat_xaml_status_item_set(const char* id, const char* tooltip, const char* glyph, const char* image,
                              int32_t template_image, uint64_t action, const char* menu) {
    const std::string key = id ? id : "";
    auto& items = status_items();
    auto found = std::ranges::find(items.records, key, &StatusRecord::id);
    const bool added = found == items.records.end();
    if (added) {
        StatusRecord record;
        record.id = key;
        record.number = items.next_number++;
        items.records.push_back(std::move(record));
        found = items.records.end() - 1;
    }
    // The reference holds because nothing is added to or removed from the vector after this point.
    StatusRecord& record = *found;
    const std::string new_glyph = glyph ? glyph : "";
    const std::string new_image = image ? image : "";
    // Drawing is the costly part, so a set that changes just the tooltip, action or menu keeps the
    // icon it has.
    if (added || record.glyph != new_glyph || record.image != new_image || record.template_image != template_image) {
        record.glyph = new_glyph;
        record.image = new_image;
        record.template_image = template_image;
        redraw_icon(record);
    }
    std::u16string tip = hstring_from_utf8(tooltip ? tooltip : "").str();
    if (tip.size() > tooltip_units) {
        // Never half a surrogate pair: the cut goes before a pair it would split.
        std::size_t cut = tooltip_units;
        // With a pair at units 126 and 127, the last unit kept would be its first half, so the
        // text ends at 126 units instead of 127.
        if (tip[cut - 1] >= 0xD800 && tip[cut - 1] <= 0xDBFF) --cut;
        tip.resize(cut);
    }
    record.tooltip = std::move(tip);
    record.action = action;
    record.menu = menu ? menu : "";
    show_record(record, added);
}

// Drops each record whose id is not listed; a null or empty list drops them all. Empty lines are
// skipped, so a record with an empty id cannot be retained.
void yat_xaml_status_items_retain(const char* ids) {
    std::vector<std::string_view> keep;
    for (std::string_view line : split_lines(ids ? ids : ""))
        if (!line.empty()) keep.push_back(line);
    auto& items = status_items();
    std::erase_if(items.records, [&](StatusRecord& record) {
        if (std::ranges::find(keep, std::string_view(record.id)) != keep.end()) return false;
        // With no shell window no icon was ever shown, so there is nothing to delete, and the
        // window is not made just for this.
        if (items.shell != nullptr) {
            NOTIFYICONDATAW data{};
            data.cbSize = sizeof(data);
            data.hWnd = items.shell;
            // The shell knows an icon by its window and number together, so these must be the
            // values show_record used.
            data.uID = static_cast<UINT>(record.number);
            Shell_NotifyIconW(NIM_DELETE, &data);
        }
        release_icon(record);
        return true;
    });
}

// Makes the shell window ahead of the first status item, so that it can already receive posted
// calls. A zero flag does nothing, and repeated calls keep the same window.
void yat_xaml_status_host_prepare(int32_t flag) {
    if (flag != 0) (void)shell_window();
}

// Replaces the previous handler; null turns reporting off.
void yat_xaml_set_status_item_handler(void (*handler)(int32_t kind, uint64_t value)) {
    status_items().handler = handler;
}

}  // namespace body

}  // namespace yat::xaml
