/*
 * Drives popup menus, tray icons and GDI drawing, then reads back what the layer recorded of them.
 * A menu choice is queued before the popup is tracked, and the popups shown pile up until
 * take_shown_popups takes them, so a test that counts them empties the list first. The tray test
 * follows one icon from a failed add to its deletion, and the GDI test compares the number of live
 * objects before and after its work.
 */
#include <gtest/gtest.h>

#include "window_fixture.hpp"
#include "yat/platform/clipboard.hpp"
#include "yat/platform/win32/gdi.hpp"
#include "yat/platform/win32/menus.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace yat::platform::win32 {
namespace {

using yat::testing::on_fresh_thread;

// A submenu "More" holding "Open" (1), then "Exit" (2), a separator and a grayed "Later" (3).
HMENU sample_menu() {
    // The caller destroys the returned menu; the submenu goes with it once appended.
    HMENU menu = CreatePopupMenu();
    HMENU more = CreatePopupMenu();
    AppendMenuW(more, MF_STRING, 1, u"Open");
    // With MF_POPUP the id argument carries the submenu's handle, which is why the records show
    // that handle as the item's id.
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(more), u"More");
    AppendMenuW(menu, MF_STRING | MF_CHECKED, 2, u"Exit");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 3, u"Later");
    return menu;
}

TEST(Win32Menus, APopupAnswersTheQueuedChoice) {
    struct Case {
        const char* name;
        // The labels from the top menu down to the item. An empty path queues a dismissal, while
        // nullopt queues nothing at all.
        std::optional<std::vector<std::u16string>> choice;
        // With TPM_RETURNCMD the call answers the chosen item's id, or 0 when nothing was chosen;
        // grayed items and submenus count as no choice.
        BOOL command;
    };
    const Case cases[]{
        {"an item in a submenu", std::vector<std::u16string>{u"More", u"Open"}, 1},
        {"a top item", std::vector<std::u16string>{u"Exit"}, 2},
        {"a grayed item", std::vector<std::u16string>{u"Later"}, 0},
        {"a submenu itself", std::vector<std::u16string>{u"More"}, 0},
        {"no such item", std::vector<std::u16string>{u"Nothing"}, 0},
        {"dismissed", std::vector<std::u16string>{}, 0},
        {"nothing queued", std::nullopt, 0},
    };
    // Drops popups left by earlier tests, so that the count below matches the cases.
    take_shown_popups();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HMENU menu = sample_menu();
        if (c.choice) queue_menu_choice(*c.choice);
        EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, 30, 40, nullptr, nullptr),
                  c.command);
        EXPECT_TRUE(DestroyMenu(menu));
    }
    // Read after the menus were destroyed, so the records have to hold their own copy of the
    // items. A popup is recorded even when nothing was queued for it.
    std::vector<ShownPopup> shown = take_shown_popups();
    ASSERT_EQ(shown.size(), std::size(cases));
    EXPECT_EQ(shown[0].at.x, 30);
    // The id of "More" is a handle not known beforehand, so it is taken from the record itself;
    // the other values are fixed.
    std::vector<MenuItem> expected{
        {MF_POPUP, shown[0].items[0].id, u"More", {{MF_STRING, 1, u"Open", {}}}},
        {MF_STRING | MF_CHECKED, 2, u"Exit", {}},
        {MF_SEPARATOR, 0, u"", {}},
        {MF_STRING | MF_GRAYED, 3, u"Later", {}},
    };
    EXPECT_EQ(shown[0].items, expected);
}

TEST(Win32Menus, WithoutReturnCommandTheChoiceIsSentToTheWindow) {
    on_fresh_thread([] {
        HWND window = make_window();
        HMENU menu = sample_menu();
        // Discards the messages of the window's creation, so that exactly one is recorded
        // afterwards.
        take_messages();
        queue_menu_choice({u"Exit"});
        // Without TPM_RETURNCMD the result only tells success, and the id travels in WM_COMMAND's
        // wparam.
        EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RIGHTBUTTON, 0, 0, window, nullptr), TRUE);
        ASSERT_EQ(recorded().size(), 1u);
        EXPECT_EQ(recorded()[0].message, WM_COMMAND);
        EXPECT_EQ(recorded()[0].wparam, 2u);
        // Destroying the menu destroys its submenus too.
        HMENU more = reinterpret_cast<HMENU>(take_shown_popups().back().items[0].id);
        // The submenu's handle was read before this; appending to it afterwards must fail, which
        // shows that it died with its parent.
        DestroyMenu(menu);
        EXPECT_FALSE(AppendMenuW(more, MF_STRING, 9, u"Late"));
        // The system menu's close item greys out and back.
        HMENU system = GetSystemMenu(window, FALSE);
        // EnableMenuItem answers the item's previous state: 0 for enabled, then MF_GRAYED, and -1
        // when the menu has no such item.
        EXPECT_EQ(EnableMenuItem(system, 0xF060, MF_BYCOMMAND | MF_GRAYED), 0);
        EXPECT_EQ(EnableMenuItem(system, 0xF060, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
        EXPECT_EQ(EnableMenuItem(system, 0xF020, MF_BYCOMMAND | MF_GRAYED), -1);
        DestroyWindow(window);
    });
}

TEST(Win32Tray, IconsFollowAddModifyVersionAndDelete) {
    // A made-up handle: together with uID it names the icon, and this test needs no window behind
    // it.
    HWND owner = reinterpret_cast<HWND>(std::uintptr_t{0x77});
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = owner;
    data.uID = 4;
    data.uFlags = NIF_MESSAGE | NIF_TIP | NIF_SHOWTIP;
    data.uCallbackMessage = WM_APP + 2;
    std::u16string tip = u"Tavrin";
    // Copies no terminating null; the zeroed struct supplies it.
    tip.copy(data.szTip, tip.size());
    // Fails just the next call. The add after it succeeds, so the failed one left no icon behind,
    // and a third add is refused as a duplicate.
    fail_next_notify_icon();
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));
    data.uVersion = 4;
    // The version is set by a call of its own, on an icon that already exists.
    ASSERT_TRUE(Shell_NotifyIconW(NIM_SETVERSION, &data));
    auto icons = tray_icons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].tip, u"Tavrin");
    EXPECT_EQ(icons[0].callback_message, WM_APP + 2);
    EXPECT_EQ(icons[0].version, 4u);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
    EXPECT_TRUE(tray_icons().empty());
    EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &data));
    UINT created = RegisterWindowMessageW(u"TaskbarCreated");
    // Registered messages get numbers from 0xC000 up, clear of the WM_APP range.
    EXPECT_GE(created, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageW(u"TaskbarCreated"), created);
    EXPECT_EQ(RegisterClipboardFormatW(u"TaskbarCreated"), created);  // one table for both
}

TEST(Win32Gdi, AGlyphFillsItsCentredSquareAndBecomesAnIcon) {
    std::size_t before = gdi_objects_in_use();
    // The glyph is expected as a filled square of this side, set in from the left and top by half
    // the rest rounded down: (16 - 11) / 2 gives 2 and (24 - 17) / 2 gives 3.
    struct Case {
        int size;
        int side;
        int offset;
    };
    for (Case c : {Case{16, 11, 2}, Case{24, 17, 3}}) {
        SCOPED_TRACE(c.size);
        HDC dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        // The negative height puts the top row first in memory, so pixels[y * size + x] counts
        // from the top left.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), c.size, -c.size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP colour = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bits, nullptr);
        // Kept so that it can be selected back: a bitmap or font must not be deleted while a
        // device context has it selected.
        HGDIOBJ old_bitmap = SelectObject(dc, colour);
        HFONT font = CreateFontW(-c.size, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, u"Segoe Fluent Icons");
        HGDIOBJ old_font = SelectObject(dc, font);
        // White reads the same in COLORREF and in the bitmap's byte order, so the comparison does
        // not depend on channel order.
        SetTextColor(dc, 0x00FFFFFF);
        // Keeps the text background from being painted, so pixels outside the glyph stay 0.
        SetBkMode(dc, TRANSPARENT);
        char16_t glyph[] = {0xE713, 0};
        RECT rect{0, 0, c.size, c.size};
        DrawTextW(dc, glyph, 1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // Drawing may be batched; it has to be finished before the bits are read directly.
        GdiFlush();
        const auto* pixels = static_cast<const std::uint32_t*>(bits);
        int covered = 0;
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x) {
                // At size 16 this holds for x and y from 2 to 12, which makes 121 covered pixels.
                bool inside = x >= c.offset && x < c.offset + c.side && y >= c.offset && y < c.offset + c.side;
                std::uint32_t p = pixels[y * c.size + x];
                EXPECT_EQ(p, inside ? 0x00FFFFFFu : 0u) << x << "," << y;
                covered += p != 0;
            }
        EXPECT_EQ(covered, c.side * c.side);
        HBITMAP mask = CreateBitmap(c.size, c.size, 1, 1, nullptr);
        ICONINFO icon_info{TRUE, 0, 0, mask, colour};
        HICON icon = CreateIconIndirect(&icon_info);
        ASSERT_NE(icon, nullptr);
        // The first pixel inside the square, index 2 * 16 + 2 = 34 at size 16, shows that the icon
        // took over the colour bitmap.
        EXPECT_EQ(icon_pixels(icon).pixels[static_cast<std::size_t>(c.offset) * c.size + c.offset], 0x00FFFFFFu);
        SelectObject(dc, old_font);
        SelectObject(dc, old_bitmap);
        DeleteObject(font);
        DeleteObject(colour);
        DeleteObject(mask);
        DeleteDC(dc);
        DestroyIcon(icon);
    }
    // Checked before the cursor is loaded, as that one is shared and not destroyed here; loading
    // it again gives the same handle.
    EXPECT_EQ(gdi_objects_in_use(), before);
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), arrow);
    EXPECT_EQ(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(std::uintptr_t{1})), nullptr);
}

}  // namespace
}  // namespace yat::platform::win32
