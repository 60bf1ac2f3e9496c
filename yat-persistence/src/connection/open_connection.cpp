#include <utility>

#include <fmt/format.h>

#include "sqlite_support.hpp"
#include "yat/base/panic.hpp"
#include "yat/base/utf8.hpp"
#include "yat/persistence/sqlite_driver.hpp"

namespace yat::persistence {

namespace {

constexpr int open_flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
constexpr std::uint32_t max_busy_timeout_ms = 2147483647;

// Closes a connection that never became a driver; the trace context goes after it.
struct PendingConnection {
    sqlite3* db = nullptr;
    std::unique_ptr<TraceContext> trace;

    ~PendingConnection() {
        if (db) sqlite3_close_v2(db);
        trace.reset();
    }
    std::unexpected<StoreError> fail(std::string message, ErrorKind kind = ErrorKind::Driver) {
        return store_error(kind, std::move(message));
    }
};

// Runs a pragma as a batch on the raw connection; SQLite's text on failure.
std::optional<std::string> run_pragma(sqlite3* db, const char* sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return std::nullopt;
    std::string text = message ? message : sqlite_error_text(db, rc);
    sqlite3_free(message);
    return text;
}

}  // namespace

StoreResult<std::unique_ptr<SqliteDriver>> open_connection(StoreOptions options) {
    // 1. The name, as UTF-8 text without NUL bytes.
    std::string name = options.path ? options.path->native() : std::string(":memory:");
    if (!is_valid_utf8(name)) return store_error(ErrorKind::Driver, "Invalid path: " + decode_utf8_lossy(name));
    if (auto nul = name.find('\0'); nul != std::string::npos)
        return store_error(ErrorKind::Driver, fmt::format("nul byte found in provided data at position: {}", nul));

    // 2. Open: read-write, create, URIs, no per-connection mutex.
    PendingConnection pending;
    int rc = sqlite3_open_v2(name.c_str(), &pending.db, open_flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string text = sqlite_error_text(pending.db, rc);
        if ((rc & 0xFF) == SQLITE_CANTOPEN) return pending.fail(fmt::format("{}: {}", text, name));
        return pending.fail(std::move(text));
    }
    sqlite3_extended_result_codes(pending.db, 1);
    sqlite3_busy_timeout(pending.db, 5000);

    // 4. No encryption in this build; the file exists by now all the same.
    if (options.key)
        return pending.fail("this build has no encryption \u2014 enable the `cipher` feature", ErrorKind::Unsupported);

    // 5. Trace before anything runs, so the pragmas and the hook's statements are logged.
    if (options.logger) {
        pending.trace = std::make_unique<TraceContext>(TraceContext{options.logger, nullptr, -1});
        sqlite3_trace_v2(pending.db, SQLITE_TRACE_STMT,
                         &trace_statement,
                         pending.trace.get());
    }

    // 6. Case folding for case-insensitive predicates.
    if (rc = register_yat_fold(pending.db); rc != SQLITE_OK)
        return pending.fail(fmt::format("registering yat_fold: {}", sqlite_error_text(pending.db, rc)));

    // 7. Busy time-out.
    if (options.busy_timeout_ms > max_busy_timeout_ms)
        panic(fmt::format("busy time-out of {} ms exceeds {}", options.busy_timeout_ms, max_busy_timeout_ms));
    if (rc = sqlite3_busy_timeout(pending.db, static_cast<int>(options.busy_timeout_ms)); rc != SQLITE_OK)
        return pending.fail(sqlite_error_text(pending.db, rc));

    // 8, 9. Foreign keys, and WAL for files only. The WAL pragma yields a row, so
    // both run as batches.
    if (options.foreign_keys)
        if (auto failure = run_pragma(pending.db, "PRAGMA foreign_keys = ON;")) return pending.fail(*failure);
    if (options.wal && options.path)
        if (auto failure = run_pragma(pending.db, "PRAGMA journal_mode = WAL;")) return pending.fail(*failure);

    // 10. The caller's hook; it cannot fail the open.
    if (options.on_open) options.on_open(pending.db);

    sqlite3* db = std::exchange(pending.db, nullptr);
    return std::unique_ptr<SqliteDriver>(new SqliteDriver(db, std::move(pending.trace)));
}

}  // namespace yat::persistence
