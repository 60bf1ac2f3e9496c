// The toolbar module: every window's toolbar, built from the toolbar sources that
// pieces register.
//
// Pieces never talk to the native toolbar. Each registers a source (a list of
// `ToolbarItem`s for a window, optionally under a toolbar scope and shown only
// while a predicate holds); every change of the sources requests one coalesced
// rebuild, which computes each affected window's bar and sends the native host
// only the difference (toolbar/diff.hpp). Items that carry an action are shown
// under stable native keys, drawn from the menu action counter; native item
// events update the module's models before the item's handler runs, so the next
// rebuild does not undo what the user changed natively.
//
// UI thread only. Calls into the tree and into handlers happen with the toolbar
// tables released, so handlers may register, replace or remove sources. A
// visibility predicate must not: the rebuild evaluates it while reading the
// sources.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "yat/base/keys.hpp"
#include "yat/core/tree/tree_types.hpp"

namespace yat::core {

using spec::MenuActionId;
using spec::ToolbarItem;

// What a source is registered under: a window (its root node) or a toolbar scope
// (the scope's node). The host groups sources for in-place updates and item
// events; it does not choose the bar, the source's window does.
struct ToolbarHost {
    enum class Kind : std::uint8_t { Window = 0, Scope = 1 };
    Kind kind = Kind::Window;
    NodeId node;

    static ToolbarHost window(NodeId node) { return {Kind::Window, node}; }
    static ToolbarHost scope(NodeId node) { return {Kind::Scope, node}; }
    friend bool operator==(const ToolbarHost&, const ToolbarHost&) = default;
};

// A visibility predicate: the items show only while it answers true.
using ToolbarPredicate = std::shared_ptr<const std::function<bool()>>;

// Receives the events of the items that carry its id as their action.
using ToolbarHandler = std::shared_ptr<const std::function<void(const ToolbarEvent&)>>;

// ---- The scope stack (innermost last) ------------------------------------------------

// Pieces push a scope before building the subtree whose contributions it governs
// and pop it afterwards.
void toolbar_scope_push(NodeId node, NodeId owner, ToolbarPredicate visible_when, std::uint8_t placement);
// Nothing on an empty stack.
void toolbar_scope_pop();
// The innermost scope's node as a scope host, else the current window.
ToolbarHost toolbar_scope_host();
// The innermost scope's owner, else the current window.
NodeId toolbar_scope_owner();
ToolbarPredicate toolbar_scope_visible_when();
// The innermost scope's placement, else 0.
std::uint8_t toolbar_scope_placement();

// Pushes a scope for its own lifetime: popped also when the build inside it fails
// and unwinds, so the stack is left as it was before.
class ToolbarScopeGuard {
public:
    ToolbarScopeGuard(NodeId node, NodeId owner, ToolbarPredicate visible_when, std::uint8_t placement) {
        toolbar_scope_push(node, owner, std::move(visible_when), placement);
    }
    ~ToolbarScopeGuard() { toolbar_scope_pop(); }
    ToolbarScopeGuard(const ToolbarScopeGuard&) = delete;
    ToolbarScopeGuard& operator=(const ToolbarScopeGuard&) = delete;
};

// ---- Sources and handlers ---------------------------------------------------------------

// Registers a source attributed to `toolbar_scope_owner` (or to the window of the
// toolbar window cell in the current owner's context) and requests a rebuild.
// Answers the source key; keys are never reused.
std::uint64_t register_toolbar_source(ToolbarHost host, std::vector<ToolbarItem> items,
                                      ToolbarPredicate visible_when);
std::uint64_t register_toolbar_source_without_predicate(ToolbarHost host, std::vector<ToolbarItem> items);
// Swaps the source's items, releases the actions of the old items no source uses
// any more and requests a rebuild; nothing for an unknown key.
void replace_toolbar_source_items(std::uint64_t key, std::vector<ToolbarItem> items);
// Overwrites label and tooltip of the source's first items pairwise, then
// replaces its items; nothing for an unknown key.
void set_toolbar_source_labels(std::uint64_t key, std::vector<std::pair<std::string, std::optional<std::string>>> labels);
void remove_toolbar_source(std::uint64_t key);
// Stores the handler under a new id of the menu action counter; the id goes into
// the items' `action`.
MenuActionId register_toolbar_handler(ToolbarHandler handler);

// ---- Updates, events and queries ----------------------------------------------------------

// Changes one item in place, without a rebuild: in every source of the host, in
// the window's bar, on the native bar, and, when the host took it, in what the
// host is known to show.
void update_toolbar_item(ToolbarHost host, spec::ToolbarUpdate update);
// A native item event: the item's sources, bar and shown list follow the event,
// then the handler of the action behind the key runs inside one reactive batch.
void on_toolbar_item_event(std::uint64_t native_key, ToolbarEvent event);
// As `on_toolbar_item_event`, after first showing typed search text natively.
void automation_toolbar_event(std::uint64_t native_key, ToolbarEvent event);
// The action a native key stands for; any other id unchanged.
MenuActionId resolve_toolbar_key(std::uint64_t key);
// Moves focus to the frontmost window's search field ("yat::search") when its bar
// has one; false otherwise, and the caller falls back to other focus targets.
bool focus_toolbar_search();
// Links the window toolbar's sidebar toggle to the navigation pane of `node`;
// the platform's answer (false for a node that is gone or hosts no window).
bool bind_sidebar_toggle(NodeId node);
// Copies of the items of every bar, bar by bar.
std::vector<ToolbarItem> all_toolbar_items();
// A window closed: its sources, their actions, its bar, what it showed and its
// native keys go.
void forget_window_toolbar(NodeId window);

// ---- Rebuild ---------------------------------------------------------------------------

// Requests a rebuild: coalesced with pending requests, deferred to the turn end
// inside a batch or drain, otherwise run at once.
void schedule_toolbar_rebuild();
// Runs a rebuild now; inside a running rebuild, asks it for one more pass.
void rebuild_toolbars();

}  // namespace yat::core
