// A second connection to a store's file: what another process (a sync tool, an
// older copy of the app) does behind the store's back. It can hold the write
// lock, for the busy path.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

struct sqlite3;

namespace yat::persistence::testing {

class OutsideConnection {
public:
    explicit OutsideConnection(const std::filesystem::path& file);
    ~OutsideConnection();
    OutsideConnection(const OutsideConnection&) = delete;
    OutsideConnection& operator=(const OutsideConnection&) = delete;

    // Runs statements; SQLite's message on failure.
    std::optional<std::string> run(const std::string& sql);
    // "BEGIN IMMEDIATE": the write lock stays until `run("ROLLBACK")` or the end.
    std::optional<std::string> hold_write_lock() { return run("BEGIN IMMEDIATE"); }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace yat::persistence::testing
