/*
 * Decides whether a navigation row may move and, if so, hands the keys involved to the app's
 * callback; the rows themselves are not changed here. Two kinds of index are in play: displayed
 * rows count section headers, item indexes do not. The nav_reorder_check and nav_regroup_check
 * functions take displayed rows, while nav_regroup_validate and the nav_native functions take
 * items. The guard's answer for a key rules each decision, and rows held in a cell are flattened
 * anew for every request.
 */
#include "yat/pieces/nav/nav_moves.hpp"

#include <algorithm>
#include <utility>

#include "yat/reactive/runtime.hpp"

namespace yat::pieces {
namespace {

// A row as the user sees it: a section header, or the item at an item index.
struct NavDisplayRow {
    bool header = false;
    // Left at 0 for a header, so header has to be tested before this is used.
    std::uint64_t item = 0;
};

// A header before every item whose flag is set; flags past the list's end are unset.
std::vector<NavDisplayRow> display_rows_of(std::size_t items, const std::vector<bool>& header_before) {
    std::vector<NavDisplayRow> out;
    // Each item brings at most one header, so twice the item count is enough.
    out.reserve(items * 2);
    for (std::size_t i = 0; i < items; ++i) {
        if (i < header_before.size() && header_before[i]) out.push_back(NavDisplayRow{true, 0});
        out.push_back(NavDisplayRow{false, i});
    }
    return out;
}

// False for item 0 when the list begins with a leading group, that is, items above the first
// header.
bool starts_section(const RegroupSnapshot& rows, std::uint64_t item) {
    return item < rows.starts.size() && rows.starts[item];
}

std::optional<std::string> section_id_at(const RegroupSnapshot& rows, std::uint64_t item) {
    return item < rows.section_ids.size() ? rows.section_ids[item] : std::nullopt;
}

// The guard must be set, as it is called without a test.
std::uint8_t row_guard_answer(const RowGuard& guard, const std::string& key) { return (*guard)(key); }

NavMoveDenied nav_deny(std::string_view message) { return NavMoveDenied{message}; }

}  // namespace

// Both ends and every row between them must be movable items, so a reorder cannot cross a header.
// Take the display H a b H c: moving row 1 to row 2 calls back with "a" and "b" and returns 2,
// while moving row 1 to row 4 is denied at the header in row 3.
ReorderOutcome nav_reorder_check(const std::vector<std::string>& keys, const std::vector<bool>& header_before,
                                 const RowGuard& guard, const NavReorderCallback& on_reorder, std::uint64_t from,
                                 std::uint64_t to) {
    const std::vector<NavDisplayRow> display = display_rows_of(keys.size(), header_before);
    const std::uint64_t d = display.size();
    if (from >= d || display[from].header || row_guard_answer(guard, keys[display[from].item]) == row_fixed)
        return nav_deny(nav_denial::reorder_fixed_or_out_of_range);
    if (to >= d) return nav_deny(nav_denial::reorder_fixed_or_out_of_range);
    for (std::uint64_t r = std::min(from, to); r <= std::max(from, to); ++r)
        if (display[r].header || row_guard_answer(guard, keys[display[r].item]) == row_fixed)
            return nav_deny(nav_denial::reorder_in_the_way);
    // A row dropped on itself is accepted without a callback.
    if (display[from].item != display[to].item && on_reorder)
        (*on_reorder)(keys[display[from].item], keys[display[to].item]);
    return NavMoveTarget{to};
}

// Turns a drop in displayed rows into the item indexes that nav_regroup_validate needs. In H a b H
// c, moving row 1 to row 3 gives the order H b H a c. The nearest header above is old row 3, so
// the landing section opens at c, and c also follows the drop: moved is 0, start is 2 and before
// is 2.
RegroupOutcome nav_regroup_check(const RegroupSnapshot& rows, const RowGuard& guard, std::uint64_t from,
                                 std::uint64_t to) {
    const std::vector<NavDisplayRow> display = display_rows_of(rows.keys.size(), rows.starts);
    const std::uint64_t d = display.size();
    if (d == 0 || from >= d || display[from].header) return nav_deny(nav_denial::regroup_header_or_out_of_range);
    if (to >= d) return nav_deny(nav_denial::regroup_target_out_of_range);

    // The display order after the drop: `from` taken out and put back at `to`.
    std::vector<std::uint64_t> order;
    order.reserve(d);
    for (std::uint64_t r = 0; r < d; ++r)
        if (r != from) order.push_back(r);
    // order holds d - 1 rows at this point, so the largest allowed target, d - 1, appends at the
    // end.
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(to), from);

    // The landing section opens at the row after the nearest header above the drop,
    // counted in the rows as they were before it; no header above: at row 0.
    std::uint64_t candidate = 0;
    // Testing before the decrement lets the body see to - 1 down to 0, without using a wrapped
    // unsigned index.
    for (std::uint64_t k = to; k-- > 0;)
        if (display[order[k]].header) {
            candidate = order[k] + 1;
            break;
        }
    // A header is always followed by an item, so this refuses a drop above a header in row 0. When
    // a leading group comes first, row 0 is an item and the drop is accepted.
    if (candidate >= d || display[candidate].header) return nav_deny(nav_denial::regroup_above_first_header);

    // A drop right above a header lands at the end of the section above.
    std::optional<std::uint64_t> before;
    if (to + 1 < d && !display[order[to + 1]].header) before = display[order[to + 1]].item;
    return nav_regroup_validate(rows, guard, display[from].item, display[candidate].item, before);
}

// Works on item indexes and makes no callback. start must open the landing section, and before
// must be another item inside it; an unset before means the end of that section. The result is a
// plan, a denial, or unchanged.
RegroupOutcome nav_regroup_validate(const RegroupSnapshot& rows, const RowGuard& guard, std::uint64_t moved,
                                    std::uint64_t start, std::optional<std::uint64_t> before) {
    const std::uint64_t n = rows.keys.size();
    if (moved >= n || row_guard_answer(guard, rows.keys[moved]) == row_fixed)
        return nav_deny(nav_denial::regroup_fixed_or_out_of_range);
    // Row 0 opens the leading group, or the first section.
    if (start >= n || (start > 0 && !starts_section(rows, start))) return nav_deny(nav_denial::regroup_no_section_start);
    // The landing section covers start up to but not including end. With five items and sections
    // opening at 0 and 2, start 2 gives end 5 and start 0 gives end 2.
    std::uint64_t end = start + 1;
    while (end < n && !starts_section(rows, end)) ++end;
    if (before && (*before == moved || *before < start || *before >= end))
        return nav_deny(nav_denial::regroup_before_elsewhere);
    // A single fixed row closes its whole section to drops, wherever in the section the drop would
    // land.
    for (std::uint64_t r = start; r < end; ++r)
        if (row_guard_answer(guard, rows.keys[r]) == row_fixed) return nav_deny(nav_denial::regroup_fixed_row_holds);

    // Walks back to the item that opens the section the moved row is in now, or to 0 for the
    // leading group.
    std::uint64_t own = moved;
    while (own > 0 && !starts_section(rows, own)) --own;
    if (own == start) {
        // Before the no-change test: even a drop back onto its own place is refused.
        if (row_guard_answer(guard, rows.keys[moved]) == row_sorted_in_section)
            return nav_deny(nav_denial::regroup_keeps_sorted_order);
        // The row stays put if it is already last and no before is given, or if before is the row
        // right after it. In a section of items 2 to 4, that is item 4 with no before, or item 3
        // before item 4.
        if ((!before && moved + 1 >= end) || (before && *before == moved + 1)) return NavMoveUnchanged{};
    }
    RegroupPlan plan;
    plan.moved_key = rows.keys[moved];
    // A drop into the leading group leaves section_id unset, as that group has no header.
    if (starts_section(rows, start)) plan.section_id = section_id_at(rows, start);
    if (before) plan.before_key = rows.keys[*before];
    return plan;
}

RegroupSnapshot nav_snapshot(const NavColumns& columns) {
    RegroupSnapshot out;
    out.keys = columns.keys;
    out.starts.reserve(columns.size());
    // Any title marks a start, even an empty one, since only its presence is tested.
    for (const auto& title : columns.header_titles) out.starts.push_back(title.has_value());
    out.section_ids = columns.section_ids;
    return out;
}

// Headers are not kept as rows but mark the next item: header, a, b, header, c gives the starts
// {true, false, true}. Of two headers in a row only the second one's id survives, and a header at
// the very end is dropped.
RegroupSnapshot nav_split_snapshot(const std::vector<SidebarEntry>& entries) {
    RegroupSnapshot out;
    bool header_pending = false;
    std::optional<std::string> pending_id;
    for (const SidebarEntry& entry : entries) {
        if (entry.is_header()) {
            header_pending = true;
            pending_id = entry.section_id;
            continue;
        }
        out.keys.push_back(entry.item_id.value_or(std::string()));
        out.starts.push_back(header_pending);
        out.section_ids.push_back(header_pending ? std::move(pending_id) : std::nullopt);
        header_pending = false;
        // An optional that was moved from still holds a value, so it has to be reset explicitly.
        pending_id.reset();
    }
    return out;
}

core::ReorderHandler nav_reorder_request(SharedNavRows rows, RowGuard guard, NavReorderCallback on_reorder) {
    return std::make_shared<const std::function<std::expected<std::uint64_t, std::string>(std::uint64_t, std::uint64_t)>>(
        [rows = std::move(rows), guard = std::move(guard), on_reorder = std::move(on_reorder)](
            std::uint64_t from, std::uint64_t to) -> std::expected<std::uint64_t, std::string> {
            // The rows may have changed since the handler was made, so they are flattened at each
            // call. untrack keeps the titles and badges read here from becoming dependencies of
            // the caller.
            const RegroupSnapshot snapshot = nav_snapshot(reactive::untrack([&] { return nav_flatten_rows(*rows); }));
            const ReorderOutcome outcome = nav_reorder_check(snapshot.keys, snapshot.starts, guard, on_reorder, from, to);
            if (const auto* denied = std::get_if<NavMoveDenied>(&outcome))
                return std::unexpected(std::string(denied->message));
            return std::get<NavMoveTarget>(outcome).row;
        });
}

core::ReorderHandler nav_regroup_request(SharedNavRows rows, RowGuard guard, NavRegroupCallback on_regroup) {
    return std::make_shared<const std::function<std::expected<std::uint64_t, std::string>(std::uint64_t, std::uint64_t)>>(
        [rows = std::move(rows), guard = std::move(guard), on_regroup = std::move(on_regroup)](
            std::uint64_t from, std::uint64_t to) -> std::expected<std::uint64_t, std::string> {
            const RegroupSnapshot snapshot = nav_snapshot(reactive::untrack([&] { return nav_flatten_rows(*rows); }));
            const RegroupOutcome outcome = nav_regroup_check(snapshot, guard, from, to);
            if (const auto* denied = std::get_if<NavMoveDenied>(&outcome))
                return std::unexpected(std::string(denied->message));
            if (const auto* plan = std::get_if<RegroupPlan>(&outcome); plan && on_regroup) (*on_regroup)(*plan);
            // An unchanged drop also succeeds with the requested row; it just makes no callback.
            return to;
        });
}

void nav_native_reorder(NavRowsCell& rows, const RowGuard& guard, const NavReorderCallback& on_reorder,
                        std::uint64_t from, std::uint64_t to) {
    const NavColumns columns = reactive::untrack([&] { return nav_flatten_rows(rows); });
    if (from >= columns.size() || to >= columns.size()) return;
    // Only the two end rows are put to the guard; rows and headers between them play no part in
    // this path.
    if (row_guard_answer(guard, columns.keys[from]) == row_fixed || row_guard_answer(guard, columns.keys[to]) == row_fixed)
        return;
    if (on_reorder) (*on_reorder)(columns.keys[from], columns.keys[to]);
}

void nav_native_regroup(NavRowsCell& rows, const RowGuard& guard, const NavRegroupCallback& on_regroup,
                        std::uint64_t moved, std::uint64_t start, std::optional<std::uint64_t> before) {
    const RegroupSnapshot snapshot = nav_snapshot(reactive::untrack([&] { return nav_flatten_rows(rows); }));
    const RegroupOutcome outcome = nav_regroup_validate(snapshot, guard, moved, start, before);
    // Denied and unchanged drops both end here silently.
    if (const auto* plan = std::get_if<RegroupPlan>(&outcome); plan && on_regroup) (*on_regroup)(*plan);
}

// Positions count headers here, because sidebar entries include them. True means denied, which
// covers positions out of range and a header or fixed item anywhere from one end to the other.
bool nav_entries_reorder_denied(const std::vector<SidebarEntry>& entries, const RowGuard& guard, std::uint64_t from,
                                std::uint64_t to) {
    if (from >= entries.size() || to >= entries.size()) return true;
    for (std::uint64_t i = std::min(from, to); i <= std::max(from, to); ++i) {
        const SidebarEntry& entry = entries[i];
        if (entry.is_header() || row_guard_answer(guard, entry.item_id.value_or(std::string())) == row_fixed)
            return true;
    }
    return false;
}

// Does not ask the guard; that answer comes from nav_entries_reorder_denied, which a caller has to
// consult first.
void nav_entries_reorder(const std::vector<SidebarEntry>& entries, const NavReorderCallback& on_reorder,
                         std::uint64_t from, std::uint64_t to) {
    if (from >= entries.size() || to >= entries.size() || !on_reorder) return;
    if (entries[from].is_header() || entries[to].is_header()) return;
    (*on_reorder)(entries[from].item_id.value_or(std::string()), entries[to].item_id.value_or(std::string()));
}

bool nav_entries_regroup(const std::vector<SidebarEntry>& entries, const RowGuard& guard,
                         const NavRegroupCallback& on_regroup, std::uint64_t from, std::uint64_t to) {
    const RegroupOutcome outcome = nav_regroup_check(nav_split_snapshot(entries), guard, from, to);
    if (const auto* plan = std::get_if<RegroupPlan>(&outcome); plan && on_regroup) (*on_regroup)(*plan);
    // False covers both a completed plan and a drop that changed nothing.
    return std::holds_alternative<NavMoveDenied>(outcome);
}

}  // namespace yat::pieces
