// Reorder and regroup of sidebar rows: pure checks that answer a drag with the
// move to make (in row keys), no change, or a denial message.
//
// Rows are seen as the user sees them, display rows: a header before every item
// that opens a section, then the item. `from` and `to` count display rows; item
// indices count item rows only. A reorder moves a row within the run between two
// headers and never onto or across a fixed row; a regroup may land the row in any
// section that holds no fixed row. The checks change nothing: the application's
// callback applies an accepted move to its own data, and the sidebar follows.
//
//     const RegroupOutcome outcome = nav_regroup_check(nav_snapshot(columns), guard, from, to);
//     if (const auto* plan = std::get_if<RegroupPlan>(&outcome)) on_regroup(*plan);
//
// The one trap: the guard and callbacks run synchronously inside a check, on the
// check's own snapshot, so they may write the rows' signals. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "yat/core/list/list_registry.hpp"
#include "yat/pieces/nav/nav_columns.hpp"
#include "yat/pieces/nav/sidebar_entries.hpp"

namespace yat::pieces {

// What the application answers for a row key.
inline constexpr std::uint8_t row_fixed = 0;              // never moves
inline constexpr std::uint8_t row_movable = 1;            // moves wherever it is allowed
inline constexpr std::uint8_t row_sorted_in_section = 2;  // may change section, never its place in one
using RowGuard = std::shared_ptr<const std::function<std::uint8_t(const std::string& key)>>;

// Called with the key of the moved row and the key of the row at the target.
using NavReorderCallback = std::shared_ptr<const std::function<void(const std::string& moved, const std::string& target)>>;

// The rows a regroup reasons about, one entry per item row.
struct RegroupSnapshot {
    std::vector<std::string> keys;
    std::vector<bool> starts;                            // a header stands right before this row
    std::vector<std::optional<std::string>> section_ids; // of the section this row opens
};

// An accepted regroup: the moved row lands in a section (none: the headless
// leading group, or a section without an id), before a row (none: at its end).
struct RegroupPlan {
    std::string moved_key;
    std::optional<std::string> section_id;
    std::optional<std::string> before_key;
    friend bool operator==(const RegroupPlan&, const RegroupPlan&) = default;
};
using NavRegroupCallback = std::shared_ptr<const std::function<void(const RegroupPlan& plan)>>;

// A refusal; the message is one of the fixed texts below.
struct NavMoveDenied {
    std::string_view message;
    friend bool operator==(const NavMoveDenied&, const NavMoveDenied&) = default;
};
// The drop leaves the list as it was.
struct NavMoveUnchanged {
    friend bool operator==(const NavMoveUnchanged&, const NavMoveUnchanged&) = default;
};
// An accepted reorder lands at this display row.
struct NavMoveTarget {
    std::uint64_t row = 0;
    friend bool operator==(const NavMoveTarget&, const NavMoveTarget&) = default;
};

using ReorderOutcome = std::variant<NavMoveTarget, NavMoveDenied>;
using RegroupOutcome = std::variant<RegroupPlan, NavMoveUnchanged, NavMoveDenied>;

namespace nav_denial {
inline constexpr std::string_view reorder_fixed_or_out_of_range =
    "reorder denied: the row is fixed or the target is out of range";
inline constexpr std::string_view reorder_in_the_way = "reorder denied: a fixed row or a section header is in the way";
inline constexpr std::string_view regroup_header_or_out_of_range =
    "regroup denied: the row is a section header or out of range";
inline constexpr std::string_view regroup_target_out_of_range = "regroup denied: the target is out of range";
inline constexpr std::string_view regroup_above_first_header = "regroup denied: no section above the first header";
inline constexpr std::string_view regroup_fixed_or_out_of_range = "regroup denied: the row is fixed or out of range";
inline constexpr std::string_view regroup_no_section_start = "regroup denied: no section starts at that row";
inline constexpr std::string_view regroup_before_elsewhere =
    "regroup denied: the row it lands before is not in that section";
inline constexpr std::string_view regroup_fixed_row_holds = "regroup denied: a fixed row holds that section";
inline constexpr std::string_view regroup_keeps_sorted_order =
    "regroup denied: the row keeps its section's sorted order";
}  // namespace nav_denial

// ---- Checks -------------------------------------------------------------------------------

// A reorder from display row `from` to `to`; `header_before[j]` says whether a
// header precedes item j (missing entries: no header). On success the callback
// has run, unless both rows are the same.
ReorderOutcome nav_reorder_check(const std::vector<std::string>& keys, const std::vector<bool>& header_before,
                                 const RowGuard& guard, const NavReorderCallback& on_reorder, std::uint64_t from,
                                 std::uint64_t to);
// A regroup in display rows; translates the drop into item indices and validates it.
RegroupOutcome nav_regroup_check(const RegroupSnapshot& rows, const RowGuard& guard, std::uint64_t from,
                                 std::uint64_t to);
// A regroup in item indices: the moved row, the first row of the landing section
// (0 for the leading group) and the row it lands before (none: the section's end).
RegroupOutcome nav_regroup_validate(const RegroupSnapshot& rows, const RowGuard& guard, std::uint64_t moved,
                                    std::uint64_t start, std::optional<std::uint64_t> before);

// ---- Snapshots ----------------------------------------------------------------------------

RegroupSnapshot nav_snapshot(const NavColumns& columns);
// From the sidebar's entries; a header with no item after it is dropped.
RegroupSnapshot nav_split_snapshot(const std::vector<SidebarEntry>& entries);

// ---- Requests of a list ---------------------------------------------------------------------

// A list's reorder handler over the rows, on an untracked snapshot taken per request.
core::ReorderHandler nav_reorder_request(SharedNavRows rows, RowGuard guard, NavReorderCallback on_reorder);
// A list's regroup handler: a plan goes to the callback; a plan and no change both
// answer the target row, a denial its message.
core::ReorderHandler nav_regroup_request(SharedNavRows rows, RowGuard guard, NavRegroupCallback on_regroup);

// ---- Native events of a navigation menu (item indices) ----------------------------------

// A native reorder: calls back when both are rows whose guard lets them move; only
// the two end rows are asked. Nothing otherwise.
void nav_native_reorder(NavRowsCell& rows, const RowGuard& guard, const NavReorderCallback& on_reorder,
                        std::uint64_t from, std::uint64_t to);
// A native regroup: a plan goes to the callback; no change and a denial do nothing.
void nav_native_regroup(NavRowsCell& rows, const RowGuard& guard, const NavRegroupCallback& on_regroup,
                        std::uint64_t moved, std::uint64_t start, std::optional<std::uint64_t> before);

// ---- The split view's own sidebar list (entry indices) --------------------------------------

// Reorder mode: denied when either index is outside the entries, or any entry from
// the lower to the higher one is a header or a fixed row.
bool nav_entries_reorder_denied(const std::vector<SidebarEntry>& entries, const RowGuard& guard, std::uint64_t from,
                                std::uint64_t to);
// Reorder mode, an accepted move: the callback hears the two rows' keys.
void nav_entries_reorder(const std::vector<SidebarEntry>& entries, const NavReorderCallback& on_reorder,
                         std::uint64_t from, std::uint64_t to);
// Regroup mode: the regroup check over the entries; a plan goes to the callback
// when one is given. Answers whether the move is denied.
bool nav_entries_regroup(const std::vector<SidebarEntry>& entries, const RowGuard& guard,
                         const NavRegroupCallback& on_regroup, std::uint64_t from, std::uint64_t to);

}  // namespace yat::pieces
