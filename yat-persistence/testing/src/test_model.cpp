/*
 * Stands in for generated model code, a commit hook and a driver in tests. An edit on the model
 * changes the in-memory records first and then notifies the model layer, so an observer that reads
 * the model sees the new state; loading, applying rows and evicting change records without a
 * notice. The hook and the failing driver share their log or plan through a shared pointer, so a
 * test can steer and inspect them while they are in use.
 */
#include "yat/persistence/testing/test_model.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "yat/model/keys.hpp"
#include "yat/model/notify.hpp"
#include "yat/persistence/model_tables.hpp"

namespace yat::persistence::testing {

namespace {

TableInfo info_of(const TestModelShape& shape) {
    TableInfo info;
    info.model_id = shape.model_id;
    info.name = shape.name;
    info.table = shape.table;
    info.schema = shape.schema;
    info.key_columns = shape.key_columns;
    info.columns = shape.columns;
    info.field_names = shape.columns;
    info.lazy = shape.lazy;
    info.full_text = shape.full_text;
    info.geo = shape.geo;
    return info;
}

// An unknown name gives columns.size(); callers that index with the result must pass a declared
// column or check first.
std::size_t column_index(const TableInfo& info, const std::string& name) {
    return static_cast<std::size_t>(std::find(info.columns.begin(), info.columns.end(), name) - info.columns.begin());
}

}  // namespace

TestModel::TestModel(TestModelShape shape) : TableRegistration(info_of(shape)) {}

std::string TestModel::create_table_sql(const TestModelShape& shape) {
    std::vector<std::string> columns;
    for (const auto& c : shape.columns) columns.push_back(quote_ident(c));
    std::vector<std::string> keys;
    for (const auto& k : shape.key_columns) keys.push_back(quote_ident(k));
    std::string references;
    for (const auto& [column, parent] : shape.references)
        references += fmt::format(", FOREIGN KEY ({}) REFERENCES {} (\"id\") DEFERRABLE INITIALLY DEFERRED",
                                  quote_ident(column), quote_ident(parent));
    // Columns are declared without types, so SQLite stores a bound value as it is instead of
    // converting it.
    return fmt::format("CREATE TABLE {} ({}, PRIMARY KEY ({}){})", table_reference(shape.schema, shape.table),
                       fmt::join(columns, ", "), fmt::join(keys, ", "), references);
}

// A single key that does not convert becomes all_records. A composite key is the interned pair of
// its first two key columns, with 0 for a half that does not convert.
KeyId TestModel::key_of(const Params& values) const {
    const auto& i = info();
    if (i.single_key()) return value_to_key(values[column_index(i, i.key_columns[0])]).value_or(model::all_records);
    const auto left = value_to_key(values[column_index(i, i.key_columns[0])]).value_or(0);
    const auto right = value_to_key(values[column_index(i, i.key_columns[1])]).value_or(0);
    return model::intern_key(model::PairKey{left, right});
}

void TestModel::load(Params values) {
    const KeyId key = key_of(values);
    if (!records_.contains(key)) order_.push_back(key);
    Params key_values;
    // The key values are copied out before the row is moved into records_; key_predicate() still
    // needs them once the record is removed or evicted.
    for (const auto& k : info().key_columns) key_values.push_back(values[column_index(info(), k)]);
    key_values_[key] = std::move(key_values);
    records_[key] = std::move(values);
}

void TestModel::insert(Params values) {
    const KeyId key = key_of(values);
    load(std::move(values));
    const std::uint64_t path[] = {info().model_id, key};
    model::notify(path, "", model::ChangeKind::Inserted);
}

// The key must be held when the field is a declared column, since at() throws otherwise.
void TestModel::update(KeyId key, const std::string& field, SqlValue value) {
    // A field the table does not declare is reported all the same.
    if (auto index = column_index(info(), field); index < info().columns.size()) records_.at(key)[index] = std::move(value);
    const std::uint64_t path[] = {info().model_id, key, model::field_segment(field)};
    model::notify(path, field, model::ChangeKind::Updated);
}

void TestModel::remove(KeyId key) {
    records_.erase(key);
    std::erase(order_, key);
    const std::uint64_t path[] = {info().model_id, key};
    model::notify(path, "", model::ChangeKind::Removed);
}

void TestModel::touch_all() {
    const std::uint64_t path[] = {info().model_id};
    model::notify(path, "", model::ChangeKind::Updated);
}

const Params* TestModel::record(KeyId key) const {
    auto found = records_.find(key);
    return found == records_.end() ? nullptr : &found->second;
}

std::vector<std::pair<KeyId, Params>> TestModel::rows() const {
    std::vector<std::pair<KeyId, Params>> out;
    for (KeyId key : order_) out.emplace_back(key, records_.at(key));
    return out;
}

std::vector<KeyId> TestModel::keys() const { return order_; }

std::optional<Params> TestModel::row_values(KeyId key) const {
    if (auto* values = record(key)) return *values;
    return std::nullopt;
}

// For a key over columns a and b the condition is "a" = ? AND "b" = ?, with the values in key
// column order.
KeyPredicate TestModel::key_predicate(KeyId key) const {
    std::vector<std::string> parts;
    for (const auto& k : info().key_columns) parts.push_back(quote_ident(k) + " = ?");
    auto values = key_values_.find(key);
    return {fmt::format("{}", fmt::join(parts, " AND ")), values == key_values_.end() ? Params{} : values->second};
}

std::vector<CachedValue> TestModel::cached_values(const std::vector<KeyId>& keys) const {
    std::vector<CachedValue> out;
    for (KeyId key : keys) {
        auto* values = record(key);
        if (!values) continue;
        for (std::size_t i = 0; i < info().columns.size(); ++i)
            if (info().is_lazy(i))
                if (auto* text = (*values)[i].as_text()) out.push_back({key, info().columns[i], *text});
    }
    return out;
}

std::uint64_t TestModel::count() const { return records_.size(); }

std::uint64_t TestModel::evict(const std::vector<KeyId>& candidates, std::uint64_t n) {
    evict_requests.push_back(n);
    std::uint64_t dropped = 0;
    for (KeyId key : candidates) {
        // With n 2 and candidates 5, 6, 7 of which 6 is not held, 5 and 7 go and the answer is 2.
        if (dropped == n) break;
        if (records_.erase(key)) {
            std::erase(order_, key);
            ++dropped;
        }
    }
    return dropped;
}

bool TestModel::holds(KeyId key) const { return records_.contains(key); }

StoreResult<bool> TestModel::apply_rows(std::vector<Params> rows) {
    // The planned error stays set, so each call fails with the records untouched until the test
    // clears it.
    if (fail_apply) return std::unexpected(*fail_apply);
    std::map<KeyId, Params> fresh;
    for (auto& row : rows) {
        const KeyId key = key_of(row);
        // Lazy columns come back as NULL: the held value stays.
        if (auto* old = record(key))
            for (std::size_t i = 0; i < row.size(); ++i)
                if (info().is_lazy(i) && row[i].is_null()) row[i] = (*old)[i];
        fresh[key] = std::move(row);
    }
    // Equal sizes alone prove nothing: when key 3 gives way to key 4 the size is the same, but the
    // lookup of 4 finds no old record.
    bool changed = fresh.size() != records_.size();
    for (const auto& [key, values] : fresh) {
        auto* old = record(key);
        if (!old || !values_equal(*old, values)) changed = true;
    }
    std::erase_if(order_, [&](KeyId key) { return !fresh.contains(key); });
    records_ = std::move(fresh);
    return changed;
}

TestModel& add_test_model(Database& database, TestModelShape shape) {
    auto model = std::make_unique<TestModel>(std::move(shape));
    // Moving the unique_ptr does not move the model, so the reference stays valid as long as the
    // database keeps it.
    auto& ref = *model;
    database.add_table(std::move(model));
    return ref;
}

StoreResult<> RecordingHook::began(Driver&, bool) {
    ++log_->began;
    if (log_->fail_began) return std::unexpected(*log_->fail_began);
    return {};
}

StoreResult<RefreshRequest> RecordingHook::will_commit(Driver&, bool, std::vector<ChangeRecord> changes) {
    // Logged before the failure check, so a refused commit is recorded too.
    log_->commits.push_back(std::move(changes));
    if (log_->fail_will_commit) return std::unexpected(*log_->fail_will_commit);
    return log_->answer;
}

// With fail_execute_number 3 the first two calls reach the inner driver and the third fails:
// executes is then 3 and executed holds two statements. The count is not reset here, so failing
// the next call takes executes + 1.
StoreResult<std::uint64_t> FailingDriver::execute(std::string_view sql, const Params& params) {
    auto& plan = *plan_;
    ++plan.executes;
    const bool nth = plan.fail_execute_number != 0 && plan.executes == plan.fail_execute_number;
    const bool commit = plan.fail_commit && sql == "COMMIT";
    if (nth || commit) {
        // A failure that has fired is disarmed, so a retry of the same statement passes.
        if (plan.once) {
            if (nth) plan.fail_execute_number = 0;
            if (commit) plan.fail_commit = false;
        }
        return store_error(ErrorKind::Driver, fmt::format("injected failure in `{}`", sql));
    }
    plan.executed.emplace_back(sql);
    return inner_->execute(sql, params);
}

std::shared_ptr<FailingDriver::Plan> inject_failures(Database& database) {
    auto plan = std::make_shared<FailingDriver::Plan>();
    database.wrap_driver([plan](std::unique_ptr<Driver> inner) -> std::unique_ptr<Driver> {
        return std::make_unique<FailingDriver>(std::move(inner), plan);
    });
    return plan;
}

}  // namespace yat::persistence::testing
