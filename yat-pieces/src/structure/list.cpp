#include "yat/pieces/structure/list.hpp"

#include <cmath>
#include <limits>

#include "yat/base/guarded.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/list/list_operations.hpp"
#include "yat/core/list/list_update.hpp"
#include "yat/core/piece/list_bindings.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/post_on_change.hpp"
#include "yat/reactive/posters.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::pieces {

std::vector<core::SwipeAction> resolve_swipe_actions(const std::vector<RowAction>& actions) {
    std::vector<core::SwipeAction> resolved;
    resolved.reserve(actions.size());
    for (const RowAction& action : actions)
        resolved.push_back(core::SwipeAction{read(action.title), action.tint, action.style, action.icon});
    return resolved;
}

namespace detail {
namespace {

struct Snapshot {
    std::shared_ptr<const std::vector<std::uint64_t>> ids;  // shared with the rows' record
    std::vector<std::uint64_t> section_keys;
};

// A row as the list's handlers hand it on: its index and key text.
struct ListRowRef {
    std::uint64_t row = 0;
    std::string key;
};

// Whether the list itself reported the bound value: nothing pending, none, or a value.
using PendingSelection = std::optional<std::optional<std::uint64_t>>;

struct ListState {
    NodeId node;
    ListOptions o;
    std::shared_ptr<ListRows> rows;
    Guarded<std::vector<std::uint64_t>> section_keys;
    Guarded<std::optional<std::vector<std::uint64_t>>> expected_order;
    Guarded<std::optional<Snapshot>> shown;
    bool rows_ran = false;  // the rows effect has run once (the build loaded the rows)
    core::ShownRows shown_rows;  // what the last row update sent, for the next one
    PendingSelection pending_selection;
    bool reveal_selected = false;
    std::shared_ptr<core::ListViewport> viewport = std::make_shared<core::ListViewport>();
    std::shared_ptr<std::size_t> deletes_in_flight = std::make_shared<std::size_t>(0);

    // The row ids and section keys now; tracked when the caller tracks.
    Snapshot snapshot() {
        Snapshot s;
        s.ids = rows->refresh();
        if (o.section_of) {
            std::vector<std::uint64_t> keys;
            keys.reserve(s.ids->size());
            for (std::uint64_t i = 0; i < s.ids->size(); ++i) keys.push_back(o.section_of(i));
            *section_keys.write() = keys;
            s.section_keys = std::move(keys);
        }
        return s;
    }

    bool following() const { return viewport->hold; }
};

bool source_untracked(const BoolSource& source) { return read_untracked(source); }

core::ListNodeProps node_props(const ListOptions& o) {
    core::ListNodeProps p;
    p.row_height_tag = o.row_height.fixed ? 0 : 1;
    p.row_height = o.row_height.fixed.value_or(0.0);
    if (o.delete_rows && o.delete_rows->label) p.delete_label = read_untracked(*o.delete_rows->label);
    p.activatable = static_cast<bool>(o.on_activate);
    p.selectable = o.on_select || o.on_select_many || o.selection ? true : p.activatable;
    p.first_option = o.native_options[0];
    p.reorderable = o.reorder.has_value();
    p.deletable = o.delete_rows.has_value() && !o.section_of;
    p.has_row_actions = o.leading_actions || o.trailing_actions;
    p.mode = source_untracked(o.mode);
    p.sectioned = static_cast<bool>(o.section_of);
    p.second_option = o.native_options[1];
    p.third_option = o.native_options[2];
    return p;
}

// Header, footer and empty view: built in a scope of their own; nothing to rebind.
core::FixedCellBuilder fixed_cell(std::function<core::BoxedPiece()> make) {
    if (!make) return {};
    return [make = std::move(make)](NodeId parent) {
        const ScopeKey scope = reactive::create_child_scope();
        reactive::with_owner(scope, [&] { core::build_boxed_piece(make(), parent); });
        return core::ListCell{scope, std::make_shared<core::CellContent>()};
    };
}

void apply_selection(const std::shared_ptr<ListState>& state) {
    const std::optional<std::uint64_t> value = reactive::untrack([&] { return state->o.selection->get(); });
    const std::optional<std::size_t> row = value ? state->rows->find(*value) : std::nullopt;
    const NodeId node = state->node;
    if (!row) {
        reactive::post_to_main([node] { core::set_selected_rows(node, {}); });
        return;
    }
    const bool reveal = std::exchange(state->reveal_selected, false);
    reactive::post_to_main([node, at = static_cast<std::uint64_t>(*row), reveal] {
        core::set_selected_rows(node, {at});
        if (reveal) core::reveal_list_row(node, at, false, true);
    });
}

core::ListModel make_model(const std::shared_ptr<ListState>& state) {
    const ListOptions& o = state->o;
    std::weak_ptr<ListState> weak = state;
    core::ListModel m;
    m.settings = o.row_height.fixed ? core::ListSettings{false, *o.row_height.fixed} : core::ListSettings{};
    m.row_count = [state] { return static_cast<std::uint64_t>(state->rows->count()); };
    m.row_id = [state](std::uint64_t row) { return state->rows->id_at(row); };
    m.build_row = [state](std::uint64_t row, NodeId parent) { return state->rows->build_cell(row, parent, false); };
    if (o.reorder) {
        m.reorder = core::RowReorder{
            [state](std::uint64_t from, std::uint64_t to) -> std::optional<std::uint64_t> {
                const ReorderOptions& r = *state->o.reorder;
                if (!source_untracked(r.enabled)) return std::nullopt;
                if (!r.can_move) return to;
                const ReorderVerdict verdict = r.can_move(from, to);
                switch (verdict.kind) {
                case ReorderVerdict::Kind::Allow: return to;
                case ReorderVerdict::Kind::Deny: return std::nullopt;
                case ReorderVerdict::Kind::MoveTo: return verdict.row;
                }
                return std::nullopt;
            },
            [state](std::uint64_t from, std::uint64_t to) {
                if (!state->rows->move_row(from, to)) return;
                {
                    auto keys = state->section_keys.write();
                    if (from < keys->size() && to < keys->size())
                        KeyedRows<std::uint64_t>::move_within(*keys, from, to);
                }
                *state->expected_order.write() = state->rows->ids();
                core::post_event(state->node, core::ev::RowsMoved{from, to});
            }};
    }
    if (o.delete_rows) {
        m.delete_rows = core::RowDelete{
            [state](std::uint64_t row) {
                const DeleteOptions& d = *state->o.delete_rows;
                if (!source_untracked(d.enabled)) return false;
                return d.can_delete ? d.can_delete(row) : true;
            },
            [state](std::uint64_t row) {
                if (!state->rows->remove_row(row)) return;
                {
                    auto keys = state->section_keys.write();
                    if (row < keys->size()) keys->erase(keys->begin() + static_cast<std::ptrdiff_t>(row));
                }
                *state->expected_order.write() = state->rows->ids();
                ++*state->deletes_in_flight;
                core::post_event(state->node, core::ev::RowDelete{row});
            }};
    }
    if (o.leading_actions || o.trailing_actions) {
        m.swipe = core::RowSwipe{
            [state](std::uint64_t row, std::uint8_t edge) {
                const RowActions& provider = edge == 0 ? state->o.leading_actions : state->o.trailing_actions;
                if (!provider) return std::vector<core::SwipeAction>{};
                return resolve_swipe_actions(provider(row));
            },
            [state](std::uint64_t row, std::uint8_t edge, std::uint64_t index) {
                if (row < state->rows->count()) core::post_event(state->node, core::ev::RowSwipe{row, edge, index});
            }};
    }
    if (o.section_of) {
        core::RowSections sections;
        sections.key = [state](std::uint64_t row) {
            auto keys = state->section_keys.read();
            return row < keys->size() ? (*keys)[row] : 0;
        };
        if (state->rows->has_section_header())
            sections.build_header = [state](std::uint64_t row, NodeId parent) {
                return state->rows->build_cell(row, parent, true);
            };
        else
            sections.build_header = [](std::uint64_t, NodeId) {
                return core::ListCell{reactive::create_child_scope(), std::make_shared<core::CellContent>()};
            };
        m.sections = std::move(sections);
    }
    // The spacers' second values ride in the insets' other edges, unread.
    m.insets = core::EdgeInsets{o.top_spacer.height, o.top_spacer.second, o.bottom_spacer.height,
                                o.bottom_spacer.second};
    m.header = fixed_cell(o.header);
    m.footer = fixed_cell(o.footer);
    m.empty = fixed_cell(o.empty);
    m.report_visible_rows = o.visible_rows || o.follow_end || o.end_reached;
    m.report_reset = o.follow_end.has_value();
    return m;
}

void attach_handlers(const std::shared_ptr<ListState>& state) {
    const ListOptions& o = state->o;
    const NodeId node = state->node;
    using Targets = core::ListTargets<ListRowRef>;
    auto base = [&] {
        Targets t;
        t.row_count = [state] { return state->rows->count(); };
        t.item_at = [state](std::uint64_t row) -> std::optional<ListRowRef> {
            auto key = state->rows->key_at(row);
            if (!key) return std::nullopt;
            return ListRowRef{row, std::move(*key)};
        };
        return t;
    };
    if (o.on_activate) {
        Targets t = base();
        t.on_activate = [f = o.on_activate](ListRowRef r) { f(r.key); };
        core::attach_event_handler(node, core::list_handler(std::move(t)));
    }
    if (o.on_select || o.on_select_many) {
        Targets t = base();
        if (o.on_select) t.on_select = [f = o.on_select](ListRowRef r) { f(r.key); };
        if (o.on_select_many)
            t.on_select_many = [f = o.on_select_many](std::vector<ListRowRef> rows) {
                std::vector<std::string> keys;
                keys.reserve(rows.size());
                for (ListRowRef& r : rows) keys.push_back(std::move(r.key));
                f(std::move(keys));
            };
        core::attach_event_handler(node, core::list_handler(std::move(t)));
    }
    if (o.selection) {
        core::attach_event_handler(node, [state](NodeId, core::NativeEvent event) {
            std::optional<std::uint64_t> row;
            if (auto* one = std::get_if<core::ev::Selected>(&event)) {
                if (one->index >= 0) row = static_cast<std::uint64_t>(one->index);
            } else if (auto* many = std::get_if<core::ev::ListSelection>(&event)) {
                if (!many->rows.empty()) row = many->rows.front();
            } else {
                return;
            }
            const std::optional<std::string> key = row ? state->rows->key_at(*row) : std::nullopt;
            const SelectionBinding& binding = *state->o.selection;
            if (key) {
                const std::uint64_t value = binding.value_of(*key);
                state->pending_selection = std::optional(value);
                binding.set(value);
            } else {
                state->pending_selection = std::optional<std::uint64_t>();
                binding.set(std::nullopt);
            }
        });
    }
    if (o.reorder) {
        Targets t = base();
        t.on_move = o.reorder->on_move;
        core::attach_event_handler(node, core::list_handler(std::move(t)));
    }
    if (o.delete_rows) {
        Targets t = base();
        t.on_delete = o.delete_rows->on_delete;
        t.deletes_in_flight = state->deletes_in_flight;
        core::attach_event_handler(node, core::list_handler(std::move(t)));
    }
    if (o.leading_actions || o.trailing_actions) {
        Targets t = base();
        auto handlers_of = [](const RowActions& provider) -> std::function<std::vector<core::Action>(const ListRowRef&)> {
            if (!provider) return {};
            return [provider](const ListRowRef& r) {
                std::vector<core::Action> handlers;
                for (RowAction& action : provider(r.row)) handlers.push_back(std::move(action.handler));
                return handlers;
            };
        };
        t.leading_actions = handlers_of(o.leading_actions);
        t.trailing_actions = handlers_of(o.trailing_actions);
        core::attach_event_handler(node, core::list_handler(std::move(t)));
    }
    if (o.visible_rows || o.follow_end || o.end_reached) {
        Targets t = base();
        if (o.visible_rows) t.visible_range = core::sink_to(*o.visible_rows);
        t.viewport = state->viewport;
        if (o.end_reached) t.on_end_reached = o.end_reached->callback;
        core::attach_event_handler(node, core::list_handler(std::move(t)));
    }
}

// A snapshot's rows as the row update reads them: sections only in a sectioned list.
core::RowSnapshot row_snapshot(const ListState& state, const Snapshot& snapshot) {
    if (!state.o.section_of) return {*snapshot.ids, std::nullopt};
    return {*snapshot.ids, std::span<const std::uint64_t>(snapshot.section_keys)};
}

// What the native list shows now, for the next row update to start from.
void hold_shown(const std::shared_ptr<ListState>& state, const Snapshot& shown) {
    core::hold_shown_rows(state->node, row_snapshot(*state, shown), state->shown_rows);
}

void run_rows(const std::shared_ptr<ListState>& state) {
    Snapshot now = state->snapshot();
    if (!std::exchange(state->rows_ran, true)) return;  // the build loaded the native list
    reactive::untrack([&] {
        const std::optional<std::vector<std::uint64_t>> expected = std::exchange(*state->expected_order.write(), {});
        const bool matches = expected && *expected == *now.ids && (!now.ids->empty() || !state->o.empty);
        Snapshot old = std::exchange(**state->shown.write(), now);
        if (old.ids->size() != now.ids->size()) state->viewport->end_armed = true;
        const auto& o = state->o;
        const bool follow = o.follow_end && (state->following() || state->viewport->offset <= *o.follow_end);
        if (expected) {
            if (!matches) core::reload_list(state->node);
            hold_shown(state, now);
            if (!matches && o.selection) apply_selection(state);
            return;
        }
        const core::RowUpdate update = core::update_list_rows(state->node, row_snapshot(*state, old),
                                                              row_snapshot(*state, now), state->shown_rows);
        if (follow) {
            state->viewport->hold = true;
            core::select_list_row(state->node, update != core::RowUpdate::Unchanged);
        }
        if (o.selection) apply_selection(state);
    });
}

void create_effects(const std::shared_ptr<ListState>& state) {
    const ListOptions& o = state->o;
    const NodeId node = state->node;
    reactive::create_effect([state] { run_rows(state); }, reactive::default_priority);
    if (o.scroll_to_end) {
        auto first = std::make_shared<bool>(true);
        reactive::create_effect(
            [state, first] {
                state->o.scroll_to_end->track();
                if (std::exchange(*first, false)) return;
                reactive::untrack([&] {
                    if (state->o.follow_end) state->viewport->hold = true;
                    core::select_list_row(state->node, true);
                });
            },
            reactive::default_priority);
    }
    if (o.scroll_request) {
        auto first = std::make_shared<bool>(true);
        reactive::create_effect(
            [state, first] {
                const std::optional<ScrollRequest> request = state->o.scroll_request->request();
                if (std::exchange(*first, false)) return;
                reactive::untrack([&] {
                    if (!request) return;
                    reactive::post_to_main([node = state->node, r = *request] {
                        core::reveal_list_row(node, r.row, r.align_top, r.animated);
                    });
                    if (state->o.scroll_request->clear) state->o.scroll_request->clear();
                });
            },
            reactive::default_priority);
    }
    if (is_computed(o.mode)) {
        auto first = std::make_shared<bool>(true);
        reactive::create_effect(
            [state, first] {
                const bool mode = read(state->o.mode);
                if (std::exchange(*first, false)) return;
                reactive::untrack([&] { core::set_list_mode(state->node, mode); });
            },
            reactive::default_priority);
    }
    if (o.selection) {
        auto last = std::make_shared<std::optional<std::optional<std::uint64_t>>>();
        reactive::create_effect(
            [state, last] {
                const std::optional<std::uint64_t> value = state->o.selection->get();
                const bool first = !last->has_value();
                if (!first && **last == value) return;
                reactive::untrack([&] {
                    const PendingSelection pending = std::exchange(state->pending_selection, std::nullopt);
                    const bool reported = pending && *pending && value && **pending == *value;
                    state->reveal_selected = value.has_value() && !first && !reported;
                    apply_selection(state);
                });
                *last = value;
            },
            reactive::binding_priority);
    }
    if (o.selected_rows) {
        reactive::post_on_change<std::uint64_t>(
            o.selected_rows, node, [](NodeId target, std::vector<std::uint64_t> rows) {
                core::set_selected_rows(target, std::move(rows));
            });
    }
}

}  // namespace

NodeId build_list(const NodeId& parent, ListOptions options, std::shared_ptr<ListRows> rows) {
    core::LayoutParams params;
    params.fills_width = 1;
    params.fills_height = 1;
    const core::ListNodeProps props = node_props(options);
    const NodeId node = core::append_native_child(parent, "yat.list", core::PropsRef::of(props), params);

    auto state = std::make_shared<ListState>();
    state->node = node;
    state->o = std::move(options);
    state->rows = std::move(rows);
    // No distance seen yet: following is on until a viewport report says otherwise.
    state->viewport->offset = -std::numeric_limits<double>::infinity();
    state->viewport->hold_limit = state->o.follow_end.value_or(0.0);
    state->viewport->end_armed = true;
    if (state->o.end_reached) state->viewport->end_threshold = state->o.end_reached->threshold;

    attach_handlers(state);
    core::configure_list(node, make_model(state));
    *state->shown.write() = reactive::untrack([&] { return state->snapshot(); });
    core::reload_list(node);
    hold_shown(state, **state->shown.read());
    create_effects(state);
    return node;
}

}  // namespace detail
}  // namespace yat::pieces
