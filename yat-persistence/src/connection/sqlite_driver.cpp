/*
 * Runs SQL text on one SQLite connection and turns its result codes into store errors. `execute`,
 * `query` and `query_texts` lease a compiled statement: it leaves the cache for the length of the
 * call, is bound and stepped, and goes back in as the newest entry when the lease ends.
 * `query_with_columns` and `execute_batch` bypass the cache, compiling afresh and finalizing.
 * Except for `execute_batch`, the driver's calls refuse text holding more than one statement. The
 * `Driver` members at the end rest only on the virtual `execute` and `query`, so other drivers can
 * inherit them.
 */
#include "yat/persistence/sqlite_driver.hpp"

#include <algorithm>

#include "yat/base/try.hpp"

#include <fmt/format.h>

#include "sqlite_support.hpp"

namespace yat::persistence {

namespace {

// Prepares the first statement of `sql`; `tail` receives the rest of the text.
int prepare(sqlite3* db, std::string_view sql, sqlite3_stmt** statement, std::string_view* tail) {
    const char* rest = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), statement, &rest);
    // SQLite leaves `rest` just past the first statement. For "SELECT 1; SELECT 2" that is offset
    // 9, so the tail is " SELECT 2".
    if (tail) *tail = rest ? sql.substr(static_cast<std::size_t>(rest - sql.data())) : std::string_view();
    return rc;
}

// Whether the rest of a text holds a second statement: one that prepares, or one
// that fails to. Blanks, comments and bare ";" prepare to nothing.
bool holds_another_statement(sqlite3* db, std::string_view rest) {
    // The rest is only compiled here, never run. Text that fails to compile counts as a second
    // statement, so trailing junk is reported as "Multiple statements provided" and not as a
    // syntax error.
    while (!rest.empty()) {
        sqlite3_stmt* statement = nullptr;
        std::string_view tail;
        int rc = prepare(db, rest, &statement, &tail);
        if (statement) {
            sqlite3_finalize(statement);
            return true;
        }
        if (rc != SQLITE_OK) return true;
        // A tail that did not shrink means no progress; without this exit the loop would not end.
        if (tail.size() >= rest.size()) break;
        rest = tail;
    }
    return false;
}

// Finalizes a statement prepared for one call.
struct OwnedStatement {
    sqlite3_stmt* statement = nullptr;
    // Finalizing null does nothing, so a failed or empty prepare needs no separate case.
    ~OwnedStatement() { sqlite3_finalize(statement); }
};

}  // namespace

// A statement taken out of the cache (or freshly prepared); back to the cache,
// reset and with its bindings cleared, when the lease ends.
class SqliteDriver::StatementLease {
public:
    StatementLease(SqliteDriver& driver, std::string sql, sqlite3_stmt* statement)
        : driver_(&driver), sql_(std::move(sql)), statement_(statement) {}
    // The source is left with a null statement, so its destructor does not hand the same statement
    // back a second time.
    StatementLease(StatementLease&& other) noexcept
        : driver_(other.driver_), sql_(std::move(other.sql_)), statement_(std::exchange(other.statement_, nullptr)) {}
    StatementLease& operator=(StatementLease&&) = delete;
    ~StatementLease() {
        if (statement_) driver_->return_to_cache(std::move(sql_), statement_);
    }
    sqlite3_stmt* get() const noexcept { return statement_; }

private:
    SqliteDriver* driver_;
    std::string sql_;
    sqlite3_stmt* statement_;
};

SqliteDriver::SqliteDriver(sqlite3* db, std::unique_ptr<TraceContext> trace) noexcept
    : db_(db), trace_(std::move(trace)) {
    // `return_to_cache` is noexcept. With the full capacity reserved here, its `push_back` never
    // has to grow the vector.
    cache_.reserve(statement_cache_capacity);
}

SqliteDriver::~SqliteDriver() {
    // Statements, then the connection, then the trace context the hook points at.
    for (auto& entry : cache_) sqlite3_finalize(entry.statement);
    cache_.clear();
    // `sqlite3_close` refuses while statements on the connection are still unfinalized;
    // `sqlite3_close_v2` then defers the close until they are gone.
    if (sqlite3_close(db_) != SQLITE_OK) sqlite3_close_v2(db_);
    trace_.reset();
}

// A statement out on lease counts as absent. The comparison is by exact text, so "SELECT 1" and
// "select 1" are different entries.
bool SqliteDriver::is_cached(std::string_view sql) const noexcept {
    return std::any_of(cache_.begin(), cache_.end(), [&](const CachedStatement& entry) { return entry.sql == sql; });
}

StoreResult<SqliteDriver::StatementLease> SqliteDriver::prepare_cached(std::string_view sql) {
    auto hit = std::find_if(cache_.begin(), cache_.end(), [&](const CachedStatement& entry) { return entry.sql == sql; });
    if (hit != cache_.end()) {
        // The entry leaves the cache while in use. A row callback that runs the same SQL again
        // therefore compiles its own statement and does not reset the one still being stepped.
        // Both come back afterwards, so one text can occupy two entries.
        CachedStatement entry = std::move(*hit);
        cache_.erase(hit);
        return StatementLease(*this, std::move(entry.sql), entry.statement);
    }
    sqlite3_stmt* statement = nullptr;
    std::string_view tail;
    int rc = prepare(db_, sql, &statement, &tail);
    if (rc != SQLITE_OK) {
        std::string text = sqlite_error_text(db_, rc);
        sqlite3_finalize(statement);
        return std::unexpected(statement_error(text, sql));
    }
    // Blanks or a lone comment compile without error but yield no statement.
    if (!statement) return std::unexpected(statement_error("not an SQL statement", sql));
    // Checked on a miss only, because a cached text has already passed.
    if (holds_another_statement(db_, tail)) {
        sqlite3_finalize(statement);
        return std::unexpected(statement_error("Multiple statements provided", sql));
    }
    return StatementLease(*this, std::string(sql), statement);
}

void SqliteDriver::return_to_cache(std::string sql, sqlite3_stmt* statement) noexcept {
    // Reset ends the run but keeps the bound values, so they are cleared separately; otherwise the
    // next user of this text could inherit them.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // At 16 entries the front one, unused for longest, is finalized, leaving 15 before the push.
    // Leased statements are not counted.
    if (cache_.size() >= statement_cache_capacity) {
        sqlite3_finalize(cache_.front().statement);
        cache_.erase(cache_.begin());
    }
    cache_.push_back({std::move(sql), statement});
}

StoreResult<std::uint64_t> SqliteDriver::execute(std::string_view sql, const Params& params) {
    auto lease = YAT_TRY(prepare_cached(sql));
    sqlite3_stmt* statement = lease.get();
    if (auto failure = bind_params(db_, statement, params)) return std::unexpected(statement_error(*failure, sql));
    const int step = sqlite3_step(statement);
    // The message is copied before the reset, since later calls on the connection may replace it.
    std::string step_text = step == SQLITE_ROW || step == SQLITE_DONE ? std::string() : sqlite_error_text(db_, step);
    const int reset = sqlite3_reset(statement);
    // Any row is an error, found only after the first step has run. A SELECT that matches nothing
    // goes straight to SQLITE_DONE and passes.
    if (step == SQLITE_ROW)
        return std::unexpected(statement_error("Execute returned results - did you mean to call query?", sql));
    if (step != SQLITE_DONE) return std::unexpected(statement_error(step_text, sql));
    if (reset != SQLITE_OK) return std::unexpected(statement_error(sqlite_error_text(db_, reset), sql));
    // SQLite counts the latest completed INSERT, UPDATE or DELETE. Other statements, such as
    // BEGIN, leave the earlier number in place, so use the result only after one of those three.
    return static_cast<std::uint64_t>(sqlite3_changes64(db_));
}

namespace {

// Steps a bound statement to the end, handing every row to `on_row`. A failing
// step is reported with SQLite's text alone; rows already delivered stay so.
template <typename OnRow>
StoreResult<> step_each(sqlite3* db, sqlite3_stmt* statement, OnRow&& on_row) {
    while (true) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            // The callback returns nothing, so it cannot stop the walk early.
            on_row();
            continue;
        }
        if (rc == SQLITE_DONE) {
            sqlite3_reset(statement);
            return {};
        }
        std::string text = sqlite_error_text(db, rc);
        sqlite3_reset(statement);
        return store_error(ErrorKind::Driver, std::move(text));
    }
}

StoreResult<> step_rows(sqlite3* db, sqlite3_stmt* statement, const std::function<void(const Row&)>& on_row) {
    // One buffer is refilled for each row.
    std::vector<SqlValue> values;
    return step_each(db, statement, [&] {
        read_row(statement, values);
        on_row(Row(values));
    });
}

}  // namespace

StoreResult<> SqliteDriver::query(std::string_view sql, const Params& params, const RowCallback& on_row) {
    auto lease = YAT_TRY(prepare_cached(sql));
    if (auto failure = bind_params(db_, lease.get(), params)) return std::unexpected(statement_error(*failure, sql));
    return step_rows(db_, lease.get(), on_row);
}

StoreResult<> SqliteDriver::query_with_columns(std::string_view sql, const Params& params,
                                               const ColumnsRowCallback& on_row) {
    // Compiled for this call alone, so it neither uses nor evicts a cache entry.
    OwnedStatement owned;
    std::string_view tail;
    int rc = prepare(db_, sql, &owned.statement, &tail);
    if (rc != SQLITE_OK) return std::unexpected(statement_error(sqlite_error_text(db_, rc), sql));
    if (!owned.statement) return std::unexpected(statement_error("not an SQL statement", sql));
    if (holds_another_statement(db_, tail)) return std::unexpected(statement_error("Multiple statements provided", sql));
    if (auto failure = bind_params(db_, owned.statement, params)) return std::unexpected(statement_error(*failure, sql));
    // Names are copied because SQLite's pointers last only as long as the statement at most. They
    // are passed along with rows, so a result without rows never reports them.
    std::vector<std::string> columns;
    const int count = sqlite3_column_count(owned.statement);
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(owned.statement, i);
        columns.emplace_back(name ? name : "");
    }
    return step_rows(db_, owned.statement, [&](const Row& row) { on_row(columns, row); });
}

StoreResult<> SqliteDriver::query_texts(std::string_view sql, const Params& params, const TextsRowCallback& on_row) {
    auto lease = YAT_TRY(prepare_cached(sql));
    sqlite3_stmt* statement = lease.get();
    if (auto failure = bind_params(db_, statement, params)) return std::unexpected(statement_error(*failure, sql));
    // The views own nothing and the vector is refilled for the next row, so a callback must copy
    // whatever it keeps.
    std::vector<std::optional<std::string_view>> texts;
    // The lossy forms of a row's invalid texts; almost always empty.
    std::vector<std::string> mended;
    return step_each(db_, statement, [&] {
        read_row_texts(statement, texts, mended);
        on_row(texts);
    });
}

StoreResult<> SqliteDriver::execute_batch(std::string_view sql) {
    std::string_view rest = sql;
    // Each statement is compiled only after the one before it has run, so a batch can create a
    // table and then insert into it. No transaction is added: when a later statement fails, the
    // earlier ones stay applied unless the batch opened its own.
    while (!rest.empty()) {
        OwnedStatement owned;
        std::string_view tail;
        int rc = prepare(db_, rest, &owned.statement, &tail);
        if (rc != SQLITE_OK) return store_error(ErrorKind::Driver, fmt::format("{} in batch", sqlite_error_text(db_, rc)));
        if (!owned.statement) {
            if (tail.size() >= rest.size()) break;  // only blanks or comments left
            rest = tail;
            continue;
        }
        rc = sqlite3_step(owned.statement);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return store_error(ErrorKind::Driver, fmt::format("{} in batch", sqlite_error_text(db_, rc)));
        rest = tail;
    }
    return {};
}

// Fallback on top of `query`. Values that are not text become nullopt just as NULL does: a row of
// Int(5) and Text("a") arrives as nullopt, "a".
StoreResult<> Driver::query_texts(std::string_view sql, const Params& params, const TextsRowCallback& on_row) {
    std::vector<std::optional<std::string_view>> texts;
    return query(sql, params, [&](const Row& row) {
        texts.clear();
        for (const SqlValue& value : row.values())
            texts.push_back(value.as_text() ? std::optional<std::string_view>(*value.as_text()) : std::nullopt);
        on_row(texts);
    });
}

// In SQLite a plain BEGIN takes no lock until the first read or write, and it fails if a
// transaction is already open.
StoreResult<> Driver::begin() {
    auto done = execute("BEGIN", {});
    if (!done) return std::unexpected(std::move(done).error());
    return {};
}

// When SQLite answers busy, the transaction stays open, so the caller still has to retry or roll
// back.
StoreResult<> Driver::commit() {
    auto done = execute("COMMIT", {});
    if (!done) return std::unexpected(std::move(done).error());
    return {};
}

// Fails when no transaction is open, which can happen after SQLite has itself rolled back on a
// severe error.
StoreResult<> Driver::rollback() {
    auto done = execute("ROLLBACK", {});
    if (!done) return std::unexpected(std::move(done).error());
    return {};
}

}  // namespace yat::persistence
