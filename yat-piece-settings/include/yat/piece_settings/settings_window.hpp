// Opening the settings window and laying out its pages.
//
// The window comes in two layouts (the registry decides which): the split layout,
// the groups in a sidebar beside the selected group's page, in its own
// "yat.preferences" window; and the stack layout, a root list (about card, group
// rows or one group's sections inline) from which group pages, the About page and
// named pages are pushed, shown as a page of the main window (route "settings")
// or, when no navigation host takes that, in its own "yat.preferences" window
// with a Done button. A reopened window starts at the root; an open one keeps its
// page stack. `install_settings_window` hands these entry points to the registry.
//
//     install_settings_window();
//     auto state = std::move(builder).build();
//     show_settings_group("general/more");
//
// UI thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "yat/core/piece/piece.hpp"
#include "yat/piece_settings/settings_pages.hpp"
#include "yat/piece_settings/window_entries.hpp"

namespace yat::piece_settings {

// Fills this thread's entry table with the functions below.
void install_settings_window();

// Opens the settings window or page; false (with a warning) before a build.
bool open();
// Opens the settings at the group (or "about") named by the path's first segment;
// false when no available group has that id.
bool show_settings_group(std::string_view path);
// Opens the stack layout in the "yat.preferences" window.
void open_settings_window(const State& state);
// Shows a named page: pushed in the stack layout, in a window of its own in the
// split layout. A later builder under the same name replaces the earlier one.
void open_settings_page(const State& state, const std::string& name, PageBuilder builder);

// The page for one entry of the page stack: no text the About page, "page:" and a
// name a named page, else the available group with that id; empty otherwise.
core::BoxedPiece page_for_path_entry(const State& state, const std::optional<std::string>& entry);
// The split layout: the available groups in a sidebar beside the selected one's
// page; one group is its page alone, none an empty page.
core::BoxedPiece settings_split_view(const State& state);
// The stack layout over the page stack; `with_done` in its own window, with a Done
// button that closes it.
core::BoxedPiece settings_root_page(const State& state, bool with_done);
// The About window's content: the About page, framed in a page stack with a done
// item where the host shows no further windows. That stack is the window's own:
// what is pushed onto it shows as `page_for_path_entry` does, and the rows of its
// pages push onto it too.
core::BoxedPiece settings_about_content(const AboutContent& content);

// The stack layout's root list: about card, own-card groups, then the other
// groups' rows (or the one group's sections inline), padded 16 in a scroll.
core::BoxedPiece settings_root_list(const State& state);

}  // namespace yat::piece_settings
