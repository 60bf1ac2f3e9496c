/*
 * Checks that live queries give a new answer when their tables change, whether through a flush, a
 * write from another connection or a list of statements handed to the refresh code. A query is
 * built from a typed or a raw source and answers with keys or a count; its revision rises with a
 * changed answer, and its error holds the last failed run. Several tests also look at the
 * database's stale flag and pending edits, which decide whether a flush or refresh may go ahead.
 * Pending edits have to be flushed before a refresh, or the refresh is denied.
 */
#include "model_store_support.hpp"
#include "store/database_state.hpp"
#include "store/refresh.hpp"
#include "yat/persistence/live_query.hpp"
#include "yat/persistence/testing/outside_connection.hpp"

namespace {

using namespace yat::persistence;
using namespace yat::persistence::testing;
namespace p = yat::persistence::pred;

// Adds a table with a numeric column n to filter and sort on, a short way to build typed queries,
// and a writer that the store knows nothing about.
class LiveQueryTest : public ModelStoreTest {
protected:
    TestModel& open_scored() {
        TestModelShape shape;
        shape.columns = {"id", "title", "n"};
        return open_with_model(shape);
    }
    // Needs an open store, since it dereferences database. The watched columns name those whose
    // updates should mark the query, besides what the query itself uses.
    std::shared_ptr<LiveQuery> typed(LiveShape shape, Predicate predicate, std::optional<std::uint64_t> limit = {},
                                     std::vector<std::string> watched = {}) {
        Query query;
        query.predicate = std::move(predicate);
        query.limit = limit;
        return LiveQuery::create(*database, TypedSource{"tasks", 1, std::move(query), {}}, shape, std::move(watched));
    }
    // Runs SQL on a second connection to the same file.
    void outside(const std::string& sql) {
        // Opens the file by the fixture's default name, so this helper works only for stores
        // opened under that name. The connection is gone again when the helper returns, before the
        // test refreshes.
        OutsideConnection other(dir.path() / "model.sqlite");
        EXPECT_EQ(other.run(sql), std::nullopt);
    }
};

// Turns a diff into a short string for comparison: removing key 2 and then inserting key 4 reads
// "-2+4", and a move of key 3 reads "m3". An empty list of operations gives an empty string,
// distinct from "none".
std::string diff_text(PendingDiff diff) {
    if (std::holds_alternative<NoDiff>(diff)) return "none";
    if (std::holds_alternative<KeysReset>(diff)) return "reset";
    std::string out;
    for (const auto& op : std::get<std::vector<DiffOp>>(diff)) {
        if (auto* i = std::get_if<DiffInsert>(&op)) out += "+" + std::to_string(i->key);
        else if (auto* r = std::get_if<DiffRemove>(&op)) out += "-" + std::to_string(r->key);
        else out += "m" + std::to_string(std::get<DiffMove>(op).key);
    }
    return out;
}

TEST_F(LiveQueryTest, OutsideWritesAreReadBackByARefresh) {
    auto& model = open_scored();
    for (int i = 1; i <= 4; ++i) model.insert({i, "t", i});
    ASSERT_TRUE(database->flush());
    auto query = typed(LiveShape::Keys, p::Gt{2, "n"});
    EXPECT_EQ(query->keys(), (std::vector<KeyId>{3, 4}));
    const auto revision = query->revision().get();

    // Raises n of key 1 from 1 to 10, which brings it under the filter n > 2. The keys go from 3,
    // 4 to 1, 3, 4.
    outside("UPDATE tasks SET n = 10, title = 'outside' WHERE id = 1");
    // SQLite changes data_version on a connection when another connection commits to the file, so
    // the stored number has to move with the refresh.
    auto version_before = database->state().data_version;
    ASSERT_TRUE(database->refresh());
    EXPECT_EQ(debug_form((*model.record(1))[1]), "Text(\"outside\")");
    EXPECT_EQ(query->keys(), (std::vector<KeyId>{1, 3, 4}));
    // The row changed in two columns, but the refresh counts as one new answer.
    EXPECT_EQ(query->revision().get(), revision + 1);
    EXPECT_NE(database->state().data_version, version_before);

    // With an unflushed edit the refresh is refused, since reading the rows back could overwrite
    // it. The edit stays pending.
    model.update(2, "title", "mine");
    auto denied = database->refresh();
    ASSERT_FALSE(denied);
    EXPECT_EQ(denied.error().display(), "Deny: refresh committed state before making further model edits");
    EXPECT_FALSE(database->state().pending.read()->empty());
}

TEST_F(LiveQueryTest, KeyQueriesCollectPatchesAndResets) {
    auto& model = open_scored();
    for (int i = 1; i <= 3; ++i) model.insert({i, "t", i});
    ASSERT_TRUE(database->flush());
    Query ordered;
    // The first flag selects ascending order; a later test passes false there and gets the highest
    // n first.
    ordered.order = {{"n", true, false}};
    auto query = LiveQuery::create(*database, TypedSource{"tasks", 1, ordered, {}}, LiveShape::Keys, {"n"});
    EXPECT_EQ(query->keys(), (std::vector<KeyId>{1, 2, 3}));
    EXPECT_EQ(query->revision().get(), 1u);  // the first answer
    (void)query->take_diff();

    model.remove(2);
    ASSERT_TRUE(database->flush());
    EXPECT_EQ(query->revision().get(), 2u);
    model.insert({4, "t", 4});
    ASSERT_TRUE(database->flush());
    EXPECT_EQ(query->revision().get(), 3u);
    // Patches from separate flushes pile up until they are taken: "-2" comes from the first flush
    // and "+4" from the second. Taking them empties the store of patches, so the next call finds
    // none.
    EXPECT_EQ(diff_text(query->take_diff()), "-2+4");
    EXPECT_EQ(diff_text(query->take_diff()), "none");

    // After these edits n is 0 for key 4, 3 for key 3 and 9 for key 1. The reversed order is
    // reported as a reset and not as a list of moves.
    model.update(1, "n", 9);
    model.update(4, "n", 0);
    ASSERT_TRUE(database->flush());  // [1, 3, 4] -> [4, 3, 1]
    EXPECT_EQ(diff_text(query->take_diff()), "reset");

    // An update of a column nobody watches does not mark the query.
    model.update(3, "title", "x");
    // Read after the edit but before the flush, so that the comparison covers the flush itself.
    auto before = query->revision().get();
    ASSERT_TRUE(database->flush());
    EXPECT_EQ(query->revision().get(), before);
}

// A count never exceeds the query's limit: 25 rows with a limit of 10 count as 10. When a rerun
// fails, the old count stays readable and the error is published beside it.
TEST_F(LiveQueryTest, CountsClampToTheLimitAndKeepTheirLastAnswerOnFailure) {
    auto& model = open_scored();
    for (int i = 1; i <= 25; ++i) model.insert({i, "t", i});
    ASSERT_TRUE(database->flush());
    auto limited = typed(LiveShape::Count, p::True{}, 10);
    EXPECT_EQ(limited->count(), 10u);

    ASSERT_TRUE(database->driver_mut()->execute_batch("CREATE TABLE extra(id INTEGER PRIMARY KEY); INSERT INTO extra VALUES (1), (2);"));
    auto raw = LiveQuery::create(*database, RawSource{"SELECT id FROM extra", {}, {"extra"}}, LiveShape::Count);
    EXPECT_EQ(raw->count(), 2u);
    ASSERT_TRUE(database->driver_mut()->execute_batch("DROP TABLE extra"));
    // Names "extra" as a written table, which is what makes the raw query run again. The table is
    // gone by now, so that run fails and the count stays at 2.
    std::vector<Statement> wrote_extra{{"DELETE FROM \"extra\"", {}}};
    refresh_after_statements(*database, &wrote_extra);
    EXPECT_EQ(raw->count(), 2u);
    ASSERT_TRUE(raw->error().get());
    EXPECT_EQ(raw->error().get()->display(), "Driver: no such table: extra");
    EXPECT_EQ(database->last_error().get(), "Driver: no such table: extra");
    ASSERT_TRUE(database->driver_mut()->execute_batch("CREATE TABLE extra(id INTEGER PRIMARY KEY); INSERT INTO extra VALUES (7);"));
    // A run that succeeds replaces the kept answer and clears the query's error.
    ASSERT_TRUE(database->refresh(std::vector<std::string>{"extra"}));
    EXPECT_EQ(raw->count(), 1u);
    EXPECT_FALSE(raw->error().get());
}

TEST_F(LiveQueryTest, RawQueriesFollowTheTablesStatementsWrite) {
    auto& model = open_scored();
    auto raw = LiveQuery::create(*database, RawSource{"SELECT id FROM tasks", {}, {"tasks"}}, LiveShape::Keys);
    // Declares a dependency on "notes" alone, so the write to "tasks" must leave its revision at
    // 0.
    auto other = LiveQuery::create(*database, RawSource{"SELECT 1 WHERE 0", {}, {"notes"}}, LiveShape::Keys);
    model.insert({1, "a", 1});
    ASSERT_TRUE(database->flush());
    EXPECT_EQ(raw->keys(), (std::vector<KeyId>{1}));
    EXPECT_EQ(other->revision().get(), 0u);

    // A statement on a schema-qualified table names the table after the point.
    ASSERT_TRUE(database->driver_mut()->execute_batch("ATTACH ':memory:' AS aux; CREATE TABLE aux.notes(id INTEGER PRIMARY KEY)"));
    auto notes = LiveQuery::create(*database, RawSource{"SELECT id FROM aux.notes", {}, {"notes"}}, LiveShape::Keys);
    ASSERT_TRUE(database->driver_mut()->execute_batch("INSERT INTO aux.notes VALUES (5)"));
    // Row 5 is already stored; the list only tells the refresh which tables were written. The name
    // taken from it must be notes, without the schema, to match the query's declared table.
    std::vector<Statement> statements{{"INSERT INTO \"aux\".\"notes\" (\"id\") VALUES (?)", {5}}};
    refresh_after_statements(*database, &statements);
    EXPECT_EQ(notes->keys(), (std::vector<KeyId>{5}));
}

TEST_F(LiveQueryTest, WithoutFoldTheFilterGivesTheSameKeys) {
    auto& model = open_scored();
    model.insert({1, "Apple pie", 1});
    model.insert({2, "apple", 5});
    model.insert({3, "Pear", 6});
    model.insert({4, "APPLE JUICE", 7});
    ASSERT_TRUE(database->flush());
    Query query;
    // Key 1 contains the word but has n = 1, and key 3 lacks the word. That leaves keys 4 (n = 7)
    // and 2 (n = 5), highest first.
    query.predicate = Predicate(p::ContainsFold{"APPLE", "title"}) && Predicate(p::Gt{1, "n"});
    query.order = {{"n", false, false}};
    query.limit = 5;
    auto with_fold = LiveQuery::create(*database, TypedSource{"tasks", 1, query, {}}, LiveShape::Keys);
    auto count_with_fold = LiveQuery::create(*database, TypedSource{"tasks", 1, query, {}}, LiveShape::Count);
    // The two queries above were created while folding was available, the two below after it was
    // switched off. Both pairs must agree on keys and count.
    database->set_fold_available(false);
    auto without = LiveQuery::create(*database, TypedSource{"tasks", 1, query, {}}, LiveShape::Keys);
    auto count_without = LiveQuery::create(*database, TypedSource{"tasks", 1, query, {}}, LiveShape::Count);
    EXPECT_EQ(with_fold->keys(), (std::vector<KeyId>{4, 2}));
    EXPECT_EQ(without->keys(), with_fold->keys());
    EXPECT_EQ(count_without->count(), 2u);
    EXPECT_EQ(count_with_fold->count(), 2u);
}

TEST_F(LiveQueryTest, FullTextAndGeographicSideTables) {
    TestModelShape shape;
    shape.columns = {"id", "title", "lat", "lon"};
    shape.full_text = FullTextIndex{{"title"}, "task_id"};
    shape.geo = GeoIndex{"lat", "lon"};
    auto& model = open_with_model(shape);
    // The fixture creates only the main table. The side tables are made and filled by hand here,
    // under the table's name with _fts and _geo added.
    ASSERT_TRUE(database->driver_mut()->execute_batch(
        "CREATE VIRTUAL TABLE tasks_fts USING fts5(task_id UNINDEXED, title);"
        "CREATE VIRTUAL TABLE tasks_geo USING rtree(id, min_lat, max_lat, min_lon, max_lon);"));
    const struct {
        int id;
        const char* title;
        double lat, lon;
    } rows[] = {{1, "apple apple apple", 10, 10}, {2, "apple pear", 50, 50}, {3, "pear", 11, 11}};
    for (const auto& r : rows) {
        model.insert({r.id, r.title, r.lat, r.lon});
        ASSERT_TRUE(database->driver_mut()->execute("INSERT INTO tasks_fts(task_id, title) VALUES (?, ?)", {r.id, r.title}));
        // A point is stored as a box without extent, with the same value as minimum and maximum on
        // each axis.
        ASSERT_TRUE(database->driver_mut()->execute("INSERT INTO tasks_geo VALUES (?, ?, ?, ?, ?)",
                                                    {r.id, r.lat, r.lat, r.lon, r.lon}));
    }
    ASSERT_TRUE(database->flush());
    auto matching = typed(LiveShape::Keys, p::Matches{"apple", {"title"}});
    EXPECT_EQ(matching->keys(), (std::vector<KeyId>{1, 2}));
    Query ranked;
    ranked.predicate = p::Matches{"apple OR pear", {"title"}};
    // Sorts by match rank: the column name is left empty and the second flag is set. Only the
    // number of rows is checked, not their order.
    ranked.order = {{"", true, true}};
    auto by_rank = LiveQuery::create(*database, TypedSource{"tasks", 1, ranked, {}}, LiveShape::Keys);
    EXPECT_EQ(by_rank->keys().size(), 3u);
    // The box runs from 9 to 12 on both axes, so the points at 10 and 11 are inside and the one at
    // 50 is not.
    auto boxed = typed(LiveShape::Keys, p::WithinBox{"lat", "lon", 9, 12, 9, 12});
    EXPECT_EQ(boxed->keys(), (std::vector<KeyId>{1, 3}));
}

// The cache may grow to 9216 = 8192 + 1024 records before it is trimmed. One more makes 9217, and
// 1025 are then evicted, back to 8192 and not merely to the upper bound.
TEST_F(LiveQueryTest, RecordCacheIsTrimmedPastTheSlack) {
    auto& model = open_scored();
    for (int i = 0; i < 9216; ++i) model.insert({i, "t", i});
    ASSERT_TRUE(database->flush());
    EXPECT_TRUE(model.evict_requests.empty());
    model.insert({9216, "t", 0});
    ASSERT_TRUE(database->flush());
    EXPECT_EQ(model.evict_requests, (std::vector<std::uint64_t>{1025}));
    EXPECT_EQ(model.count(), 8192u);
}

TEST_F(LiveQueryTest, CommitHookRefreshRequestsAreCarriedOut) {
    auto& model = open_scored();
    auto log = std::make_shared<RecordingHook::Log>();
    log->answer = RefreshTables{{"tasks"}};
    database->set_commit_hook(std::make_unique<RecordingHook>(log));
    model.insert({1, "a", 1});
    ASSERT_TRUE(database->flush());
    EXPECT_FALSE(database->state().stale);

    // A failing refresh after the commit: reported, and retried before the next flush.
    model.insert({2, "b", 2});
    // Makes the refresh fail after the commit has gone through. The flush reports an error
    // although the row is stored, so this error must not be read as "nothing was written".
    model.fail_apply = StoreError{"cannot apply", ErrorKind::Decode};
    auto failed = database->flush();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().display(), "CommittedRefreshFailed: Decode: cannot apply");
    EXPECT_EQ(database->last_error().get(), "CommittedRefreshFailed: Decode: cannot apply");
    EXPECT_TRUE(database->state().stale);
    EXPECT_EQ(debug_form(value("SELECT count(*) FROM tasks")), "Int(2)");  // committed all the same
    model.fail_apply.reset();
    // The hook asks for nothing this time, so the flag can only be cleared by the retry of the
    // earlier refresh.
    log->answer = RefreshNothing{};
    ASSERT_TRUE(database->flush());
    EXPECT_FALSE(database->state().stale);
}

}  // namespace

#include "queries/store_container.hpp"

namespace {

TEST_F(LiveQueryTest, RefreshOfAnEmptyStoreReadsOnlyTheDataVersion) {
    LogLines log;
    auto database = open_file("empty.sqlite", log.logger());
    yat::persistence::publish_last_error(*database, "Driver: old");
    // Drops the statements logged while opening, so that only those of the refresh are compared.
    log.lines->clear();
    ASSERT_TRUE(database->refresh());
    EXPECT_EQ(*log.lines, (std::vector<std::string>{"PRAGMA data_version"}));
    EXPECT_EQ(database->last_error().get(), std::nullopt);
}

TEST_F(LiveQueryTest, RefreshOfAnUnregisteredTableStillRefreshesRawQueries) {
    open_scored();
    ASSERT_TRUE(database->driver_mut()->execute_batch("CREATE TABLE ghost(id INTEGER PRIMARY KEY)"));
    auto raw = LiveQuery::create(*database, RawSource{"SELECT id FROM ghost", {}, {"ghost"}}, LiveShape::Keys);
    ASSERT_TRUE(database->driver_mut()->execute_batch("INSERT INTO ghost VALUES (3)"));
    ASSERT_TRUE(database->refresh(std::vector<std::string>{"ghost"}));
    EXPECT_EQ(raw->keys(), (std::vector<KeyId>{3}));
}

// A typed query on a schema that is not attached gives an empty answer without running. The
// fixture's usual opening is not used because it would create the table.
TEST_F(LiveQueryTest, TablesInUnattachedSchemasAnswerNothing) {
    TestModelShape shape;
    shape.schema = "aux";
    shape.full_text = FullTextIndex{{"title"}, "task_id"};
    database = open_file("main.sqlite");
    add_test_model(*database, shape);
    auto container = build_container(*database);
    EXPECT_EQ(container->table_ref("tasks"), "\"aux\".\"tasks\"");
    EXPECT_EQ(container->full_text("tasks"), (std::pair<std::string, std::string>{"\"aux\".\"tasks_fts\"", "\"tasks_fts\""}));
    // A table without a full-text index falls back to rowid as its key column.
    EXPECT_EQ(container->full_text_key_column("elsewhere"), "rowid");

    // The table does not exist anywhere: a query that ran would fail.
    auto count = typed(LiveShape::Count, p::True{});
    EXPECT_EQ(count->count(), 0u);
    EXPECT_FALSE(count->error().get());
    // Marks the schema as attached, but no ATTACH was run. The query now executes and fails, which
    // shows that the earlier 0 did not come from SQLite.
    database->attach_schema("aux");
    ASSERT_TRUE(database->refresh(std::vector<std::string>{"tasks"}));
    ASSERT_TRUE(count->error().get());
    EXPECT_EQ(count->error().get()->display(), "Driver: no such table: aux.tasks in `SELECT COUNT(*) FROM \"aux\".\"tasks\"`");
}

}  // namespace

namespace {

// While the state is stale, a flush first has to refresh, and a refresh is denied when edits are
// pending. The second insert is therefore neither written nor lost: the file keeps one row and the
// edit waits.
TEST_F(LiveQueryTest, StaleStateRefusesFlushesWhileEditsArePending) {
    auto& model = open_scored();
    auto log = std::make_shared<RecordingHook::Log>();
    log->answer = RefreshAll{};
    database->set_commit_hook(std::make_unique<RecordingHook>(log));
    model.insert({1, "a", 1});
    model.fail_apply = StoreError{"cannot apply", ErrorKind::Decode};
    ASSERT_FALSE(database->flush());
    ASSERT_TRUE(database->state().stale);
    model.insert({2, "b", 2});
    auto denied = database->flush();
    ASSERT_FALSE(denied);
    EXPECT_EQ(denied.error().display(), "Deny: refresh committed state before making further model edits");
    EXPECT_FALSE(database->state().pending.read()->empty());
    EXPECT_EQ(debug_form(value("SELECT count(*) FROM tasks")), "Int(1)");
}

}  // namespace
