#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

#include "yat/core/list/list_update.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::core {

namespace {

// A snapshot's visible item ids, with the row each entry's cell shows: a row its
// own, a section header its first row, a fixed item 0.
struct VisibleIds {
    std::vector<std::uint64_t> ids;
    std::vector<std::uint64_t> rows;  // with sections; without, a row's entry sits `leading` past it
    std::uint64_t leading = 0;
    std::uint64_t row_count = 0;
    bool sectioned = false;
    std::uint64_t row_at(std::size_t entry) const {
        if (sectioned) return rows[entry];
        return entry >= leading && entry - leading < row_count ? entry - leading : 0;
    }
};

// Copies `from` into `to` with room to spare: a list that grows by a row at a time
// would otherwise take fresh memory for its ids on every change.
void copy_ids(std::span<const std::uint64_t> from, std::vector<std::uint64_t>& to) {
    if (to.capacity() < from.size()) to.reserve(from.size() + from.size() / 4 + 16);
    to.assign(from.begin(), from.end());
}

// `storage` lends its memory to the answer's ids.
VisibleIds visible_ids(const RowSnapshot& rows, const FixedItemFlags& flags, std::vector<std::uint64_t> storage = {}) {
    VisibleIds out;
    out.ids = std::move(storage);
    out.ids.clear();
    if (rows.section_keys) {
        auto keys = *rows.section_keys;
        const std::function<std::uint64_t(std::uint64_t)> key = [keys](std::uint64_t row) {
            return row < keys.size() ? keys[row] : 0;
        };
        const auto mapping = build_visible_mapping(rows.row_ids.size(), &key, flags);
        out.ids = row_identities(mapping.entries, rows.row_ids, mapping.sections);
        out.sectioned = true;
        out.rows.reserve(mapping.entries.size());
        for (const VisibleEntry& e : mapping.entries) out.rows.push_back(e.kind == EntryKind::Fixed ? 0 : e.row);
        return out;
    }
    // Without sections the rows stand in one run between the fixed items, in the
    // order `build_visible_mapping` puts them.
    const std::uint64_t n = rows.row_ids.size();
    if (out.ids.capacity() < n + 5) out.ids.reserve(n + n / 4 + 16);
    auto fixed = [&](bool shown, FixedItem item) {
        if (shown) out.ids.push_back(fixed_item_id(item));
    };
    fixed(flags.top_spacer, FixedItem::TopSpacer);
    fixed(flags.header, FixedItem::Header);
    fixed(flags.empty_state && n == 0, FixedItem::EmptyState);
    out.leading = out.ids.size();
    out.row_count = n;
    out.ids.insert(out.ids.end(), rows.row_ids.begin(), rows.row_ids.end());
    fixed(flags.footer, FixedItem::Footer);
    fixed(flags.bottom_spacer, FixedItem::BottomSpacer);
    return out;
}

// Points each realised cell at the row of its item, found by id among `ids` (the
// entries in visible order; `row_at` the row of an entry), and lays the touched
// cells out again. A cell whose item is gone is left alone. `ids` is read before
// any effect runs, so it may belong to a record a nested update replaces.
template <class RowAt>
void rebind_cells(NodeId node, const std::vector<LiveCell>& cells, std::span<const std::uint64_t> ids,
                  const RowAt& row_at) {
    if (cells.empty()) return;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells_by_id;
    // Every entry is looked at, but only the few realised ones have a cell: a bit per
    // mixed id screens out the rest before the table is asked.
    std::array<std::uint64_t, 64> screen{};
    auto screen_bit = [](std::uint64_t id) { return static_cast<std::size_t>((id * 0x9E3779B97F4A7C15ull) >> 52); };
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells_by_id[cells[i].row_id].push_back(i);
        const std::size_t bit = screen_bit(cells[i].row_id);
        screen[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    std::vector<std::optional<std::uint64_t>> new_row(cells.size());
    for (std::size_t v = 0; v < ids.size(); ++v) {
        const std::size_t bit = screen_bit(ids[v]);
        if (!((screen[bit / 64] >> (bit % 64)) & 1)) continue;
        if (auto found = cells_by_id.find(ids[v]); found != cells_by_id.end())
            for (auto i : found->second) new_row[i] = row_at(v);
    }

    std::vector<std::uint64_t> touched;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!new_row[i]) continue;
        if ((cells[i].kind == CellKind::Row || cells[i].kind == CellKind::SectionHeader) && cells[i].content)
            cells[i].content->rebind(*new_row[i]);
        touched.push_back(cells[i].handle);
    }
    reactive::drain_effects();
    for (auto handle : touched) with_tree([&](TreeHost& tree) { tree.list_layout_cell(node, handle); });
}

std::vector<LiveCell> live_cells(NodeId node) {
    return with_tree([&](TreeHost& tree) { return tree.list_live_cells(node); });
}

bool same_keys(const std::optional<std::vector<std::uint64_t>>& held,
               const std::optional<std::span<const std::uint64_t>>& keys) {
    if (!held || !keys) return !held && !keys;
    return std::ranges::equal(*held, *keys);
}

}  // namespace

std::vector<std::uint64_t> visible_item_ids(const RowSnapshot& rows, const FixedItemFlags& flags) {
    return visible_ids(rows, flags).ids;
}

RowUpdate update_list_rows(NodeId node, const RowSnapshot& old_rows, const RowSnapshot& new_rows) {
    ShownRows shown;
    return update_list_rows(node, old_rows, new_rows, shown);
}

void hold_shown_rows(NodeId node, const RowSnapshot& rows, ShownRows& shown) {
    auto model = with_tree([&](TreeHost& tree) { return tree.list_model(node); });
    shown.held = static_cast<bool>(model);
    if (!model) return;
    shown.flags = FixedItemFlags::of(*model);
    copy_ids(rows.row_ids, shown.row_ids);
    if (rows.section_keys)
        shown.section_keys.emplace(rows.section_keys->begin(), rows.section_keys->end());
    else
        shown.section_keys.reset();
    shown.item_ids = visible_item_ids(rows, shown.flags);
    shown.counts.assign(shown.item_ids);
}

RowUpdate update_list_rows(NodeId node, const RowSnapshot& old_rows, const RowSnapshot& new_rows, ShownRows& shown) {
    auto model = with_tree([&](TreeHost& tree) { return tree.list_model(node); });
    if (!model) {
        shown.held = false;
        return RowUpdate::Unchanged;
    }
    const auto flags = FixedItemFlags::of(*model);
    if (!shown.held || shown.flags != flags || !std::ranges::equal(shown.row_ids, old_rows.row_ids) ||
        !same_keys(shown.section_keys, old_rows.section_keys))
        hold_shown_rows(node, old_rows, shown);
    VisibleIds now = visible_ids(new_rows, flags, std::move(shown.spare_ids));
    auto changes = list_diff(shown.item_ids, now.ids, shown.counts);
    // Whatever the answer, the native list shows the new rows after it.
    copy_ids(new_rows.row_ids, shown.row_ids);
    if (new_rows.section_keys)
        shown.section_keys.emplace(new_rows.section_keys->begin(), new_rows.section_keys->end());
    else
        shown.section_keys.reset();
    shown.spare_ids = std::exchange(shown.item_ids, std::move(now.ids));

    if (!changes) {
        with_tree([&](TreeHost& tree) { tree.list_reload(node); });
        return RowUpdate::Reloaded;
    }
    RowUpdate outcome = RowUpdate::Unchanged;
    if (!changes->empty()) {
        with_tree([&](TreeHost& tree) { tree.list_apply_rows(node, std::move(*changes)); });
        outcome = RowUpdate::Applied;
    }
    // The snapshot's ids are the rows the model answers now, so the cells are found
    // among them without asking the model row by row.
    rebind_cells(node, live_cells(node), shown.item_ids, [&](std::size_t v) { return now.row_at(v); });
    return outcome;
}

void rebind_list_cells(NodeId node) {
    std::shared_ptr<ListModel> model;
    std::vector<LiveCell> cells;
    with_tree([&](TreeHost& tree) {
        model = tree.list_model(node);
        if (model) cells = tree.list_live_cells(node);
    });
    if (!model || cells.empty()) return;

    if (auto rows = visible_rows_of(node)) {
        refresh_visible_rows(*rows);
        const std::vector<VisibleEntry> entries = *rows->entries.read();
        const std::vector<VisibleSection> sections = *rows->sections.read();
        std::vector<std::uint64_t> row_ids;
        for (const VisibleEntry& e : entries)
            if (e.kind == EntryKind::Row) row_ids.push_back(model->row_id(e.row));
        const auto ids = row_identities(entries, row_ids, sections);
        rebind_cells(node, cells, ids, [&](std::size_t v) { return entries[v].row; });
    } else {
        const std::uint64_t n = model->row_count();
        std::vector<std::uint64_t> ids(n);
        for (std::uint64_t row = 0; row < n; ++row) ids[row] = model->row_id(row);
        rebind_cells(node, cells, ids, [](std::size_t v) { return static_cast<std::uint64_t>(v); });
    }
}

}  // namespace yat::core
