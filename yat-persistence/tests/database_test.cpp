/*
 * Follows a Database from open to close: the registration steps and migration stages run while it
 * opens, its entry among the registered stores, flushing, and what is left on disk afterwards.
 * Tests that look at the store count or at model listeners run on a fresh thread, so stores opened
 * by other tests do not enter into their numbers. A store counts as open for as long as its handle
 * lives, which is why the tests end it with reset.
 */
#include "store_test_support.hpp"
#include "yat/model/model_record.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace {

using namespace yat::persistence;
using namespace yat::persistence::testing;

using DatabaseTest = StoreTest;

TEST_F(DatabaseTest, StoresOpenedInTurnLeaveOneRegistryEntry) {
    yat::testing::on_fresh_thread([&] {
        auto first = open_file("a.sqlite");
        EXPECT_EQ(registered_store_count(), 1u);
        EXPECT_TRUE(yat::model::has_listeners());
        first.reset();
        EXPECT_FALSE(yat::model::has_listeners());
        // The count is taken again after the next open, where it must be 1 and not 2. The test
        // leaves open whether the closed store's entry goes at the close or at this open.
        auto second = open_file("b.sqlite");
        EXPECT_EQ(registered_store_count(), 1u);
        auto third = open_memory();
        // Here `second` is still held, so the two live stores count separately, file or memory.
        EXPECT_EQ(registered_store_count(), 2u);
    });
}

TEST_F(DatabaseTest, FailingStageEndsTheOpenBeforeSubscribing) {
    yat::testing::on_fresh_thread([&] {
        std::vector<MigrationStage> stages;
        stages.push_back({[](Driver&) -> StoreResult<> { return store_error(ErrorKind::Schema, "no"); }, 0, 1});
        auto database = Database::open(*StoreOptions::app_data("f.sqlite"), {}, std::move(stages));
        ASSERT_FALSE(database);
        EXPECT_EQ(database.error().display(), "Schema: no");
        // A refused open must leave nothing behind: a listener or registry entry for a store that
        // does not exist would outlive the failure.
        EXPECT_FALSE(yat::model::has_listeners());
        EXPECT_EQ(registered_store_count(), 0u);
    });
}

TEST_F(DatabaseTest, RegistrationStepsRunInOrderAndStopAtTheFirstFailure) {
    yat::testing::on_fresh_thread([&] {
        std::vector<std::string> ran;
        // The returned step outlives this call, so it copies `name` and `fail`. `ran` is shared by
        // reference because it lives until the steps have run.
        auto step = [&](std::string name, bool fail) {
            return Database::RegistrationStep([&ran, name, fail](Database& database) -> StoreResult<> {
                ran.push_back(name);
                (void)database.driver_mut();  // the step may use the driver
                if (fail) return store_error(ErrorKind::Driver, name + " failed");
                return {};
            });
        };
        Database::ModelDeclarations declarations;
        // The relation is declared first but expected last: table steps run before relation steps,
        // and in the order they were added.
        declarations.relations.push_back(step("relation", false));
        declarations.tables.push_back(step("table 1", false));
        declarations.tables.push_back(step("table 2", false));
        auto database = Database::open(StoreOptions{}, std::move(declarations));
        ASSERT_TRUE(database);
        EXPECT_EQ(ran, (std::vector<std::string>{"table 1", "table 2", "relation"}));

        ran.clear();
        Database::ModelDeclarations failing;
        failing.tables.push_back(step("bad", true));
        // This step must not show up in `ran`, because the failing table step ends the open before
        // the relations are reached.
        failing.relations.push_back(step("never", false));
        auto refused = Database::open(StoreOptions{}, std::move(failing));
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().display(), "Driver: bad failed");
        EXPECT_EQ(ran, (std::vector<std::string>{"bad"}));
    });
}

TEST_F(DatabaseTest, FlushWithNothingPendingRunsNoSql) {
    LogLines log;
    auto database = open_file("flush.sqlite", log.logger());
    // Drops the statements logged during the open, so whatever is in the log at the end came from
    // the two flushes.
    log.lines->clear();
    auto statements = database->flush_changes();
    ASSERT_TRUE(statements);
    EXPECT_TRUE(statements->empty());
    EXPECT_TRUE(database->flush());
    EXPECT_TRUE(log.lines->empty());
}

TEST_F(DatabaseTest, ReleasingTheLastHandleClosesTheFile) {
    auto database = open_file("close.sqlite");
    ASSERT_TRUE(database->driver_mut()->execute_batch("CREATE TABLE t(x); INSERT INTO t VALUES(1);"));
    // The lease taken above was a temporary and is already gone, so this releases the last handle
    // and closes the connection.
    database.reset();
    // A closed WAL database checkpoints and removes its side files.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "close.sqlite-wal"));
    // Reading the row back shows that it reached the main file before the WAL file was removed.
    auto reopened = open_file("close.sqlite");
    EXPECT_EQ(debug_form(query_value(*reopened->driver_mut(), "SELECT count(*) FROM t")), "Int(1)");
}

}  // namespace
