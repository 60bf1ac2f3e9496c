// The scope stack, the source registry and the handlers.
#include <algorithm>
#include <unordered_set>

#include "toolbar/queries.hpp"
#include "toolbar/toolbar_state.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::core {

namespace {

// Runs `f` on the top scope, or on null when the stack is empty, with the read guard held. The
// pointer is good only inside `f`, so callers copy out what they need, and `f` must not push or
// pop.
template <class F>
auto with_innermost_scope(F&& f) {
    auto scopes = toolbar_group().toolbar_scopes.read();
    return f(scopes->empty() ? nullptr : &scopes->back());
}

// Removes the source under `key`; its cell and predicate go with nothing held.
std::optional<ToolbarSource> take_source(std::uint64_t key) {
    auto sources = toolbar_group().toolbar_contributions.write();
    auto it = sources->find(key);
    if (it == sources->end()) return std::nullopt;
    ToolbarSource source = std::move(it->second);
    sources->erase(it);
    return source;
}

}  // namespace

// ---- Scope stack ---------------------------------------------------------------------------

void toolbar_scope_push(NodeId node, NodeId owner, ToolbarPredicate visible_when, std::uint8_t placement) {
    toolbar_group().toolbar_scopes.write()->push_back({node, owner, std::move(visible_when), placement});
}

void toolbar_scope_pop() {
    // Declared before the guard because locals are destroyed in reverse order: the guard goes
    // first, then the predicate.
    std::optional<ToolbarScope> popped;  // its predicate is released with nothing held
    auto scopes = toolbar_group().toolbar_scopes.write();
    if (scopes->empty()) return;
    popped = std::move(scopes->back());
    scopes->pop_back();
}

ToolbarHost toolbar_scope_host() {
    if (auto node = with_innermost_scope([](const ToolbarScope* s) { return s ? std::optional{s->node} : std::nullopt; }))
        return ToolbarHost::scope(*node);
    return ToolbarHost::window(current_window());
}

NodeId toolbar_scope_owner() {
    if (auto owner = with_innermost_scope([](const ToolbarScope* s) { return s ? std::optional{s->owner} : std::nullopt; }))
        return *owner;
    return current_window();
}

ToolbarPredicate toolbar_scope_visible_when() {
    return with_innermost_scope([](const ToolbarScope* s) { return s ? s->visible_when : nullptr; });
}

// 0 is also a frame's default placement, so the answer does not tell an empty stack from a frame
// left at 0.
std::uint8_t toolbar_scope_placement() {
    return with_innermost_scope([](const ToolbarScope* s) { return s ? s->placement : std::uint8_t{0}; });
}

// ---- Sources -------------------------------------------------------------------------------

std::uint64_t register_toolbar_source(ToolbarHost host, std::vector<ToolbarItem> items,
                                      ToolbarPredicate visible_when) {
    const std::uint64_t key = toolbar_group().next_toolbar_id++;
    // The owner is read from the scope stack here, before the sources guard is taken, and stays
    // fixed: a later push or pop does not change it.
    ToolbarSource source{std::move(items), toolbar_scope_owner(), key, reactive::use_context<ToolbarWindowCell>(),
                         std::move(visible_when), host};
    std::optional<ToolbarSource> older;
    {
        auto sources = toolbar_group().toolbar_contributions.write();
        if (auto it = sources->find(key); it != sources->end()) older = std::move(it->second);
        (*sources)[key] = std::move(source);
    }
    schedule_toolbar_rebuild();
    return key;
}

std::uint64_t register_toolbar_source_without_predicate(ToolbarHost host, std::vector<ToolbarItem> items) {
    return register_toolbar_source(host, std::move(items), nullptr);
}

void replace_toolbar_source_items(std::uint64_t key, std::vector<ToolbarItem> items) {
    std::vector<ToolbarItem> old;
    {
        auto sources = toolbar_group().toolbar_contributions.write();
        auto it = sources->find(key);
        if (it == sources->end()) return;
        // The new items go in before the old ones are released. With old actions 5 and 6 and new
        // action 6, `release_toolbar_actions` finds 6 still in use and drops 5, unless another
        // source carries it.
        old = std::exchange(it->second.items, std::move(items));
    }
    release_toolbar_actions(old);
    schedule_toolbar_rebuild();
}

// Edits a copy and hands it to `replace_toolbar_source_items`, which takes the write guard, so the
// read guard has to end first. Actions are copied unchanged, so the release step there finds them
// in use.
void set_toolbar_source_labels(std::uint64_t key,
                               std::vector<std::pair<std::string, std::optional<std::string>>> labels) {
    std::vector<ToolbarItem> items;
    {
        auto sources = toolbar_group().toolbar_contributions.read();
        auto it = sources->find(key);
        if (it == sources->end()) return;
        items = it->second.items;
    }
    // Labels pair with items by position: 2 labels for 3 items change the first two and leave the
    // third, and surplus labels are ignored. An absent tooltip clears the item's old one.
    for (std::size_t i = 0; i < std::min(labels.size(), items.size()); ++i) {
        items[i].label = std::move(labels[i].first);
        items[i].tooltip = std::move(labels[i].second);
    }
    replace_toolbar_source_items(key, std::move(items));
}

void remove_toolbar_source(std::uint64_t key) {
    // The source has to leave the registry before its actions are released, or the scan would
    // count its own items as users and keep their handlers.
    std::optional<ToolbarSource> removed = take_source(key);
    if (!removed) return;
    release_toolbar_actions(removed->items);
    schedule_toolbar_rebuild();
}

MenuActionId register_toolbar_handler(ToolbarHandler handler) {
    const MenuActionId id = next_action_id();
    ToolbarHandler older;  // released with nothing held
    {
        auto handlers = toolbar_group().toolbar_handlers.write();
        older = std::exchange((*handlers)[id], std::move(handler));
    }
    return id;
}

// Works in two steps, each under its own guard: collect the actions that registered sources still
// carry, then drop the handlers of released actions outside that set. Callers must first take the
// items out of the registry and let go of its write guard, since the scan reads it.
void release_toolbar_actions(const std::vector<ToolbarItem>& released) {
    std::unordered_set<MenuActionId> in_use;
    {
        auto sources = toolbar_group().toolbar_contributions.read();
        for (const auto& [key, source] : *sources)
            for (const ToolbarItem& item : source.items) in_use.insert(item.action);
    }
    std::vector<MenuActionId> menu_actions;
    std::vector<ToolbarHandler> dropped;  // released with nothing held
    {
        auto handlers = toolbar_group().toolbar_handlers.write();
        for (const ToolbarItem& item : released) {
            if (item.action == 0 || in_use.contains(item.action)) continue;
            if (auto it = handlers->find(item.action); it != handlers->end()) {
                dropped.push_back(std::move(it->second));
                handlers->erase(it);
            }
            using Kind = spec::ToolbarItemKind;
            // The kind decides this, not whether a handler was found above, so a button without a
            // handler still has its menu action unregistered.
            if (std::holds_alternative<Kind::PlainButton>(item.kind.value) ||
                std::holds_alternative<Kind::MenuButton>(item.kind.value))
                menu_actions.push_back(item.action);
        }
    }
    unregister_menu_actions(menu_actions);
}

// ---- A window closed -----------------------------------------------------------------------

void forget_window_toolbar(NodeId window) {
    std::vector<ToolbarSource> removed;  // cells and predicates go with nothing held
    std::vector<ToolbarItem> items;
    {
        auto sources = toolbar_group().toolbar_contributions.write();
        for (auto it = sources->begin(); it != sources->end();) {
            // Compares the window the cell names now, so a source registered under one window and
            // since moved to another stays with the latter.
            if (it->second.effective_window() != window) {
                ++it;
                continue;
            }
            // Copied first, because the move on the next line takes the items out of the entry.
            std::ranges::copy(it->second.items, std::back_inserter(items));
            removed.push_back(std::move(it->second));
            it = sources->erase(it);
        }
    }
    release_toolbar_actions(items);
    forget_published_bar(*toolbar_group().toolbar_items.write(), window);
    toolbar_group().window_toolbar_items.write()->erase(window);
    // Native keys outlive rebuilds, so they are dropped here with their window. Each entry takes
    // its alias along: if (window, "a") maps to 7, alias 7 is erased and then the entry.
    auto key_actions = toolbar_group().toolbar_action_aliases.write();
    auto native_keys = toolbar_group().toolbar_action_ids.write();
    std::erase_if(*native_keys, [&](const auto& entry) {
        if (entry.first.first != window) return false;
        key_actions->erase(entry.second);
        return true;
    });
}

}  // namespace yat::core
