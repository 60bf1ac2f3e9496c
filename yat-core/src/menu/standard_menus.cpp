/*
 * Supplies the labels of menu roles and arranges a menu bar in its standard order.
 * compose_menu_bar() separates submenus marked with a standard kind from all other entries. For
 * each kind the style calls for, it takes a marked submenu, else one whose title matches, else a
 * default if there is one. Taking an entry removes it from its list, so nothing appears twice and
 * what is left can be appended.
 */
#include <algorithm>
#include <array>
#include <optional>

#include "yat/core/menu/menu.hpp"
#include "yat/core/run/run.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/localization/translate.hpp"

namespace yat::core {

using spec::MenuItem;
using spec::MenuSeparator;
using spec::MenuSubmenu;

std::string_view menu_role_label_key(MenuRole role) noexcept {
    // The role's numeric value is the index, so the keys must keep the order of the enum. A role
    // past the end gives an empty key.
    static constexpr std::array<std::string_view, 15> keys = {
        "yat_cut",    "yat_copy",        "yat_paste", "yat_select_all", "yat_undo",
        "yat_redo",   "yat_delete",      "yat_about", "yat_quit",       "yat_preferences",
        "yat_minimize", "yat_close",     "yat_fullscreen", "yat_new_window", "yat_check_for_updates"};
    const auto index = static_cast<std::size_t>(role);
    return index < keys.size() ? keys[index] : std::string_view{};
}

std::string menu_role_shown_label(MenuRole role) {
    if (role == MenuRole::Preferences) {
        const auto backend = backend_name();
        // Only the qt and gtk backends show the preferences label; others, and a missing backend
        // name, show the settings label.
        const bool preferences_word = backend && (*backend == "qt" || *backend == "gtk");
        if (!preferences_word) return localization::translate("yat_settings");
    }
    return localization::translate(menu_role_label_key(role));
}

namespace {

// A kind without a key cannot be matched by title and can be placed only by its mark.
std::optional<std::string_view> title_key(StandardMenu kind) {
    switch (kind) {
    case StandardMenu::File: return "yat_file";
    case StandardMenu::Edit: return "yat_edit";
    case StandardMenu::View: return "yat_view";
    case StandardMenu::Window: return "yat_window";
    case StandardMenu::Help: return "yat_help";
    default: return std::nullopt;  // Untitled
    }
}

MenuEntry role_item(MenuRole role, MenuActionId action = 0) {
    MenuItem item;
    item.role = role;
    item.action = action;
    return {std::move(item)};
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

// Makes titles comparable: " &File " becomes "file". Only A to Z are lowered, so other letters
// must match exactly.
std::string normalize_menu_title(std::string_view title) {
    std::string text;
    for (char c : title)
        if (c != '&') text += c;
    auto first = std::find_if_not(text.begin(), text.end(), is_space);
    auto last = std::find_if_not(text.rbegin(), text.rend(), is_space).base();
    // For a title of blanks only, first is the end and last the beginning, so this test yields an
    // empty string instead of building one from a reversed range.
    std::string trimmed = first < last ? std::string(first, last) : std::string();
    for (auto& c : trimmed)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return trimmed;
}

bool menu_titles_match(std::string_view a, std::string_view b) {
    return normalize_menu_title(a) == normalize_menu_title(b);
}

// Kinds with no menu are left out. They are asked for in the given order, which matters when the
// callback uses up entries, as in compose_menu_bar().
std::vector<MenuEntry> standard_menus_for_kinds(std::span<const StandardMenu> kinds,
                                                const std::function<std::optional<MenuEntry>(StandardMenu)>& standard_menu) {
    std::vector<MenuEntry> menus;
    for (StandardMenu kind : kinds)
        if (auto menu = standard_menu(kind)) menus.push_back(std::move(*menu));
    return menus;
}

std::optional<MenuEntry> default_standard_menu(StandardMenu kind, MenuBarStyle style) {
    std::vector<MenuEntry> children;
    switch (kind) {
    case StandardMenu::Edit:
        children = {role_item(MenuRole::Undo),   role_item(MenuRole::Redo), {MenuSeparator{}},
                    role_item(MenuRole::Cut),    role_item(MenuRole::Copy), role_item(MenuRole::Paste),
                    role_item(MenuRole::Delete), role_item(MenuRole::SelectAll)};
        break;
    case StandardMenu::View: children = {role_item(MenuRole::FullScreen, full_screen_action())}; break;
    case StandardMenu::Help:
        // With Style0 the default Help menu is returned without children. Other styles get About
        // in every case, but the updates item only when its action id is not 0.
        if (style != MenuBarStyle::Style0) {
            children.push_back(role_item(MenuRole::About, about_action_id()));
            if (const MenuActionId updates = check_for_updates_action_id(); updates != 0)
                children.push_back(role_item(MenuRole::CheckForUpdates, updates));
        }
        break;
    default: return std::nullopt;  // File, Untitled and Window have no default
    }
    // The key is present here, because the kinds that reach this line, Edit, View and Help, all
    // have one.
    return MenuEntry{MenuSubmenu{localization::translate(*title_key(kind)), std::move(children), std::nullopt}};
}

std::vector<MenuEntry> compose_menu_bar(MenuBarStyle style, std::vector<MenuEntry> entries) {
    std::vector<MenuEntry> marked;
    std::vector<MenuEntry> others;
    // Both lists keep the order of the input. Items and separators at the top level go to the
    // unmarked list.
    for (auto& entry : entries) {
        auto* sub = std::get_if<MenuSubmenu>(&entry.value);
        (sub && sub->standard ? marked : others).push_back(std::move(entry));
    }
    auto standard_menu = [&](StandardMenu kind) -> std::optional<MenuEntry> {
        // Takes the first submenu marked with this kind. A second one with the same mark stays in
        // the list and ends up last on the bar.
        for (auto it = marked.begin(); it != marked.end(); ++it) {
            if (std::get<MenuSubmenu>(it->value).standard == kind) {
                MenuEntry taken = std::move(*it);
                marked.erase(it);
                return taken;
            }
        }
        if (auto key = title_key(kind)) {
            const std::string title = localization::translate(*key);
            // An unmarked submenu titled "&Edit" takes the place of the default Edit menu when the
            // translated title is "Edit".
            for (auto it = others.begin(); it != others.end(); ++it) {
                auto* sub = std::get_if<MenuSubmenu>(&it->value);
                if (sub && menu_titles_match(sub->title, title)) {
                    MenuEntry taken = std::move(*it);
                    others.erase(it);
                    return taken;
                }
            }
        }
        return default_standard_menu(kind, style);
    };

    constexpr StandardMenu leading_kinds[] = {StandardMenu::File, StandardMenu::Edit, StandardMenu::View};
    std::vector<MenuEntry> leading = standard_menus_for_kinds(leading_kinds, standard_menu);
    std::vector<StandardMenu> trailing_kinds;
    switch (style) {
    case MenuBarStyle::Style0: trailing_kinds = {StandardMenu::Window, StandardMenu::Help}; break;
    // Untitled has neither a title key nor a default, so it appears only if the application marked
    // a submenu with it.
    case MenuBarStyle::Style2: trailing_kinds = {StandardMenu::Untitled, StandardMenu::Help}; break;
    default: trailing_kinds = {StandardMenu::Help}; break;
    }
    std::vector<MenuEntry> trailing = standard_menus_for_kinds(trailing_kinds, standard_menu);

    std::vector<MenuEntry> bar = std::move(leading);
    // Both standard groups must be taken before this step, or their entries would still be among
    // the others. With English titles, Style0 and the entries marked Help, Tools and File, the bar
    // is File, default Edit, default View, Tools, Help; Window has no default and is left out.
    for (auto* part : {&others, &trailing, &marked})
        bar.insert(bar.end(), std::make_move_iterator(part->begin()), std::make_move_iterator(part->end()));
    return bar;
}

}  // namespace yat::core
