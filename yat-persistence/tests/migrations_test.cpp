/*
 * Opens the same store file again and again with different lists of migration stages, then checks
 * which stages ran and which version was left in the _db row of _yat_schema. Each helper closes
 * its store before returning, so the next open reads what was really saved. Opening without stages
 * neither migrates nor refuses, which lets the helpers read and set the version freely.
 */
#include "store_test_support.hpp"

namespace {

using namespace yat::persistence;
using namespace yat::persistence::testing;

class MigrationsTest : public StoreTest {
protected:
    // Opens the test file with these stages; the error's display form, or "ok".
    std::string open_with(std::vector<MigrationStage> stages) {
        auto options = StoreOptions::app_data("m.sqlite");
        auto database = Database::open(std::move(*options), {}, std::move(stages));
        return database ? "ok" : database.error().display();
    }
    SqlValue version() {
        auto database = open_file("m.sqlite");
        return query_value(*database->driver_mut(), "SELECT version FROM _yat_schema WHERE table_name = '_db'");
    }
    // Takes SQL text and not a number, so a test can store a string or an integer wider than 32
    // bits.
    void set_version(const std::string& literal) {
        auto database = open_file("m.sqlite");
        ASSERT_TRUE(database->driver_mut()->execute_batch(
            "INSERT OR REPLACE INTO _yat_schema VALUES ('_db', '', " + literal + ")"));
    }
    // A stage that records its run and creates a table named after it.
    MigrationStage stage(std::uint32_t from, std::uint32_t to, bool fail = false) {
        // Notes the run before doing any work, so a failing stage is listed too. The table is
        // created before the failure, which gives the rollback something to undo.
        return {[this, from, to, fail](Driver& driver) -> StoreResult<> {
                    ran.push_back(std::to_string(from) + "->" + std::to_string(to));
                    auto created = driver.execute("CREATE TABLE s" + std::to_string(to) + "(x)", {});
                    if (!created) return std::unexpected(created.error());
                    if (fail) return store_error(ErrorKind::Schema, "stage failed");
                    return {};
                },
                from, to};
    }
    // Collects runs across several opens; clear it before checking a second one.
    std::vector<std::string> ran;
};

// Moves each stage into the vector; a braced initializer list would copy them.
std::vector<MigrationStage> list(auto&&... stages) {
    std::vector<MigrationStage> out;
    (out.push_back(std::move(stages)), ...);
    return out;
}

TEST_F(MigrationsTest, NewDatabaseWithoutStagesWritesNothing) {
    EXPECT_EQ(open_with({}), "ok");
    EXPECT_EQ(debug_form(version()), "Null");
}

TEST_F(MigrationsTest, StagesRunInOrderOfTheirStart) {
    EXPECT_EQ(open_with(list(stage(1, 2), stage(0, 1))), "ok");
    EXPECT_EQ(ran, (std::vector<std::string>{"0->1", "1->2"}));
    EXPECT_EQ(debug_form(version()), "Int(2)");
    // At the target already: nothing runs.
    ran.clear();
    EXPECT_EQ(open_with(list(stage(0, 1), stage(1, 2))), "ok");
    EXPECT_TRUE(ran.empty());
}

TEST_F(MigrationsTest, PassedStagesAreSkipped) {
    set_version("1");
    EXPECT_EQ(open_with(list(stage(0, 1), stage(1, 2))), "ok");
    EXPECT_EQ(ran, (std::vector<std::string>{"1->2"}));
}

TEST_F(MigrationsTest, NewerDatabaseIsRefused) {
    set_version("7");
    EXPECT_EQ(open_with({}), "ok");  // no stages: no target, no refusal
    // The target is the highest version a stage leads to, here 5, and the stored 7 lies beyond it.
    EXPECT_EQ(open_with(list(stage(4, 5))),
              "Schema: database is at version 7, newer than this build's 5 \u2014 refusing to open "
              "(an old app writing a new schema is how data rots)");
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(debug_form(version()), "Int(7)");
}

TEST_F(MigrationsTest, GapStopsTheOpen) {
    EXPECT_EQ(open_with(list(stage(1, 2))),
              "Schema: migration stage 1\u21922 does not start at the database's version 0");
    EXPECT_TRUE(ran.empty());
}

// Each stage commits separately: the first keeps its table and version 1, the second is undone,
// and the third is not tried.
TEST_F(MigrationsTest, FailingStageRollsBackAndStopsLaterStages) {
    EXPECT_EQ(open_with(list(stage(0, 1), stage(1, 2, true), stage(2, 3))), "Schema: stage failed");
    EXPECT_EQ(ran, (std::vector<std::string>{"0->1", "1->2"}));
    EXPECT_EQ(debug_form(version()), "Int(1)");
    auto database = open_file("m.sqlite");
    EXPECT_EQ(debug_form(query_value(*database->driver_mut(),
                                     "SELECT group_concat(name) FROM sqlite_master WHERE name GLOB 's[0-9]*'")),
              "Text(\"s1\")");
}

TEST_F(MigrationsTest, NonIntegerVersionReadsAsZero) {
    set_version("'seven'");
    EXPECT_EQ(open_with(list(stage(0, 1))), "ok");
    EXPECT_EQ(ran, (std::vector<std::string>{"0->1"}));
    // 4294967298 is 4294967296 + 2, so it reads as 2 and equals the target. Nothing is written,
    // and the wide number stays in place.
    set_version("4294967298");  // the low 32 bits: 2
    EXPECT_EQ(open_with(list(stage(1, 2))), "ok");
    EXPECT_EQ(debug_form(version()), "Int(4294967298)");
}

TEST_F(MigrationsTest, TargetWithoutAStageIsWrittenInItsOwnTransaction) {
    // A stage that moves the version back leaves the walk short of the target.
    EXPECT_EQ(open_with(list(stage(0, 4), stage(4, 2))), "ok");
    EXPECT_EQ(ran, (std::vector<std::string>{"0->4", "4->2"}));
    // The walk ends at 2, but the target is the highest end, 4, and that is what gets stored.
    EXPECT_EQ(debug_form(version()), "Int(4)");
}

}  // namespace
