// The record of model edits not yet written, and what the commit hook sees.
//
// Every change the model layer reports (except those labelled "database", which
// only mirror stored rows) is recorded here; repeated edits of a row collapse
// into one `RowEdit`. The flush takes the whole record out, writes it in one
// transaction and, when that fails, merges it back ahead of newer edits.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "yat/base/siphash.hpp"
#include "yat/model/change.hpp"
#include "yat/persistence/driver.hpp"

namespace yat::persistence {

using ModelId = std::uint64_t;
using model::KeyId;
using RowId = std::pair<ModelId, KeyId>;

// What a flush must do with one row.
struct UpsertRow {};
struct UpdateRow {
    std::vector<std::string> fields;  // empty: the whole row
};
struct DeleteRow {};
using RowEdit = std::variant<UpsertRow, UpdateRow, DeleteRow>;

class TableRegistration;
using Registrations = std::unordered_map<ModelId, std::unique_ptr<TableRegistration>>;

struct PendingEdits {
    std::vector<RowId> row_order;
    std::vector<ModelId> whole_tables;
    std::unordered_map<RowId, RowEdit, RandomSipHasher> row_edits;
    std::unordered_map<ModelId, std::vector<KeyId>, RandomSipHasher> keys_by_table;
    std::unordered_map<RowId, std::vector<std::string>, RandomSipHasher> row_origins;
    std::unordered_map<ModelId, std::vector<std::string>, RandomSipHasher> table_origins;

    bool empty() const noexcept { return whole_tables.empty() && row_edits.empty(); }

    // Records one change of a registered model.
    void record(const model::Change& change, const Registrations& registrations);
    // The pending rows of a model in first-edit order, and one row's edit.
    std::vector<std::pair<KeyId, RowEdit>> edits_of_table(ModelId model) const;
    std::optional<RowEdit> edit_of(ModelId model, KeyId key) const;
    // Puts newer edits behind these ones (after a failed commit).
    void merge_newer(PendingEdits newer);
};

// A change as the commit hook sees it.
struct UpsertChange {};
struct UpdateChange {
    std::vector<std::string> fields;
};
struct DeleteChange {};
struct RewriteChange {};  // the whole row was written without a field list
using RowChange = std::variant<UpsertChange, UpdateChange, DeleteChange, RewriteChange>;

struct ChangeRecord {
    std::vector<SqlValue> key;
    std::vector<std::string> origins;
    RowChange change;
    std::string table;
};

// What the store must re-read after a commit.
struct RefreshNothing {};
struct RefreshTables {
    std::vector<std::string> names;
};
struct RefreshAll {};
using RefreshRequest = std::variant<RefreshNothing, RefreshTables, RefreshAll>;

// An observer of the store's write transactions.
class CommitHook {
public:
    virtual ~CommitHook() = default;
    // Right after "BEGIN".
    [[nodiscard]] virtual StoreResult<> began(Driver& driver, bool flag) = 0;
    // After the last statement, before "COMMIT".
    [[nodiscard]] virtual StoreResult<RefreshRequest> will_commit(Driver& driver, bool flag,
                                                                  std::vector<ChangeRecord> changes) = 0;
};

}  // namespace yat::persistence
