// Row updates: turning a list's rows before and after a change into a few insert,
// delete and move steps for the native list, or a reload when no short list of
// steps exists; then pointing the realised cells of surviving items at their new
// rows, so that content follows its row without being rebuilt. A list that keeps
// a `ShownRows` between updates pays for the rows that changed, not for every row.
// UI thread only.
//
// Trap: the native list applies the steps in order, each to the sequence the
// previous one left; a move's `to` counts positions after its removal.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "yat/base/keys.hpp"
#include "yat/core/list/visible_rows.hpp"
#include "yat/core/tree/tree_types.hpp"

namespace yat::core {

// The rows of a list at one moment, borrowed for the call.
struct RowSnapshot {
    std::span<const std::uint64_t> row_ids;
    std::optional<std::span<const std::uint64_t>> section_keys{};  // none: no sections
};

// A step is a `RowChange`: tag 0 inserts at `position`, 1 deletes at `position`,
// 2 moves `position` to `second`.
namespace list_change {
inline constexpr std::uint64_t insert_item = 0;
inline constexpr std::uint64_t delete_item = 1;
inline constexpr std::uint64_t move_item = 2;
constexpr RowChange insert(std::uint64_t position) { return {insert_item, position, 0}; }
constexpr RowChange erase(std::uint64_t position) { return {delete_item, position, 0}; }
constexpr RowChange move(std::uint64_t from, std::uint64_t to) { return {move_item, from, to}; }
}  // namespace list_change

// Beyond this many steps (or appended items) a reload is cheaper.
inline constexpr std::size_t list_diff_budget = 512;

// The steps that turn `old_ids` into `new_ids`; none means reload instead
// (duplicate ids, nothing surviving, an empty side, or too many steps).
std::optional<std::vector<RowChange>> list_diff(std::span<const std::uint64_t> old_ids,
                                                std::span<const std::uint64_t> new_ids);

// How many times each id of a list of row ids occurs, kept beside the list between
// diffs: a repeated id means a reload, and with the counts at hand a diff looks
// only at the ids that changed to find one.
class RowIdCounts {
public:
    void assign(std::span<const std::uint64_t> ids);
    void add(std::uint64_t id);
    void remove(std::uint64_t id);  // one occurrence of an id counted before
    // The ids that occur more than once.
    std::size_t repeated() const noexcept { return repeated_; }

private:
    struct Slot {
        std::uint64_t id;
        std::uint64_t count;  // 0: the id went; `unused`: never held one
    };
    static constexpr std::uint64_t unused = ~std::uint64_t{0};
    std::size_t slot_of(std::uint64_t id) const;
    void grow(std::size_t ids);

    std::vector<Slot> slots_;
    std::size_t used_ = 0;  // slots holding an id, gone ones included
    std::size_t repeated_ = 0;
};

// `list_diff` with the counts of `old_ids` kept: the answer is the same; `counts`
// then holds those of `new_ids`. Ids that keep their place at either end are
// neither counted again nor put in a table.
std::optional<std::vector<RowChange>> list_diff(std::span<const std::uint64_t> old_ids,
                                                std::span<const std::uint64_t> new_ids, RowIdCounts& counts);

// The item ids a list with these fixed items shows for a snapshot, in visible order.
std::vector<std::uint64_t> visible_item_ids(const RowSnapshot& rows, const FixedItemFlags& flags);

enum class RowUpdate : std::uint8_t { Unchanged = 0, Applied = 1, Reloaded = 2 };

// What a list last sent its native list, kept by the list for its next update: the
// rows, their visible item ids and the ids' counts. An update whose old rows are
// not the ones held (a reload or a native move in between) counts them afresh, so
// a record out of step costs time, never a wrong step.
class ShownRows {
public:
    ShownRows() = default;
    ShownRows(const ShownRows&) = delete;
    ShownRows& operator=(const ShownRows&) = delete;

private:
    friend RowUpdate update_list_rows(NodeId node, const RowSnapshot& old_rows, const RowSnapshot& new_rows,
                                      ShownRows& shown);
    friend void hold_shown_rows(NodeId node, const RowSnapshot& rows, ShownRows& shown);
    bool held = false;
    std::vector<std::uint64_t> row_ids;
    std::optional<std::vector<std::uint64_t>> section_keys;
    FixedItemFlags flags;
    std::vector<std::uint64_t> item_ids;
    std::vector<std::uint64_t> spare_ids;  // the ids before, whose memory the next update reuses
    RowIdCounts counts;
};

// Sends the change from `old_rows` to `new_rows` to the node's native list.
RowUpdate update_list_rows(NodeId node, const RowSnapshot& old_rows, const RowSnapshot& new_rows);
// The same with what was shown kept in `shown`, which then holds `new_rows`.
RowUpdate update_list_rows(NodeId node, const RowSnapshot& old_rows, const RowSnapshot& new_rows, ShownRows& shown);
// Records `rows` as what the node's native list shows: after a load or reload, or
// a change the native list made itself.
void hold_shown_rows(NodeId node, const RowSnapshot& rows, ShownRows& shown);
// Re-points the realised cells of a list at their items' current rows.
void rebind_list_cells(NodeId node);

}  // namespace yat::core
