#include <array>
#include <unordered_map>

#include "yat/core/list/list_update.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::core {

std::vector<std::uint64_t> visible_item_ids(const RowSnapshot& rows, const FixedItemFlags& flags) {
    std::function<std::uint64_t(std::uint64_t)> key;
    if (rows.section_keys) {
        auto keys = *rows.section_keys;
        key = [keys](std::uint64_t row) { return row < keys.size() ? keys[row] : 0; };
    }
    const auto mapping = build_visible_mapping(rows.row_ids.size(), key ? &key : nullptr, flags);
    return row_identities(mapping.entries, rows.row_ids, mapping.sections);
}

RowUpdate update_list_rows(NodeId node, const RowSnapshot& old_rows, const RowSnapshot& new_rows) {
    auto model = with_tree([&](TreeHost& tree) { return tree.list_model(node); });
    if (!model) return RowUpdate::Unchanged;
    const auto flags = FixedItemFlags::of(*model);
    auto changes = list_diff(visible_item_ids(old_rows, flags), visible_item_ids(new_rows, flags));
    if (!changes) {
        with_tree([&](TreeHost& tree) { tree.list_reload(node); });
        return RowUpdate::Reloaded;
    }
    RowUpdate outcome = RowUpdate::Unchanged;
    if (!changes->empty()) {
        with_tree([&](TreeHost& tree) { tree.list_apply_rows(node, std::move(*changes)); });
        outcome = RowUpdate::Applied;
    }
    rebind_list_cells(node);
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

    std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells_by_id;
    // Every row is looked at, but only the few realised ones have a cell: a bit per
    // mixed id screens out the rest before the table is asked.
    std::array<std::uint64_t, 64> screen{};
    auto screen_bit = [](std::uint64_t id) { return static_cast<std::size_t>((id * 0x9E3779B97F4A7C15ull) >> 52); };
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells_by_id[cells[i].row_id].push_back(i);
        const std::size_t bit = screen_bit(cells[i].row_id);
        screen[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    std::vector<std::optional<std::uint64_t>> new_row(cells.size());
    auto assign = [&](std::uint64_t id, std::uint64_t row) {
        const std::size_t bit = screen_bit(id);
        if (!((screen[bit / 64] >> (bit % 64)) & 1)) return;
        if (auto found = cells_by_id.find(id); found != cells_by_id.end())
            for (auto i : found->second) new_row[i] = row;
    };

    if (auto rows = visible_rows_of(node)) {
        refresh_visible_rows(*rows);
        const std::vector<VisibleEntry> entries = *rows->entries.read();
        const std::vector<VisibleSection> sections = *rows->sections.read();
        std::vector<std::uint64_t> row_ids;
        for (const VisibleEntry& e : entries)
            if (e.kind == EntryKind::Row) row_ids.push_back(model->row_id(e.row));
        const auto ids = row_identities(entries, row_ids, sections);
        for (std::size_t v = 0; v < ids.size(); ++v) assign(ids[v], entries[v].row);
    } else {
        const std::uint64_t n = model->row_count();
        for (std::uint64_t row = 0; row < n; ++row) assign(model->row_id(row), row);
    }

    std::vector<std::uint64_t> touched;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!new_row[i]) continue;  // its item is gone: left alone
        if ((cells[i].kind == CellKind::Row || cells[i].kind == CellKind::SectionHeader) && cells[i].content)
            cells[i].content->rebind(*new_row[i]);
        touched.push_back(cells[i].handle);
    }
    reactive::drain_effects();
    for (auto handle : touched) with_tree([&](TreeHost& tree) { tree.list_layout_cell(node, handle); });
}

}  // namespace yat::core
