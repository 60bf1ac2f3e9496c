// Menu items from menu lines: the one builder behind menu bars, window menus,
// context menus, menus shown below an element and toolbar drop-downs.
//
// A menu line is nine tab-separated fields (kind, action id, role, key,
// modifiers, enabled, title, glyph, check); "S" and "E" lines bracket a
// submenu, "-" is a separator, any other line is an item. Fields a line lacks
// read as empty, numbers that do not parse as 0. Items of kind "A" call the
// process-wide command handler with their action id; roles 8 (Exit) and 11
// (Close) post WM_CLOSE to the main window or to the item's own window. Only
// the application menu registers the shortcuts of punctuation keys with the
// message loop's accelerator table; every other key becomes a keyboard
// accelerator of the item itself. UI thread only.
// The trap: a check item never toggles itself; it shows its line's state
// until the backend sends a new menu.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "yat/platform/xaml/menus.hpp"
#include "yat/platform/win32_types.hpp"

namespace yat::xaml {

// The pieces between line feeds (or tabs), in order; a trailing separator
// gives a final empty piece.
std::vector<std::string_view> split_lines(std::string_view text);
std::vector<std::string_view> split_fields(std::string_view line);
// A decimal number from the start of a field: an optional '-' (signed only),
// then digits; nothing parsable reads 0.
std::int64_t field_integer(std::string_view field);
std::uint64_t field_unsigned(std::string_view field);

// Appends what the lines of `text` describe to `items`. A failing XAML call
// ends the build with its exception; the items appended so far stay.
// `owner` is the window of a menu bar: a Close item invoked by its shortcut
// before its menu was ever opened is in no island yet, and closes that window.
void build_menu_items(const ::xaml::Microsoft::UI::Xaml::Controls::MenuFlyoutItemBaseCollection& items,
                      std::string_view text, bool register_accelerators, HWND owner = nullptr);

// The window whose island holds the element; null when none does.
HWND window_for_element(const ::xaml::Microsoft::UI::Xaml::UIElement& element);

}  // namespace yat::xaml
