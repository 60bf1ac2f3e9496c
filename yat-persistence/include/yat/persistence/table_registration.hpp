// `TableRegistration`: a model table as the store reads it.
//
// A model table mirrors one model of the keyed model store: each record is one
// row, found by its key. The registration names the table and its columns and
// supplies what only per-model code can do (list, read, evict and replace the
// records it holds in memory). Registration steps given to `Database::open` add
// them with `add_table`; nothing else does.
//
// The store calls these operations with none of its own borrows held except where
// noted, so an implementation may notify model changes from them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "yat/persistence/pending_edits.hpp"

namespace yat::persistence {

struct FullTextIndex {
    std::vector<std::string> columns;
    std::string key_column;  // the side table's column holding the row's key
};

struct GeoIndex {
    std::string latitude_column;
    std::string longitude_column;
};

struct TableInfo {
    ModelId model_id = 0;
    std::string name;                  // how table lists and queries name the model table
    std::string table;                 // SQL name
    std::optional<std::string> schema; // attached database, when not the main one
    std::vector<std::string> key_columns;  // never empty; the first is the key column
    std::vector<std::string> columns;      // declaration order, key columns included
    std::vector<std::string> field_names;  // parallel to columns
    std::vector<bool> lazy;                // parallel to columns; missing entries are false
    std::optional<FullTextIndex> full_text;
    std::optional<GeoIndex> geo;

    bool single_key() const noexcept { return key_columns.size() == 1; }
    bool is_lazy(std::size_t column) const noexcept { return column < lazy.size() && lazy[column]; }
};

// A record key's SQL condition ("\"id\" = ?") and its parameters.
struct KeyPredicate {
    std::string condition;
    Params params;
};

struct CachedValue {
    KeyId record = 0;
    std::string column;
    std::string text;
};

class TableRegistration {
public:
    explicit TableRegistration(TableInfo info) : info_(std::move(info)) {}
    virtual ~TableRegistration() = default;

    const TableInfo& info() const noexcept { return info_; }

    // Every current record, values in column order.
    virtual std::vector<std::pair<KeyId, Params>> rows() const = 0;
    // Keys of the records held in memory, in the model's order.
    virtual std::vector<KeyId> keys() const = 0;
    virtual std::optional<Params> row_values(KeyId key) const = 0;
    virtual KeyPredicate key_predicate(KeyId key) const = 0;
    // Lazy-column texts of those rows, for the value cache.
    virtual std::vector<CachedValue> cached_values(const std::vector<KeyId>& keys) const = 0;
    virtual std::uint64_t count() const = 0;
    // Drops up to `n` of the candidates from memory; how many it dropped.
    virtual std::uint64_t evict(const std::vector<KeyId>& candidates, std::uint64_t n) = 0;
    virtual bool holds(KeyId key) const = 0;
    // Replaces the records held in memory by rows read from the table; whether
    // anything changed.
    [[nodiscard]] virtual StoreResult<bool> apply_rows(std::vector<Params> rows) = 0;

private:
    TableInfo info_;
};

}  // namespace yat::persistence
