// The settings window's entry points that the registry's windows and route hosts
// call: the split and stack layouts, the About content, opening the settings
// window and opening it at a group.
//
// The registry registers its windows and hosts before any of them is needed, and
// the window's pages sit above the registry, so the registry keeps a table of the
// entry points per thread that the settings window fills by one explicit call at
// start-up (tests fill it with recorders). Registering needs no entry; a route
// that needs a missing one logs an error and opens nothing, and a window the core
// opens without one shows an empty page after the same error line.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "yat/core/piece/piece.hpp"
#include "yat/localization_ui/localized_text.hpp"

namespace yat::piece_settings {

struct SettingsState;

// What the About window's content closure holds.
struct AboutContent {
    localization::LocalizedText title;  // "yat_about_app" with its "app", unresolved
    std::shared_ptr<SettingsState> state;
    bool framed = false;  // the host shows no further windows: a frame with a done item
};

struct SettingsWindowEntries {
    // The preferences window's content in the split layout.
    std::function<core::BoxedPiece(const std::shared_ptr<SettingsState>&)> split_view;
    // The stack layout's root page; `presented` in a window of its own.
    std::function<core::BoxedPiece(const std::shared_ptr<SettingsState>&, bool presented)> root_page;
    std::function<core::BoxedPiece(const AboutContent&)> about_content;
    // Opens the stack layout in the "yat.preferences" window.
    std::function<void(const std::shared_ptr<SettingsState>&)> open_settings_window;
    // Opens the settings at the group named by the route's first segment.
    std::function<bool(const std::string& route)> open_at;
};

// Replaces this thread's entry points.
void install_settings_window_entries(SettingsWindowEntries entries);
// This thread's entry points; none when none were installed.
std::shared_ptr<const SettingsWindowEntries> settings_window_entries();

}  // namespace yat::piece_settings
