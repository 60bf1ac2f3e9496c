// Changes of single items: in-place updates, native item events, focus of the
// search field, and the native keys' actions.
#include <algorithm>

#include "toolbar/queries.hpp"
#include "toolbar/toolbar_state.hpp"
#include "yat/core/dispatch/dispatch_handoffs.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::core {

namespace {

using Update = spec::ToolbarUpdate;

struct FoundItem {
    ToolbarHost host;
    std::string id;
};

// The first item carrying the native key: on window bars first, then, unless
// `window_bars_only`, on the others.
std::optional<FoundItem> find_item_by_key(std::uint64_t key, bool window_bars_only) {
    auto bars = toolbar_group().toolbar_items.read();
    for (bool window_bars : {true, false}) {
        if (!window_bars && window_bars_only) break;
        for (const ToolbarBar& bar : *bars) {
            if ((bar.host.kind == ToolbarHost::Kind::Window) != window_bars) continue;
            for (const ToolbarItem& item : bar.items)
                if (item.action == key) return FoundItem{bar.host, item.id};
        }
    }
    return std::nullopt;
}

void apply_to_bar(ToolbarHost host, const Update& update) {
    auto bars = toolbar_group().toolbar_items.write();
    for (ToolbarBar& bar : *bars)
        if (bar.host == host) spec::apply_toolbar_item_update(update, bar.items);
}

void apply_to_last_sent(NodeId window, const Update& update) {
    auto last_sent = toolbar_group().window_toolbar_items.write();
    if (auto it = last_sent->find(window); it != last_sent->end()) spec::apply_toolbar_item_update(update, it->second);
}

// What the event makes of the item; none for a submitted query, which changes no
// model.
std::optional<Update> update_for_event(const std::string& id, const ToolbarEvent& event) {
    switch (event.kind) {
        case ToolbarEvent::search_text_changed: return Update{id, Update::SetText{event.text}};
        case ToolbarEvent::toggle_changed: return Update{id, Update::SetChecked{event.toggled}};
        case ToolbarEvent::segment_selected:
            // A negative index selects nothing: it is no segment's.
            if (event.index < 0) return std::nullopt;
            return Update{id, Update::SetSelected{static_cast<std::uint64_t>(event.index)}};
        default: return std::nullopt;
    }
}

}  // namespace

void update_toolbar_item(ToolbarHost host, Update update) {
    std::optional<NodeId> window;
    {
        auto sources = toolbar_group().toolbar_contributions.write();
        for (auto& [key, source] : *sources) {
            if (source.host != host) continue;
            spec::apply_toolbar_item_update(update, source.items);
            window = source.effective_window();
        }
    }
    if (!window) return;
    apply_to_bar(ToolbarHost::window(*window), update);
    if (with_tree([&](TreeHost& tree) { return tree.update_toolbar(*window, update); }))
        apply_to_last_sent(*window, update);
}

void on_toolbar_item_event(std::uint64_t native_key, ToolbarEvent event) {
    if (auto found = find_item_by_key(native_key, false))
        if (auto update = update_for_event(found->id, event)) {
            const bool window_host = found->host.kind == ToolbarHost::Kind::Window;
            {
                auto sources = toolbar_group().toolbar_contributions.write();
                for (auto& [key, source] : *sources) {
                    const bool of_host = window_host ? source.effective_window() == found->host.node
                                                     : source.host == found->host;
                    if (of_host) spec::apply_toolbar_item_update(*update, source.items);
                }
            }
            apply_to_bar(found->host, *update);
            // The native control shows the change already.
            if (window_host) apply_to_last_sent(found->host.node, *update);
        }
    ToolbarHandler handler;
    {
        auto handlers = toolbar_group().toolbar_handlers.read();
        if (auto it = handlers->find(resolve_toolbar_key(native_key)); it != handlers->end()) handler = it->second;
    }
    if (handler) reactive::batch([&] { (*handler)(event); });
}

void automation_toolbar_event(std::uint64_t native_key, ToolbarEvent event) {
    if (event.kind == ToolbarEvent::search_text_changed)
        if (auto found = find_item_by_key(native_key, true)) {
            const Update update{found->id, Update::SetText{event.text}};
            const NodeId window = found->host.node;
            if (with_tree([&](TreeHost& tree) { return tree.update_toolbar(window, update); }))
                apply_to_last_sent(window, update);
        }
    on_toolbar_item_event(native_key, std::move(event));
}

MenuActionId resolve_toolbar_key(std::uint64_t key) {
    auto key_actions = toolbar_group().toolbar_action_aliases.read();
    auto it = key_actions->find(key);
    return it == key_actions->end() ? key : it->second;
}

bool focus_toolbar_search() {
    const NodeId window = frontmost_window();
    const bool has_field = [&] {
        auto bars = toolbar_group().toolbar_items.read();
        return std::ranges::any_of(*bars, [&](const ToolbarBar& bar) {
            return bar.host == ToolbarHost::window(window) &&
                   std::ranges::any_of(bar.items, [](const ToolbarItem& item) { return item.id == toolbar_search_id; });
        });
    }();
    if (!has_field) return false;
    with_tree([&](TreeHost& tree) {
        return tree.update_toolbar(window, {std::string(toolbar_search_id), Update::FocusItem{}});
    });
    return true;
}

bool bind_sidebar_toggle(NodeId node) {
    return with_tree([&](TreeHost& tree) { return tree.bind_sidebar_toggle(node); });
}

std::vector<ToolbarItem> all_toolbar_items() { return all_published_items(*toolbar_group().toolbar_items.read()); }

namespace handoff {

void toolbar_item_changed(std::uint64_t item, ToolbarEvent change) { on_toolbar_item_event(item, std::move(change)); }
std::uint64_t resolve_toolbar_action(std::uint64_t id) { return resolve_toolbar_key(id); }

}  // namespace handoff

}  // namespace yat::core
