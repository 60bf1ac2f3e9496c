/*
 * Brings a database to the schema version its migration stages lead to. The version lives in the
 * '_db' row of _yat_schema, so ensure_schema_table has to run before run_migrations reads it. Each
 * stage then runs in its own transaction together with the write of its new version.
 */
#include "yat/persistence/migrations.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "connection/execute_plain.hpp"
#include "yat/base/try.hpp"
#include "yat/persistence/database.hpp"

namespace yat::persistence {

namespace {

constexpr std::string_view create_schema_table =
    "CREATE TABLE IF NOT EXISTS _yat_schema (table_name TEXT PRIMARY KEY, fingerprint TEXT NOT NULL, "
    "version INTEGER NOT NULL)";
constexpr std::string_view select_version = "SELECT version FROM _yat_schema WHERE table_name = '_db'";
// An upsert, so the same statement creates the '_db' row the first time and updates only its
// version afterwards.
constexpr std::string_view write_version =
    "INSERT INTO _yat_schema (table_name, fingerprint, version) VALUES ('_db', '', ?) "
    "ON CONFLICT(table_name) DO UPDATE SET version = excluded.version";

using detail::execute_plain;

// BEGIN, the body, the version write and COMMIT; a failure after BEGIN rolls back
// (its own outcome ignored) and reports the first failure.
template <class Body>
StoreResult<> in_transaction(Driver& driver, std::uint32_t version, Body&& body) {
    YAT_TRY_VOID(execute_plain(driver, "BEGIN"));
    // An error from the body skips both the version write and COMMIT, so a stage's changes and its
    // version number land together or not at all.
    StoreResult<> done = body(driver);
    if (done) done = execute_plain(driver, write_version, {static_cast<std::int64_t>(version)});
    if (done) done = execute_plain(driver, "COMMIT");
    if (!done) (void)driver.execute("ROLLBACK", {});
    return done;
}

}  // namespace

StoreResult<> ensure_schema_table(Database& database) {
    return execute_plain(*database.driver_mut(), create_schema_table);
}

// With no '_db' row the callback never runs and the version stays 0; a value that is not an
// integer also reads as 0.
StoreResult<std::uint32_t> read_database_version(Driver& driver) {
    std::uint32_t version = 0;
    YAT_TRY_VOID(driver.query(select_version, {}, [&](const Row& row) {
        const SqlValue value = row.get(0);
        version = value.as_int() ? static_cast<std::uint32_t>(*value.as_int()) : 0;
    }));
    return version;
}

StoreResult<> run_migrations(Database& database, std::vector<MigrationStage> stages) {
    std::uint32_t target = 0;
    // The highest end version of all stages. It is 0 when there are none, which turns off the
    // newer-database check below.
    for (const auto& stage : stages) target = std::max(target, stage.to);
    std::uint32_t version = YAT_TRY(read_database_version(*database.driver_mut()));
    if (target != 0 && version > target)
        return store_error(ErrorKind::Schema,
                           fmt::format("database is at version {}, newer than this build's {} \u2014 refusing to open "
                                       "(an old app writing a new schema is how data rots)",
                                       version, target));
    std::stable_sort(stages.begin(), stages.end(),
                     [](const MigrationStage& a, const MigrationStage& b) { return a.from < b.from; });
    for (auto& stage : stages) {
        // At version 2, stages 1→2, 2→3 and 3→4 skip the first and run the others. A stage 1→3 is
        // an error there, since it neither starts at 2 nor is already covered.
        if (stage.from != version) {
            if (version >= stage.to) continue;
            return store_error(ErrorKind::Schema,
                               fmt::format("migration stage {}\u2192{} does not start at the database's version {}",
                                           stage.from, stage.to, version));
        }
        // Earlier stages stay committed if this one fails, so the next attempt resumes from the
        // last version written.
        YAT_TRY_VOID(in_transaction(*database.driver_mut(), stage.to,
                                    [&](Driver& driver) { return std::move(stage.run)(driver); }));
        version = stage.to;
    }
    if (target != 0 && version != target)
        YAT_TRY_VOID(in_transaction(*database.driver_mut(), target, [](Driver&) { return StoreResult<>{}; }));
    return {};
}

}  // namespace yat::persistence
