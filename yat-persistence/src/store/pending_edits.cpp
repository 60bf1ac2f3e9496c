/*
 * Collects model changes into the record that a flush later writes out. A change path holds the
 * model, then the row key, then the part inside the row; record folds each change into at most one
 * edit per row. Row order, keys by table and row edits describe the same rows and must grow
 * together. merge_newer joins two records when a failed flush returns its edits.
 */
#include "yat/persistence/pending_edits.hpp"

#include <algorithm>

#include "journal.hpp"
#include "yat/persistence/table_registration.hpp"

namespace yat::persistence {

void PendingEdits::record(const model::Change& change, const Registrations& registrations) {
    const auto& path = change.path;
    if (path.empty()) return;
    const ModelId model = path[0];
    if (!registrations.contains(model)) return;
    if (path.size() == 1) {
        add_unique(whole_tables, model);
        if (change.origin) add_unique(table_origins[model], *change.origin);
        return;
    }
    const KeyId key = path[1];
    if (key == model::all_records) return;
    const RowId row{model, key};
    // A new row starts as an update without fields, which the switch below may refine or replace.
    auto [edit, inserted] = row_edits.try_emplace(row, UpdateRow{});
    if (inserted) {
        row_order.push_back(row);
        keys_by_table[model].push_back(key);
    }
    if (change.origin) add_unique(row_origins[row], *change.origin);
    switch (change.kind) {
        // A path that ends at the row names no field; if none joins later, the flush writes the
        // full row.
        case model::ChangeKind::Updated:
            if (auto* update = std::get_if<UpdateRow>(&edit->second); update && path.size() >= 3)
                add_unique(update->fields, change.field);
            break;
        // The latest insert or removal wins, while the row keeps its first place in row_order.
        case model::ChangeKind::Inserted: edit->second = UpsertRow{}; break;
        case model::ChangeKind::Removed: edit->second = DeleteRow{}; break;
        default: break;  // a moved row stays recorded as it is
    }
}

std::vector<std::pair<KeyId, RowEdit>> PendingEdits::edits_of_table(ModelId model) const {
    std::vector<std::pair<KeyId, RowEdit>> out;
    auto keys = keys_by_table.find(model);
    if (keys == keys_by_table.end()) return out;
    for (KeyId key : keys->second)
        if (auto edit = row_edits.find({model, key}); edit != row_edits.end()) out.emplace_back(key, edit->second);
    return out;
}

std::optional<RowEdit> PendingEdits::edit_of(ModelId model, KeyId key) const {
    auto edit = row_edits.find({model, key});
    if (edit == row_edits.end()) return std::nullopt;
    return edit->second;
}

// This record holds the older edits. An older update of title and a newer one of done give one
// update with both; a newer delete replaces either.
void PendingEdits::merge_newer(PendingEdits newer) {
    for (ModelId model : newer.whole_tables) add_unique(whole_tables, model);
    for (auto& [model, labels] : newer.table_origins)
        for (auto& label : labels) add_unique(table_origins[model], label);
    for (auto& [row, labels] : newer.row_origins)
        for (auto& label : labels) add_unique(row_origins[row], label);
    for (const RowId& row : newer.row_order) {
        RowEdit& incoming = newer.row_edits.at(row);
        auto existing = row_edits.find(row);
        if (existing == row_edits.end()) {
            row_order.push_back(row);
            keys_by_table[row.first].push_back(row.second);
            row_edits.emplace(row, std::move(incoming));
            continue;
        }
        if (auto* update = std::get_if<UpdateRow>(&incoming)) {
            // Field names join an existing update; an upsert or delete stays.
            if (auto* current = std::get_if<UpdateRow>(&existing->second))
                for (auto& field : update->fields) add_unique(current->fields, field);
        } else {
            existing->second = std::move(incoming);
        }
    }
}

}  // namespace yat::persistence
