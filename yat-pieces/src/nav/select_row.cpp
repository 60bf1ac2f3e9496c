/*
 * Carries a change of selection into the open pages, the split node, the list and the back
 * actions. select_row is the centre: it moves a shared page, shows an open one, stops at a locked
 * gate or builds a new page in a scope of its own. Outside tabs each open page has one back
 * action, and a shown gate has another beneath it, so closing and popping must stay paired. State
 * cells are borrowed briefly and released before disposal or callbacks, which may reach the same
 * cells.
 */
#include <utility>

#include "split_view_internal.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/pieces/nav/nav_columns.hpp"
#include "yat/pieces/nav/nav_page_builds.hpp"
#include "yat/pieces/nav/nav_selection.hpp"
#include "yat/pieces/sources/bindings.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::pieces {

void nav_menu_send(NodeId node, core::NavMenuUpdate update) {
    core::with_tree([&](core::TreeHost& tree) { tree.update_props(node, core::BoxedProps::make(std::move(update)), false); });
}

void nav_relayout() {
    core::with_tree([](core::TreeHost& tree) {
        tree.request_layout();
        tree.layout_if_needed();
    });
}

void nav_push_back_action(const NavSelection& state, NavBackHandler action) {
    state.context.back_handlers->write()->push_back(std::move(action));
}

void nav_pop_back_action(const NavSelection& state) {
    NavBackHandler dropped;  // released after the borrow: its captures may be the last of something
    auto actions = state.context.back_handlers->write();
    if (actions->empty()) return;
    dropped = std::move(actions->back());
    actions->pop_back();
}

// The swap's borrow ends with its statement, so the old handlers are released afterwards, when
// dropped goes out of scope.
void nav_clear_back_actions(const NavSelection& state) {
    std::vector<NavBackHandler> dropped;
    std::swap(dropped, *state.context.back_handlers->write());
}

// Removes a page without telling the split node to pop, for pages that are not necessarily the
// last. The scope goes before the node, so bindings end while their node still exists.
void nav_drop_page(const NavSelection& state, const NavPageRecord& record) {
    reactive::dispose_scope(record.scope);
    state.context.page_sizes->write()->erase(record.node);
    core::with_tree([&](core::TreeHost& tree) { tree.remove_node(record.node); });
}

// Returns false and leaves the back actions alone when no page is open. Pass false for
// pop_back_action when the caller has already rebuilt the actions; otherwise the top one is popped
// as the page's own.
bool nav_close_last_page(const NavSelection& state, bool pop_back_action) {
    std::optional<NavPageRecord> last;
    {
        auto pages = state.pages->write();
        if (pages->empty()) return false;
        last = std::move(pages->back());
        pages->pop_back();
    }
    reactive::dispose_scope(last->scope);
    send_nav_page_update(state.split_node, core::nav_page_update::Pop{});
    if (pop_back_action) nav_pop_back_action(state);
    state.context.page_sizes->write()->erase(last->node);
    core::with_tree([&](core::TreeHost& tree) { tree.remove_node(last->node); });
    nav_relayout();
    return true;
}

// Tells both the list, if its node is known, and the split node which row is selected; nullopt
// clears it in both.
void nav_publish_row(const NavSelection& state, std::optional<std::uint64_t> row) {
    const NodeId list = *state.list_node->read();
    if (!list.is_none()) nav_menu_send(list, core::nav_menu_update::Selected{row});
    core::with_tree([&](core::TreeHost& tree) { tree.set_optional_u64(state.split_node, row); });
}

void nav_set_gate_shown(const NavSelection& state, bool shown) {
    *state.gate_shown->write() = shown;
    send_nav_page_update(state.split_node, core::nav_page_update::Gate{shown});
}

// Finds the first match, so a duplicate id resolves to the earlier row. The index is a position
// among rows, not among sidebar entries that include headers.
std::optional<std::size_t> nav_row_index(const NavSelection& state, const std::string& id) {
    auto ids = state.row_ids->read();
    for (std::size_t i = 0; i < ids->size(); ++i)
        if ((*ids)[i] == id) return i;
    return std::nullopt;
}

// Without a predicate every row counts as gated.
bool nav_is_gated(const NavSelection& state, const std::string& id) { return state.gate ? (*state.gate)(id) : true; }

// Going back writes an empty selection instead of closing the page here. The flag passed to the
// handler is ignored, and untrack keeps the write from subscribing whoever runs it.
NavBackHandler nav_clear_selection_action(reactive::BindingCell<std::string> selection) {
    return std::make_shared<const std::function<void(bool)>>(
        [selection](bool) { reactive::untrack([&] { reactive::binding_write(selection, std::string()); }); });
}

NavBackHandler nav_lock_action(reactive::BindingCell<bool> unlock) {
    return std::make_shared<const std::function<void(bool)>>(
        [unlock](bool) { reactive::untrack([&] { reactive::binding_write(unlock, false); }); });
}

namespace {

std::optional<std::size_t> split_open_page_index(const NavSelection& state, const std::string& id) {
    auto pages = state.pages->read();
    for (std::size_t k = 0; k < pages->size(); ++k)
        if ((*pages)[k].row_id == id) return k;
    return std::nullopt;
}

void split_select_none(const NavSelection& state) { nav_publish_row(state, std::nullopt); }

core::BoxedPiece split_row_page_content(const NavSelection& state, const std::string& id) {
    if (state.content) return (*state.content)(id);
    return nav_find_row_by_key(*state.rows, id);
}

// The order of the arguments varies: move_open_page passes the shown row first, the page's gate
// the new selection first. After moves from a to b to c the gate still compares c with a, so the
// predicate has to hold both ways and along such chains.
bool shares_page(const NavSelection& state, const std::string& a, const std::string& b) {
    return state.shared_page && (*state.shared_page)(a, b);
}

// Keeps a page's title its row's while the row's title source is computed: a
// binding in a scope of its own under the page's, answered for the page to
// keep; a row the page moves to ends it.
ScopeKey bind_page_title(const NavSelection& state, ScopeKey page, const std::string& title,
                         const std::optional<TextSource>& source) {
    if (!source || !is_computed(*source)) return ScopeKey::none();
    const ScopeKey scope = reactive::with_owner(page, [] { return reactive::create_child_scope(); });
    reactive::with_owner(scope, [&] {
        bind_value_seeded(
            title, [source = *source] { return read(source); },
            [split = state.split_node](const std::string& text) {
                send_nav_page_update(split, core::nav_page_update::SetTitle{text});
            });
    });
    return scope;
}

// Moves the open page of the selected row to the row of `id`, which the same
// page serves: nothing is built again, the page's content follows the selection
// by itself. False when the open page is not one `id` shares.
bool move_open_page(const NavSelection& state, const std::string& id) {
    // Refuses when nothing is selected, when either id is empty or when the last page belongs to
    // another row, for instance when a locked gate left a row selected without a page.
    const std::optional<std::string> shown = *state.selected->read();
    if (!shown || shown->empty() || id.empty() || !shares_page(state, *shown, id)) return false;
    const std::optional<std::size_t> index = nav_row_index(state, id);
    {
        auto pages = state.pages->read();
        if (!index || pages->empty() || pages->back().row_id != *shown) return false;
    }
    if (state.on_select) state.on_select(id);
    std::string title;
    {
        auto titles = state.row_titles->read();
        if (*index < titles->size()) title = (*titles)[*index];
    }
    send_nav_page_update(state.split_node, core::nav_page_update::SetTitle{title});
    // The row id and title scope are changed under the borrow, but the old scope is disposed after
    // it. Ending the old binding before the new one starts keeps the former row from writing over
    // the title.
    ScopeKey page_scope;
    ScopeKey old_title;
    {
        auto pages = state.pages->write();
        pages->back().row_id = id;
        page_scope = pages->back().scope;
        old_title = std::exchange(pages->back().title_scope, ScopeKey::none());
    }
    if (!old_title.is_none()) reactive::dispose_scope(old_title);
    const ScopeKey title_scope = bind_page_title(state, page_scope, title, nav_row_title_by_key(*state.rows, id));
    state.pages->write()->back().title_scope = title_scope;
    *state.selected->write() = id;
    nav_publish_row(state, *index);
    return true;
}

}  // namespace

// Safe to call with an empty or unknown id: both end with no row selected. A repeated id returns
// early, so a caller that needs a rebuild must reset state.selected first.
void select_row(const NavSelection& state, const std::string& id) {
    if (*state.selected->read() == id) return;
    const std::uint8_t mode = *state.mode->read();
    const bool tabbed = mode >= 2;
    const bool gate_active = mode == 1 && state.gate_enabled && state.unlock.has_value();

    // Outside tabs a page is either handed to the new row or closed along with its back action;
    // tabs keep theirs open.
    if (!tabbed && move_open_page(state, id)) return;
    if (!tabbed) nav_close_last_page(state, true);
    *state.selected->write() = std::nullopt;

    if (id.empty()) {
        // Closing the page above popped its own action, so this pops the one pushed when the gate
        // appeared. From clear, lock the two steps leave an empty stack.
        if (*state.gate_shown->read()) {
            nav_set_gate_shown(state, false);
            nav_pop_back_action(state);
        }
        split_select_none(state);
        return;
    }
    const std::optional<std::size_t> index = nav_row_index(state, id);
    if (!index) {
        split_select_none(state);
        return;
    }
    // Runs for a known row before its page is looked up or built, and also when the gate turns out
    // to be locked.
    if (state.on_select) state.on_select(id);

    if (const std::optional<std::size_t> open = split_open_page_index(state, id)) {
        send_nav_page_update(state.split_node, core::nav_page_update::ShowPage{*open});
        *state.selected->write() = id;
        nav_publish_row(state, *index);
        return;
    }

    std::string title;
    {
        auto titles = state.row_titles->read();
        if (*index < titles->size()) title = (*titles)[*index];
    }
    std::optional<TextSource> title_source = nav_row_title_by_key(*state.rows, id);
    bool unlocked_gated = false;
    if (state.gate_configured) {
        const bool gated = nav_is_gated(state, id);
        const bool locked = gated && gate_active;
        // The gate's clear action goes on when it appears and comes off when an ungated row
        // replaces a gated one. While the gate stays up between gated rows, nothing is pushed
        // again.
        if (locked && !*state.gate_shown->read()) {
            nav_set_gate_shown(state, true);
            nav_push_back_action(state, nav_clear_selection_action(state.selection));
        } else if (gate_active && !gated && *state.gate_shown->read()) {
            nav_set_gate_shown(state, false);
            nav_pop_back_action(state);
        }
        if (locked) {
            // A locked row is recorded as selected but gets no page, so a later unlock has to
            // reset the selection before this row can be built.
            if (!reactive::binding_value_untracked(*state.unlock)) {
                send_nav_page_update(state.split_node, core::nav_page_update::Gate{true});
                *state.selected->write() = id;
                nav_publish_row(state, *index);
                return;
            }
            unlocked_gated = true;
        }
        // The gate's title replaces the row's for any gated row that gets a page, including in
        // modes where the gate is not active.
        if (gated && state.gate_title) {
            title = read_untracked(*state.gate_title);
            title_source = state.gate_title;
        }
    }

    const bool page_flag = nav_row_flag_by_key(*state.rows, id);
    const NodeId page = nav_page_node(state.split_node,
                                      core::BoxedProps::make(core::NavPageProps{title, page_flag, 2}),
                                      state.context.page_sizes);
    if (!tabbed) {
        // An unlocked gated page sits above the gate's clear action, giving clear, lock: the first
        // step back locks, the second clears the selection. An ordinary page gets clear alone.
        nav_push_back_action(state, unlocked_gated ? nav_lock_action(*state.unlock)
                                                   : nav_clear_selection_action(state.selection));
        send_nav_page_update(state.split_node, core::nav_page_update::Push{title, page_flag});
    }

    // Owned by state.owner, not by whichever effect called in, so a rerun of that effect does not
    // end the page.
    const ScopeKey scope = reactive::with_owner(state.owner, [] { return reactive::create_child_scope(); });
    // A page that serves other rows too is theirs as well while it stays open;
    // tabs keep a page for each row.
    NavGate selected_is_row = std::make_shared<const std::function<bool()>>(
        [selection = state.selection, id, shared = tabbed ? nullptr : state.shared_page] {
            const std::string now = reactive::binding_value(selection);
            return now == id || (shared && !now.empty() && (*shared)(now, id));
        });
    reactive::with_owner(scope, [&] {
        // Both frames must live until the content is built, as their scope covers just this call.
        // The context is given to pages outside tabs.
        NavGateFrame gate(selected_is_row);
        std::optional<NavContextFrame> context;
        if (!tabbed) context.emplace(state.context);
        nav_selected_row_content(page, selected_is_row, split_row_page_content(state, id));
    });

    // The position is taken while the list is borrowed; with two pages already open the new one
    // gets 2, the index ShowPage expects.
    std::size_t position = 0;
    {
        auto pages = state.pages->write();
        pages->push_back(NavPageRecord{id, scope, page});
        position = pages->size() - 1;
    }
    if (tabbed) send_nav_page_update(state.split_node, core::nav_page_update::ShowPage{position});
    nav_relayout();
    const ScopeKey title_scope = bind_page_title(state, scope, title, title_source);
    {
        auto pages = state.pages->write();
        // Layout and the title binding ran without a borrow, so the page is checked by position
        // and node before its title scope is stored.
        if (pages->size() > position && (*pages)[position].node == page) (*pages)[position].title_scope = title_scope;
    }
    *state.selected->write() = id;
    nav_publish_row(state, *index);
}

}  // namespace yat::pieces
