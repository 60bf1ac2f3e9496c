/*
 * Opens a separate SQLite connection to a store's file and runs SQL on it, reporting failed
 * statements as text.
 */
#include "yat/persistence/testing/outside_connection.hpp"

#include <stdexcept>

#include <sqlite3.h>

namespace yat::persistence::testing {

OutsideConnection::OutsideConnection(const std::filesystem::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
    // With no wait, a statement that meets a lock fails at once with SQLite's busy error.
    sqlite3_busy_timeout(db_, 0);
}

OutsideConnection::~OutsideConnection() { sqlite3_close_v2(db_); }

std::optional<std::string> OutsideConnection::run(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return std::nullopt;
    std::string text = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return text;
}

}  // namespace yat::persistence::testing
