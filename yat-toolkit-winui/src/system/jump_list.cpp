// The taskbar's jump list: one task per launcher shortcut, each opening the
// application at its route's URL.
#include <string_view>

#include "yat/core/documents/documents.hpp"
#include "yat/core/shortcuts/shortcuts.hpp"
#include "yat/spec/app_paths.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/styles/encodings.hpp"
#include "yat/winui/system/system_operations.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {

namespace {

// Marks a menu item as a launcher shortcut; the rest of its element id is the route.
constexpr std::string_view shortcut_prefix = "\tshortcut:";

}  // namespace

// Lists the given items first, then the registered entries that are shortcuts. Titles and URLs go
// through shortcut_line, so neither can break the line format.
std::string jump_list_lines(const std::vector<core::LauncherShortcutItem>& items,
                            const std::vector<spec::MenuEntry>& registered) {
    std::string lines;
    auto add_line = [&lines](std::string_view title, std::string_view url) {
        // Each line holds at least its tab, so the list is empty only before the first line.
        if (!lines.empty()) lines += '\n';
        lines += shortcut_line(title, url);
    };
    for (const core::LauncherShortcutItem& item : items) add_line(item.title, item.arguments);
    for (const spec::MenuEntry& entry : registered) {
        const auto* item = std::get_if<spec::MenuItem>(&entry.value);
        // Entries of other kinds, and items without a marked id, are passed over.
        if (!item || !item->element_id || !item->element_id->starts_with(shortcut_prefix)) continue;
        // An id of "\tshortcut:" followed by "inbox" gives the URL for "inbox".
        add_line(item->title, core::app_url(std::string_view(*item->element_id).substr(shortcut_prefix.size())));
    }
    return lines;
}

void winui_install_launcher_shortcuts(const std::vector<core::LauncherShortcutItem>& items) {
    const ShimText id = to_c_string(spec::app_id());
    const ShimText lines = to_c_string(jump_list_lines(items, core::launcher_shortcut_entries()));
    yat_xaml_set_jump_list(id.c_str(), lines.c_str());
}

}  // namespace yat::winui
