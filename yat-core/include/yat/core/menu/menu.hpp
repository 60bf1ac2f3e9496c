// Menus and menu actions.
//
// Menus are trees of `MenuEntry` values (yat-spec); items carry no callbacks but a
// `MenuActionId` under which a handler was registered here. The native side (menu
// bar, context menus, toolbar items, launcher shortcuts) only ever reports such a
// number back, and `perform_menu_action` runs its handler. Menu actions, toolbar
// handlers and toolbar keys draw their ids from one counter per thread, so they
// never collide; 0 is never issued.
//
// UI thread only. Handlers run with no menu state borrowed, so a handler may
// register actions or install a new menu bar.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "yat/spec/menu_entry.hpp"

namespace yat::core {

using spec::MenuActionId;
using spec::MenuEntry;
using spec::MenuRole;
using spec::StandardMenu;

// ---- Actions --------------------------------------------------------------------------

// The next id of the thread's one counter (menu actions, toolbar handlers and keys).
MenuActionId next_action_id();
MenuActionId register_menu_action(std::function<void()> handler);
// As `register_menu_action`; the handler goes when the current owner scope is
// disposed.
MenuActionId register_owned_menu_action(std::function<void()> handler);
void unregister_menu_actions(std::span<const MenuActionId> ids);
// Runs the action behind an id reported by the native side or by automation,
// inside a reactive batch; an id without a handler logs a warning.
void perform_menu_action(MenuActionId id);

// ---- The menu bar -----------------------------------------------------------------------

// Completes the bar with the registered standard commands, unregisters the actions a
// replaced bar no longer uses and hands the bar to the tree; a bar that differs
// from the installed one only in its action ids is not sent again (its handlers
// move to the ids the native menus hold).
void set_menu_bar(std::vector<MenuEntry> entries);
// Sets the installed bar again, so standard commands registered since are added.
void refresh_menu_bar();
std::vector<MenuEntry> menu_bar_snapshot();
// Hands the launcher menu (the launcher shortcut entries, then the application's)
// to the tree, once at launch.
void install_launcher_menu(std::vector<MenuEntry> shortcut_entries);

// Whether two bars are equal apart from action ids; an action going between 0 and
// non-zero is a change (the native item gains or loses its action).
bool same_menu_ignoring_ids(std::span<const MenuEntry> a, std::span<const MenuEntry> b);

// Appends the static part of every item's element id, depth first.
void collect_menu_element_ids(std::span<const MenuEntry> entries, std::vector<std::string>& out);

// ---- Standard menus ------------------------------------------------------------------------

// The platform's menu-bar conventions (0..3); the WinUI backend composes with 3.
enum class MenuBarStyle : std::uint8_t { Style0 = 0, Style1 = 1, Style2 = 2, Style3 = 3 };

// The complete bar for a style: the application's menus merged with the standard
// File, Edit, View and the style's trailing menus.
std::vector<MenuEntry> compose_menu_bar(MenuBarStyle style, std::vector<MenuEntry> entries);
// The menu `standard_menu` builds for each kind, in order; kinds it builds none for
// are skipped.
std::vector<MenuEntry> standard_menus_for_kinds(std::span<const StandardMenu> kinds,
                                                const std::function<std::optional<MenuEntry>(StandardMenu)>& standard_menu);
// The standard menu the framework supplies for a kind; none for File, Untitled and
// Window.
std::optional<MenuEntry> default_standard_menu(StandardMenu kind, MenuBarStyle style);
// The message key of a role's standard label ("yat_cut" ...).
std::string_view menu_role_label_key(MenuRole role) noexcept;
// The localized label a role item without a title of its own shows; Preferences
// reads "Settings" except on the backends whose platforms say "Preferences".
std::string menu_role_shown_label(MenuRole role);
// "&File " and "File" match: mnemonic markers and outer blanks go, case folds.
std::string normalize_menu_title(std::string_view title);
bool menu_titles_match(std::string_view a, std::string_view b);

// ---- Built-in edit and undo actions -------------------------------------------------------

// Edit command codes: 0 cut, 1 copy, 2 paste, 3 select all.
using EditCommandHandler = std::shared_ptr<const std::function<void(std::uint8_t)>>;

// The thread's one action per command, registered on first request. A code
// above 3 is a programming error.
MenuActionId builtin_action(std::uint8_t edit_command);
MenuActionId builtin_toggle_action(bool redo);
void set_edit_command_handler(EditCommandHandler handler);
void set_undo_handler(EditCommandHandler handler);
void invoke_edit_command(std::uint8_t code);
// Handlers are called outside their cell's borrow, so one may replace itself.
void invoke_undo(bool redo);
// False when no undo handler is installed (automation reports that).
bool try_invoke_undo(bool redo);
// The View menu's Full Screen, the thread's one action registered on first
// request: the main window goes full screen, or back to normal from it, through
// its window state.
MenuActionId full_screen_action();

}  // namespace yat::core
