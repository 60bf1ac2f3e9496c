/*
 * Pins down the behaviour of the SQLite driver behind the Driver interface: the exact wording of
 * its errors, how values are bound and read, the statement cache, the exclusive lease, the
 * yat_fold SQL function and the statement log. SQL goes in through execute, query, execute_batch
 * and their variants, and rows come back through a callback while the statement is being stepped.
 * A driver is obtained with driver_mut and held as a lease, so a test keeps one lease and sends
 * its statements through it. Values are compared in their debug form, which shows the type next to
 * the content.
 */
#include <functional>

#include <fmt/format.h>

#include "store_test_support.hpp"
#include "yat/base/panic.hpp"
#include "yat/persistence/sqlite_driver.hpp"

namespace {

using namespace yat::persistence;
using namespace yat::persistence::testing;

using DriverTest = StoreTest;

// Flattens a result to one string, so a table can hold successes and failures in the same column.
std::string outcome(const StoreResult<>& done) { return done ? "ok" : done.error().display(); }
// With a change count, success reads "ok 1" for one changed row.
std::string outcome(const StoreResult<std::uint64_t>& done) {
    return done ? "ok " + std::to_string(*done) : done.error().display();
}

// The cases share one connection and build on each other. The refused execute of two statements
// must not create table a, or the later batch that creates a and b would fail. An insert into t(y)
// makes SQLite assign x = 1, which the constraint case then collides with. Begin and commit each
// succeed once and fail when repeated.
TEST_F(DriverTest, StatementFailuresAreFramed) {
    auto database = open_file();
    auto driver = database->driver_mut();
    // An INTEGER PRIMARY KEY left out of an insert is filled in by SQLite, starting at 1 in an
    // empty table.
    ASSERT_TRUE(driver->execute_batch("CREATE TABLE t(x INTEGER PRIMARY KEY, y)"));
    auto ignore_rows = [](const Row&) {};
    struct Case {
        const char* what;
        // Deferred, so that a case runs right before its own comparison and sees the effects of
        // the cases above it.
        std::function<std::string()> run;
        std::string expected;
    } cases[] = {
        {"execute of a query", [&] { return outcome(driver->execute("SELECT 1", {})); },
         "Driver: Execute returned results - did you mean to call query? in `SELECT 1`"},
        {"execute of the WAL pragma", [&] { return outcome(driver->execute("PRAGMA journal_mode = WAL;", {})); },
         "Driver: Execute returned results - did you mean to call query? in `PRAGMA journal_mode = WAL;`"},
        {"batch of the WAL pragma", [&] { return outcome(driver->execute_batch("PRAGMA journal_mode = WAL;")); }, "ok"},
        {"two statements", [&] { return outcome(driver->execute("CREATE TABLE a(x); CREATE TABLE b(x)", {})); },
         "Driver: Multiple statements provided in `CREATE TABLE a(x); CREATE TABLE b(x)`"},
        {"a second statement that fails to prepare",
         [&] { return outcome(driver->execute("INSERT INTO t(y) VALUES(1); nonsense", {})); },
         "Driver: Multiple statements provided in `INSERT INTO t(y) VALUES(1); nonsense`"},
        {"a rest of blanks, comments and semicolons",
         [&] { return outcome(driver->execute("INSERT INTO t(y) VALUES(1); -- note\n ; /* c */ ;", {})); }, "ok 1"},
        {"batch of two statements", [&] { return outcome(driver->execute_batch("CREATE TABLE a(x); CREATE TABLE b(x)")); },
         "ok"},
        {"batch failing in its second statement",
         [&] { return outcome(driver->execute_batch("CREATE TABLE c(x); INSERT INTO nope VALUES(1)")); },
         "Driver: no such table: nope in batch"},
        {"too few values", [&] { return outcome(driver->query("SELECT ?", {}, ignore_rows)); },
         "Driver: Wrong number of parameters passed to query. Got 0, needed 1 in `SELECT ?`"},
        {"too many values", [&] { return outcome(driver->query("SELECT ?", {1, 2, 3}, ignore_rows)); },
         "Driver: Wrong number of parameters passed to query. Got 2, needed 1 in `SELECT ?`"},
        {"prepare failure", [&] { return outcome(driver->execute("SELEC 1", {})); },
         "Driver: near \"SELEC\": syntax error in `SELEC 1`"},
        {"constraint at step", [&] { return outcome(driver->execute("INSERT INTO t(x) VALUES(1)", {})); },
         "Driver: UNIQUE constraint failed: t.x in `INSERT INTO t(x) VALUES(1)`"},
        {"begin", [&] { return outcome(driver->begin()); }, "ok"},
        {"begin again", [&] { return outcome(driver->begin()); },
         "Driver: cannot start a transaction within a transaction in `BEGIN`"},
        {"commit", [&] { return outcome(driver->commit()); }, "ok"},
        {"commit again", [&] { return outcome(driver->commit()); },
         "Driver: cannot commit - no transaction is active in `COMMIT`"},
    };
    // EXPECT keeps going after a mismatch, so one wrong early case can also change the outcome of
    // later ones that depend on it.
    for (const auto& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
    // The batch's first statement took effect.
    EXPECT_EQ(debug_form(query_value(*driver, "SELECT count(*) FROM sqlite_master WHERE name = 'c'")), "Int(1)");
}

TEST_F(DriverTest, ValuesRoundTripAndChangesAreCounted) {
    auto database = open_memory();
    auto driver = database->driver_mut();
    ASSERT_TRUE(driver->execute_batch("CREATE TABLE v(a, b, c, d, e)"));
    // One value per type. The empty blob matters: binding a null pointer as a blob gives NULL in
    // SQLite, and the typeof column below shows that a real blob was stored.
    auto inserted = driver->execute("INSERT INTO v VALUES(?, ?, ?, ?, ?)",
                                    {SqlValue(), 7, 2.5, "t\xC3\xA9", Blob{}});
    ASSERT_TRUE(inserted);
    EXPECT_EQ(*inserted, 1u);
    std::vector<std::string> forms;
    ASSERT_TRUE(driver->query("SELECT a, b, c, d, e, typeof(e) FROM v", {}, [&](const Row& row) {
        // The loop runs one step past the end on purpose: the row has six columns, and get(6)
        // gives the Null that closes the expected list.
        for (std::size_t i = 0; i <= row.len(); ++i) forms.push_back(debug_form(row.get(i)));
    }));
    EXPECT_EQ(forms, (std::vector<std::string>{"Null", "Int(7)", "Real(2.5)", "Text(\"t\xC3\xA9\")", "Blob([])",
                                               "Text(\"blob\")", "Null"}));
    ASSERT_TRUE(driver->execute("INSERT INTO v(a) VALUES(1)", {}));
    // There is no WHERE, so both rows are updated and the count is 2.
    auto updated = driver->execute("UPDATE v SET a = 2", {});
    EXPECT_EQ(*updated, 2u);
    // DDL leaves the count as it was.
    auto created = driver->execute("CREATE TABLE w(x)", {});
    EXPECT_EQ(*created, 2u);
    // Invalid UTF-8 in a TEXT column is read with replacements.
    EXPECT_EQ(debug_form(query_value(*driver, "SELECT CAST(X'41FF42' AS TEXT)")), "Text(\"A\xEF\xBF\xBD" "B\")");
}

TEST_F(DriverTest, QueryDeliversRowsBeforeAStepFails) {
    auto database = open_memory();
    auto driver = database->driver_mut();
    ASSERT_TRUE(driver->execute_batch("CREATE TABLE n(x); INSERT INTO n VALUES(1), (2), (3);"));
    std::vector<std::string> rows;
    // For x = 1 and 2 abs gets -9223372036854775806 and -9223372036854775807, which still have
    // positive counterparts. For x = 3 it gets -9223372036854775808, whose absolute value does not
    // fit in 64 bits, so SQLite fails on the third row.
    auto done = driver->query("SELECT abs(-9223372036854775805 - x) FROM n",
                              {}, [&](const Row& row) { rows.push_back(debug_form(row.get(0))); });
    ASSERT_FALSE(done);
    // A query that fails while stepping reports the bare message, without the SQL that a failing
    // execute appends.
    EXPECT_EQ(done.error().display(), "Driver: integer overflow");
    // The callback has already seen two rows when the error comes back, so a caller must not take
    // delivered rows for a complete result.
    EXPECT_EQ(rows, (std::vector<std::string>{"Int(9223372036854775806)", "Int(9223372036854775807)"}));
    // The connection stays usable, and so does the cached statement.
    EXPECT_EQ(debug_form(query_value(*driver, "SELECT count(*) FROM n")), "Int(3)");
}

// The texts read in place are those `query` hands, a column of another type none;
// two invalid texts in one row are each mended and both still readable at the call.
TEST_F(DriverTest, QueryTextsReadsTheTextsQueryWould) {
    auto database = open_memory();
    auto driver = database->driver_mut();
    ASSERT_TRUE(driver->execute_batch("CREATE TABLE r(n INTEGER PRIMARY KEY, a, b, c)"));
    ASSERT_TRUE(driver->execute("INSERT INTO r VALUES(1, ?, ?, ?)", {"t\xC3\xA9", "", 7}));
    // Two invalid texts in one row: mending the second must not overwrite the mended first, as it
    // would if both used one buffer.
    ASSERT_TRUE(driver->execute("INSERT INTO r VALUES(2, CAST(X'41FF' AS TEXT), CAST(X'FE42' AS TEXT), NULL)", {}));
    // The bytes 41 42 would read as "AB", but the column is a blob and has to come out as none.
    // The 5000 characters test a text much longer than the others.
    ASSERT_TRUE(driver->execute("INSERT INTO r VALUES(3, X'4142', 2.5, ?)", {std::string(5000, 'x')}));
    constexpr std::string_view sql = "SELECT a, b, c FROM r WHERE n >= ? ORDER BY n";
    // Quotes keep an empty text ('') apart from a column that has no text (none).
    auto form = [](std::optional<std::string_view> text) { return text ? fmt::format("'{}'", *text) : "none"; };
    std::vector<std::string> expected;
    ASSERT_TRUE(driver->query(sql, {1}, [&](const Row& row) {
        for (const SqlValue& value : row.values())
            expected.push_back(value.as_text() ? form(*value.as_text()) : form(std::nullopt));
    }));
    // Three rows of three columns; index 3 is therefore the first column of the second row, the
    // mended 41 FF.
    ASSERT_EQ(expected.size(), 9u);
    EXPECT_EQ(expected[3], "'A\xEF\xBF\xBD'");
    // Takes any Driver, so the same reading can be repeated through the wrapper below.
    auto texts_of = [&](Driver& through) {
        std::vector<std::string> seen;
        auto done = through.query_texts(sql, {1}, [&](std::span<const std::optional<std::string_view>> texts) {
            // The views are turned into strings inside the callback, because the text they point
            // to need not outlive it.
            for (std::optional<std::string_view> text : texts) seen.push_back(form(text));
        });
        EXPECT_TRUE(done) << done.error().display();
        return seen;
    };
    EXPECT_EQ(texts_of(*driver), expected);
    EXPECT_EQ(texts_of(*driver), expected) << "again, from the cached statement";
    // Through `query`, as a driver of its own would read them.
    struct ThroughQuery final : Driver {
        // Borrowed, not owned: the wrapper must not outlive the lease it is built from.
        Driver& inner;
        explicit ThroughQuery(Driver& d) : inner(d) {}
        StoreResult<std::uint64_t> execute(std::string_view s, const Params& p) override { return inner.execute(s, p); }
        StoreResult<> query(std::string_view s, const Params& p, const RowCallback& on_row) override {
            return inner.query(s, p, on_row);
        }
        StoreResult<> execute_batch(std::string_view s) override { return inner.execute_batch(s); }
        StoreResult<> query_with_columns(std::string_view s, const Params& p, const ColumnsRowCallback& on_row) override {
            return inner.query_with_columns(s, p, on_row);
        }
    } through_query(*driver);
    // The wrapper does not override query_texts, so the version inherited from Driver runs and
    // must deliver the same nine entries as the direct one.
    EXPECT_EQ(texts_of(through_query), expected);
    // A missing value is reported just as `query` reports it, with the count and the SQL.
    auto failed = driver->query_texts("SELECT a FROM r WHERE n = ?", {}, [](auto) {});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().display(),
              "Driver: Wrong number of parameters passed to query. Got 0, needed 1 in `SELECT a FROM r WHERE n = ?`");
}

TEST_F(DriverTest, QueryWithColumnsNamesEveryColumn) {
    auto database = open_memory();
    auto driver = database->driver_mut();
    std::vector<std::string> seen;
    ASSERT_TRUE(driver->query_with_columns("SELECT 1 AS one, ? AS two", {"x"},
                                           [&](const std::vector<std::string>& columns, const Row& row) {
                                               // The column names are copied, since the vector
                                               // belongs to the caller of the callback.
                                               seen = columns;
                                               seen.push_back(debug_form(row.get(1)));
                                           }));
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "Text(\"x\")"}));
    auto& sqlite = dynamic_cast<SqliteDriver&>(*driver);
    // A statement run through query_with_columns does not stay in the statement cache.
    EXPECT_FALSE(sqlite.is_cached("SELECT 1 AS one, ? AS two"));
}

TEST_F(DriverTest, StatementCacheEvictsTheLeastRecentlyUsed) {
    auto database = open_memory();
    auto driver = database->driver_mut();
    auto& sqlite = dynamic_cast<SqliteDriver&>(*driver);
    // Each number gives a different SQL text and so a cache entry of its own, while IF NOT EXISTS
    // lets the same text run twice.
    auto text = [](int i) { return "CREATE TABLE IF NOT EXISTS c" + std::to_string(i) + "(x)"; };
    // Sixteen statements fill the cache without pushing out the first, as the next check shows.
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(driver->execute(text(i), {}));
    EXPECT_TRUE(sqlite.is_cached(text(0)));
    ASSERT_TRUE(driver->execute(text(0), {}));  // now the most recent
    // The seventeenth text needs a place. Statement 0 was just used again, so statement 1 is now
    // the oldest and goes.
    ASSERT_TRUE(driver->execute(text(16), {}));
    EXPECT_TRUE(sqlite.is_cached(text(0)));
    EXPECT_FALSE(sqlite.is_cached(text(1)));
    // By the same rule this one pushes out statement 2.
    ASSERT_TRUE(driver->execute(text(17), {}));
    EXPECT_FALSE(sqlite.is_cached(text(2)));
}

TEST_F(DriverTest, DriverIsLentToOneUserAtATime) {
    auto database = open_memory();
    {
        // The inner scope ends this lease, which is what lets the next driver_mut succeed.
        auto lease = database->driver_mut();
        EXPECT_THROW((void)database->driver_mut(), yat::Panic);
    }
    auto lease = database->driver_mut();
    // The lease also holds while a query is running: a callback that asks the database for the
    // driver panics, and the panic passes out through query.
    EXPECT_THROW((void)lease->query("SELECT 1", {}, [&](const Row&) { (void)database->driver_mut(); }), yat::Panic);
}

TEST_F(DriverTest, YatFoldLowerCasesTextOnly) {
    auto database = open_memory();
    auto driver = database->driver_mut();
    // Folding covers more than ASCII: C3 80 becomes C3 A0. In the Greek case a sigma at the end of
    // a word becomes CF 82, one at the start CF 83. Invalid bytes turn into U+FFFD, and arguments
    // that are not text give NULL, even the blob X'41'. The literals are split so that a following
    // B or b is not read as part of the hex escape.
    struct Case {
        const char* argument;
        std::string expected;
    } cases[] = {
        {"'\xC3\x80" "B'", "Text(\"\xC3\xA0" "b\")"},
        {"'\xCE\x9F\xCE\xA3 \xCE\xA3\xCE\x9F'", "Text(\"\xCE\xBF\xCF\x82 \xCF\x83\xCE\xBF\")"},
        {"CAST(X'41FF' AS TEXT)", "Text(\"a\xEF\xBF\xBD\")"},
        {"NULL", "Null"},
        {"5", "Null"},
        {"2.5", "Null"},
        {"X'41'", "Null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(debug_form(query_value(*driver, std::string("SELECT yat_fold(") + c.argument + ")")), c.expected)
            << c.argument;
    // With two arguments no matching function exists, so SQLite refuses the statement.
    auto wrong = driver->query("SELECT yat_fold('a', 'b')", {}, [](const Row&) {});
    EXPECT_FALSE(wrong);
}

TEST_F(DriverTest, LoggerSeesExpandedStatementsAndForeignKeyActions) {
    LogLines log;
    auto database = open_file("log.sqlite", log.logger());
    auto driver = database->driver_mut();
    ASSERT_TRUE(driver->execute_batch(
        "CREATE TABLE p(id INTEGER PRIMARY KEY);"
        "CREATE TABLE c(id INTEGER PRIMARY KEY, p INTEGER REFERENCES p(id) ON DELETE CASCADE);"
        "INSERT INTO p VALUES(1); INSERT INTO c VALUES(10, 1);"));
    // Leaves out the open and the setup, so the first line in the log belongs to the DELETE.
    log.lines->clear();
    ASSERT_TRUE(driver->execute("DELETE FROM p WHERE id = ?", {1}));
    ASSERT_FALSE(log.lines->empty());
    // The log shows the bound value 1 in place of the question mark.
    EXPECT_EQ(log.lines->front(), "DELETE FROM p WHERE id = 1");
    // Deleting parent 1 cascades to child 10, and the log marks that action too. On failure the
    // whole log is printed.
    EXPECT_TRUE(log.contains("-- foreign-key action")) << fmt::format("{}", fmt::join(*log.lines, " | "));
}

}  // namespace
