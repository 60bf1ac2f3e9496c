// Schema bookkeeping: the `_yat_schema` table and the database version.
//
// Every store database carries `_yat_schema`; its '_db' row holds the version of
// the whole database. Migration stages move that version forward one committed
// transaction at a time, and a database newer than the newest stage is refused:
// an old app writing a new schema is how data rots.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "yat/persistence/driver.hpp"
#include "yat/persistence/store_error.hpp"

namespace yat::persistence {

class Database;

struct MigrationStage {
    // Runs once, inside the stage's own transaction, with the open driver.
    std::move_only_function<StoreResult<>(Driver&)> run;
    std::uint32_t from = 0;
    std::uint32_t to = 0;
};

[[nodiscard]] StoreResult<> ensure_schema_table(Database& database);
[[nodiscard]] StoreResult<> run_migrations(Database& database, std::vector<MigrationStage> stages);
// The '_db' version: 0 when there is no row or it is not an integer.
[[nodiscard]] StoreResult<std::uint32_t> read_database_version(Driver& driver);

}  // namespace yat::persistence
