// An entry of a menu: an item, a submenu or a separator.
//
// Menus hand these to the tree (menu bar, context menus), which registers the
// static names of the items' element ids before passing them to the toolkit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace yat::core {

struct MenuItem {
    std::string title;
    std::optional<std::string> element_id;
    std::string key_equivalent;
    std::uint8_t state = 0;
    std::uint8_t role = 0;
    std::optional<std::string> image;
    std::uint64_t action = 0;  // menu action id; 0 = none
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct MenuEntry;

struct Submenu {
    std::string title;
    std::vector<MenuEntry> children;
    bool enabled = true;
    friend bool operator==(const Submenu&, const Submenu&);
};

struct MenuSeparator {
    friend bool operator==(const MenuSeparator&, const MenuSeparator&) = default;
};

struct MenuEntry {
    std::variant<MenuItem, Submenu, MenuSeparator> value;
    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

inline bool operator==(const Submenu& a, const Submenu& b) {
    return a.title == b.title && a.children == b.children && a.enabled == b.enabled;
}

}  // namespace yat::core
