// Bringing the store back in line with committed state, and keeping live
// queries and the record cache current.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "yat/persistence/database.hpp"
#include "yat/persistence/pending_edits.hpp"

namespace yat::persistence {

// Re-reads the named tables (all when none) into the records, empties their
// relation caches, refreshes the live queries over them and re-reads the data
// version. Refused with Deny while edits are pending.
[[nodiscard]] StoreResult<> refresh_committed(Database& database, const std::optional<std::vector<std::string>>& names);
// Whether any table reported a change.
[[nodiscard]] StoreResult<bool> reload_tables(Database& database, const std::optional<std::vector<std::string>>& names);
// Carries out the refresh request the commit hook left; CommittedRefreshFailed on failure.
[[nodiscard]] StoreResult<> post_commit_check(Database& database);
// Drops held records of a model beyond the cache limit (never pending or pinned ones).
void trim_record_cache(Database& database, ModelId model, const std::vector<KeyId>& pinned, bool force);

// Live queries.
void mark_live_queries(Database& database, const model::Change& change);
void refresh_all_live_queries(Database& database);
void refresh_live_queries_of_tables(Database& database, const std::vector<std::string>& names);
// Refreshes marked queries, and raw queries over tables the statements wrote.
void refresh_after_statements(Database& database, const std::vector<Statement>* statements);

}  // namespace yat::persistence
