#include <filesystem>

#include <sqlite3.h>

#include "store_test_support.hpp"
#include "yat/base/panic.hpp"
#include "yat/persistence/sqlite_driver.hpp"
#include "yat/persistence/testing/outside_connection.hpp"

namespace {

using namespace yat::persistence;
using namespace yat::persistence::testing;

using ConnectionTest = StoreTest;

TEST_F(ConnectionTest, AppDataCreatesFolderAndFileInWal) {
    // Two nested levels below the fixture's directory: app_data must follow this override and make
    // the folders itself, since SQLite creates a missing file but not a missing folder.
    EnvGuard nested("YAT_DATA_DIR", (dir.path() / "a" / "b").string());
    auto options = StoreOptions::app_data("tavrin-v1.sqlite");
    ASSERT_TRUE(options);
    EXPECT_EQ(*options->path, dir.path() / "a" / "b" / "tavrin-v1.sqlite");
    EXPECT_EQ(options->busy_timeout_ms, 5000u);
    // The defaults are checked here because the next statement moves the options away.
    EXPECT_TRUE(options->wal && options->foreign_keys && !options->key);
    auto database = Database::open(std::move(*options));
    ASSERT_TRUE(database) << database.error().display();
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "a" / "b" / "tavrin-v1.sqlite"));
    EXPECT_TRUE((*database)->file_backed());
    // The lease lasts to the end of the test. Asking for the driver again while it is held would
    // panic, so the queries below share it.
    auto driver = (*database)->driver_mut();
    EXPECT_EQ(debug_form(query_value(*driver, "PRAGMA journal_mode")), "Text(\"wal\")");
    EXPECT_EQ(debug_form(query_value(*driver, "PRAGMA foreign_keys")), "Int(1)");
    EXPECT_EQ(debug_form(query_value(*driver, "PRAGMA busy_timeout")), "Int(5000)");
    // The open has created the _yat_schema table although no migration stages were given, and it
    // holds no rows.
    EXPECT_EQ(debug_form(query_value(*driver, "SELECT count(*) FROM _yat_schema")), "Int(0)");
}

TEST_F(ConnectionTest, MemoryStoreSkipsWalAndDataVersion) {
    LogLines memory_log, file_log;
    auto memory = open_memory(memory_log.logger());
    ASSERT_TRUE(memory);
    EXPECT_FALSE(memory->file_backed());
    EXPECT_EQ(debug_form(query_value(*memory->driver_mut(), "PRAGMA journal_mode")), "Text(\"memory\")");
    EXPECT_TRUE(memory_log.contains("PRAGMA foreign_keys = ON;"));
    EXPECT_FALSE(memory_log.contains("PRAGMA journal_mode = WAL;"));
    EXPECT_FALSE(memory_log.contains("PRAGMA data_version"));

    auto file = open_file("f.sqlite", file_log.logger());
    ASSERT_TRUE(file);
    // The hook is installed before the pragmas run.
    EXPECT_TRUE(file_log.contains("PRAGMA foreign_keys = ON;"));
    EXPECT_TRUE(file_log.contains("PRAGMA journal_mode = WAL;"));
    EXPECT_TRUE(file_log.contains("PRAGMA data_version"));
}

TEST_F(ConnectionTest, KeyIsRefusedAfterTheFileIsCreated) {
    auto options = StoreOptions::app_data("secret.sqlite");
    ASSERT_TRUE(options);
    std::string key = "hunter2";
    options->key.emplace(std::move(key));
    // The standard leaves the content of a moved-from string unspecified, so this pins down that
    // handing over the key empties the caller's copy.
    EXPECT_TRUE(key.empty());
    auto database = Database::open(std::move(*options));
    ASSERT_FALSE(database);
    EXPECT_EQ(database.error().kind, ErrorKind::Unsupported);
    EXPECT_EQ(database.error().message, "this build has no encryption \u2014 enable the `cipher` feature");
    // The refusal comes after the file was created, so a caller that gets this error still finds a
    // new file on disk.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "secret.sqlite"));
}

TEST_F(ConnectionTest, AppDataTakesOnlyFileNames) {
    // Refused are the empty name, both kinds of slash and any "..", even inside a harmless-looking
    // name such as "x..y". The backslash counts although POSIX allows it in file names.
    for (std::string name : {"", "a/b", "a\\b", "x..y", "..", "/abs"}) {
        auto options = StoreOptions::app_data(name);
        ASSERT_FALSE(options) << name;
        EXPECT_EQ(options.error().kind, ErrorKind::Unsupported);
        EXPECT_EQ(options.error().message, "app_data takes a file name, not a path: " + name);
    }
    // A single dot has no separator and no "..", so it passes. The check looks at the form of the
    // name, not at whether a file could be opened under it.
    EXPECT_TRUE(StoreOptions::app_data("."));
    EXPECT_TRUE(StoreOptions::app_data("tavrin-v1.sqlite"));
}

TEST_F(ConnectionTest, AppDataReportsMissingAndUncreatableDirectories) {
    {
        // All three variables have to be cleared, because app_data could still derive a directory
        // from one that was left set.
        EnvGuard no_data("YAT_DATA_DIR", std::nullopt), no_xdg("XDG_DATA_HOME", std::nullopt),
            no_home("HOME", std::nullopt);
        auto options = StoreOptions::app_data("x.sqlite");
        ASSERT_FALSE(options);
        EXPECT_EQ(options.error().display(), "Unsupported: no per-app data directory on this target");
    }
    {
        EnvGuard relative("YAT_DATA_DIR", "relative/dir");  // not absolute: ignored
        EnvGuard xdg("XDG_DATA_HOME", (dir.path() / "xdg").string());
        auto options = StoreOptions::app_data("x.sqlite");
        ASSERT_TRUE(options);
        // Below XDG_DATA_HOME one more folder sits between the base and the file, hence two
        // parent_path calls. Below YAT_DATA_DIR the file lies directly in the named directory.
        EXPECT_EQ(options->path->parent_path().parent_path(), dir.path() / "xdg");
    }
    {
        // A regular file stands where a folder is needed, so creating "sub" beneath it fails even
        // for a user with full permissions.
        std::filesystem::create_directories(dir.path() / "blocker");
        FILE* f = fopen((dir.path() / "blocker" / "file").c_str(), "w");
        fclose(f);
        EnvGuard blocked("YAT_DATA_DIR", (dir.path() / "blocker" / "file" / "sub").string());
        auto options = StoreOptions::app_data("x.sqlite");
        ASSERT_FALSE(options);
        EXPECT_EQ(options.error().kind, ErrorKind::Driver);
        // Just the prefix is compared, because the rest is the system's own error text, which
        // differs between platforms.
        EXPECT_TRUE(options.error().message.starts_with("creating " + (dir.path() / "blocker" / "file" / "sub").string() + ": "))
            << options.error().message;
    }
}

TEST_F(ConnectionTest, OpenFailuresAreFramed) {
    // The byte FF cannot occur in UTF-8 and appears in the message as U+FFFD (EF BF BD). The
    // second path is built with an explicit length of 5 so that its NUL survives, at zero-based
    // position 3. The third has a parent folder that does not exist.
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {std::string("bad\xFFname"), "Invalid path: bad\xEF\xBF\xBDname"},
        {std::string("nul\0x", 5), "nul byte found in provided data at position: 3"},
        {(dir.path() / "missing" / "x.sqlite").string(),
         "unable to open database file: " + (dir.path() / "missing" / "x.sqlite").string()},
    };
    for (const auto& c : cases) {
        // The path is set directly instead of through app_data, so no folder is created on the
        // way.
        StoreOptions options;
        options.path = c.path;
        auto database = Database::open(std::move(options));
        ASSERT_FALSE(database) << c.path;
        EXPECT_EQ(database.error().kind, ErrorKind::Driver);
        EXPECT_EQ(database.error().message, c.message);
    }
}

TEST_F(ConnectionTest, BusyTimeOut) {
    StoreOptions none;
    none.busy_timeout_ms = 0;
    auto database = Database::open(std::move(none));
    ASSERT_TRUE(database);
    EXPECT_EQ(debug_form(query_value(*(*database)->driver_mut(), "PRAGMA busy_timeout")), "Int(0)");

    StoreOptions too_long;
    // 2147483648 is 2^31, one more than the largest 32-bit int, the type in which SQLite takes its
    // timeout. Such a value ends in a panic, not in an error result.
    too_long.busy_timeout_ms = 2147483648u;
    EXPECT_THROW((void)Database::open(std::move(too_long)), yat::Panic);
}

TEST_F(ConnectionTest, LockedDatabaseFailsAsDriverError) {
    auto options = StoreOptions::app_data("busy.sqlite");
    ASSERT_TRUE(options);
    // Without a timeout the insert below fails at once; the default of 5000 ms would make the test
    // wait for the lock.
    options->busy_timeout_ms = 0;
    // Copied out before the options are moved, since the second connection needs the same path.
    auto path = *options->path;
    auto database = Database::open(std::move(*options));
    ASSERT_TRUE(database);
    ASSERT_TRUE((*database)->driver_mut()->execute_batch("CREATE TABLE t(x)"));

    OutsideConnection other(path);
    ASSERT_EQ(other.hold_write_lock(), std::nullopt);
    auto done = (*database)->driver_mut()->execute("INSERT INTO t VALUES(2)", {});
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().display(), "Driver: database is locked in `INSERT INTO t VALUES(2)`");
    // Releasing the lock lets the very same statement succeed, so the failure before left the
    // connection and its statement usable.
    ASSERT_EQ(other.run("ROLLBACK"), std::nullopt);
    EXPECT_TRUE((*database)->driver_mut()->execute("INSERT INTO t VALUES(2)", {}));
}

TEST_F(ConnectionTest, OnOpenHookSeesTheConnection) {
    StoreOptions options;
    bool called = false;
    // The hook runs inside Database::open, so capturing the locals by reference is fine here.
    options.on_open = [&](sqlite3* db) {
        called = true;
        sqlite3_exec(db, "CREATE TABLE from_hook(x)", nullptr, nullptr, nullptr);
    };
    auto database = Database::open(std::move(options));
    ASSERT_TRUE(database);
    EXPECT_TRUE(called);
    // Finding the table through the driver shows that the hook was given a handle to the store's
    // own database.
    EXPECT_EQ(debug_form(query_value(*(*database)->driver_mut(),
                                     "SELECT count(*) FROM sqlite_master WHERE name = 'from_hook'")),
              "Int(1)");
}

}  // namespace
