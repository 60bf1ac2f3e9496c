// The visible-row mapping of a list: where its rows stand among the fixed items
// and section headers that the native list shows between them.
//
// Two index spaces: a *row index* is a position in the model, as the application
// sees it; a *visible index* is a position in the sequence the native list shows.
// A list without sections and without fixed items has no mapping at all: there
// both are the same number.
//
// A mapping is shared by the tree's list entry and the adapter callbacks; the
// thread's registry holds only a weak reference, so it ends with its list. It is
// never rebuilt eagerly: every query refreshes it first, which is a no-op while the
// row count is unchanged and nothing marked it dirty. UI thread only.
//
// Trap: a query made while the same mapping is being rebuilt (from the model's
// `row_count`, `row_id` or section `key`) is a borrow conflict, a Panic.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/base/keys.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/core/list/list_model.hpp"

namespace yat::core {

enum class EntryKind : std::uint8_t { SectionHeader = 0, Row = 1, Fixed = 2 };

struct VisibleEntry {
    EntryKind kind = EntryKind::Row;
    FixedItem fixed = FixedItem::TopSpacer;  // for fixed items only
    std::uint64_t row = 0;  // a row's index; a header's first row; nothing for fixed items
    friend bool operator==(const VisibleEntry&, const VisibleEntry&) = default;
};

struct VisibleSection {
    std::uint64_t header = 0;  // visible index of the section's header entry
    std::uint64_t id = 0;
    friend bool operator==(const VisibleSection&, const VisibleSection&) = default;
};

// The rows of one section: for each, visible index = row index + `offset`;
// [`start`, `end`] are the visible indexes of its first and last rows.
struct SectionRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t offset = 0;
    friend bool operator==(const SectionRange&, const SectionRange&) = default;
};

// Which fixed items a list shows (the empty state only while it has no rows).
struct FixedItemFlags {
    bool top_spacer = false;
    bool header = false;
    bool empty_state = false;
    bool footer = false;
    bool bottom_spacer = false;

    static FixedItemFlags of(const ListModel& model) noexcept;
    friend bool operator==(const FixedItemFlags&, const FixedItemFlags&) = default;
};

// The id of a section that starts at a row with key `key`, the `occurrence`-th
// section with that key in the list (counting from 0).
std::uint64_t section_id(std::uint64_t key, std::uint64_t occurrence) noexcept;

// One built mapping.
struct VisibleMapping {
    std::vector<VisibleEntry> entries;
    std::vector<std::uint64_t> row_positions;  // visible index of each row
    std::vector<VisibleSection> sections;      // ascending by header
};
// Builds the mapping of `row_count` rows in one pass; `key` (when given) is called
// once per row, in row order.
VisibleMapping build_visible_mapping(std::uint64_t row_count, const std::function<std::uint64_t(std::uint64_t)>* key,
                                     const FixedItemFlags& flags);
// The same into `into`, whose storage is reused.
void build_visible_mapping(VisibleMapping& into, std::uint64_t row_count,
                           const std::function<std::uint64_t(std::uint64_t)>* key, const FixedItemFlags& flags);

class VisibleRows {
public:
    explicit VisibleRows(std::shared_ptr<ListModel> model) : model(std::move(model)) {}

    const std::shared_ptr<ListModel> model;
    Guarded<std::vector<VisibleEntry>> entries;
    Guarded<std::vector<std::uint64_t>> row_positions;
    Guarded<std::vector<VisibleSection>> sections;
    bool dirty = true;  // set by a reload, applied row changes and adapter moves
};

// Creates a list's mapping and registers it under the node (replacing an earlier
// one). The tree creates one only for lists that `needs_visible_rows`.
std::shared_ptr<VisibleRows> create_visible_rows(NodeId node, std::shared_ptr<ListModel> model);
// The node's mapping while it lives.
std::shared_ptr<VisibleRows> visible_rows_of(NodeId node);

// Brings the mapping up to date; every query below runs it first.
void refresh_visible_rows(VisibleRows& rows);
std::optional<VisibleEntry> entry_at(VisibleRows& rows, std::uint64_t visible);
std::uint64_t visible_count(VisibleRows& rows);
std::optional<std::uint64_t> visible_index_of_row(VisibleRows& rows, std::uint64_t row);
std::optional<std::uint64_t> fixed_item_index(VisibleRows& rows, FixedItem item);
// The id of the section whose header stands exactly at `visible`.
std::optional<std::uint64_t> section_id_at(VisibleRows& rows, std::uint64_t visible);
// Row 0's visible index, or where a first row would appear.
std::uint64_t first_row_index(VisibleRows& rows);
// For a row entry: its section's rows; none for other entries and beyond the end.
std::optional<SectionRange> section_range_of(VisibleRows& rows, std::uint64_t visible);
// The visible indexes of all section headers, and of all fixed items, ascending:
// what a native list asks of every entry at once, without a walk of its rows.
std::vector<std::uint64_t> section_header_indexes(VisibleRows& rows);
std::vector<std::uint64_t> fixed_item_indexes(VisibleRows& rows);

// The rows at the selected visible indexes, in selection order: negative indexes,
// indexes beyond the mapping and entries that are not rows are skipped.
std::vector<std::uint64_t> selected_data_indices(VisibleRows& rows, std::span<const std::int64_t> selection);

// The identity of each entry, in entry order: the n-th row takes the n-th of
// `row_ids` (0 once they run out), the n-th section header the id of the n-th
// section (0 beyond them), a fixed item its fixed id.
std::vector<std::uint64_t> row_identities(std::span<const VisibleEntry> entries, std::span<const std::uint64_t> row_ids,
                                          std::span<const VisibleSection> sections);

// Rewrites the row-carrying events of a mapped list (`Selected`, `Activated`,
// `ListSelection`) from visible indexes to row indexes; none drops the event.
// Other kinds, and events of unmapped nodes, pass unchanged.
std::optional<NativeEvent> translate_row_event(NodeId node, NativeEvent event);

}  // namespace yat::core
