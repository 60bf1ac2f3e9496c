#include <unordered_map>

#include "yat/core/list/list_update.hpp"
#include "yat/core/with_tree.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::core {

namespace {

// The id of each visible entry, exactly as the adapter's `item_id` gives it.
template <class RowId>
std::vector<std::uint64_t> item_ids_of(const VisibleMapping& mapping, RowId&& row_id) {
    std::vector<std::uint64_t> ids;
    ids.reserve(mapping.entries.size());
    std::size_t next_section = 0;
    for (const auto& e : mapping.entries) {
        switch (e.kind) {
        case EntryKind::SectionHeader: ids.push_back(mapping.sections[next_section++].id); break;
        case EntryKind::Row: ids.push_back(row_id(e.row)); break;
        case EntryKind::Fixed: ids.push_back(fixed_item_id(e.fixed)); break;
        }
    }
    return ids;
}

}  // namespace

std::vector<std::uint64_t> visible_item_ids(const RowSnapshot& rows, const FixedItemFlags& flags) {
    std::function<std::uint64_t(std::uint64_t)> key;
    if (rows.section_keys) {
        auto keys = *rows.section_keys;
        key = [keys](std::uint64_t row) { return row < keys.size() ? keys[row] : 0; };
    }
    const auto mapping = build_visible_mapping(rows.row_ids.size(), key ? &key : nullptr, flags);
    return item_ids_of(mapping, [&](std::uint64_t row) { return rows.row_ids[row]; });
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
    for (std::size_t i = 0; i < cells.size(); ++i) cells_by_id[cells[i].row_id].push_back(i);
    std::vector<std::optional<std::uint64_t>> new_row(cells.size());
    auto assign = [&](std::uint64_t id, std::uint64_t row) {
        if (auto found = cells_by_id.find(id); found != cells_by_id.end())
            for (auto i : found->second) new_row[i] = row;
    };

    if (auto rows = visible_rows_of(node)) {
        refresh_visible_rows(*rows);
        VisibleMapping mapping{*rows->entries.read(), {}, *rows->sections.read()};
        const auto ids = item_ids_of(mapping, [&](std::uint64_t row) { return model->row_id(row); });
        for (std::size_t v = 0; v < ids.size(); ++v) assign(ids[v], mapping.entries[v].row);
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
