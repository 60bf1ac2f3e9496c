#include "yat/pieces/menus/app_menu.hpp"

#include <algorithm>
#include <memory>
#include <span>
#include <utility>

#include "yat/core/menu/menu.hpp"
#include "yat/core/menu/menu_registry.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::pieces {

namespace {

void collect_bar_actions(std::span<const MenuEntry> entries, std::vector<spec::MenuActionId>& out) {
    for (const MenuEntry& entry : entries) {
        if (const auto* item = std::get_if<spec::MenuItem>(&entry.value)) {
            if (item->action != 0) out.push_back(item->action);
        } else if (const auto* sub = std::get_if<spec::MenuSubmenu>(&entry.value)) {
            collect_bar_actions(sub->children, out);
        }
    }
}

struct AppMenuState {
    MenuSource source;
    MenuInstaller installer;
    ScopeKey menu_scope;
    std::optional<std::vector<MenuEntry>> installed;
    std::optional<ScopeKey> actions_scope;  // owns the actions of `installed`
};

// The core's bar keeps the ids its native menus hold: for a bar that changed only
// in its ids it moves the new handlers to the installed ids. Those ids now hold
// this run's handlers, so they go with this run's scope.
void adopt_moved_actions(ScopeKey run, std::span<const spec::MenuActionId> fresh,
                         std::span<const core::MenuActionHandler> handlers) {
    std::vector<spec::MenuActionId> shown;
    collect_bar_actions(core::menu_bar_snapshot(), shown);
    for (spec::MenuActionId id : shown) {
        if (std::ranges::find(fresh, id) != fresh.end()) continue;
        const core::MenuActionHandler handler = core::menu_action_handler(id);
        if (!handler || std::ranges::find(handlers, handler) == handlers.end()) continue;
        reactive::on_cleanup(run, [id] { core::unregister_menu_actions(std::span(&id, 1)); });
    }
}

void run_app_menu(AppMenuState& state) {
    (void)localization::current_locale_signal().get();  // role titles follow the locale
    std::vector<MenuItemSpec> specs = read(state.source);
    const ScopeKey run = reactive::create_scope_under(state.menu_scope);
    std::vector<MenuEntry> entries =
        reactive::with_owner(run, [&] { return menu_items_into_entries(std::move(specs)); });
    if (state.installed && *state.installed == entries) {
        reactive::dispose_scope(run);  // it registered nothing the bar uses
        return;
    }
    std::vector<spec::MenuActionId> fresh;
    collect_bar_actions(entries, fresh);
    std::vector<core::MenuActionHandler> handlers;
    for (spec::MenuActionId id : fresh) handlers.push_back(core::menu_action_handler(id));
    // The previous bar's actions go before the new bar is installed, so that ids the
    // core hands on to the new handlers are not removed afterwards.
    if (auto previous = std::exchange(state.actions_scope, run)) reactive::dispose_scope(*previous);
    reactive::untrack([&] { state.installer(entries); });
    adopt_moved_actions(run, fresh, handlers);
    state.installed = std::move(entries);
}

}  // namespace

AppMenuSlot& app_menu_slot() {
    thread_local AppMenuSlot slot;
    return slot;
}

void install_app_menu(AppMenuSlot& slot, MenuSource source, MenuInstaller installer) {
    withdraw_app_menu(slot);
    const ScopeKey scope = reactive::create_scope_under(reactive::root_scope());
    slot.scope = scope;
    if (!installer) installer = [](std::vector<MenuEntry> entries) { core::set_menu_bar(std::move(entries)); };
    auto state = std::make_shared<AppMenuState>(AppMenuState{std::move(source), std::move(installer), scope, {}, {}});
    reactive::with_owner(scope, [&] { reactive::create_effect([state] { run_app_menu(*state); }, 0); });
}

void withdraw_app_menu(AppMenuSlot& slot) {
    if (auto scope = std::exchange(slot.scope, std::nullopt)) reactive::dispose_scope(*scope);
}

}  // namespace yat::pieces
