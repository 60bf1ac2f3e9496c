// The backend's answers about the platform and its application-wide services:
// capabilities, system settings, fonts, the taskbar badge and progress, the
// jump list, presentations (dialogs and pickers) and sharing a link.
//
// Each is a thin translation from the core's values into shim calls; the
// backend's rows call them. UI thread only, like every backend operation.
// The trap: a presentation answers later, through the present handler the
// backend registers at start, never from `winui_present` itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "yat/core/tree/capability.hpp"
#include "yat/core/tree/tree_types.hpp"
#include "yat/spec/menu_entry.hpp"
#include "yat/spec/present_spec.hpp"

namespace yat::winui {

// 0 supported, 1 partial, 2 unsupported; any code without a row is unsupported.
core::SupportLevel winui_supports(core::Cap cap);
// The system's text scale; 1 when the platform reports nothing usable.
double winui_text_scale();
// The core's 0 light, 1 dark, 2 follow the system; then every themed style follows.
void winui_set_appearance(std::uint8_t mode);
// 0 none, 1 count, 2 text (not shown on this platform), 3 dot.
void winui_set_badge(std::uint8_t kind, std::uint32_t count);
// 0 none, 1 indeterminate, 2 normal, 3 paused, 4 error; the fraction counts for 2-4.
void winui_set_taskbar_progress(std::uint8_t state, double fraction);
// The installed families' names, in the platform's order.
std::vector<std::string> winui_font_families();
// The text's ink and layout boxes, baseline and cap height in `font`; none
// when the shim measures nothing (no positive size, an unusable weight).
std::optional<core::TextMetrics> winui_measure_text(std::string_view text, const core::FontDescription& font);
// Shows the items in the notification area and removes every other one there.
void winui_set_status_items(const std::vector<core::StatusItem>& items);

// Shows the request in (or for) `owner`; the answer comes later under `presentation`.
void winui_present(std::uint64_t presentation, const spec::PresentSpec& request, void* owner);
void winui_dismiss_presented(std::uint64_t presentation);

}  // namespace yat::winui

namespace yat::winui {

// The jump list's lines, "title<TAB>URL" each: the given shortcuts, then those
// registered with the core (their element id is "\tshortcut:" and the route).
std::string jump_list_lines(const std::vector<core::LauncherShortcutItem>& items,
                            const std::vector<spec::MenuEntry>& registered);
// Publishes the lines under the application's id.
void winui_install_launcher_shortcuts(const std::vector<core::LauncherShortcutItem>& items);

}  // namespace yat::winui

namespace yat::winui {

// Offers `link` to the share sheet of the active window, titled `title` (the
// link itself when empty). False when nothing could be offered: no active
// window, a link that is no absolute URL, or a platform step refused.
bool winui_share_link(std::string_view link, std::string_view title);

}  // namespace yat::winui
