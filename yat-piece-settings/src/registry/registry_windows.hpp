// The registry's steps after the state exists: its windows and route hosts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "yat/piece_settings/settings_registry.hpp"

namespace yat::piece_settings::detail {

// Keeps, in order, the providers whose id is not disabled and whose `enabled`
// answers true; a disabled provider's `enabled` is not called.
void keep_enabled_providers(std::vector<const SettingsProvider*>& providers, const std::vector<std::string>& disabled);

// Registers "yat.preferences": the split layout at the builder's size, or the
// stack layout's root page where the host has an application menu; nothing else.
// True when it registered the window.
bool register_preferences_window(const std::shared_ptr<SettingsState>& state, spec::WindowSize size, bool app_menu);
// Registers the About window; `framed` where the host shows no further windows.
void register_about_window(const std::shared_ptr<SettingsState>& state, bool framed);
// Unregisters the windows an earlier build registered and this one did not, so
// that each build leaves exactly its own.
void keep_only_this_builds_windows(bool preferences, bool about);
// The hosts that take the routes "settings", "about" and the visible groups' ids.
void register_route_hosts(const std::shared_ptr<SettingsState>& state);

}  // namespace yat::piece_settings::detail
