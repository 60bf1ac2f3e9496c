// The real tree over the fake toolbox, with the main window's bar at hand.
#pragma once

#include <string>
#include <vector>

#include <fmt/format.h>

#include "../core_state.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/core/toolbar/toolbar.hpp"

namespace yat::core::testing {

using spec::ToolbarItem;
using ToolbarKind = spec::ToolbarItemKind;
using Update = spec::ToolbarUpdate;
using Remove = ToolbarChange::RemoveItem;
using Insert = ToolbarChange::InsertItem;

// Gives the toolbar tests short builders for items and a fixture that reads both sides of a bar:
// what the fake toolkit shows and was told, and what the toolbar state built and recorded as sent.
// start has to run first, as it makes the tree and fills in window and view. After that a test
// registers sources with add and uses take_calls to collect, or simply discard, the calls so far.
inline ToolbarItem item(std::string id, std::uint8_t placement = 0, MenuActionId action = 0) {
    return {.id = std::move(id), .action = action, .placement = placement};
}

inline ToolbarItem toggle(std::string id, bool checked, MenuActionId action = 0) {
    return {.id = std::move(id), .kind = {ToolbarKind::ToggleButton{checked}}, .action = action};
}

// The id is fixed because focus_toolbar_search looks for exactly this one.
inline ToolbarItem search_field(MenuActionId action, std::string text = "") {
    return {.id = "yat::search", .kind = {ToolbarKind::SearchField{std::move(text), "Search", {}}}, .action = action};
}

inline std::vector<std::string> ids_of(const std::vector<ToolbarItem>& items) {
    std::vector<std::string> ids;
    for (const auto& i : items) ids.push_back(i.id);
    return ids;
}

class ToolbarFixture : public TreeFixture {
public:
    NodeId window;     // the main window
    NativeHandle view = 0;  // its native view, which holds its bar

    // Pass true when the test hooks or answers tree calls through the recording member.
    void start(bool recorded = false) {
        make_tree(800.0, 600.0, recorded);
        window = tree->main_root();
        view = fake->main_root_view();
    }

    // The host is the main window, but the bar that gets the items is that of the window current
    // at the call. Tests set building_window first to fill another window's bar.
    std::uint64_t add(std::vector<ToolbarItem> items) {
        return register_toolbar_source_without_predicate(ToolbarHost::window(window), std::move(items));
    }

    // The toolbar calls since the last look, one line each: "remove a",
    // "insert a@0", "update a" followed by the update's kind index.
    std::vector<std::string> take_calls() {
        std::vector<std::string> lines;
        for (const auto& call : fake->toolbar_calls) {
            for (const auto& change : call.changes) {
                if (const auto* r = std::get_if<Remove>(&change.value)) lines.push_back("remove " + r->id);
                else {
                    const auto& i = std::get<Insert>(change.value);
                    lines.push_back(fmt::format("insert {}@{}", i.item.id, i.position));
                }
            }
            // The index is the update's place in its variant, so SetEnabled prints as 4 and
            // SetLabel as 6. Reordering the variant changes the expected lines in the tests.
            if (call.update) lines.push_back(fmt::format("update {} {}", call.update->id, call.update->change.index()));
        }
        fake->toolbar_calls.clear();
        return lines;
    }

    // What the native bar shows.
    std::vector<std::string> shown(NativeHandle bar = 0) { return ids_of(fake->toolbars[bar ? bar : view]); }

    // No value means nothing is recorded for the window, while an empty list means that an empty
    // bar was sent.
    std::optional<std::vector<ToolbarItem>> last_sent(NodeId w) {
        auto lists = toolbar_group().window_toolbar_items.read();
        auto it = lists->find(w);
        return it == lists->end() ? std::nullopt : std::optional{it->second};
    }

    // As with last_sent, a missing record and an empty bar are different answers.
    std::optional<std::vector<ToolbarItem>> bar(NodeId w) {
        for (const ToolbarBar& b : *toolbar_group().toolbar_items.read())
            if (b.host == ToolbarHost::window(w)) return b.items;
        return std::nullopt;
    }

    // Needs a key that is still registered, since at has no answer for a missing one.
    std::vector<ToolbarItem> source_items(std::uint64_t key) {
        return toolbar_group().toolbar_contributions.read()->at(key).items;
    }

    // The path is the item's id, or for a menu entry the id and its indexes, as in more/2/0.
    std::uint64_t native_key(NodeId w, const std::string& path) {
        return toolbar_group().toolbar_action_ids.read()->at({w, path});
    }
};

}  // namespace yat::core::testing
