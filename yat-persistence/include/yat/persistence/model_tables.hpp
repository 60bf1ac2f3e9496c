// The SQL a model table is written and read with: quoted identifiers, the upsert
// statement, key conversions and the grouping of batched UPDATE and DELETE.
//
// Every identifier is quoted (inner double quotes doubled) and every value bound
// as a parameter, so statements of one shape always have the same text and the
// driver's statement cache serves them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "yat/persistence/table_registration.hpp"

namespace yat::persistence {

class Database;

std::string quote_ident(std::string_view name);
// The name inside a leading quoted identifier (doubled quotes collapsed); text
// after its closing quote is ignored.
std::optional<std::string> unquote_ident(std::string_view text);
std::string table_reference(const std::optional<std::string>& schema, std::string_view table);
std::string table_reference(const TableInfo& info);

// "INSERT INTO t (cols) VALUES (?, ...), ... ON CONFLICT(keys) DO UPDATE SET ..." for n rows.
std::string upsert_statement(const TableInfo& info, std::size_t rows);

// Text, non-negative Int and 16-byte Blob values are keys; everything else is none.
std::optional<KeyId> value_to_key(const SqlValue& value);
SqlValue key_to_value(KeyId key);
Params keys_to_values(const std::vector<KeyId>& keys);

// The condition selecting a list of keys, and its parameters.
using ReloadPredicate = std::function<KeyPredicate(const std::vector<KeyId>&)>;
ReloadPredicate reload_predicate(const TableRegistration& registration);

// The changed names the table declares, in the order given.
std::vector<std::string> declared_fields(const TableInfo& info, const std::vector<std::string>& changed);

// Batches of single-key UPDATE (SET text and values) or DELETE (neither)
// statements: equal statements collect their keys in one group.
struct UpdateGroup {
    std::optional<std::string> set;
    const TableRegistration* registration = nullptr;
    std::optional<Params> values;
    std::vector<KeyId> keys;
};

class UpdateGroups {
public:
    // The group the key joined, and whether this call started it.
    std::pair<std::size_t, bool> add(std::optional<std::string> set, const TableRegistration& registration,
                                     std::optional<Params> values, KeyId key);
    std::vector<UpdateGroup>& groups() noexcept { return groups_; }

private:
    struct IndexKey {
        std::optional<std::string> set;
        const TableRegistration* registration;
        std::uint64_t hash;
        friend bool operator==(const IndexKey&, const IndexKey&) = default;
    };
    struct IndexHash {
        std::size_t operator()(const IndexKey& key) const noexcept;
    };
    std::vector<UpdateGroup> groups_;
    std::unordered_map<IndexKey, std::size_t, IndexHash> index_;
};

// FNV-1a over each value's tag and payload bytes; 0 for no values.
std::uint64_t hash_values(const std::optional<Params>& values);

// Queries that read one shape of row. The logging forms write a failure's display
// form into the database's last error and answer an empty result.
[[nodiscard]] StoreResult<std::vector<KeyId>> key_list_query(Database& database, std::string_view sql,
                                                             const Params& params);
std::vector<KeyId> key_list_query_logged(Database& database, std::string_view sql, const Params& params);
std::optional<double> single_real_query(Database& database, std::string_view sql, const Params& params);
[[nodiscard]] StoreResult<std::int64_t> count_query(Driver& driver, std::string_view sql, const Params& params);

}  // namespace yat::persistence
