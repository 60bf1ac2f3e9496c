// How a database is opened: a file or memory, its busy time-out, journal mode,
// foreign keys, an optional hook on the fresh connection and an optional logger
// of every statement it runs.
//
// A default-constructed `StoreOptions` is an in-memory database with the settings
// every caller uses (busy time-out 5000 ms, WAL for files, foreign keys on);
// `app_data` adds a file in the per-user data directory. The options are consumed
// by the open, and an encryption key is wiped when they are released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "yat/base/secret_text.hpp"
#include "yat/persistence/store_error.hpp"

struct sqlite3;

namespace yat::persistence {

using SecretText = yat::SecretText;

using OnOpenHook = std::function<void(sqlite3*)>;
// Receives one SQL text (parameters substituted) or marker line per statement start.
using StatementLogger = std::function<void(std::string_view)>;

struct StoreOptions {
    // Absent: an in-memory database (":memory:"). May be a "file:" URI.
    std::optional<std::filesystem::path> path;
    // This build has no encryption: any key makes the open fail.
    std::optional<SecretText> key;
    // At most 2147483647; 0 switches the busy wait off.
    std::uint32_t busy_timeout_ms = 5000;
    bool wal = true;  // only for files
    bool foreign_keys = true;
    OnOpenHook on_open;
    StatementLogger logger;

    // A database file of that name in the per-user data directory, which is
    // created when missing. Refuses names that are paths.
    [[nodiscard]] static StoreResult<StoreOptions> app_data(std::string_view file_name);
};

// The per-user data directory, or Unsupported "no per-app data directory on this target".
[[nodiscard]] StoreResult<std::filesystem::path> data_dir_or_error();

}  // namespace yat::persistence
