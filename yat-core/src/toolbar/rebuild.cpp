// The rebuild: every affected window's bar from its sources, sent to the native
// host as one minimal difference.
#include <algorithm>
#include <exception>
#include <unordered_set>

#include "toolbar/queries.hpp"
#include "toolbar/toolbar_state.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/runtime/core_record.hpp"
#include "yat/core/toolbar/diff.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::core {

namespace {

// Gives the items, and the menu entries of menu buttons, that carry an action
// their native keys, and records which action each key stands for.
class NativeKeys {
public:
    explicit NativeKeys(NodeId window)
        : window_(window),
          keys_(toolbar_group().toolbar_action_ids.write()),
          key_actions_(toolbar_group().toolbar_action_aliases.write()) {}

    void assign(std::vector<ToolbarItem>& items) {
        for (ToolbarItem& item : items) {
            item.action = key_for(item.id, item.action);
            if (auto* menu = std::get_if<spec::ToolbarItemKind::MenuButton>(&item.kind.value))
                assign(menu->entries, item.id);
        }
    }

    // Actions of keys not given out this time are forgotten; the keys themselves
    // stay, so an item that comes back gets its old one.
    void prune() {
        for (const auto& [path, key] : *keys_)
            if (path.first == window_ && !shown_.contains(key)) key_actions_->erase(key);
    }

private:
    // Entry i of a menu whose path is P has the path P/i, separators counted.
    void assign(std::vector<spec::MenuEntry>& entries, const std::string& prefix) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string path = prefix + "/" + std::to_string(i);
            if (auto* item = std::get_if<spec::MenuItem>(&entries[i].value))
                item->action = key_for(path, item->action);
            else if (auto* submenu = std::get_if<spec::MenuSubmenu>(&entries[i].value))
                assign(submenu->children, path);
        }
    }

    std::uint64_t key_for(const std::string& path, MenuActionId action) {
        if (action == 0) return 0;
        auto [it, added] = keys_->try_emplace({window_, path}, 0);
        if (added) it->second = next_action_id();
        (*key_actions_)[it->second] = action;
        shown_.insert(it->second);
        return it->second;
    }

    NodeId window_;
    Guarded<ToolbarNativeKeys>::WriteGuard keys_;
    Guarded<std::unordered_map<std::uint64_t, std::uint64_t>>::WriteGuard key_actions_;
    std::unordered_set<std::uint64_t> shown_;
};

std::vector<ToolbarItem> compute_bar(NodeId window) {
    std::vector<ScopeItems> lists = scope_items_for_window(*toolbar_group().toolbar_contributions.read(), window);
    std::ranges::stable_sort(lists, {}, &ScopeItems::first);
    std::vector<ToolbarItem> items = arrange_toolbar_items(concat_scope_items(std::move(lists)));
    NativeKeys keys(window);
    keys.assign(items);
    keys.prune();
    return items;
}

void store_bar(NodeId window, const std::vector<ToolbarItem>& items) {
    auto bars = toolbar_group().toolbar_items.write();
    const auto it = std::ranges::find(*bars, ToolbarHost::window(window), &ToolbarBar::host);
    if (it != bars->end()) it->items = items;
    else bars->push_back({ToolbarHost::window(window), items});
}

bool has_bar(NodeId window) {
    auto bars = toolbar_group().toolbar_items.read();
    return std::ranges::find(*bars, ToolbarHost::window(window), &ToolbarBar::host) != bars->end();
}

bool has_sources(NodeId window) {
    auto sources = toolbar_group().toolbar_contributions.read();
    return std::ranges::any_of(*sources, [&](const auto& entry) { return entry.second.effective_window() == window; });
}

void rebuild_window(NodeId window) {
    // A window that closed earlier in the pass (its close ran in a flush after a call
    // into the host) has been forgotten: a bar built for it now would never go.
    if (!has_bar(window) && !has_sources(window)) return;
    std::vector<ToolbarItem> items = compute_bar(window);
    store_bar(window, items);
    std::vector<ToolbarItem> shown;
    {
        auto last_sent = toolbar_group().window_toolbar_items.read();
        if (auto it = last_sent->find(window); it != last_sent->end()) shown = it->second;
    }
    ToolbarDiff diff = diff_toolbar(shown, items);
    if (diff.changes.empty() && diff.updates.empty()) return;
    if (!diff.changes.empty() &&
        !with_tree([&](TreeHost& tree) { return tree.set_toolbar_items(window, std::move(diff.changes)); }))
        return;  // the window has no native bar (any more): what it shows is unknown, so nothing is recorded
    // Once the structure is in place, the field updates cannot fail in a way the
    // next rebuild could mend, so their answers are not looked at.
    for (spec::ToolbarUpdate& update : diff.updates)
        with_tree([&](TreeHost& tree) { return tree.update_toolbar(window, std::move(update)); });
    if (!has_bar(window)) return;  // it closed while it was being sent to
    (*toolbar_group().window_toolbar_items.write())[window] = std::move(items);
}

std::vector<NodeId> windows_to_rebuild() {
    std::vector<NodeId> windows = scope_windows(*toolbar_group().toolbar_contributions.read());
    std::ranges::copy(published_bar_windows(*toolbar_group().toolbar_items.read()), std::back_inserter(windows));
    std::ranges::sort(windows, {}, [](NodeId id) { return std::pair{id.index, id.version}; });
    const auto [first, last] = std::ranges::unique(windows);
    windows.erase(first, last);
    return windows;
}

}  // namespace

void schedule_toolbar_rebuild() {
    if (std::exchange(toolbar_group().toolbar_dirty, true)) return;
    if (auto now = reactive::defer_to_turn_end([] { rebuild_toolbars(); })) now();
}

void rebuild_toolbars() {
    ToolbarGroup& state = toolbar_group();
    if (state.toolbar_rebuild_a) {
        state.toolbar_rebuild_b = true;
        return;
    }
    state.toolbar_rebuild_a = true;
    // Also on a failure, so later requests rebuild normally.
    struct EndRebuild {
        int failures = std::uncaught_exceptions();
        ~EndRebuild() {
            if (core_runtime_available()) {
                ToolbarGroup& toolbar = toolbar_group();
                toolbar.toolbar_rebuild_a = false;
                toolbar.toolbar_rebuild_b = false;
                // A request taken during the failed pass waits for a pass that will not
                // run; left set, it would turn every later request away.
                if (std::uncaught_exceptions() > failures) toolbar.toolbar_dirty = false;
            }
        }
    } end;
    do {
        state.toolbar_rebuild_b = false;
        state.toolbar_dirty = false;
        for (NodeId window : windows_to_rebuild()) rebuild_window(window);
    } while (state.toolbar_rebuild_b);
}

}  // namespace yat::core
