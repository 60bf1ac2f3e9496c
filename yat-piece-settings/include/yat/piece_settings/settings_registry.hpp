// The settings registry: the one settings state of the UI thread, built from the
// application's `SettingsBuilder` and the settings providers that the program's
// libraries contribute.
//
// `SettingsBuilder::build` asks every provider that takes part for one group,
// merges those groups after the application's own (a repeated id is left out with
// an error line), sorts them by `order` keeping equal orders as listed, decides
// the layout, makes the state current on this thread and registers the
// preferences window, the About window and the route hosts with the core. A second
// build replaces the current state and leaves exactly its own windows registered
// (a window the first registered and the second does not is unregistered); the
// route hosts of the first stay registered, holding the old state.
//
// The linked providers are process-wide, gathered once at start-up from each
// library's table in the program's library order; tests swap them.
//
// The one trap: build takes the current-state cell exclusively, so it must not
// run from a group's title or visibility closure. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "yat/piece_settings/settings_model.hpp"

namespace yat::piece_settings {

// A library's contribution to the settings window: one group per build.
struct SettingsProvider {
    std::string_view id;  // what `disabled_providers` names
    bool (*enabled)() = nullptr;  // asked once per build, unless the id is disabled
    SettingsGroup (*group)() = nullptr;
    void (*install)() = nullptr;  // optional; called once per build before `group`
    std::int32_t order = 0;       // replaces the order the group function set
};

struct SettingsState {
    std::vector<SettingsGroup> groups;  // merged and sorted, not materialised
    std::optional<SettingsAbout> about;
    TextSource title;
    reactive::Signal<std::string> selected_group;  // the split layout's selection
    reactive::Signal<PageStack> page_stack;        // the stack layout's pages
    bool compact = false;                          // the stack layout
    // Set once by the application when it shows the settings in its own window.
    bool embedded = false;

    // The first group with this id whose `available` closure is absent or true.
    const SettingsGroup* find_available_group(std::string_view id) const;
};

// ---- Linked providers ---------------------------------------------------------------------

// One library's providers, in its order.
using SettingsProviderTable = std::span<const SettingsProvider* const>;

// Replaces the process's linked providers with the tables' entries, in table
// order, and gives back the previous list.
std::vector<const SettingsProvider*> register_settings_provider_tables(std::span<const SettingsProviderTable> tables);
std::vector<const SettingsProvider*> linked_settings_providers();

// ---- Current state ------------------------------------------------------------------------

// This thread's state; none before the first build.
std::shared_ptr<SettingsState> current_settings_state();

// ---- Questions the window asks ------------------------------------------------------------

// The title of a stack page: the localized "yat_about" for the About page (none),
// the name after "page:", the title of the visible group with that id, else the
// text itself.
std::string settings_page_title(const std::optional<std::string>& page);
// The builder of the page registered under the name; none when there is none.
PageBuilder find_settings_page(std::string_view name);
// Registers (or replaces) a named page's builder on this thread.
void register_settings_page(std::string name, PageBuilder builder);
// True when the state uses the stack layout and the host has no application menu:
// the application must show the settings in its own window.
bool needs_in_app_settings(const SettingsState& state);
// "Preferences" on the backends named "qt" and "gtk", "Settings" elsewhere, in the
// current locale (read tracked).
std::string default_settings_title();

}  // namespace yat::piece_settings
