// `SqliteDriver`: the `Driver` over one SQLite connection.
//
// `open_connection` configures the connection in a fixed order: open flags, the
// `yat_fold` function, busy time-out, foreign keys, WAL, the statement trace hook
// and the on-open hook. Statements of `execute` and `query` are cached by their
// exact SQL text (16, least recently used evicted). The connection belongs to the
// thread that opened it (it has no mutex of its own).
//
// Release order matters: the cached statements are finalized, the connection is
// closed, and only then the trace context goes, so the trace hook never runs
// without it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "yat/persistence/driver.hpp"
#include "yat/persistence/store_options.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace yat::persistence {

struct TraceContext;

class SqliteDriver final : public Driver {
public:
    static constexpr std::size_t statement_cache_capacity = 16;

    ~SqliteDriver() override;
    SqliteDriver(const SqliteDriver&) = delete;
    SqliteDriver& operator=(const SqliteDriver&) = delete;

    StoreResult<std::uint64_t> execute(std::string_view sql, const Params& params) override;
    StoreResult<> query(std::string_view sql, const Params& params, const RowCallback& on_row) override;
    StoreResult<> query_texts(std::string_view sql, const Params& params, const TextsRowCallback& on_row) override;
    StoreResult<> execute_batch(std::string_view sql) override;
    StoreResult<> query_with_columns(std::string_view sql, const Params& params,
                                     const ColumnsRowCallback& on_row) override;

    sqlite3* connection() const noexcept { return db_; }
    // Whether a prepared statement for exactly this text is in the cache.
    bool is_cached(std::string_view sql) const noexcept;

private:
    friend StoreResult<std::unique_ptr<SqliteDriver>> open_connection(StoreOptions options);
    struct CachedStatement {
        std::string sql;
        sqlite3_stmt* statement;
    };
    class StatementLease;

    SqliteDriver(sqlite3* db, std::unique_ptr<TraceContext> trace) noexcept;
    StoreResult<StatementLease> prepare_cached(std::string_view sql);
    void return_to_cache(std::string sql, sqlite3_stmt* statement) noexcept;

    sqlite3* db_;
    std::vector<CachedStatement> cache_;  // least recently used first
    std::unique_ptr<TraceContext> trace_;
};

[[nodiscard]] StoreResult<std::unique_ptr<SqliteDriver>> open_connection(StoreOptions options);

}  // namespace yat::persistence
