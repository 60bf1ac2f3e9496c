/*
 * Checks that a store on a reactive UI thread writes its pending edits when effects are drained,
 * and that a failed flush shows up in a signal. Both tests open a one-table database through
 * open_tasks, edit the model, drain effects to end the turn, then count rows with SQL on the
 * driver. The count therefore shows what reached the table, not what the model holds in memory.
 */
#include "model_store_support.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/reactive/testing/loop_test.hpp"

namespace {

using namespace yat::persistence;
using namespace yat::persistence::testing;

// A store on the test's UI thread, where the reactive turn ends drive the flush.
class TurnEndTest : public yat::reactive::testing::LoopTest {
protected:
    TempDir dir;
    // Must stay below dir: members are built in declaration order, and this initializer reads
    // dir.path().
    EnvGuard data_dir{"YAT_DATA_DIR", dir.path().string()};
};

std::shared_ptr<Database> open_tasks(TestModel*& model) {
    TestModelShape shape;
    Database::ModelDeclarations declarations;
    declarations.tables.push_back([&model, shape](Database& database) -> StoreResult<> {
        YAT_TRY_VOID(database.driver_mut()->execute_batch(TestModel::create_table_sql(shape)));
        model = &add_test_model(database, shape);
        return {};
    });
    auto opened = Database::open(*StoreOptions::app_data("turn.sqlite"), std::move(declarations));
    EXPECT_TRUE(opened) << opened.error().display();
    return *opened;
}

YAT_LOOP_TEST(TurnEndTest, PendingEditsAreWrittenAtTheEndOfTheTurn) {
    TestModel* model = nullptr;
    auto database = open_tasks(model);
    model->insert({1, "a"});
    yat::reactive::drain_effects();
    EXPECT_EQ(debug_form(query_value(*database->driver_mut(), "SELECT count(*) FROM tasks")), "Int(1)");

    // With automatic flushing off, the second insert stays pending, so the count is still 1 after
    // the drain.
    database->set_auto_flush(false);
    model->insert({2, "b"});
    yat::reactive::drain_effects();
    EXPECT_EQ(debug_form(query_value(*database->driver_mut(), "SELECT count(*) FROM tasks")), "Int(1)");

    // Released: its hook stays registered and does nothing.
    database.reset();
    yat::reactive::drain_effects();
}

YAT_LOOP_TEST(TurnEndTest, LastErrorIsASignal) {
    TestModel* model = nullptr;
    auto database = open_tasks(model);
    std::vector<std::optional<std::string>> seen;
    auto signal = database->last_error();
    yat::reactive::create_effect([&] { seen.push_back(signal.get()); });
    loop.run_pending();
    auto plan = inject_failures(*database);
    plan->fail_execute_number = 1;  // BEGIN
    model->insert({1, "a"});
    loop.run_pending();
    yat::reactive::drain_effects();  // the end-of-turn flush fails and publishes
    loop.run_pending();
    // The failure is published, and the restored edit is written at a later turn end.
    ASSERT_GE(seen.size(), 3u);
    // Expected order: empty at first, then the failure, then empty again once a later flush has
    // succeeded.
    EXPECT_EQ(seen[0], std::nullopt);
    EXPECT_EQ(seen[1], "Driver: injected failure in `BEGIN`");
    EXPECT_EQ(seen.back(), std::nullopt);
    EXPECT_EQ(debug_form(query_value(*database->driver_mut(), "SELECT count(*) FROM tasks")), "Int(1)");
}

}  // namespace
