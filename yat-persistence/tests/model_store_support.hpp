// A store with one TestModel whose table exists, for the model-store tests.
#pragma once

#include "store_test_support.hpp"
#include "yat/base/try.hpp"
#include "yat/persistence/testing/test_model.hpp"

namespace yat::persistence::testing {

// Keeps the open store in database. The model reference it returns points into that store, so it
// is valid only while the store lives.
class ModelStoreTest : public StoreTest {
protected:
    // Opens `name` with a registration step that creates the model's table.
    TestModel& open_with_model(TestModelShape shape, const std::string& name = "model.sqlite",
                               StatementLogger logger = {}) {
        // Set by the registration step, which runs inside Database::open and captures this local
        // by reference.
        TestModel* model = nullptr;
        Database::ModelDeclarations declarations;
        declarations.tables.push_back([&model, shape](Database& database) -> StoreResult<> {
            auto driver = database.driver_mut();
            // Skips the 13 characters of "CREATE TABLE " so that IF NOT EXISTS can be put in,
            // which lets the same file be opened twice.
            YAT_TRY_VOID(driver->execute_batch("CREATE TABLE IF NOT EXISTS " +
                                               TestModel::create_table_sql(shape).substr(13)));
            auto owned = std::make_unique<TestModel>(shape);
            // The plain pointer is taken before ownership moves to the database.
            model = owned.get();
            database.add_table(std::move(owned));
            return {};
        });
        auto options = StoreOptions::app_data(name);
        options->logger = std::move(logger);
        auto opened = Database::open(std::move(*options), std::move(declarations));
        EXPECT_TRUE(opened) << opened.error().display();
        database = *opened;
        return *model;
    }

    std::vector<std::string> sql_of(const std::vector<Statement>& statements) {
        std::vector<std::string> out;
        for (const auto& s : statements) out.push_back(s.sql);
        return out;
    }
    SqlValue value(std::string_view sql) { return query_value(*database->driver_mut(), sql); }

    std::shared_ptr<Database> database;
};

// Gives the id plus numbered columns, `columns` in total: 10 yields id and c1 to c9.
inline TestModelShape wide_shape(int columns) {
    TestModelShape shape;
    shape.columns = {"id"};
    for (int i = 1; i < columns; ++i) shape.columns.push_back("c" + std::to_string(i));
    return shape;
}

}  // namespace yat::persistence::testing
