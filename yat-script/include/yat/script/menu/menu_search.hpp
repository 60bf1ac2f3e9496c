// Finding the menu items an automation step names, in the menu bar or in the
// context menu an element would show.
//
// A step names an item by element id, or by title or standard command id
// ("yat_quit": the role's label key, whatever the localized title), optionally
// narrowed by the submenus right above it. Every comparison is exact bytes: no
// case folding, no trimming, no isolation marks removed. Pure; any thread.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "yat/spec/menu_entry.hpp"

namespace yat::script {

struct MenuMatch {
    spec::MenuActionId action = 0;  // 0 when the item runs no action
    bool enabled = true;
    std::vector<std::string> path;  // the titles of the submenus above it, outermost first
    bool operator==(const MenuMatch&) const = default;
};

// One submenu title a path names, in two accepted forms (as written and localized).
using PathSegment = std::pair<std::string, std::string>;

struct MenuQuery {
    std::string_view title{};                    // an empty title matches nothing
    std::optional<std::string_view> command_id{};  // a standard command's id
    std::optional<std::string_view> element_id{};  // when set, title and command id are not looked at
    std::span<const PathSegment> path{};           // the innermost submenus above the item, in order
};

// Every matching item, depth first in model order; submenus are searched whether
// enabled or not.
std::vector<MenuMatch> find_menu_items(std::span<const spec::MenuEntry> entries, const MenuQuery& query);

}  // namespace yat::script
