/*
 * Builds the native navigation menu node and connects selection, row moves and an open flag to the
 * app. The node is appended first, because the reorder handler, the flag effect and the event
 * handlers all attach to it. Their closures look up keys and rows when an event arrives, so they
 * follow rows that changed after the build.
 */
#include "yat/pieces/nav/nav_menu.hpp"

#include <memory>
#include <utility>

#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/list/list_registry.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/core/piece/event_bindings.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/pieces/nav/nav_moves.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::pieces {

// movable is filled only when a guard exists, and kept_sorted only when moves regroup as well. If
// the guard calls the first of two keys fixed and leaves the second free, movable is {false,
// true}.
core::NavMenuRows nav_menu_rows(const NavColumns& columns, const std::optional<NavRowMove>& move, bool with_ids) {
    core::NavMenuRows out;
    if (with_ids) out.ids = columns.keys;
    out.titles = columns.titles;
    out.symbols = columns.symbols;
    out.badges = columns.badges;
    out.details = columns.details;
    out.accents = columns.accents;
    out.header_titles = columns.header_titles;
    out.tints = columns.tints;
    out.menus = columns.menus;
    if (move && move->guard) {
        for (const std::string& key : columns.keys) {
            const std::uint8_t answer = (*move->guard)(key);
            out.movable.push_back(answer != row_fixed);
            if (move->is_regroup()) out.kept_sorted.push_back(answer == row_sorted_in_section);
        }
    }
    return out;
}

// Takes item indexes, which do not count headers, whereas nav_reorder_check expects displayed
// rows, which do. With sections opening at items 0 and 2, item 2 has two headers above it and
// becomes displayed row 4.
void nav_menu_reorder(NavRowsCell& rows, const RowGuard& guard, const NavReorderCallback& on_reorder,
                      std::uint64_t from, std::uint64_t to) {
    const RegroupSnapshot snapshot = nav_snapshot(reactive::untrack([&] { return nav_flatten_rows(rows); }));
    const std::uint64_t items = snapshot.keys.size();
    if (from >= items || to >= items) return;
    // Item i stands after every header up to and including its own.
    auto display_row = [&](std::uint64_t item) {
        std::uint64_t headers = 0;
        for (std::uint64_t i = 0; i <= item && i < snapshot.starts.size(); ++i) headers += snapshot.starts[i] ? 1 : 0;
        return item + headers;
    };
    // The outcome is dropped: a denied move simply makes no callback.
    nav_reorder_check(snapshot.keys, snapshot.starts, guard, on_reorder, display_row(from), display_row(to));
}

namespace {

void nav_menu_send_flag(NodeId menu, bool on) {
    core::with_tree([&](core::TreeHost& tree) {
        tree.update_props(menu, core::BoxedProps::make(core::NavMenuUpdate(core::nav_menu_update::Flag{on})), false);
    });
}

}  // namespace

NodeId NavMenu::build(const NodeId& parent) {
    core::NavMenuProps props;
    props.selected = selected;
    props.move_action = move_action ? (move_action->is_regroup() ? 1 : 0) : 2;
    props.rows = std::move(columns);
    // The starting value travels with the props; later changes are sent by the effect below.
    if (flag) props.flag = read_untracked(flag->flag);
    props.props_flag = props_flag;
    const NodeId node =
        core::append_native_child(parent, "yat.nav_menu", core::PropsRef::of(props), core::LayoutParams{});
    *node_cell->write() = node;

    // The handlers registered here take displayed rows, headers included, unlike the drop and
    // reorder targets further down, which take item indexes.
    if (move_action && move_action->guard) {
        core::register_reorder_handler(
            node, move_action->is_regroup() ? nav_regroup_request(rows, move_action->guard, move_action->on_regroup)
                                            : nav_reorder_request(rows, move_action->guard, move_action->on_reorder));
    }

    if (flag && flag->request) {
        // Starts from the value the props carried, so the effect's first run subscribes to the
        // flag but sends a patch only if the flag has changed since.
        auto last = std::make_shared<std::optional<bool>>(props.flag);
        reactive::create_effect([source = flag->flag, node, last] {
            const bool on = read(source);
            if (*last == on) return;
            reactive::untrack([&] { nav_menu_send_flag(node, on); });
            *last = on;
        });
    }
    if (on_event) core::attach_event_handler(node, core::raw_event_handler(on_event));

    core::NavMenuTargets targets;
    targets.row_count = [keys = row_keys] { return keys->read()->size(); };
    targets.select_row = [keys = row_keys, on_select = on_select](std::uint64_t row) {
        std::string key;
        {
            // The key is copied and the guard released before the callbacks run, so a selection
            // that changes the rows can write this cell. A row past the end is ignored.
            auto held = keys->read();
            if (row >= held->size()) return;
            key = (*held)[row];
        }
        // The route is reported first, and also when no on_select is set.
        core::report_route(key);
        if (on_select) on_select(key);
    };
    if (move_action && move_action->guard) {
        if (move_action->is_regroup()) {
            targets.drop = [rows = rows, move = *move_action](const core::ev::Regroup& drop) {
                // The moved item, the first item of the landing section, the item it lands before.
                nav_native_regroup(*rows, move.guard, move.on_regroup, drop.from, drop.to, drop.group);
            };
        } else {
            targets.reorder = [rows = rows, move = *move_action](std::uint64_t from, std::uint64_t to) {
                nav_menu_reorder(*rows, move.guard, move.on_reorder, from, to);
            };
        }
    }
    if (flag && flag->request) {
        targets.is_open = [source = flag->flag] { return read_untracked(source); };
        targets.on_open = [request = flag->request] { (*request)(); };
        // Sends the current value even if it is unchanged, whereas the effect above skips a value
        // it has already sent.
        targets.push_open_flag = [source = flag->flag](NodeId menu) { nav_menu_send_flag(menu, read_untracked(source)); };
    }
    core::attach_event_handler(node, core::nav_menu_handler(std::move(targets)));
    return node;
}

}  // namespace yat::pieces
