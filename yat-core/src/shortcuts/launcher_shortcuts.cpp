/*
 * Builds the launcher's menu entries from the shortcuts added at run time, followed by those of
 * the link-time table. Each entry's action opens its route, and action ids are remembered by
 * route, so building the entries again reuses them instead of registering new actions.
 */
#include "yat/core/shortcuts/shortcuts.hpp"

#include <algorithm>

#include "shortcuts/shortcut_group.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/urls/open_urls.hpp"
#include "yat/localization/translate.hpp"

namespace yat::core {

namespace {

constexpr std::string_view shortcut_id_prefix = "\tshortcut:";

spec::MenuEntry shortcut_item(std::string title, std::string_view route) {
    spec::MenuItem item;
    item.title = std::move(title);
    // The id depends on the route alone, so "/new" gives "\tshortcut:/new" whatever the title is.
    item.element_id = std::string(shortcut_id_prefix) + std::string(route);
    item.action = shortcut_action(route);
    return spec::MenuEntry{std::move(item)};
}

}  // namespace

std::vector<LauncherShortcut> concat_shortcut_lists(std::span<const LauncherShortcutList> table) {
    std::vector<LauncherShortcut> all;
    for (LauncherShortcutList list : table) all.insert(all.end(), list.begin(), list.end());
    return all;
}

std::vector<LauncherShortcut> link_time_shortcuts() { return concat_shortcut_lists(LAUNCHER_SHORTCUTS); }

void add_launcher_shortcut(std::string route, std::string title) {
    // Appends without a duplicate check and does not rebuild the menu; the shortcut appears in
    // entries built afterwards.
    shortcut_group().launcher_shortcuts.write()->emplace_back(std::move(route), std::move(title));
}

spec::MenuActionId shortcut_action(std::string_view route) {
    {
        // This read borrow ends with the block, so neither the registration nor the write borrow
        // below meets it.
        auto actions = shortcut_group().shortcut_actions.read();
        auto found = std::ranges::find_if(*actions, [&](const auto& entry) { return entry.first == route; });
        if (found != actions->end()) return found->second;
    }
    // The action keeps its own copy of the route, because the view may not outlive this call.
    const spec::MenuActionId id = register_menu_action([route = std::string(route)] { post_open_url(route); });
    shortcut_group().shortcut_actions.write()->emplace_back(std::string(route), id);
    return id;
}

std::vector<spec::MenuEntry> launcher_shortcut_items(std::span<const RuntimeShortcut> runtime,
                                                     std::span<const LauncherShortcut> link_time) {
    std::vector<spec::MenuEntry> entries;
    entries.reserve(runtime.size() + link_time.size());
    // The pair holds the route first, while shortcut_item takes the title first. Run-time titles
    // are used as given; link-time titles are keys, translated when the entries are built.
    for (const auto& [route, title] : runtime) entries.push_back(shortcut_item(title, route));
    for (const LauncherShortcut& shortcut : link_time)
        entries.push_back(shortcut_item(localization::translate(shortcut.title_key), shortcut.route));
    return entries;
}

std::vector<spec::MenuEntry> launcher_shortcut_entries() {
    // A copy: binding an action must not meet the list borrowed.
    const std::vector<RuntimeShortcut> runtime = *shortcut_group().launcher_shortcuts.read();
    return launcher_shortcut_items(runtime, link_time_shortcuts());
}

}  // namespace yat::core
