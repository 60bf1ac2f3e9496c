// Handler bodies of the list and outline pieces: rows reported by index or key are
// mapped to the piece's items before its callbacks see them.
//
// List rows are indices into the list's current rows, compared without sign (so -1
// is past the end); an index at or past the row count maps to no item. Rows can
// change between a report and its dispatch, so moves and deletions are checked
// against the current row count before calling back (a deletion also against the
// deletes still on their way, whose rows are no longer counted). Outline rows are keys mapped
// through the outline's model; a report naming a key that maps to no item is
// ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "yat/core/piece/event_bindings.hpp"

namespace yat::core {

// What a list keeps of its scroll position between viewport reports. The hold
// flag, hold limit and end threshold are set by the list piece.
struct ListViewport {
    double offset = 0.0;
    bool hold = false;         // while set, only an offset at or below `hold_limit` is recorded
    double hold_limit = 0.0;
    double end_threshold = 0.0;
    bool end_armed = false;    // an offset above the threshold was seen
};

template <class Item>
struct ListTargets {
    std::function<std::size_t()> row_count{};
    // Deletes the list performed and posted whose reports are not delivered yet: a
    // delete report stands for a row the list already dropped, so it is in range
    // below the row count plus these. The performer counts up, the handler down.
    std::shared_ptr<std::size_t> deletes_in_flight{};
    std::function<std::optional<Item>(std::uint64_t row)> item_at{};  // none past the end
    std::function<void(Item)> on_select{};
    std::function<void(std::vector<Item>)> on_select_many{};
    std::function<void(Item)> on_activate{};
    std::function<void(std::uint64_t from, std::uint64_t to)> on_move{};
    std::function<void(std::uint64_t row)> on_delete{};
    // The actions of a row's leading or trailing edge, each run by its handler.
    std::function<std::vector<Action>(const Item&)> leading_actions{};
    std::function<std::vector<Action>(const Item&)> trailing_actions{};
    ValueSink<std::pair<std::uint64_t, std::uint64_t>> visible_range{};  // (first row, end row)
    std::shared_ptr<ListViewport> viewport{};
    Action on_end_reached{};
};

template <class Item>
HandlerBody list_handler(ListTargets<Item> targets) {
    return [t = std::move(targets)](NodeId, NativeEvent event) {
        auto item_at = [&](std::uint64_t row) { return t.item_at ? t.item_at(row) : std::nullopt; };
        auto rows = [&] { return t.row_count ? t.row_count() : std::size_t{0}; };
        if (auto* selected = std::get_if<ev::Selected>(&event)) {
            std::optional<Item> item = item_at(static_cast<std::uint64_t>(selected->index));
            if (t.on_select && item) t.on_select(*item);
            if (t.on_select_many) {
                std::vector<Item> items;
                if (item) items.push_back(std::move(*item));
                t.on_select_many(std::move(items));
            }
        } else if (auto* many = std::get_if<ev::ListSelection>(&event)) {
            if (!t.on_select_many) return;
            std::vector<Item> items;
            for (std::uint64_t row : many->rows)
                if (auto item = item_at(row)) items.push_back(std::move(*item));
            t.on_select_many(std::move(items));
        } else if (auto* activated = std::get_if<ev::Activated>(&event)) {
            if (!t.on_activate) return;
            if (auto item = item_at(activated->row)) t.on_activate(std::move(*item));
        } else if (auto* moved = std::get_if<ev::RowsMoved>(&event)) {
            const std::size_t count = rows();
            if (t.on_move && moved->from < count && moved->to < count) t.on_move(moved->from, moved->to);
        } else if (auto* deleted = std::get_if<ev::RowDelete>(&event)) {
            std::size_t in_flight = 0;
            if (t.deletes_in_flight && *t.deletes_in_flight > 0) in_flight = (*t.deletes_in_flight)--;
            if (t.on_delete && deleted->row < rows() + in_flight) t.on_delete(deleted->row);
        } else if (auto* swipe = std::get_if<ev::RowSwipe>(&event)) {
            const auto& provider = swipe->edge == 0 ? t.leading_actions : t.trailing_actions;
            if (!provider) return;
            auto item = item_at(swipe->row);
            if (!item) return;
            std::vector<Action> actions = provider(*item);
            if (swipe->action < actions.size() && actions[swipe->action]) actions[swipe->action]();
        } else if (auto* visible = std::get_if<ev::VisibleRows>(&event)) {
            if (t.visible_range) t.visible_range({visible->first, visible->end});
            if (!visible->offset || !t.viewport) return;
            ListViewport& viewport = *t.viewport;
            const double offset = *visible->offset;
            if (!viewport.hold) {
                viewport.offset = offset;
            } else if (offset <= viewport.hold_limit) {
                viewport.offset = offset;
                viewport.hold = false;
            }
            if (!t.on_end_reached) return;
            if (offset > viewport.end_threshold) {
                viewport.end_armed = true;
            } else if (viewport.end_armed && rows() > 0) {
                viewport.end_armed = false;
                t.on_end_reached();
            }
        } else if (std::holds_alternative<ev::ListNotice>(event)) {
            if (!t.viewport) return;
            t.viewport->hold = false;
            t.viewport->offset = std::numeric_limits<double>::infinity();
        }
    };
}

template <class Item, class Id>
struct OutlineTargets {
    std::function<std::optional<Item>(std::uint64_t key)> item_of{};
    std::function<Id(const Item&)> id_of{};
    std::optional<reactive::BindingCell<std::set<Id>>> expanded{};  // ids of the expanded rows
    // (moved item, new parent item or none, the row it was put before or none)
    std::function<void(Item, std::optional<Item>, std::optional<std::uint64_t>)> on_move{};
    std::function<void(std::vector<Item>)> on_select{};
    std::function<void(std::uint64_t key, bool expanded)> on_expansion{};
    std::function<void(Item, std::optional<Item>, std::optional<std::uint64_t>)> on_move_callback{};
};

namespace detail {
// Calls `move` with the items a move report names; nothing when a key maps to none.
template <class Item, class Id, class Move>
void outline_move(const OutlineTargets<Item, Id>& t, const ev::OutlineMove& report, const Move& move) {
    if (!move || !t.item_of) return;
    auto moved = t.item_of(report.row);
    if (!moved) return;
    std::optional<Item> parent;
    if (report.parent) {
        parent = t.item_of(*report.parent);
        if (!parent) return;
    }
    move(std::move(*moved), std::move(parent), report.before);
}
}  // namespace detail

// The outline's first handler: the expanded set, moves and the selection.
template <class Item, class Id>
HandlerBody outline_set_handler(OutlineTargets<Item, Id> targets) {
    return [t = std::move(targets)](NodeId, NativeEvent event) {
        if (auto* expansion = std::get_if<ev::OutlineExpanded>(&event)) {
            if (!t.expanded || !t.item_of) return;
            auto item = t.item_of(expansion->row);
            if (!item) return;
            const Id id = t.id_of(*item);
            std::set<Id> ids = reactive::binding_value_untracked(*t.expanded);
            if (ids.contains(id) == expansion->expanded) return;
            if (expansion->expanded)
                ids.insert(id);
            else
                ids.erase(id);
            reactive::binding_write(*t.expanded, std::move(ids));
        } else if (auto* moved = std::get_if<ev::OutlineMove>(&event)) {
            detail::outline_move(t, *moved, t.on_move);
        } else if (auto* selection = std::get_if<ev::OutlineSelection>(&event)) {
            if (!t.on_select || !t.item_of) return;
            std::vector<Item> items;
            for (std::uint64_t key : selection->rows)
                if (auto item = t.item_of(key)) items.push_back(std::move(*item));
            t.on_select(std::move(items));
        }
    };
}

// The outline's second handler: the expansion callback and its own move callback.
template <class Item, class Id>
HandlerBody outline_callback_handler(OutlineTargets<Item, Id> targets) {
    return [t = std::move(targets)](NodeId, NativeEvent event) {
        if (auto* expansion = std::get_if<ev::OutlineExpanded>(&event)) {
            if (t.on_expansion) t.on_expansion(expansion->row, expansion->expanded);
        } else if (auto* moved = std::get_if<ev::OutlineMove>(&event)) {
            detail::outline_move(t, *moved, t.on_move_callback);
        }
    };
}

}  // namespace yat::core
