/*
 * Builds a sidebar of rows beside the pages they open and keeps the two in step through one
 * selection binding. build_nav_split_view decides the display mode, creates the native node and
 * its pages, fills a shared NavSelection and then registers the reactive effects. Route calls,
 * restored state and default choices write the binding, and the selection effect hands a changed
 * key to select_row. Changed rows go through split_rows_run, which updates pages, selection and
 * menu, then wakes the badge effect. The shared state must be filled before the sidebar is built
 * from it, and the starting selection settled before the effects watch it.
 */
#include "yat/pieces/nav/split_view.hpp"

#include <cmath>
#include <memory>
#include <utility>
#include <variant>

#include "split_sidebar.hpp"
#include "split_view_internal.hpp"
#include "yat/core/ambient/ambient.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/layout/split_view_layout.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/core/piece/event_bindings.hpp"
#include "yat/core/piece/modifiers.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/pieces/containers/boxed_stack.hpp"
#include "yat/pieces/element_ids.hpp"
#include "yat/pieces/nav/nav_columns.hpp"
#include "yat/pieces/nav/nav_menu.hpp"
#include "yat/pieces/nav/nav_page_builds.hpp"
#include "yat/pieces/structure/switch.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/reactive/trigger.hpp"

namespace yat::pieces {

// Callable on an rvalue only: the view is moved through the chain, so a named view must be passed
// with std::move and taken back from the result. Rows keep the order of the calls.
NavSplitView NavSplitView::item(NavEntry entry) && {
    rows.push_back(std::move(entry));
    return std::move(*this);
}

namespace {

// Where the backend shows no content column, a gated row's page holds the column
// and the row's own page side by side, so what the column selects stays in reach.
// A window of the compact width class has no room for both side by side: there
// the column stands above the row's page, each scrolling in its half.
core::BoxedPiece content_region(core::BoxedPiece column, core::BoxedPiece own, double width, bool compact) {
    auto region = std::make_unique<BoxedStack>();
    region->axis = compact ? core::StackAxis::vertical : core::StackAxis::horizontal;
    region->spacing = 8.0;
    core::PieceDescriptor placed(std::move(column));
    // Only the side-by-side form has a fixed column width. Stacked, the column flexes on both axes
    // like the row's page below it, so the width is not used.
    if (!compact) placed = std::move(placed).size(width);
    region->children.push_back(core::box_piece(std::move(placed).push_flex(compact ? core::FlexAxis::both
                                                                                   : core::FlexAxis::vertical)));
    region->children.push_back(
        core::box_piece(core::PieceDescriptor(std::move(own)).push_flex(core::FlexAxis::both)));
    return core::box_piece(core::PieceDescriptor(core::BoxedPiece(std::move(region))).push_flex(core::FlexAxis::both));
}

// Holds a configured view until its parent is known. build moves view_ out, so a piece can be
// built once, and of the returned handle only the node is passed on.
class NavSplitPiece final : public core::Piece {
public:
    explicit NavSplitPiece(NavSplitView view) : view_(std::move(view)) {}
    NodeId build(const NodeId& parent) override { return build_nav_split_view(std::move(view_), parent).node; }

private:
    NavSplitView view_;
};

// Every column the sidebar shows, the section ids aside: a change of those alone shows nothing.
bool split_rows_same(const NavColumns& a, const NavColumns& b) {
    // split_rows_run returns early when this is true, so a newly shown column has to be compared
    // here too, or a change to it alone never reaches the menu.
    return a.keys == b.keys && a.titles == b.titles && a.symbols == b.symbols && a.badges == b.badges &&
           a.header_titles == b.header_titles && a.tints == b.tints && a.menus == b.menus && a.details == b.details &&
           a.accents == b.accents;
}

// Linear search; with duplicate ids the first one wins, and an id that is not there gives nullopt.
std::optional<std::size_t> split_index_of(const std::vector<std::string>& ids, const std::string& id) {
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id) return i;
    return std::nullopt;
}

// What the rows effect keeps between runs.
struct SplitRowsMemory {
    NavColumns previous;   // the rows the last run saw
    NavColumns last_sent;  // the rows the menu shows
};

// Captured by value in the rows effect. The state, the memory and the count are shared handles, so
// each run continues from what the last one stored. revision is set only when the view has badges
// to refresh.
struct SplitRowsInputs {
    SharedNavSelection state;
    std::shared_ptr<Guarded<SplitRowsMemory>> memory;
    NavKeyPredicate keep_page;
    std::optional<NavRowMove> row_move;
    bool with_ids = false;
    std::optional<reactive::Trigger> revision;
    core::SharedCell<std::uint64_t> revision_count;
};

// Flattening the rows stands outside untrack, so what it reads is what reruns the effect. The rest
// runs untracked because it reads and writes the selection and pages itself, and would otherwise
// subscribe to its own changes.
void split_rows_run(const SplitRowsInputs& in) {
    NavColumns columns = nav_flatten_rows(*in.state->rows);
    {
        auto memory = in.memory->read();
        if (split_rows_same(columns, memory->previous)) return;
    }
    reactive::untrack([&] {
        const NavSelection& state = *in.state;
        // Tells the menu how much changed. It stays nullopt when keys, header titles or menus
        // differ, as after an insert; otherwise it lists the indexes of changed rows. With three
        // rows where just the second has a new badge it is {1}.
        std::optional<std::vector<std::uint64_t>> changed;
        {
            auto memory = in.memory->write();
            const NavColumns& sent = memory->last_sent;
            if (sent.keys == columns.keys && sent.header_titles == columns.header_titles && sent.menus == columns.menus) {
                changed.emplace();
                for (std::size_t i = 0; i < columns.size(); ++i)
                    if (nav_row_changed(columns, sent, i)) changed->push_back(i);
            }
            memory->last_sent = columns;
        }
        *state.row_ids->write() = columns.keys;
        *state.row_titles->write() = columns.titles;

        // The held key falls into one of three cases: it is a row, it is no row but keep_page lets
        // its page stay, or it is gone and gets cleared below. keep_page is not asked about an
        // empty key or about a row.
        const std::string held = reactive::binding_value_untracked(state.selection);
        const bool is_row = split_index_of(columns.keys, held).has_value();
        const bool stays = !held.empty() && !is_row && in.keep_page && (*in.keep_page)(held);

        // Splits the open pages into those that remain, in their old order, and those to drop.
        // With pages a, b, c and rows now a, c, d, kept is a, c and removed is b. The dropping
        // waits until the write access to pages has ended.
        std::vector<NavPageRecord> removed;
        {
            auto pages = state.pages->write();
            std::vector<NavPageRecord> kept;
            for (NavPageRecord& record : *pages) {
                const bool keep = split_index_of(columns.keys, record.row_id) || (stays && record.row_id == held);
                (keep ? kept : removed).push_back(std::move(record));
            }
            *pages = std::move(kept);
        }
        if (!removed.empty()) {
            {
                // The current row is forgotten before its page is dropped, so `selected` does not
                // go on naming a page that is gone.
                auto current = state.selected->write();
                for (const NavPageRecord& record : removed)
                    if (*current == record.row_id) *current = std::nullopt;
            }
            for (const NavPageRecord& record : removed) nav_drop_page(state, record);
            nav_relayout();
        }
        // A selection whose row vanished is emptied first, and the next step may then fill it.
        // With rows a, b and b selected, removing b gives "" and then "a"; in mode 1 it stays "",
        // since there the list can stand with nothing chosen.
        if (!stays && !held.empty() && !is_row) reactive::binding_write(state.selection, std::string());

        std::string shown = reactive::binding_value_untracked(state.selection);
        if (*state.mode->read() != 1 && !columns.keys.empty() && shown.empty()) {
            shown = columns.keys.front();
            reactive::binding_write(state.selection, shown);
        }
        // Has no value when the selection is empty or names a kept page that is no row; the menu
        // is then sent rows without a selected index.
        const std::optional<std::size_t> index = split_index_of(columns.keys, shown);

        const NodeId list = *state.list_node->read();
        // Sent after the selection has settled, so the index counts in the new rows and not in the
        // old ones.
        if (!list.is_none()) {
            std::optional<std::uint64_t> selected;
            if (index) selected = *index;
            nav_menu_send(list, core::nav_menu_update::Rows{selected, nav_menu_rows(columns, in.row_move, in.with_ids),
                                                            std::move(changed)});
        }
        if (in.revision) {
            // The count goes up before the notify so that the badge effect sees a new number, and
            // both come after the rows were sent, because progress entries address rows by their
            // new index.
            ++*in.revision_count->write();
            in.revision->notify();
        }
        // Modes above 1 hold pages for all rows at once, so a row with no page record yet is put
        // through select_row. This can move the current row; the select_row call at the end brings
        // it back.
        if (*state.mode->read() > 1) {
            for (const std::string& id : columns.keys) {
                bool open = false;
                for (const NavPageRecord& record : *state.pages->read()) open = open || record.row_id == id;
                if (!open) select_row(state, id);
            }
            // order[i] is the present position of the page of the i-th row that has one. With rows
            // c, a, b and pages a, b, c it becomes {2, 0, 1}.
            std::vector<std::uint64_t> order;
            {
                auto pages = state.pages->read();
                for (const std::string& id : columns.keys)
                    for (std::size_t k = 0; k < pages->size(); ++k)
                        if ((*pages)[k].row_id == id) {
                            order.push_back(k);
                            break;
                        }
            }
            bool in_order = true;
            for (std::size_t k = 0; k < order.size(); ++k) in_order = in_order && order[k] == k;
            // Equal sizes are required because the order has to cover all open pages. A page kept
            // for a key that is no row makes the counts differ, say 3 against 4, and then nothing
            // is reordered.
            if (!order.empty() && order.size() == state.pages->read()->size() && !in_order) {
                {
                    auto pages = state.pages->write();
                    std::vector<NavPageRecord> sorted;
                    for (std::uint64_t k : order) sorted.push_back((*pages)[k]);
                    *pages = std::move(sorted);
                }
                // The message carries the same vector the records were just sorted by, so the
                // native pages and the records stay aligned by position. `selected` is emptied
                // afterwards so that the select_row call below starts without a current row.
                send_nav_page_update(state.split_node, core::nav_page_update::ReorderPages{order});
                *state.selected->write() = std::nullopt;
            }
        }
        select_row(state, shown);
        // Comes last because it moves `columns` away, which the steps above still read.
        in.memory->write()->previous = std::move(columns);
    });
}

// Each badge mapped to its row, in order; a value that is not a number is none.
std::vector<core::NavRowProgress> split_progress(const std::vector<NavRowBadge>& badges,
                                                 const std::vector<std::string>& ids) {
    std::vector<core::NavRowProgress> out;
    for (const NavRowBadge& badge : badges) {
        // A badge without a key is looked up as the empty string. One that matches no row is left
        // out, so the result can be shorter than the input; it follows the order of the badges,
        // not of the rows.
        const std::optional<std::size_t> row = split_index_of(ids, badge.key.value_or(std::string()));
        if (!row) continue;
        // Infinities count as no value, like NaN, yet the entry is still sent with has_value
        // false. Finite values are clamped to 0 through 1: 1.7 becomes 1.0 and -0.2 becomes 0.0.
        core::NavRowProgress entry{*row, badge.has_value && std::isfinite(badge.value), 0.0};
        if (entry.has_value) entry.value = std::fmin(1.0, std::fmax(0.0, badge.value));
        out.push_back(entry);
    }
    return out;
}

// The route host over the selection: its one segment is the selected row's key.
core::NavHost split_route_host(const SharedNavSelection& state) {
    core::NavHost host;
    // The empty segment is accepted and clears the selection. An unknown key returns false and
    // leaves the selection as it was.
    host.navigate_to = [state](const std::string& segment) {
        if (!segment.empty() && !nav_row_index(*state, segment)) return false;
        reactive::binding_write(state->selection, segment);
        return true;
    };
    host.go_back = [state] {
        const std::string held = reactive::binding_value_untracked(state->selection);
        if (held.empty()) return false;
        const std::uint8_t mode = *state->mode->read();
        // Back takes two steps while an unlocked gated page is open: the first call only writes
        // unlock to false and keeps the row, the next clears the selection, and one more returns
        // false. In mode 1 this holds only with a content column configured and the gate shown.
        const bool unlocked_gated_page =
            state->unlock && reactive::binding_value_untracked(*state->unlock) && state->gate_enabled &&
            nav_is_gated(*state, held) && (mode == 0 || (mode == 1 && state->gate_configured && *state->gate_shown->read()));
        if (unlocked_gated_page)
            reactive::binding_write(*state->unlock, false);
        else
            reactive::binding_write(state->selection, std::string());
        return true;
    };
    host.current_segment = [state] { return reactive::binding_value_untracked(state->selection); };
    // Unlike navigate_to it makes no exception for the empty segment. The new key replaces the old
    // one, since the path is at most one segment long.
    host.push_segment = [state](const std::string& segment) {
        if (!nav_row_index(*state, segment)) return false;
        reactive::binding_write(state->selection, segment);
        return true;
    };
    host.current_path = [state] {
        std::string held = reactive::binding_value_untracked(state->selection);
        return held.empty() ? std::vector<std::string>() : std::vector<std::string>{std::move(held)};
    };
    // Context, gates and depth are looked up now, while the view is being built; the closures keep
    // what was found. The priority's value and whether the gates are open are read at each call,
    // with 0 where no priority was provided.
    std::shared_ptr<NavPriority> priority = reactive::use_context<NavPriority>();
    host.priority = [priority] { return priority ? priority->value : 0; };
    host.is_enabled = [gates = nav_gates()] { return all_gates_open(gates); };
    host.order = nav_depth();
    return host;
}

core::BoxedPiece flexed(core::BoxedPiece piece) {
    core::Wrapper flex = core::modifier::flex(core::FlexAxis::both);
    return flex(std::move(piece));
}

// The sidebar list with the optional header above and footer below.
core::BoxedPiece split_sidebar_stack(core::BoxedPiece list, const std::function<core::BoxedPiece()>& header,
                                     const std::function<core::BoxedPiece()>& footer) {
    // An empty std::function means the part is absent. With neither, the list is returned as it
    // is, without a stack around it.
    if (!header && !footer) return list;
    auto inner = std::make_unique<BoxedStack>();
    inner->spacing = 4.0;
    if (header) inner->children.push_back(header());
    inner->children.push_back(std::move(list));
    if (!footer) return inner;
    auto outer = std::make_unique<BoxedStack>();
    // The inner stack takes the spare height and the footer does not flex, which keeps the footer
    // at the bottom even under a short list.
    outer->children.push_back(flexed(std::move(inner)));
    outer->children.push_back(footer());
    return flexed(std::move(outer));
}

}  // namespace

// Defers the build: the boxed piece owns the view until its build is called with a parent.
core::BoxedPiece NavSplitView::boxed() && { return std::make_unique<NavSplitPiece>(std::move(*this)); }

// Gives back the node alone. Code that also needs the sidebar page, the presentation or the route
// host calls build_nav_split_view and keeps its handle.
NodeId NavSplitView::build(const NodeId& parent) && { return build_nav_split_view(std::move(*this), parent).node; }

// Signals, effects and the cleanup belong to the reactive owner current at the call. `view` is
// taken apart on the way: its rows and toolbars are moved out, so later code must use `rows`
// instead of view.rows.
NavSplitHandle build_nav_split_view(NavSplitView view, const NodeId& parent) {
    const ScopeKey owner = reactive::current_owner();
    // The trigger carries no value of its own, so the count beside it lets the badge effect tell a
    // rows update from a change in the badges.
    const reactive::Trigger revision = reactive::create_trigger();
    const auto revision_count = core::make_shared_cell<std::uint64_t>(0);

    const NodeId window = core::current_window();
    const NavCapabilities caps = NavCapabilities::ask();
    // Read untracked so that a resized window does not rerun the surrounding build; where the mode
    // follows the window, an effect further down tracks the size class instead.
    const std::optional<core::SizeClass> size_class = core::size_class_untracked(window);
    const NavModeDecision decision = nav_decide_mode(caps, view.mode_policy, view.mode_override, size_class);

    const auto page_sizes = core::make_shared_cell(core::PaneSizes());
    // The state is made of shared cells. The layout object given to the node holds a copy, yet
    // sees the sidebar and column pages written into these cells later.
    core::SplitViewState layout = core::new_nav_layout_state(page_sizes, view.gate_width);
    *layout.mode->write() = decision.mode;
    const reactive::Signal<std::uint8_t> mode_signal = reactive::create_signal(decision.mode);

    const std::string title = read_untracked(view.title);
    std::optional<SidebarSearchSnapshot> search_snapshot;
    if (view.search) search_snapshot = snapshot_sidebar_search(*view.search);

    const SharedNavRows rows = make_nav_rows(std::move(view.rows), view.content_fallback);
    NavColumns columns = reactive::untrack([&] { return nav_flatten_rows(*rows); });
    const reactive::BindingCell<std::string> selection = view.selection;

    // A deep link takes precedence over the saved selection. A saved key that is no longer a row
    // is ignored: with rows a, b, a saved "b" or "" is restored, while "z" leaves the binding
    // alone. This precedes the gate check and the default choice, which both start from the
    // selection.
    if (view.state_key && !core::has_deep_link()) {
        if (std::optional<std::string> saved = core::load_nav_state(*view.state_key)) {
            if (saved->empty() || split_index_of(columns.keys, *saved))
                reactive::untrack([&] { reactive::binding_write(selection, std::move(*saved)); });
        }
    }

    // Decides between two layouts of gate_content: a native column page, or, when this is false, a
    // region folded into the gated row's own page by state->content.
    const bool column_in_use = caps.content_list != core::SupportLevel::Unsupported && view.gate_content &&
                               decision.style != 2;
    // Asks the gate about the row that the default choice below would select, so the node is
    // created with the right column visibility instead of being corrected afterwards.
    if (column_in_use && view.gate) {
        std::string asked = reactive::binding_value_untracked(selection);
        if (asked.empty() && !columns.keys.empty()) asked = columns.keys.front();
        if (!asked.empty()) *layout.inspector_shown->write() = (*view.gate)(asked);
    }

    core::NavNodeProps props;
    props.content_column = column_in_use ? 1 : 0;
    props.content_column_width = view.gate_width;
    props.title = title;
    props.header_image = view.header_image;
    props.automatic = view.mode_override == 255;
    props.sidebar_toggle = view.sidebar_toggle && view.mode_policy != 1;
    props.content_column_shown = *layout.inspector_shown->read();
    props.style = decision.style;
    const NodeId node = core::append_child_with_handlers(parent, "yat.nav", core::PropsRef::of(props),
                                                         std::make_shared<core::SplitViewLayout>(layout),
                                                         core::LayoutParams{}, false);
    if (view.on_event) core::attach_event_handler(node, core::raw_event_handler(view.on_event));

    NavContext context = NavContext::make(node);
    context.page_sizes = page_sizes;
    *context.flag->write() = decision.mode == 0;

    const NodeId sidebar_page =
        nav_page_node(node, core::BoxedProps::make(core::NavPageProps{title, false, 0}), page_sizes);
    *layout.sidebar->write() = sidebar_page;
    if (view.search) install_sidebar_search(*view.search, node, core::ToolbarHost::scope(sidebar_page), *search_snapshot);
    install_split_view_toolbar(sidebar_page, 0, window,
                               SplitViewToolbar{std::move(view.toolbars), props.sidebar_toggle, node});

    // Shared by the sidebar, the effects and the route host, so the gate and content fields are
    // set before the sidebar is built. on_select follows once the column exists, still ahead of
    // the first select_row call in this function.
    auto state = std::make_shared<NavSelection>();
    state->gate_title = view.gate_title;
    *state->mode->write() = decision.mode;
    state->split_node = node;
    state->context = context;
    *state->row_ids->write() = columns.keys;
    *state->row_titles->write() = columns.titles;
    state->selection = selection;
    state->rows = rows;
    state->owner = owner;
    state->unlock = view.unlock;
    state->gate = view.gate;
    // With Partial support and the column in use both flags are true. With full support only
    // gate_configured is, so the unlock effect below does nothing there.
    state->gate_enabled = caps.content_list == core::SupportLevel::Partial && column_in_use;
    state->gate_configured = column_in_use;
    if (view.gate_content && !column_in_use) {
        // Captures copies and shared handles, not `view`, because pages are built from it after
        // this function has returned.
        state->content = std::make_shared<const std::function<core::BoxedPiece(const std::string&)>>(
            [gate = view.gate, column = view.gate_content, width = view.gate_width, rows,
             window](const std::string& key) {
                // A row the gate turns down gets its plain page. Without a gate every row counts
                // as gated and gets the region.
                if (gate && !(*gate)(key)) return nav_find_row_by_key(*rows, key);
                // Built again when the window crosses into or out of the compact width.
                BoxedPiece region = Switch<bool>::make(
                    [window] {
                        // The tracked read is what makes the Switch rebuild on a resize. A window
                        // with no known size class yields false and so gets the side-by-side form.
                        const std::optional<core::SizeClass> size_class = core::size_class(window);
                        return std::optional<bool>(size_class && size_class->width == 0);
                    },
                    [column, width, rows, key](const bool& compact) {
                        return content_region((*column)(), nav_find_row_by_key(*rows, key), width, compact);
                    });
                return core::box_piece(core::PieceDescriptor(std::move(region)).push_flex(core::FlexAxis::both));
            });
    }

    // Gated and not, a page the content column is not in: the fallback's page
    // serves each row with the same gate and page flag alike.
    if (view.fallback_shared && view.content_fallback && !column_in_use)
        state->shared_page = std::make_shared<const std::function<bool(const std::string&, const std::string&)>>(
            [rows, gate = view.gate, wrapped = static_cast<bool>(state->content)](const std::string& a,
                                                                                   const std::string& b) {
                const auto gated = [&](const std::string& key) { return !gate || (*gate)(key); };
                // Gated and ungated pages differ only when content wraps them. If a and b are both
                // fallback rows with equal flags but only a is gated, they share a page without
                // the wrapper and not with it.
                if (wrapped && gated(a) != gated(b)) return false;
                return nav_page_is_fallback(*rows, a) && nav_page_is_fallback(*rows, b) &&
                       nav_row_flag_by_key(*rows, a) == nav_row_flag_by_key(*rows, b);
            });

    const core::SupportLevel reorder = core::supports(core::Cap::NavReorder);
    // Filled by position, so the order must follow the fields of SplitSidebarInputs. `columns` is
    // copied because the starting selection and the rows memory need it again.
    SplitSidebarInputs sidebar{state,          rows,          columns,          view.row_move, reorder,
                               view.header_image.has_value(), view.menu_flag, view.on_event, view.section_set,
                               view.section_action};
    core::BoxedPiece list = split_sidebar_piece(std::move(sidebar));
    core::BoxedPiece stacked = split_sidebar_stack(std::move(list), view.sidebar_header, view.sidebar_footer);
    with_nav_context(context, [&] { core::build_boxed_piece(std::move(stacked), sidebar_page); });

    // Whether the content column shows for the row just selected.
    std::optional<reactive::Signal<bool>> column_shown;
    NodeId column_page = NodeId::none();
    if (column_in_use) {
        column_shown = reactive::create_signal(*layout.inspector_shown->read());
        // Compares before it acts, so moving between two gated rows sends nothing. On a change the
        // layout cell, the signal and the native node are updated together; with no gate the flag
        // is true for any key.
        state->on_select = [shown = layout.inspector_shown, signal = *column_shown, node, gate = view.gate](
                               const std::string& key) {
            const bool flag = gate ? (*gate)(key) : true;
            if (*shown->read() == flag) return;
            *shown->write() = flag;
            signal.set(flag);
            send_nav_page_update(node, core::nav_page_update::ContentColumnShown{flag});
        };
        const std::string column_title = view.gate_title ? read_untracked(*view.gate_title) : std::string();
        column_page = nav_page_node(node, core::BoxedProps::make(core::NavPageProps{column_title, false, 1}), page_sizes);
        *layout.inspector->write() = column_page;
        with_nav_context(context, [&] {
            // The guard lives to the end of this lambda, so toolbar items declared while the
            // column content is built land on the column's page. It must therefore be created
            // before the build.
            core::ToolbarScopeGuard scope(column_page, window, page_toolbar_gate(column_shown, mode_signal, view.unlock), 2);
            core::build_boxed_piece((*view.gate_content)(), column_page);
        });
    }

    // Picks the first row when nothing is selected, except in mode 1 without a content column,
    // where the bare list is a valid start.
    reactive::untrack([&] {
        if ((decision.mode != 1 || column_in_use) && reactive::binding_value_untracked(selection).empty() &&
            !columns.keys.empty())
            reactive::binding_write(selection, columns.keys.front());
        // The selected row goes last so that it ends up current: with rows a, b, c and b selected
        // the calls are a, b, c, b.
        if (decision.mode >= 2) {
            for (const std::string& id : columns.keys) select_row(*state, id);
            select_row(*state, reactive::binding_value_untracked(selection));
        }
    });

    // Selection: each new key reaches the pages.
    reactive::create_effect([state, last = std::make_shared<std::optional<std::string>>()] {
        // Only this read is tracked. `last` starts empty, so the first run passes the starting key
        // on even if it is "", and a later write of the same key is dropped.
        std::string key = reactive::binding_value(state->selection);
        if (*last == key) return;
        reactive::untrack([&] { select_row(*state, key); });
        *last = std::move(key);
    });

    if (view.unlock) {
        reactive::create_effect([state, unlock = *view.unlock, last = std::make_shared<std::optional<bool>>()] {
            const bool open = reactive::binding_value(unlock);
            if (*last == open) return;
            *last = open;
            reactive::untrack([&] {
                // Applies to mode 1 with a partially supported column that is showing; in other
                // cases a change of the unlock leaves the pages alone.
                if (!state->gate_enabled || *state->mode->read() != 1 || !*state->gate_shown->read()) return;
                if (open) {
                    const std::optional<std::string> key = *state->selected->read();
                    // Opening needs a current row and no open page, so an existing page is not
                    // opened twice. `selected` is emptied first because select_row is about to get
                    // the very key it holds.
                    if (!key || !state->pages->read()->empty()) return;
                    *state->selected->write() = std::nullopt;
                    select_row(*state, *key);
                } else {
                    nav_close_last_page(*state, true);
                }
            });
        });
    }

    // While a gated row's page stands beside the list in the split mode, back closes it.
    const auto counting = core::make_shared_cell(false);
    if (view.unlock && view.gate_content && !column_in_use) {
        reactive::create_effect([state, counting, unlock = *view.unlock, mode_signal, counter = context.back_counter()] {
            const bool open = reactive::binding_value(unlock);
            const std::uint8_t mode = mode_signal.get();
            const std::string key = reactive::binding_value(state->selection);
            // The three bindings are read into locals above rather than inside this condition; &&
            // would stop at the first false one and leave the effect without a subscription to the
            // rest.
            const bool now = open && mode == 0 && !key.empty() && (!state->gate || (*state->gate)(key));
            // The counter is stepped only when the answer flips, which keeps steps up and down
            // paired. Unlocking a gated row in mode 0 steps it up, and moving on to an ungated row
            // steps it down again.
            if (*counting->read() == now) return;
            *counting->write() = now;
            reactive::untrack([&] { nav_counter_step(counter, now); });
        });
    }

    NavPresentation presentation{state, mode_signal};
    // The mode follows the window only if it was not forced and the backend fully supports both
    // changing it and the split form.
    const bool follows_window = caps.represent == core::SupportLevel::Supported && !decision.forced &&
                                caps.split == core::SupportLevel::Supported;
    if (follows_window) {
        reactive::create_effect([presentation, window, caps, policy = view.mode_policy, node,
                                 last = std::make_shared<std::uint8_t>(decision.mode)] {
            const std::uint8_t mode = nav_computed_mode(caps, policy, 255, core::size_class(window));
            if (mode == *last) return;
            reactive::untrack([&] {
                // Here the program picks the mode, so the backend has to be told. The Mode event
                // and pane_visible below run the other way: the backend reports, and nothing is
                // sent back to it.
                send_nav_page_update(node, core::nav_page_update::DisplayMode{mode});
                nav_relayout();
                nav_apply_presentation(presentation, mode);
            });
            *last = mode;
        });
    }

    auto memory = std::make_shared<Guarded<SplitRowsMemory>>();
    // Seeded with the rows the sidebar was built from, so the effect's first run finds nothing
    // changed and returns, having subscribed to the rows.
    memory->write()->previous = columns;
    memory->write()->last_sent = columns;
    SplitRowsInputs rows_inputs{state, memory, view.keep_page, view.row_move, view.header_image.has_value(),
                                std::nullopt, revision_count};
    if (view.badges) rows_inputs.revision = revision;
    reactive::create_effect([rows_inputs] { split_rows_run(rows_inputs); });

    if (view.badges) {
        struct Sent {
            std::uint64_t revision = 0;
            std::vector<core::NavRowProgress> entries;
        };
        reactive::create_effect([state, badges = view.badges, revision, revision_count,
                                 last = std::make_shared<std::optional<Sent>>()] {
            revision.track();
            // The count is a plain cell and wakes nobody; the trigger tracked above does that.
            // split_rows_run writes row_ids before it notifies, so the badges are matched against
            // the new rows.
            const std::uint64_t seen = *revision_count->read();
            const std::vector<NavRowBadge> given = (*badges)();
            std::vector<core::NavRowProgress> entries = split_progress(given, *state->row_ids->read());
            // Skipped only if revision and entries are both unchanged. A new revision means the
            // menu was sent rows in the meantime, so equal progress is sent once more.
            if (*last && (*last)->revision == seen && (*last)->entries == entries) return;
            reactive::untrack([&] {
                const NodeId list = *state->list_node->read();
                if (!list.is_none()) nav_menu_send(list, core::nav_menu_update::Progress{entries});
            });
            *last = Sent{seen, std::move(entries)};
        });
    }

    core::SplitViewTargets targets;
    targets.navigate = [](std::string route) { core::navigate(route); };
    targets.back_handler_count = [handlers = context.back_handlers] { return handlers->read()->size(); };
    targets.back = [handlers = context.back_handlers](bool popped) {
        // The last handler is copied out and the read access ended before the call, so the handler
        // is free to change the list it came from. With no handlers, back does nothing.
        NavBackHandler last;
        {
            auto held = handlers->read();
            if (held->empty()) return;
            last = held->back();
        }
        (*last)(popped);
    };
    // While an unlocked page stands beside the list, back locks it again instead of popping. The
    // capture copies targets.back, so that one has to be assigned first.
    targets.back_at_root = [counting, unlock = view.unlock, back = targets.back] {
        if (*counting->read() && unlock) {
            reactive::binding_write(*unlock, false);
            return;
        }
        back(false);
    };
    // With Partial support the backend changes its presentation itself and reports it: a visible
    // pane maps to mode 0, a hidden one to mode 1.
    if (caps.represent == core::SupportLevel::Partial) {
        targets.pane_visible = [presentation](bool visible) {
            nav_apply_presentation(presentation, visible ? 0 : 1);
            nav_relayout();
        };
    }
    if (view.search) {
        targets.on_search_changed = [text = view.search->text](std::string query) {
            reactive::binding_write(text, std::move(query));
        };
        if (view.search->on_submit)
            targets.on_search_submitted = [submit = view.search->on_submit](std::string query) { (*submit)(query); };
        if (view.search->on_suggestion)
            targets.on_suggestion_chosen = [chosen = *view.search->on_suggestion](std::uint64_t index) {
                // The callback is fetched when a suggestion is chosen, not at build time, so a
                // replaced one takes effect; it may also be empty.
                const SuggestionChosen call = chosen.get_untracked();
                if (call) (*call)(index);
            };
        if (view.search->scope)
            targets.on_scope_selected = [scope = *view.search->scope](std::uint64_t index) {
                reactive::binding_write(scope, index);
            };
    }
    // Taken before `targets` is moved into the handler on the next line.
    const bool scope_selects = static_cast<bool>(targets.on_scope_selected);
    core::attach_event_handler(node, core::split_view_handler(std::move(targets)));
    if (!scope_selects) {
        // Without a search scope a selection reported on the split view itself (as
        // automation sends it to the view's id) names a sidebar row: the menu takes it
        // as its own row choice, so the route and the selection follow as for a click.
        core::attach_event_handler(node, [menu_cell = state->list_node](NodeId, core::NativeEvent event) {
            if (!std::holds_alternative<core::ev::Selected>(event)) return;
            // Captures the cell and reads it per event, so the event goes to whatever list node is
            // current; without one it is dropped.
            const NodeId menu = *menu_cell->read();
            if (!menu.is_none()) core::deliver_event(menu.bits(), std::move(event));
        });
    }
    if (caps.represent == core::SupportLevel::Partial) {
        core::attach_event_handler(node, [presentation](NodeId, core::NativeEvent event) {
            if (const auto* mode = std::get_if<core::ev::Mode>(&event)) {
                nav_apply_presentation(presentation, mode->value);
                nav_relayout();
            }
        });
    }

    std::optional<std::uint64_t> host_id;
    // Made in any case, since the handle returns it, and registered globally only on request. It
    // has to be made during the build because it looks up context.
    core::NavHost host = split_route_host(state);
    if (view.route_host) {
        register_element_id_for_owner(pieces_element_id("sidebar"));
        note_nav_container();
        host_id = core::register_nav_host(host);
        // Tied to the owner's cleanup, so the registration, and the shared state its closures
        // hold, does not outlive the view.
        reactive::on_cleanup([id = *host_id] { core::unregister_nav_host(id); });
    }
    if (view.state_key) {
        // The first run saves the starting selection too, as `last` is still empty. An emptied
        // selection is stored as "", which the restore step above accepts.
        reactive::create_effect([selection, key = *view.state_key, last = std::make_shared<std::optional<std::string>>()] {
            std::string value = reactive::binding_value(selection);
            if (*last == value) return;
            reactive::untrack([&] { core::save_nav_state(key, value); });
            *last = std::move(value);
        });
    }
    // column_page is none without a native column, and host_id is empty unless route_host was
    // asked for.
    return NavSplitHandle{state, presentation, node, sidebar_page, column_page, host_id, std::move(host)};
}

}  // namespace yat::pieces
