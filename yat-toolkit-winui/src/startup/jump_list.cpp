// The taskbar jump list: the shortcuts a request names, then those registered
// with the core, one "title<TAB>url" line each, published under the app id.
#include "yat/winui/startup/start_backend.hpp"

#include <string_view>

#include "yat/core/shortcuts/shortcuts.hpp"
#include "yat/spec/app_paths.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/styles/encodings.hpp"

namespace yat::winui {

namespace {

// The element id the core gives each registered shortcut's item, before its route.
constexpr std::string_view shortcut_id_prefix = "\tshortcut:";

}  // namespace

std::string jump_list_lines(const std::vector<core::LauncherShortcutItem>& items) {
    std::string lines;
    auto add = [&](std::string_view title, std::string_view url) {
        if (!lines.empty()) lines += '\n';
        lines += shortcut_line(title, url);
    };
    for (const core::LauncherShortcutItem& item : items) add(item.title, item.arguments);
    // A route is what the URL intake takes: the task's URL is the route itself.
    for (const spec::MenuEntry& entry : core::launcher_shortcut_entries()) {
        const auto* item = std::get_if<spec::MenuItem>(&entry.value);
        if (item == nullptr || !item->element_id || !item->element_id->starts_with(shortcut_id_prefix)) continue;
        add(item->title, std::string_view(*item->element_id).substr(shortcut_id_prefix.size()));
    }
    return lines;
}

void publish_jump_list(const std::vector<core::LauncherShortcutItem>& items) {
    const ShimText id = to_c_string(spec::app_id());
    const ShimText lines = to_c_string(jump_list_lines(items));
    yat_xaml_set_jump_list(id.c_str(), lines.c_str());
}

}  // namespace yat::winui
