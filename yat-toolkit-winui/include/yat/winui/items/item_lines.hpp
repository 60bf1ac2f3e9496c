// Toolbar items and menus as the shim reads them: text, one line per item,
// fields separated by tabs, every line (the last too) ended by a line feed.
//
// A menu line has nine fields ("A" action item, "R" standard-role item) or
// seven ("S" submenu start, "E" submenu end, "-" separator); a toolbar line has
// fifteen, followed for a menu button by its menu lines and for a segmented
// group by one "g" line per segment, each list closed by the end line "X\t".
// The format has no escapes: free texts (ids, titles, labels, search texts)
// are written with every tab and line feed turned into a space, so a text can
// never shift a later field; vector icon text keeps its breaks as 0x1F (line
// feed) and 0x1E (tab). Stateless apart from the asset lookups of named images.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "yat/spec/menu_entry.hpp"
#include "yat/spec/toolbar.hpp"

namespace yat::winui {

// Appends the menu lines of `entries` to `out`, recursing into submenus.
void write_menu_lines(const std::vector<spec::MenuEntry>& entries, std::string& out);
// The toolbar lines of `items`, in order, each followed by its trailing lines.
std::string write_toolbar_lines(const std::vector<spec::ToolbarItem>& items);

// A shortcut as the shim takes it: a Windows virtual-key code (0 for none) and
// a mask of 1 Ctrl, 2 Shift, 4 Alt.
struct MenuAccelerator {
    std::int32_t virtual_key = 0;
    std::int32_t modifiers = 0;
    friend bool operator==(const MenuAccelerator&, const MenuAccelerator&) = default;
};
// The key code of a key equivalent's key text; 0 when it names no key.
std::int32_t virtual_key_of(std::string_view key);
// An item's shortcut: its key equivalent's, else its role's standard one.
MenuAccelerator menu_accelerator(const spec::MenuItem& item);
// The title a role item shows when its own title is empty.
std::string_view standard_title(spec::MenuRole role);

// A free text made safe for one field: tabs and line feeds become spaces.
std::string clean_field(std::string_view text);

}  // namespace yat::winui
