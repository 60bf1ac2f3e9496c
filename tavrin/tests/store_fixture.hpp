// Planner stores on real SQLite files in a private directory, a dump of the four
// tables, and a driver that fails on purpose.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tavrin/store/planner_store.hpp"
#include "yat/persistence/testing/temp_dir.hpp"

namespace tavrin::testing {

class PlannerFiles {
public:
    std::filesystem::path file(const std::string& name) const { return dir_.path() / name; }

    std::shared_ptr<Database> open_database(const std::string& name) const {
        yat::persistence::StoreOptions options;
        options.path = file(name);
        auto database = Database::open(std::move(options));
        if (!database) throw std::runtime_error(database.error().display());
        return *database;
    }

    PlannerStore open(const std::string& name = "planner.sqlite") const {
        auto store = PlannerStore::open(open_database(name));
        if (!store) throw std::runtime_error(store.error().display());
        return *store;
    }

private:
    yat::persistence::testing::TempDir dir_;
};

// Every row of the four tables, in key order, as text.
inline std::string dump_tables(Database& database) {
    auto driver = database.driver_mut();
    std::string out;
    for (const char* sql : {"SELECT id,json,'' FROM planner_document ORDER BY id",
                            "SELECT slot,actor,'' FROM planner_device ORDER BY slot",
                            "SELECT id,server,validator FROM planner_receipt ORDER BY id,server",
                            "SELECT url,username,'' FROM planner_server ORDER BY url"}) {
        out += sql;
        out += '\n';
        auto done = driver->query(sql, {}, [&](const yat::persistence::Row& row) {
            for (const auto& value : row.values()) out += yat::persistence::debug_form(value) + "|";
            out += '\n';
        });
        if (!done) throw std::runtime_error(done.error().display());
    }
    return out;
}

// Passes every call through to a real driver, except that call number `fail_at`
// (counting statements, batches, queries and commits from 1) fails without running.
class FailingDriver final : public Driver {
public:
    FailingDriver(Driver& inner, int fail_at) : inner_(inner), fail_at_(fail_at) {}

    int calls() const noexcept { return calls_; }

    StoreResult<std::uint64_t> execute(std::string_view sql, const yat::persistence::Params& params) override {
        if (fails()) return injected();
        return inner_.execute(sql, params);
    }
    StoreResult<> query(std::string_view sql, const yat::persistence::Params& params,
                        const yat::persistence::RowCallback& on_row) override {
        if (fails()) return injected();
        return inner_.query(sql, params, on_row);
    }
    StoreResult<> commit() override {
        if (fails()) return injected();
        return inner_.commit();
    }
    StoreResult<> rollback() override { return inner_.rollback(); }
    StoreResult<> execute_batch(std::string_view sql) override {
        if (fails()) return injected();
        return inner_.execute_batch(sql);
    }
    StoreResult<> query_with_columns(std::string_view sql, const yat::persistence::Params& params,
                                     const yat::persistence::ColumnsRowCallback& on_row) override {
        if (fails()) return injected();
        return inner_.query_with_columns(sql, params, on_row);
    }

private:
    bool fails() { return ++calls_ == fail_at_; }
    static std::unexpected<StoreError> injected() {
        return std::unexpected(StoreError{"injected failure", yat::persistence::ErrorKind::Driver});
    }
    Driver& inner_;
    int fail_at_;
    int calls_ = 0;
};

}  // namespace tavrin::testing
