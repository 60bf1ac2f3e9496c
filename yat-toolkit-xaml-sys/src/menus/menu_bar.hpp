// Menu bars of windows: the bar named "yat_menubar" in a window's root canvas.
// UI thread only.
#pragma once

#include <string_view>

#include "yat/platform/xaml/controls.hpp"
#include "yat/platform/win32_types.hpp"
#include "yat/platform/xaml/menus.hpp"

namespace yat::xaml {

// Takes the root's earlier menu bar out, then builds one from the menu lines
// and places it at (0, 0); null (and no bar) for empty text. Top-level
// submenus become titled menus with access keys; every other top-level line
// an untitled menu holding what that line builds.
::xaml::Microsoft::UI::Xaml::Controls::MenuBar set_menu_bar(const ::xaml::Microsoft::UI::Xaml::Controls::Canvas& root,
                                                           std::string_view text, bool register_accelerators,
                                                           HWND owner = nullptr);

struct ShimWindow;
// Lays a window's content out again after its menu bar or toolbar changed and
// reports the new content size: the main window's resize handler, or the
// secondary window handler with the window's context.
void relayout_window(ShimWindow* window, bool secondary);

}  // namespace yat::xaml
