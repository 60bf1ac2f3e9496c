// The application menu bar, kept current while its description changes.
//
// `install_app_menu` makes an effect in a scope of its own under the root scope, so
// the bar outlives the view that installed it; installing again through the same
// slot replaces it, and `withdraw_app_menu` ends it. The effect re-runs when the
// description's closure reads a changed signal and when the locale changes (role
// titles are translated again). Each run converts under a fresh scope: the bar's
// actions live exactly as long as the bar that shows them, and a replaced or
// withdrawn bar releases them. A conversion equal to the installed one (only
// possible when no item has an action of its own) installs nothing.
//
//     install_app_menu(app_menu_slot(), MenuSource(std::vector{MenuItemSpec::submenu("Edit", edit_items())}));
//
// UI thread only.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "yat/base/keys.hpp"
#include "yat/pieces/menus/menu_item.hpp"

namespace yat::pieces {

// Where the installed bar's scope is kept between installations.
struct AppMenuSlot {
    std::optional<ScopeKey> scope;
};

// This thread's slot.
AppMenuSlot& app_menu_slot();

using MenuInstaller = std::function<void(std::vector<MenuEntry>)>;

// `installer` defaults to the core's menu bar.
void install_app_menu(AppMenuSlot& slot, MenuSource source, MenuInstaller installer = {});
// Ends the installed bar's effect and releases its actions; the native bar keeps
// what it shows.
void withdraw_app_menu(AppMenuSlot& slot);

}  // namespace yat::pieces
