// Test doubles of the model store, shared by its tests, its benchmark and the
// planner store's tests.
//
// `TestModel`: an in-memory keyed record map that registers as a model table and
// reports its changes through the model layer's `notify`, as generated model
// code would. `RecordingHook` records what a commit hook sees. `FailingDriver`
// fails the Nth statement or the COMMIT of the driver it wraps.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "yat/persistence/database.hpp"
#include "yat/persistence/table_registration.hpp"

namespace yat::persistence::testing {

struct TestModelShape {
    ModelId model_id = 1;
    std::string name = "tasks";
    std::string table = "tasks";
    std::optional<std::string> schema;
    std::vector<std::string> columns = {"id", "title"};
    std::vector<std::string> key_columns = {"id"};
    std::vector<bool> lazy;
    std::optional<FullTextIndex> full_text;
    std::optional<GeoIndex> geo;
    // (column, parent table): foreign keys to the parent's key "id".
    std::vector<std::pair<std::string, std::string>> references = {};
};

class TestModel final : public TableRegistration {
public:
    explicit TestModel(TestModelShape shape);

    // Creates the table. Foreign keys are DEFERRABLE INITIALLY DEFERRED, as model
    // tables declare them: a flush writes rows in first-edit order, so a child may
    // be written before its new parent within the transaction.
    static std::string create_table_sql(const TestModelShape& shape);

    // Model edits, each notified as generated code would.
    void insert(Params values);
    void update(KeyId key, const std::string& field, SqlValue value);
    void remove(KeyId key);
    void touch_all();  // a change of the whole table
    // Puts records without notifying (as if loaded).
    void load(Params values);
    const Params* record(KeyId key) const;
    KeyId key_of(const Params& values) const;

    std::vector<std::pair<KeyId, Params>> rows() const override;
    std::vector<KeyId> keys() const override;
    std::optional<Params> row_values(KeyId key) const override;
    KeyPredicate key_predicate(KeyId key) const override;
    std::vector<CachedValue> cached_values(const std::vector<KeyId>& keys) const override;
    std::uint64_t count() const override;
    std::uint64_t evict(const std::vector<KeyId>& candidates, std::uint64_t n) override;
    bool holds(KeyId key) const override;
    StoreResult<bool> apply_rows(std::vector<Params> rows) override;

    std::vector<std::uint64_t> evict_requests;  // n of every evict call
    std::optional<StoreError> fail_apply;

private:
    std::vector<KeyId> order_;  // insertion order
    std::map<KeyId, Params> records_;
    std::map<KeyId, Params> key_values_;  // key column values, kept after removal
};

// Adds a TestModel to an open database and answers it (the database owns it).
TestModel& add_test_model(Database& database, TestModelShape shape);

class RecordingHook final : public CommitHook {
public:
    struct Log {
        int began = 0;
        std::vector<std::vector<ChangeRecord>> commits;
        RefreshRequest answer = RefreshNothing{};
        std::optional<StoreError> fail_began, fail_will_commit;
    };
    explicit RecordingHook(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    StoreResult<> began(Driver& driver, bool flag) override;
    StoreResult<RefreshRequest> will_commit(Driver& driver, bool flag, std::vector<ChangeRecord> changes) override;

private:
    std::shared_ptr<Log> log_;
};

class FailingDriver final : public Driver {
public:
    struct Plan {
        int fail_execute_number = 0;  // 1-based count of execute calls; 0: never
        bool fail_commit = false;
        bool once = true;
        int executes = 0;
        std::vector<std::string> executed;
    };
    FailingDriver(std::unique_ptr<Driver> inner, std::shared_ptr<Plan> plan)
        : inner_(std::move(inner)), plan_(std::move(plan)) {}

    StoreResult<std::uint64_t> execute(std::string_view sql, const Params& params) override;
    StoreResult<> query(std::string_view sql, const Params& params, const RowCallback& on_row) override {
        return inner_->query(sql, params, on_row);
    }
    StoreResult<> execute_batch(std::string_view sql) override { return inner_->execute_batch(sql); }
    StoreResult<> query_with_columns(std::string_view sql, const Params& params,
                                     const ColumnsRowCallback& on_row) override {
        return inner_->query_with_columns(sql, params, on_row);
    }

private:
    std::unique_ptr<Driver> inner_;
    std::shared_ptr<Plan> plan_;
};

// Installs a FailingDriver around the database's driver; the plan steers it.
std::shared_ptr<FailingDriver::Plan> inject_failures(Database& database);

}  // namespace yat::persistence::testing
