/*
 * Builds the set of callbacks through which a native list asks for counts, ids and cells and
 * reports what is visible. The callbacks that need the model share one context, which holds the
 * model, the optional mapping from visible index to row, and the last reported range. An index
 * from the native side is first translated through the mapping, then handed to the model as a row.
 * Cells are bound in the tree and either pointed at a new row or built, while visible ranges go
 * out as events. Optional callbacks are set only when the model has the matching feature.
 */
#include "yat/core/list/list_adapter.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "yat/core/deferred/deferred.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/list/visible_rows.hpp"
#include "yat/core/tree_access/try_tree.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::core {

namespace {

// What the native list was last told of its visible rows; reports that repeat it
// are not posted.
struct VisibleRange {
    std::uint8_t state = 2;  // 0 reported without distance, 1 with, 2 nothing reported yet
    double distance = 0.0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t row_count = 0;
};

// Everything the callbacks share; the adapter keeps model and mapping alive.
struct AdapterContext {
    NodeId node;
    std::shared_ptr<ListModel> model;
    std::shared_ptr<VisibleRows> rows;  // none: visible index = row index
    VisibleRange range;

    // Gives nothing without a mapping; callers then treat the visible index as the row itself.
    std::optional<VisibleEntry> entry(std::uint64_t visible) const {
        return rows ? entry_at(*rows, visible) : std::nullopt;
    }
    // The row of a visible index when it is a row; the index itself without a mapping.
    std::optional<std::uint64_t> row_of(std::uint64_t visible) const {
        if (!rows) return visible;
        auto e = entry_at(*rows, visible);
        if (!e || e->kind != EntryKind::Row) return std::nullopt;
        return e->row;
    }

    // Headers, rows and fixed items each take their id from their own source. Without a mapping,
    // or when it has no entry for the index, the visible index is used as the row.
    std::uint64_t item_id(std::uint64_t visible) const {
        if (auto e = entry(visible)) {
            switch (e->kind) {
            case EntryKind::SectionHeader: return section_id_at(*rows, visible).value_or(0);
            case EntryKind::Row: return model->row_id(e->row);
            case EntryKind::Fixed: return fixed_item_id(e->fixed);
            }
        }
        return model->row_id(visible);
    }

    void realize(std::uint64_t visible, NativeCell native, bool measured) const;
    void report(std::uint64_t first, std::uint64_t last, std::optional<double> distance);
};

// Fills one native cell: work out its kind and row, bind it, reuse or build its content, run
// pending effects, then lay it out. With measured set, the cell is detached again after the
// layout.
void AdapterContext::realize(std::uint64_t visible, NativeCell native, bool measured) const {
    CellKind kind = CellKind::Row;
    std::uint64_t row = visible;
    if (auto e = entry(visible)) {
        row = e->row;
        if (e->kind == EntryKind::SectionHeader) kind = CellKind::SectionHeader;
        // The fixed item's value is used directly as a cell kind, so the two numberings must
        // agree.
        if (e->kind == EntryKind::Fixed) kind = static_cast<CellKind>(e->fixed);
    }
    const std::uint64_t id = item_id(visible);
    auto bound = try_list_bind_cell(node, native, native, kind, id);
    // Without a binding nothing is built or laid out.
    if (!bound) return;
    const bool rebindable = kind == CellKind::Row || kind == CellKind::SectionHeader;
    // Existing content means the cell is being reused. Rows and section headers are pointed at the
    // new row; header, footer and placeholder depend on no row and stay as they are.
    if (bound->content) {
        if (rebindable) bound->content->rebind(row);
    } else {
        const NodeId cell = bound->cell;
        // A kind without a builder still gets a scope and content of its own.
        auto empty_cell = [] { return ListCell{reactive::create_child_scope(), std::make_shared<CellContent>()}; };
        auto fixed = [&](const FixedCellBuilder& builder) { return builder ? builder(cell) : empty_cell(); };
        ListCell built;
        switch (kind) {
        case CellKind::Row: built = model->build_row(row, cell); break;
        case CellKind::SectionHeader: built = model->sections->build_header(row, cell); break;
        case CellKind::Header: built = fixed(model->header); break;
        case CellKind::Footer: built = fixed(model->footer); break;
        case CellKind::Placeholder: built = fixed(model->empty); break;
        default: built = empty_cell(); break;
        }
        // A builder may return no content, but the tree is always handed an object.
        if (!built.content) built.content = std::make_shared<CellContent>();
        with_tree([&](TreeHost& tree) {
            tree.list_register_cell(node, native, cell, built.scope, std::move(built.content), kind, id);
        });
    }
    // Effects set off by building or rebinding must run before the layout, or the cell would be
    // laid out with old values.
    reactive::drain_effects();
    with_tree([&](TreeHost& tree) {
        tree.list_layout_cell(node, native);
        if (measured) tree.list_detach_cell(node, native);
    });
}

// Turns visible indexes into a half-open range of rows and posts it if it differs from the last
// one. Without a distance only the first index counts, and the range has at most one row.
void AdapterContext::report(std::uint64_t first, std::uint64_t last, std::optional<double> distance) {
    const std::uint64_t n = model->row_count();
    const bool range_mode = distance.has_value();
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    if (rows) {
        refresh_visible_rows(*rows);
        auto positions = rows->row_positions.read();
        // The positions are the visible indexes of the rows in ascending order, so a search gives
        // row numbers and skips headers. With positions 1, 2, 4, 5 and visible 2 to 4, start is 1
        // and end is 3, which means rows 1 and 2.
        start = static_cast<std::uint64_t>(std::lower_bound(positions->begin(), positions->end(), first) -
                                           positions->begin());
        end = range_mode ? static_cast<std::uint64_t>(std::upper_bound(positions->begin(), positions->end(), last) -
                                                      positions->begin())
                         : std::min(start + 1, n);
    } else {
        start = std::min(first, n);
        // The end is exclusive and capped at the row count: 3 to 7 of 10 rows gives 3 to 8. The
        // largest index is handled apart because adding 1 would wrap it to 0.
        end = range_mode ? std::min(last == UINT64_MAX ? n : last + 1, n) : std::min(first == UINT64_MAX ? n : first + 1, n);
    }
    // Keeps the range from being inverted; at worst it is empty.
    end = std::max(end, start);

    // The new range is stored even when nothing is posted, so the next report is compared with the
    // latest one.
    const VisibleRange previous = range;
    range = {std::uint8_t(range_mode ? 1 : 0), distance.value_or(0.0), start, end, n};
    const bool same_rows = previous.start == start && previous.end == end && previous.row_count == n;
    // Distances are compared bit by bit, so any change counts. Changing between reports with and
    // without a distance also counts as a difference.
    const bool same_distance =
        (previous.state == 1 && range.state == 1 &&
         std::bit_cast<std::uint64_t>(previous.distance) == std::bit_cast<std::uint64_t>(range.distance)) ||
        (previous.state == 0 && range.state == 0);
    // State 2 forces the first report through. A changed row count posts too, even when start and
    // end are the same.
    if (previous.state != 2 && same_rows && same_distance) return;
    post_event(node, ev::VisibleRows{distance, start, end});
}

}  // namespace

ListAdapter build_list_adapter(NodeId node, std::shared_ptr<ListModel> model, std::shared_ptr<VisibleRows> rows) {
    // The callbacks capture this pointer, so the context lives as long as any of them and the last
    // range is shared between them.
    auto ctx = std::make_shared<AdapterContext>(AdapterContext{node, model, rows, {}});
    ListAdapter a;
    a.item_count = [ctx] { return ctx->rows ? visible_count(*ctx->rows) : ctx->model->row_count(); };
    a.item_id = [ctx](std::uint64_t v) { return ctx->item_id(v); };
    a.realize_cell = [ctx](std::uint64_t v, NativeCell c) { ctx->realize(v, c, false); };
    a.realize_cell_measured = [ctx](std::uint64_t v, NativeCell c) { ctx->realize(v, c, true); };
    // This and the other plain cell callbacks capture only the node, so they do not keep the model
    // alive.
    a.cell_unbound = [node](NativeCell c) {
        (void)try_list_release_cell(node, c);
    };
    a.cell_dropped = [node](NativeCell c) {
        // The removal goes through run_or_defer, so it may happen after the callback has returned.
        run_or_defer([node, c] { (void)try_list_remove_cell(node, c); });
    };
    a.set_cell_value = [node](NativeCell c, double width) {
        (void)try_list_set_cell_width(node, c, width);
    };
    a.cell_value = [node](NativeCell c) {
        // A cell without a known height reports 0.
        return try_list_cell_height(node, c).value_or(0.0);
    };
    if (model->report_visible_rows) {
        a.on_visible_index = [ctx](std::uint64_t v) { ctx->report(v, v, std::nullopt); };
        a.on_visible_range = [ctx](std::uint64_t first, std::uint64_t last, double distance) {
            if (!(distance >= 0.0)) distance = 0.0;  // negative or not a number
            // A last index below the first is raised to it, so 5 and 3 are reported as 5 to 5.
            ctx->report(first, std::max(first, last), distance);
        };
    }
    if (model->report_reset) {
        a.on_reset = [ctx] {
            // Forgets the last report, so the next range is posted even if it is the same as
            // before the reset.
            ctx->range.state = 2;
            post_event(ctx->node, ev::ListNotice{});
        };
    }
    // Fixed items exist only as mapping entries, so both a mapping and at least one fixed item are
    // needed.
    if (rows && FixedItemFlags::of(*model) != FixedItemFlags{}) {
        a.is_fixed_item = [ctx](std::uint64_t v) {
            auto e = ctx->entry(v);
            return e && e->kind == EntryKind::Fixed;
        };
        a.fixed_items = [ctx] { return fixed_item_indexes(*ctx->rows); };
    }
    if (rows && model->sections) {
        a.is_section_header = [ctx](std::uint64_t v) {
            auto e = ctx->entry(v);
            return e && e->kind == EntryKind::SectionHeader;
        };
        a.section_headers = [ctx] { return section_header_indexes(*ctx->rows); };
    }
    if (model->reorder) {
        a.reorder_target = [ctx](std::uint64_t from, std::uint64_t to) -> std::optional<std::uint64_t> {
            const auto& target = ctx->model->reorder->target;
            if (!ctx->rows) return target(from, to);
            auto r = section_range_of(*ctx->rows, from);
            if (!r) return std::nullopt;
            // The move stays inside the section of the source row, and the offset turns visible
            // indexes into the model's. With start 5, end 9 and offset 2, a move from 6 to 12 is
            // clamped to 9 and asks the model for 4 to 7.
            auto t = target(from - r->offset, std::clamp(to, r->start, r->end) - r->offset);
            if (!t) return std::nullopt;
            const std::uint64_t u = *t + r->offset;
            // The answer is shifted back and must still lie in the section. In that example an
            // answer of 3 becomes 5 and is accepted, while 2 becomes 4 and is refused.
            if (u < r->start || u > r->end) return std::nullopt;
            return u;
        };
        a.reorder_apply = [ctx](std::uint64_t from, std::uint64_t to) {
            const auto& apply = ctx->model->reorder->apply;
            if (!ctx->rows) return apply(from, to);
            auto r = section_range_of(*ctx->rows, from);
            if (!r) return;
            apply(from - r->offset, std::clamp(to, r->start, r->end) - r->offset);
            // The rows have moved, so the mapping is marked as out of date.
            ctx->rows->dirty = true;
        };
    }
    // Deleting is offered only for lists without sections.
    if (model->delete_rows && !model->sections) {
        a.can_delete = [ctx](std::uint64_t v) {
            // Headers and fixed items have no row, so they can never be deleted; for a row the
            // model's guard decides.
            auto row = ctx->row_of(v);
            return row && ctx->model->delete_rows->guard(*row);
        };
        a.delete_row = [ctx](std::uint64_t v) {
            if (auto row = ctx->row_of(v)) ctx->model->delete_rows->apply(*row);
        };
    }
    if (model->swipe) {
        a.swipe_actions = [ctx](std::uint64_t v, std::uint8_t edge) {
            // An index that is not a row gets an empty list of actions, and swipe_apply ignores
            // it.
            auto row = ctx->row_of(v);
            return row ? ctx->model->swipe->actions(*row, edge) : std::vector<SwipeAction>{};
        };
        a.swipe_apply = [ctx](std::uint64_t v, std::uint8_t edge, std::uint64_t index) {
            if (auto row = ctx->row_of(v)) ctx->model->swipe->apply(*row, edge, index);
        };
    }
    return a;
}

}  // namespace yat::core
