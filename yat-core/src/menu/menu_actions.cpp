/*
 * Issues menu action ids, registers handlers under them and runs them when a menu fires. Built-in
 * edit, undo and full-screen actions are registered on first request and their ids cached in the
 * command group. The edit and undo actions look up their handler each time they run, so it can be
 * replaced while the ids in the menus stay the same.
 */
#include <algorithm>

#include <fmt/format.h>

#include "menu/menu_group.hpp"
#include "yat/base/log.hpp"
#include "yat/base/panic.hpp"
#include "yat/core/dispatch/dispatch_handoffs.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/menu/menu_registry.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/core/runtime/core_record.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::core {

MenuActionId next_action_id() {
    auto& counter = menu_group().next_menu_action_id;
    if (counter == 0) counter = 1;
    const MenuActionId id = counter;
    // After the largest id, id + 1 wraps to 0 and the counter goes back to 1.
    counter = id + 1 == 0 ? 1 : id + 1;  // 0 is never issued
    return id;
}

MenuActionId register_menu_action(std::function<void()> handler) {
    const MenuActionId id = next_action_id();
    (void)insert_menu_action(id, std::make_shared<const std::function<void()>>(std::move(handler)));
    return id;
}

MenuActionId register_owned_menu_action(std::function<void()> handler) {
    const MenuActionId id = register_menu_action(std::move(handler));
    // Ties the action to the current reactive scope. The cleanup can run after the core record is
    // gone, and then there is no table to remove the id from.
    reactive::on_cleanup([id] {
        if (core_runtime_available()) remove_menu_action(id);
    });
    return id;
}

void unregister_menu_actions(std::span<const MenuActionId> ids) {
    for (auto id : ids) remove_menu_action(id);
}

void perform_menu_action(MenuActionId id) {
    const MenuActionId resolved = handoff::resolve_toolbar_action(id);
    // This is a shared pointer copy and the table is already released, so a handler may remove or
    // replace its own action while it runs.
    MenuActionHandler handler = menu_action_handler(resolved);
    if (!handler) {
        YAT_LOG(warn, "yat_core::menu",
                "menu action {} has no handler — the build that registered it was disposed and whatever is still "
                "wired to it (an app menu, a context menu, a nav-bar action) was not updated. The native side "
                "needs the NEW id.",
                resolved);
        return;
    }
    reactive::batch([&] { (*handler)(); });
}

// ---- Built-in edit and undo actions ---------------------------------------------------------

namespace {

void invoke_handler(Guarded<EditCommandHandler>& cell, std::uint8_t code, bool* installed = nullptr) {
    EditCommandHandler handler = *cell.read();  // released before the call: it may replace itself
    if (installed) *installed = static_cast<bool>(handler);
    if (handler) (*handler)(code);
}

}  // namespace

MenuActionId builtin_action(std::uint8_t edit_command) {
    // The code is also the index into the four cached ids, so it must be checked before the
    // lookup.
    if (edit_command > 3) panic(fmt::format("unknown edit command {}", edit_command));
    if (auto id = menu_command_group().builtin_actions[edit_command]) return id;
    const MenuActionId id = register_menu_action([edit_command] { invoke_edit_command(edit_command); });
    menu_command_group().builtin_actions[edit_command] = id;
    return id;
}

// Slot 0 holds undo and slot 1 redo; the same 0 or 1 reaches the undo handler as its code.
MenuActionId builtin_toggle_action(bool redo) {
    const std::size_t slot = redo ? 1 : 0;
    if (auto id = menu_command_group().builtin_toggle_actions[slot]) return id;
    const MenuActionId id = register_menu_action([redo] { invoke_undo(redo); });
    menu_command_group().builtin_toggle_actions[slot] = id;
    return id;
}

MenuActionId full_screen_action() {
    if (auto id = menu_command_group().full_screen_action) return id;
    const MenuActionId id = register_menu_action([] {
        // The main window is looked up when the action runs; without one, nothing happens.
        if (std::optional<NodeId> main = main_window()) toggle_full_screen(*main);
    });
    menu_command_group().full_screen_action = id;
    return id;
}

void set_edit_command_handler(EditCommandHandler handler) {
    // The old handler is destroyed when the function ends, after the write guard is released, so
    // its destructor may use the cell again.
    EditCommandHandler old = std::exchange(*menu_command_group().edit_command_handler.write(), std::move(handler));
}

void set_undo_handler(EditCommandHandler handler) {
    EditCommandHandler old = std::exchange(*menu_command_group().undo_handler.write(), std::move(handler));
}

void invoke_edit_command(std::uint8_t code) { invoke_handler(menu_command_group().edit_command_handler, code); }

void invoke_undo(bool redo) { (void)try_invoke_undo(redo); }

// Returns whether a handler was installed, not whether it undid anything.
bool try_invoke_undo(bool redo) {
    bool installed = false;
    invoke_handler(menu_command_group().undo_handler, redo ? 1 : 0, &installed);
    return installed;
}

}  // namespace yat::core
