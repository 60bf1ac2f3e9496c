// Launcher shortcuts: the entry points the operating system's launcher offers for
// the application (the taskbar jump list, a launcher menu), each a route inside the
// application and a title.
//
// They come from two places: the link-time table `LAUNCHER_SHORTCUTS` (the static
// lists of the libraries, titles given as message ids; empty in this program) and
// the thread's run-time list (titles given as text). Each route is bound to one menu
// action for the life of the thread, on first use from either source; performing it
// hands the route to the URL intake, which ignores an empty one.
//
// UI thread only. The launcher menu is installed once at launch, so it shows the
// shortcuts known at that moment.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "yat/spec/menu_entry.hpp"

namespace yat::core {

// One link-time shortcut.
struct LauncherShortcut {
    std::string_view route;      // handed unchanged to the URL intake
    std::string_view title_key;  // the message id of its title
    friend bool operator==(const LauncherShortcut&, const LauncherShortcut&) = default;
};

// A library's static list, and the link-time table: one list per contributing
// library, in link order.
using LauncherShortcutList = std::span<const LauncherShortcut>;
inline constexpr std::span<const LauncherShortcutList> LAUNCHER_SHORTCUTS{};

// (route, title text) pairs added at run time.
using RuntimeShortcut = std::pair<std::string, std::string>;

// The lists of a table, concatenated in table order.
std::vector<LauncherShortcut> concat_shortcut_lists(std::span<const LauncherShortcutList> table);
// `LAUNCHER_SHORTCUTS` concatenated; the backend publishes these as launcher tasks.
std::vector<LauncherShortcut> link_time_shortcuts();

// Appends a shortcut to the run-time list; it is listed before the link-time ones.
void add_launcher_shortcut(std::string route, std::string title);

// The action bound to the route (byte for byte), bound on first use.
spec::MenuActionId shortcut_action(std::string_view route);

// One Item per shortcut: the run-time ones with their titles unchanged, then the
// link-time ones with their titles translated; element id "\tshortcut:" and the route.
std::vector<spec::MenuEntry> launcher_shortcut_items(std::span<const RuntimeShortcut> runtime,
                                                     std::span<const LauncherShortcut> link_time);
// The items of the thread's run-time list and the link-time table; the launch puts
// them first in the launcher menu.
std::vector<spec::MenuEntry> launcher_shortcut_entries();

}  // namespace yat::core
