// The backend's window operations: secondary windows, window commands, the
// frame, captures of the main or a secondary window, and what windows carry
// (the menu bar, context menus and toolbars). They read the backend's window
// list, so they are its friend; the rows call them.
// A window is found by its root element; a root that matches no secondary
// window means the main window, and without a main window nothing happens.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "yat/winui/backend/winui_backend.hpp"

namespace yat::winui::backend {

struct WindowRows {
    static NativeWindowOpening open_window(WinuiBackend& b, const WindowOptions& options, NodeId root, bool sheet);
    static void close_window(WinuiBackend& b, NativeHandle root);
    static void activate_window(WinuiBackend& b, NativeHandle root);
    static void set_window_title(WinuiBackend& b, NativeHandle root, const std::string& title);
    static void window_command(WinuiBackend& b, NativeHandle root, const WindowCommand& command);
    static std::optional<Rect> window_frame(WinuiBackend& b, NativeHandle root);
    // Forgets the secondary window whose root element is released.
    static void forget_root(WinuiBackend& b, NativeHandle root);

    static CaptureResult capture_window(WinuiBackend& b);
    static CaptureResult capture_view(WinuiBackend& b, NativeHandle view);
    static std::optional<std::vector<std::uint8_t>> capture_in_process(WinuiBackend& b);
    // The menu bar, context menus and toolbars, written as the shim's item lines.
    static void set_menu_bar(WinuiBackend& b, const std::vector<MenuEntry>& entries);
    static void set_context_menu(NativeHandle view, const std::vector<MenuEntry>& entries);
    // False when there is no window to change.
    static bool set_toolbar_items(WinuiBackend& b, NativeHandle root, const std::vector<ToolbarChange>& changes);
    static void update_toolbar(WinuiBackend& b, NativeHandle root, const ToolbarUpdate& update);

    // The application's icon (`YAT_APP_ICON`) on the shim's window, when set.
    static void set_icon(void* window);

    // What a window lookup found: the window, and whether it is a secondary one.
    static void* window_for(const WinuiBackend& b, NativeHandle root, bool* secondary = nullptr);
};

}  // namespace yat::winui::backend
