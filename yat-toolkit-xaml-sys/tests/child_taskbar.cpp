// Scenarios of the main window's taskbar button and the jump list, read from
// the shell stand-in's records.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "shim_child.hpp"
#include "window/window_records.hpp"
#include "yat/platform/gfx/image_codec.hpp"
#include "yat/platform/win32/menus.hpp"
#include "yat/platform/win32/shell.hpp"
#include "yat/platform/win32/system.hpp"
#include "yat/platform/wide_text.hpp"

namespace shim_child {

namespace {

namespace win32 = yat::platform::win32;

std::string narrow(const std::u16string& text) { return yat::platform::from_wide(text); }

// Pixels of the overlay lighter than the red disc: the drawn digits.
int light_pixels(const win32::IconPixels& icon) {
    int light = 0;
    for (std::uint32_t argb : icon.pixels)
        if (((argb >> 8) & 0xFF) > 0x80) ++light;  // green: 0x2B on the disc, high in white
    return light;
}

void say_button() {
    const win32::TaskbarButton b = win32::taskbar_button();
    say("overlay %d '%s' %dx%d %s progress %d %llu/%llu", b.overlay, narrow(b.overlay_description).c_str(),
        b.overlay_icon.width, b.overlay_icon.height,
        light_pixels(b.overlay_icon) > 0 ? "with text" : "plain", static_cast<int>(b.progress_state),
        static_cast<unsigned long long>(b.progress_completed), static_cast<unsigned long long>(b.progress_total));
}

int taskbar() {
    register_modules();
    open_main_window();
    for (auto [kind, count] : {std::pair{1, 5u}, {1, 150u}, {2, 0u}, {1, 0u}}) {
        yat_xaml_set_app_badge(kind, count);
        say_button();
    }
    for (auto [state, value] : {std::pair{3, 0.4}, {3, 1.7}, {1, 0.5}, {9, 0.5}}) {
        yat_xaml_set_app_progress(state, value);
        say_button();
    }
    return 0;
}

void say_jump_list() {
    const win32::JumpList list = win32::jump_list();
    say("app '%s' tasks %zu", narrow(list.app_id).c_str(), list.tasks.size());
    for (const win32::JumpTask& task : list.tasks)
        say("task '%s' args [%s] icon index %d", narrow(task.title).c_str(), narrow(task.arguments).c_str(),
            task.icon_index);
}

int jump_list() {
    register_modules();
    yat_xaml_set_jump_list("org.tavrin", "Inbox\ttavrin://inbox\nNo URL\t\n\tno title\nOdd\ttavrin://a\"b\\\n");
    say_jump_list();
    yat_xaml_set_jump_list("org.tavrin", "Today\ttavrin://today");
    say_jump_list();
    yat_xaml_set_jump_list("org.tavrin", "No URL\nAlso none\t");
    say_jump_list();
    return 0;
}

// Badge and progress set before a taskbar button existed come back when it is made.
int taskbar_button() {
    register_modules();
    void* window = open_main_window();
    yat_xaml_set_app_badge(1, 5);
    yat_xaml_set_app_progress(3, 0.4);
    win32::clear_shell_records();
    say_button();
    SendMessageW(static_cast<yat::xaml::ShimWindow*>(window)->window, RegisterWindowMessageW(u"TaskbarButtonCreated"),
                 0, 0);
    say_button();
    return 0;
}

thread_local std::vector<std::string> status_reports;
void record_status(int32_t kind, uint64_t value) {
    status_reports.push_back(std::to_string(kind) + "," + std::to_string(value));
}

// Each icon: its id, the icon's size and the ink of its most covered pixel, the tip's length.
void say_tray() {
    for (const win32::TrayIcon& icon : win32::tray_icons()) {
        const win32::IconPixels pixels = win32::icon_pixels(icon.icon);
        std::uint32_t ink = 0;
        for (std::uint32_t p : pixels.pixels)
            if ((p >> 24) > (ink >> 24)) ink = p;
        say("icon %u v%u %dx%d ink %08x tip %zu", icon.id, icon.version, pixels.width, pixels.height, ink,
            icon.tip.size());
    }
}

void say_popups() {
    for (const win32::ShownPopup& popup : win32::take_shown_popups()) {
        std::string titles;
        for (const win32::MenuItem& item : popup.items) {
            titles += " [" + narrow(item.text);
            for (const win32::MenuItem& inner : item.submenu) titles += " > " + narrow(inner.text);
            titles += "]";
        }
        say("popup at %ld,%ld:%s", static_cast<long>(popup.at.x), static_cast<long>(popup.at.y), titles.c_str());
    }
}

void say_reports() {
    std::string line = "reports";
    for (const std::string& r : status_reports) line += " " + r;
    status_reports.clear();
    say("%s", line.c_str());
}

int status_items() {
    register_modules();
    void* window = open_main_window();
    yat_xaml_set_status_item_handler(record_status);
    // Units 126 and 127 are one character: the cut at 127 would split it.
    const std::string long_tip = std::string(126, 'x') + "\U0001F600" + std::string(70, 'x');
    // A submenu left open at the end still closes; a title keeps its ampersand.
    yat_xaml_status_item_set("1", long_tip.c_str(), "E700", "", 0, 0,
                             "S\t0\t-1\t0\t0\t1\tMore\nA\t7\t-1\t0\t0\t1\tOpen & Go\n");
    // A glyph naming no character gives the default icon, never the image.
    yat_xaml_status_item_set("2", "Two", "0", "/no/such/file.png", 0, 9,
                             "R\t0\t8\t0\t0\t1\tExit\nR\t0\t3\t0\t0\t1\tSelect All\n");
    say_tray();
    const auto icons = win32::tray_icons();
    win32::queue_menu_choice({u"More", u"Open && Go"});
    win32::send_tray_event(icons[0], 0x400, 10, 20);  // a click without an action opens the menu
    win32::send_tray_event(icons[1], 0x400, 0, 0);    // with one, it runs
    win32::queue_menu_choice({u"Exit"});
    win32::send_tray_event(icons[1], WM_CONTEXTMENU, 5, 6);
    say_popups();
    say_reports();

    // The ink follows the taskbar when an icon is drawn: white on a dark one.
    win32::SystemValues dark = win32::system_values();
    dark.dark_theme = true;
    win32::set_system_values(dark);
    yat_xaml_status_item_set("4", "Dark", "E700", "", 0, 0, "");
    say("dark ink %08x", [] {
        std::uint32_t ink = 0;
        for (std::uint32_t p : win32::icon_pixels(win32::tray_icons().back().icon).pixels)
            if ((p >> 24) > (ink >> 24)) ink = p;
        return ink;
    }());

    // The same icon again: no redraw, the new tip and action.
    const HICON before = icons[0].icon;
    yat_xaml_status_item_set("1", "One", "E700", "", 0, 4, "");
    say("same icon %d", win32::tray_icons()[0].icon == before);
    win32::send_tray_event(win32::tray_icons()[0], 0x401, 0, 0);
    say_reports();

    // The application's icon becomes the default one; a restarted taskbar shows every item again.
    const std::string icon_file = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                                  "/yat-status-icon-" + std::to_string(::getpid()) + ".ico";
    {
        std::vector<yat::platform::gfx::Surface> images{yat::platform::gfx::Surface(16, 16),
                                                        yat::platform::gfx::Surface(32, 32)};
        auto bytes = yat::platform::gfx::encode_ico(images);
        std::ofstream(icon_file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    }
    yat_xaml_set_app_icon(window, icon_file.c_str());
    std::remove(icon_file.c_str());
    HWND hwnd = static_cast<yat::xaml::ShimWindow*>(window)->window;
    const auto icon_size = [&](WPARAM which) {
        const win32::IconPixels pixels =
            win32::icon_pixels(reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, which, 0)));
        return std::to_string(pixels.width) + "x" + std::to_string(pixels.height);
    };
    say("window icons big %s small %s", icon_size(ICON_BIG).c_str(), icon_size(ICON_SMALL).c_str());
    // Another window given the same file takes the same icons, without reading it again.
    void* second = yat_xaml_window_new2("Second", 200, 100, 7, 1, nullptr);
    yat_xaml_set_app_icon(second, icon_file.c_str());
    HWND second_hwnd = *static_cast<HWND*>(second);
    say("second window shares the icons %d",
        SendMessageW(second_hwnd, WM_GETICON, ICON_BIG, 0) == SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0) &&
            SendMessageW(second_hwnd, WM_GETICON, ICON_SMALL, 0) == SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0) &&
            SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0) != 0);
    yat_xaml_window_destroy(second);
    yat_xaml_status_item_set("3", "Three", "", "", 0, 0, "");
    win32::restart_taskbar();
    say_tray();

    yat_xaml_status_items_retain("3\n1");
    say_tray();
    yat_xaml_status_items_retain("");
    say("left %zu", win32::tray_icons().size());
    return 0;
}

}  // namespace

void add_taskbar_scenarios() {
    auto& s = scenarios();
    s["taskbar"] = taskbar;
    s["jump-list"] = jump_list;
    s["taskbar-button"] = taskbar_button;
    s["status-items"] = status_items;
}

}  // namespace shim_child
