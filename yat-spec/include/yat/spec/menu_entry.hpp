// The menu model: entries of menus, menu bars and toolbar drop-downs.
//
// Items carry no callbacks, only a `MenuActionId` under which the core's menu
// module registered a handler; the native side reports that number back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace yat::spec {

// 0 means no action and is never issued.
using MenuActionId = std::uint64_t;

struct KeyEquivalent {
    std::string key;  // a character such as "," or a key name
    bool command = false;  // the platform's primary shortcut modifier
    bool shift = false;
    bool alt = false;
    bool control = false;
    friend bool operator==(const KeyEquivalent&, const KeyEquivalent&) = default;
};

// A built-in symbol (a `SymbolIcon` index) or a named image.
struct MenuImage {
    std::variant<std::uint8_t, std::string> value;

    static MenuImage symbol(std::uint8_t index) { return MenuImage{index}; }
    static MenuImage named(std::string name) { return MenuImage{std::move(name)}; }
    friend bool operator==(const MenuImage&, const MenuImage&) = default;
};

enum class MenuRole : std::uint8_t {
    Cut = 0,
    Copy,
    Paste,
    SelectAll,
    Undo,
    Redo,
    Delete,
    About,
    Quit,
    Preferences,
    Minimize,
    Close,
    FullScreen,
    NewWindow,
    CheckForUpdates,
};

enum class StandardMenu : std::uint8_t { File = 0, Edit, View, Untitled, Window, Help };

struct MenuEntry;

struct MenuItem {
    std::string title{};  // empty: the role's standard label
    std::optional<std::string> element_id{};
    std::optional<KeyEquivalent> key_equivalent{};
    std::optional<MenuImage> image{};
    MenuActionId action = 0;
    bool enabled = true;
    std::optional<bool> check_state{};  // none: not a check item
    std::optional<MenuRole> role{};
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct MenuSubmenu {
    std::string title;
    std::vector<MenuEntry> children;
    // Marks the application's version of a standard menu.
    std::optional<StandardMenu> standard;
    // Whether the submenu can be opened; its children keep their own flags.
    bool enabled = true;
    friend bool operator==(const MenuSubmenu&, const MenuSubmenu&);
};

struct MenuSeparator {
    friend bool operator==(MenuSeparator, MenuSeparator) = default;
};

struct MenuEntry {
    std::variant<MenuItem, MenuSubmenu, MenuSeparator> value;
    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

inline bool operator==(const MenuSubmenu& a, const MenuSubmenu& b) {
    return a.title == b.title && a.children == b.children && a.standard == b.standard && a.enabled == b.enabled;
}

}  // namespace yat::spec
