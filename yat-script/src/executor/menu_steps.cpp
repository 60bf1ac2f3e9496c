// The context-menu and menu-bar steps: find one item by element id, title or
// message key (optionally under named submenus) in the menu the user would see,
// and run its action as choosing it would. Every check comes before the action.

#include <fmt/core.h>

#include <optional>
#include <string>
#include <vector>

#include "executor/element_operations.hpp"
#include "executor/step_families.hpp"
#include "yat/base/debug_text.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/script/menu/menu_search.hpp"

namespace yat::script::executor {

namespace {

// How a step names its item: by element id (no title), else by the title given
// or the key's localized text.
struct NamedItem {
    // When set, it takes precedence over the title, which then stays empty.
    std::optional<std::string> element_id{};
    std::string title{};
    // The step's key as written, kept alongside the title derived from it, so an item can be
    // sought by either.
    std::optional<std::string> command_id{};
    // Outermost submenu first; each segment pairs the written text with its localized form.
    std::vector<PathSegment> path{};
    std::string description{};  // `id "…"` or the quoted title
};

// Precedence is element id, then item, then key. With none of them the result is empty, even when
// a path was given, and the caller turns that into a final failure.
std::optional<NamedItem> name_item(const std::optional<std::string>& element_id, const std::optional<std::string>& item,
                                   const std::optional<std::string>& key,
                                   const std::optional<std::vector<std::string>>& path) {
    // The key is recorded whichever branch below is taken, so it also reaches the query when an id
    // or item is given.
    NamedItem named{.element_id = element_id, .command_id = key};
    if (element_id) named.description = "id " + debug_quoted(*element_id);
    else if (item) named.title = *item;
    else if (key) named.title = localized_input_text(*key, std::nullopt);
    else return std::nullopt;
    // Waits until the title is settled, so messages show the localized text rather than the key.
    if (!element_id) named.description = debug_quoted(named.title);
    // A segment matches a submenu titled as written or as the segment's localized text.
    if (path)
        for (const std::string& segment : *path)
            named.path.emplace_back(segment, localized_input_text(segment, std::nullopt));
    return named;
}

std::vector<MenuMatch> search(std::span<const spec::MenuEntry> menu, const NamedItem& named) {
    // Ids the step did not give are left at the query's defaults.
    MenuQuery query{.title = named.title, .path = named.path};
    if (named.command_id) query.command_id = *named.command_id;
    if (named.element_id) query.element_id = *named.element_id;
    return find_menu_items(menu, query);
}

void run_action(spec::MenuActionId action) {
    // The caller must already have ruled out action 0 and disabled items; nothing is checked here.
    // Draining afterwards lets the action's effects run before the step replies.
    core::perform_menu_action(action);
    reactive::drain_effects();
}

// The application commands a key reaches when no item of the bar carries them.
spec::MenuActionId standard_command_action(std::string_view key) {
    if (key == "yat_about") return core::about_action_id();
    if (key == "yat_new_window") return core::new_window_action_id();
    if (key == "yat_preferences") return core::preferences_action_id();
    if (key == "yat_check_for_updates") return core::check_for_updates_action_id();
    // 0 stands for "no such command", matching the steps below, which read action 0 as an item
    // without a yat action.
    return 0;
}

// Matches under File and Edit, both titled Export, come out as a bracketed list of "File ▸ Export"
// and "Edit ▸ Export", provided each path ends with the item's own title.
std::string ambiguity_paths(const std::vector<MenuMatch>& matches) {
    std::string list = "[";
    for (std::size_t i = 0; i < matches.size(); ++i) {
        std::string joined;
        for (std::size_t j = 0; j < matches[i].path.size(); ++j) {
            if (j > 0) joined += " ▸ ";
            joined += matches[i].path[j];
        }
        if (i > 0) list += ", ";
        list += debug_quoted(joined);
    }
    return list + "]";
}

}  // namespace

sp::Response context_menu(const sp::steps::ContextMenu& step) {
    const Outcome<std::optional<NodeId>> node = resolve_unless_absent(step.id, step.if_present);
    if (!node) return node.error();
    // Reached only with `if_present`: the element is absent, so the step succeeds without acting.
    if (!*node) return sp::Response::success();
    // The provider is only fetched inside the tree access and is called after it ends, so
    // application code does not run within the callback.
    const core::ContextMenuProvider provider =
        core::with_tree([&](core::TreeHost& tree) { return tree.context_menu_provider_for(**node); });
    const std::string id = debug_quoted(step.id);
    // Both the holder and the callable inside it can be empty, and either counts as having no
    // menu.
    if (!provider || !*provider) return retryable(fmt::format("context_menu {}: the element has no menu", id));
    const std::vector<spec::MenuEntry> menu = (*provider)(0.0, 0.0);

    // The name is checked after the menu is built, so an element without a menu is reported before
    // a step that names no item.
    const std::optional<NamedItem> named = name_item(step.item_id, step.item, step.key, step.path);
    if (!named) return final_failure("context_menu: needs `item_id:`, `item:` or `key:`");
    const std::vector<MenuMatch> matches = search(menu, *named);
    const std::string& desc = named->description;
    if (matches.empty()) return retryable(fmt::format("context_menu {}: no item {}", id, desc));
    if (matches.size() > 1) return final_failure(fmt::format("context_menu {}: {} is ambiguous; add a path", id, desc));
    const MenuMatch& match = matches.front();
    // Tested before the enabled flag, so a disabled native item ends the step at once instead of
    // being retried until it is enabled.
    if (match.action == 0)
        return final_failure(fmt::format("context_menu {}: {} runs a native command (no yat action)", id, desc));
    if (!match.enabled) return retryable(fmt::format("context_menu {}: {} is disabled", id, desc));
    run_action(match.action);
    return sp::Response::success();
}

sp::Response menu(const sp::steps::Menu& step) {
    const std::optional<NamedItem> named = name_item(step.id, step.item, step.key, step.path);
    if (!named) return final_failure("menu: needs `id:`, `item:` or `key:`");
    const std::vector<spec::MenuEntry> bar = core::menu_bar_snapshot();
    const std::vector<MenuMatch> matches = search(bar, *named);
    // The fallback needs a key and a bar without any match. A matching item wins even when
    // disabled: "yat_about" then reports the disabled item instead of running the command. The
    // path plays no part in the fallback, and an unknown key yields 0 and falls through to "no
    // item".
    if (matches.empty() && step.key) {
        if (const spec::MenuActionId action = standard_command_action(*step.key); action != 0) {
            run_action(action);
            return sp::Response::success();
        }
    }
    const std::string& desc = named->description;
    if (matches.empty()) return retryable(fmt::format("menu: no item {}", desc));
    // Picking the first match could run the wrong command, so the step fails for good and lists
    // the paths a script can choose from.
    if (matches.size() > 1)
        return final_failure(
            fmt::format("menu: {} is ambiguous — disambiguate with path: {}", desc, ambiguity_paths(matches)));
    const MenuMatch& match = matches.front();
    if (match.action == 0)
        return final_failure(
            fmt::format("menu: {} runs a native selector (no yat action) — not invokable from yatscript", desc));
    // Retryable, since the application may enable the item later; each attempt takes a new
    // snapshot of the bar.
    if (!match.enabled) return retryable(fmt::format("menu: {} is disabled", desc));
    run_action(match.action);
    return sp::Response::success();
}

}  // namespace yat::script::executor
