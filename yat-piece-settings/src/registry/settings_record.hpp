// The settings' per-thread record: the current state, the named pages, the
// preferences install flag and locale, and the window's entry points.
//
// Created on first use, destroyed with the thread. The state and the page map are
// behind borrow flags: a reader clones what it needs and lets go before calling a
// closure, so closures may reach the record again.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "yat/base/guarded.hpp"
#include "yat/base/text_map.hpp"
#include "yat/piece_settings/settings_pages.hpp"
#include "yat/piece_settings/settings_registry.hpp"
#include "yat/piece_settings/window_entries.hpp"

namespace yat::piece_settings::detail {

struct SettingsRecord {
    Guarded<std::shared_ptr<SettingsState>> current;
    Guarded<TextMap<PageBuilder>> named_pages;
    bool preferences_installed = false;
    std::optional<std::string> install_locale;
    std::shared_ptr<const SettingsWindowEntries> entries;
    NativeRowRenderer native_rows;  // empty: every row is built portably
    // What the last build registered with the core: the core keeps a registration
    // until it is replaced or dropped, and only these are the settings' to drop.
    bool preferences_registered = false;
    bool about_registered = false;
};

SettingsRecord& settings_record();

inline constexpr const char* settings_log = "yat_piece_settings";

// Logs that the entry point `name` is missing: what needed it opens nothing.
void log_missing_entry(std::string_view name);

// The entry point `member` of this thread's table, or an empty one after the
// missing entry's error line.
template <class Entry>
Entry window_entry(Entry SettingsWindowEntries::*member, std::string_view name) {
    if (const auto entries = settings_window_entries(); entries && (*entries).*member) return (*entries).*member;
    log_missing_entry(name);
    return {};
}

}  // namespace yat::piece_settings::detail
