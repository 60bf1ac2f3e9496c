/*
 * Runs edits on a TestModel through a flush into an SQLite file, then checks the statements that
 * were produced and the rows that ended up stored. A typical test opens the store, edits the
 * model, calls flush or flush_changes, and reads the table back over the same driver.
 * flush_changes also hands back the statements it ran, so chunk sizes and grouping can be checked
 * exactly. Failed commits, the commit hook and deferred foreign keys are covered too, and one test
 * drives the journal's merge functions without a store.
 */
#include "model_store_support.hpp"
#include "store/database_state.hpp"
#include "store/journal.hpp"
#include "yat/model/model_record.hpp"
#include "yat/model/notify.hpp"

namespace {

using namespace yat::persistence;
using namespace yat::persistence::testing;

using FlushTest = ModelStoreTest;

// The 2000 removed keys bind one parameter each, so they split as 900 + 900 + 200. With the one
// insert that makes four statements.
TEST_F(FlushTest, DeletesRunAfterWritesInChunksOf900Keys) {
    auto& model = open_with_model({});
    for (int i = 0; i < 2000; ++i) model.insert({i, "t" + std::to_string(i)});
    auto written = database->flush_changes();
    ASSERT_TRUE(written) << written.error().display();
    EXPECT_EQ(debug_form(value("SELECT count(*) FROM tasks")), "Int(2000)");

    for (int i = 0; i < 2000; ++i) model.remove(static_cast<KeyId>(i));
    // Queued after the removals, yet its INSERT is expected at index 0: the batch is ordered by
    // kind of statement, not by the order of the edits.
    model.insert({5000, "late"});
    auto statements = database->flush_changes();
    ASSERT_TRUE(statements) << statements.error().display();
    ASSERT_EQ(statements->size(), 4u);
    EXPECT_TRUE((*statements)[0].sql.starts_with("INSERT INTO \"tasks\""));
    std::vector<std::size_t> sizes;
    // Index 0 holds the INSERT, so the deletes start at 1.
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_TRUE((*statements)[i].sql.starts_with("DELETE FROM \"tasks\" WHERE \"id\" IN (?, ?")) << i;
        sizes.push_back((*statements)[i].params.size());
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{900, 900, 200}));
    EXPECT_EQ(debug_form(value("SELECT group_concat(id) FROM tasks")), "Text(\"5000\")");
}

// The limit counts parameters, not rows. Ten columns allow 900 / 10 = 90 rows in a statement, so
// 95 rows give one of 90 rows (900 parameters) and one of 5 rows (50 parameters).
TEST_F(FlushTest, UpsertsStayWithin900Parameters) {
    auto& model = open_with_model(wide_shape(10));
    for (int i = 0; i < 95; ++i) {
        // Fills all ten columns with i, the id included, so each row gets its own key.
        Params row(10, SqlValue(i));
        model.insert(std::move(row));
    }
    auto statements = database->flush_changes();
    ASSERT_TRUE(statements) << statements.error().display();
    ASSERT_EQ(statements->size(), 2u);
    EXPECT_EQ((*statements)[0].params.size(), 900u);
    EXPECT_EQ((*statements)[1].params.size(), 50u);
    EXPECT_EQ(debug_form(value("SELECT count(*) FROM tasks")), "Int(95)");
}

// Updates that set the same column to the same value are joined into one statement whose IN list
// holds their keys. Five title updates therefore bind 1 value + 5 keys = 6 parameters.
TEST_F(FlushTest, EqualUpdatesShareOneStatement) {
    TestModelShape shape;
    shape.columns = {"id", "title", "score"};
    auto& model = open_with_model(shape);
    for (int i = 0; i < 7; ++i) model.insert({i, "t", 1.0});
    // Writes the inserts out first. Without this flush the updates below would fold into the
    // pending upserts and no UPDATE would appear.
    ASSERT_TRUE(database->flush());
    for (int i = 0; i < 5; ++i) model.update(static_cast<KeyId>(i), "title", "same");
    model.update(5, "score", 0.0);
    model.update(6, "score", -0.0);
    auto statements = database->flush_changes();
    ASSERT_TRUE(statements) << statements.error().display();
    ASSERT_EQ(statements->size(), 3u);
    EXPECT_EQ((*statements)[0].sql, "UPDATE \"tasks\" SET \"title\" = ? WHERE \"id\" IN (?, ?, ?, ?, ?)");
    EXPECT_EQ((*statements)[0].params.size(), 6u);
    // 0.0 and -0.0 compare equal but hash apart: two statements.
    EXPECT_EQ((*statements)[1].sql, "UPDATE \"tasks\" SET \"score\" = ? WHERE \"id\" IN (?)");
    EXPECT_EQ((*statements)[2].sql, "UPDATE \"tasks\" SET \"score\" = ? WHERE \"id\" IN (?)");
    EXPECT_EQ(debug_form(value("SELECT count(*) FROM tasks WHERE title = 'same'")), "Int(5)");
}

// Several edits to one key end as a single write, or as none. Key 10 and key 2 become upserts, key
// 1 a delete, and key 3 leaves no statement at all.
TEST_F(FlushTest, RowEditsCollapseBeforeWriting) {
    TestModelShape shape;
    shape.columns = {"id", "title", "body"};
    shape.lazy = {false, false, true};
    auto& model = open_with_model(shape);
    model.insert({1, "a", "body one"});
    model.insert({2, "b", "body two"});
    model.insert({3, "c", SqlValue()});
    ASSERT_TRUE(database->flush());
    // Shows that the body is cached before key 1 is removed, so the nullptr at the end of the test
    // means the entry was dropped and not that it never existed.
    EXPECT_EQ(*database->cached_value(1, 1, "body"), "body one");

    model.insert({10, "new", SqlValue()});
    model.update(10, "title", "newer");  // inserted then updated: one upsert
    model.update(1, "title", "a2");
    model.remove(1);                     // updated then removed: deleted
    model.remove(2);
    model.insert({2, "b again", SqlValue()});  // removed then inserted: upserted
    model.update(3, "body", SqlValue());       // a lazy NULL writes nothing
    model.update(3, "unknown_field_is_skipped", 1);  // not declared: nothing either
    auto statements = database->flush_changes();
    ASSERT_TRUE(statements) << statements.error().display();
    // Both upserts share one statement. COALESCE keeps the stored body when the incoming one is
    // NULL, because a NULL in a lazy column does not mean that the value should be erased.
    EXPECT_EQ(sql_of(*statements),
              (std::vector<std::string>{
                  "INSERT INTO \"tasks\" (\"id\", \"title\", \"body\") VALUES (?, ?, ?), (?, ?, ?) ON CONFLICT(\"id\") "
                  "DO UPDATE SET \"title\" = excluded.\"title\", \"body\" = COALESCE(excluded.\"body\", \"body\")",
                  "DELETE FROM \"tasks\" WHERE \"id\" IN (?)"}));
    // Key 2 still has "body two" although it was inserted again with a NULL body. That works only
    // because remove and insert became one upsert: a real DELETE would have taken the old body
    // with it.
    EXPECT_EQ(debug_form(value("SELECT group_concat(id || ':' || title || ':' || ifnull(body, '-'), ' ') FROM "
                               "(SELECT * FROM tasks ORDER BY id)")),
              "Text(\"2:b again:body two 3:c:- 10:newer:-\")");
    EXPECT_EQ(database->cached_value(1, 1, "body"), nullptr);
}

// A flush that fails must lose no edits. They go back to the pending set, merge with whatever is
// edited next, and are written by the following flush.
TEST_F(FlushTest, FailedCommitIsRestoredAndRetried) {
    auto& model = open_with_model({});
    auto plan = inject_failures(*database);
    model.insert({1, "one"});
    model.insert({2, "two"});
    plan->fail_execute_number = 2;  // BEGIN succeeds, the upsert fails
    auto failed = database->flush();
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().message.starts_with("injected failure")) << failed.error().message;
    // The same failure is returned to the caller and published through last_error, there with its
    // kind in front.
    EXPECT_EQ(database->last_error().get(), "Driver: " + failed.error().message);
    EXPECT_EQ(plan->executed.back(), "ROLLBACK");
    EXPECT_EQ(debug_form(value("SELECT count(*) FROM tasks")), "Int(0)");

    // These edits join the restored ones. Key 1 is now an insert plus an update, so the retry
    // stores "uno" directly and "one" never reaches the file.
    model.insert({3, "three"});
    model.update(1, "title", "uno");
    auto statements = database->flush_changes();
    ASSERT_TRUE(statements) << statements.error().display();
    // A flush that succeeds clears the published error.
    EXPECT_EQ(database->last_error().get(), std::nullopt);
    EXPECT_EQ(debug_form(value("SELECT group_concat(title, ',') FROM (SELECT title FROM tasks ORDER BY id)")),
              "Text(\"uno,two,three\")");

    // A failing COMMIT is rolled back the same way.
    model.insert({4, "four"});
    // Takes effect once: the second flush below commits although the test does not reset the flag.
    plan->fail_commit = true;
    ASSERT_FALSE(database->flush());
    EXPECT_EQ(debug_form(value("SELECT count(*) FROM tasks")), "Int(3)");
    ASSERT_TRUE(database->flush());
    EXPECT_EQ(debug_form(value("SELECT count(*) FROM tasks")), "Int(4)");
}

// Once the whole table is marked, each record is written from its current state, so the title edit
// needs no UPDATE of its own; "a2" arrives with the record.
TEST_F(FlushTest, WholeTableWritesEveryRecordAndIgnoresItsRowEdits) {
    auto& model = open_with_model({});
    model.load({1, "a"});
    model.load({2, "b"});
    model.update(1, "title", "a2");
    model.touch_all();
    auto statements = database->flush_changes();
    ASSERT_TRUE(statements);
    ASSERT_EQ(statements->size(), 2u);
    // Two parameters are one row of id and title, so here each record has its own statement
    // instead of sharing a multi-row upsert.
    EXPECT_EQ((*statements)[0].params.size(), 2u);
    EXPECT_EQ(debug_form(value("SELECT group_concat(title) FROM tasks")), "Text(\"a2,b\")");
}

TEST_F(FlushTest, HookSeesChangesAndCallerTransactionDefersIt) {
    auto& model = open_with_model({});
    auto log = std::make_shared<RecordingHook::Log>();
    database->set_commit_hook(std::make_unique<RecordingHook>(log));
    yat::model::set_current_origin("sync");
    model.insert({1, "a"});
    // The origin stays set until it is replaced, so it is cleared before the next edit; otherwise
    // that edit would be made under "sync" as well.
    yat::model::set_current_origin(std::nullopt);
    model.insert({2, "b"});
    ASSERT_TRUE(database->flush());
    EXPECT_EQ(log->began, 1);
    ASSERT_EQ(log->commits.size(), 1u);
    // One commit reports both changes together, in the order in which the keys were edited.
    ASSERT_EQ(log->commits[0].size(), 2u);
    EXPECT_EQ(log->commits[0][0].table, "tasks");
    EXPECT_EQ(log->commits[0][0].origins, (std::vector<std::string>{"sync"}));
    EXPECT_TRUE(std::holds_alternative<UpsertChange>(log->commits[0][0].change));
    EXPECT_EQ(debug_form(log->commits[0][1].key[0]), "Int(2)");

    ASSERT_TRUE(database->driver_mut()->execute_batch("BEGIN"));
    {
        // Tells the database that the transaction opened above belongs to the caller. The flush
        // inside succeeds but does not commit, which is why the ROLLBACK below brings the title
        // back to "a".
        Database::CallerTransaction transaction(*database);
        model.update(1, "title", "x");
        ASSERT_TRUE(database->flush());
    }
    EXPECT_EQ(log->began, 1);  // no hook inside the caller's transaction
    ASSERT_TRUE(database->driver_mut()->execute_batch("ROLLBACK"));
    EXPECT_EQ(debug_form(value("SELECT title FROM tasks WHERE id = 1")), "Text(\"a\")");

    // A failing hook rolls the transaction back.
    log->fail_will_commit = StoreError{"hook says no", ErrorKind::Driver};
    model.update(2, "title", "y");
    auto failed = database->flush();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "hook says no");
    EXPECT_EQ(debug_form(value("SELECT title FROM tasks WHERE id = 2")), "Text(\"b\")");
}

// Covers all sixteen pairs of existing and incoming change. An incoming upsert or delete wins
// outright. An incoming update or rewrite leaves an upsert or a delete as it is, two updates join
// their fields, and a rewrite absorbs an update in either order.
TEST(Journal, ChangesMergeByTheTable) {
    using C = RowChange;
    auto name = [](const C& c) -> std::string {
        if (std::holds_alternative<UpsertChange>(c)) return "Upsert";
        if (std::holds_alternative<DeleteChange>(c)) return "Delete";
        if (std::holds_alternative<RewriteChange>(c)) return "Rewrite";
        std::string out = "Update";
        for (const auto& f : std::get<UpdateChange>(c).fields) out += " " + f;
        return out;
    };
    const C upsert = UpsertChange{}, del = DeleteChange{}, rewrite = RewriteChange{};
    // The second update repeats "a"; merged into the first it must give "a b", with the shared
    // field listed once.
    const C update_a = UpdateChange{{"a"}}, update_ab = UpdateChange{{"b", "a"}};
    struct Case {
        C existing, incoming;
        std::string result;
    } cases[] = {
        {upsert, upsert, "Upsert"},    {upsert, update_a, "Upsert"},   {upsert, del, "Delete"},
        {upsert, rewrite, "Upsert"},   {update_a, upsert, "Upsert"},   {update_a, update_ab, "Update a b"},
        {update_a, del, "Delete"},     {update_a, rewrite, "Rewrite"}, {del, upsert, "Upsert"},
        {del, update_a, "Delete"},     {del, del, "Delete"},           {del, rewrite, "Delete"},
        {rewrite, upsert, "Upsert"},   {rewrite, update_a, "Rewrite"}, {rewrite, del, "Delete"},
        {rewrite, rewrite, "Rewrite"},
    };
    for (const auto& c : cases) {
        // merge_change alters its first argument, so a copy is merged and c.existing stays intact
        // for the failure message.
        C merged = c.existing;
        merge_change(merged, c.incoming);
        EXPECT_EQ(name(merged), c.result) << name(c.existing) << " + " << name(c.incoming);
    }
    std::vector<ChangeRecord> journal;
    // Entries merge only when both key and table agree. Key 1 of "t" and key 1 of "u" stay apart,
    // and the second call folds into the first entry and adds key 2, which makes three.
    merge_into_journal(journal, {{{1}, {"x"}, update_a, "t"}, {{1}, {"x"}, update_a, "u"}});
    merge_into_journal(journal, {{{1}, {"y", "x"}, update_ab, "t"}, {{2}, {}, del, "t"}});
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[0].origins, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(name(journal[0].change), "Update a b");
}

}  // namespace

namespace {

// Foreign keys are checked at COMMIT and not per statement, so a child may be written ahead of its
// parent as long as both are in the same flush.
TEST_F(FlushTest, AChildWrittenBeforeItsNewParentCommits) {
    using namespace yat::persistence;
    TestModelShape lists{2, "lists", "lists", {}, {"id"}, {"id"}, {}, {}, {}, {}};
    TestModelShape items{3, "items", "items", {}, {"id", "list_id"}, {"id"}, {}, {}, {}, {{"list_id", "lists"}}};
    auto& list_model = open_with_model(lists);
    // The fixture creates a table only for the model it opens, so the second table is made by hand
    // before its model is added.
    ASSERT_TRUE(database->driver_mut()->execute_batch(TestModel::create_table_sql(items)));
    auto& item_model = add_test_model(*database, items);
    item_model.insert({10, 1});  // first edit: the child
    list_model.insert({1});
    ASSERT_TRUE(database->flush()) << database->last_error().get().value_or("");
    EXPECT_EQ(debug_form(value("SELECT count(*) FROM items JOIN lists ON lists.id = items.list_id")), "Int(1)");
    // A child whose parent never comes still fails at COMMIT, and is kept for the next flush.
    item_model.insert({11, 99});
    auto failed = database->flush();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().display(), "Driver: FOREIGN KEY constraint failed in `COMMIT`");
    EXPECT_FALSE(database->state().pending.read()->empty());
}

}  // namespace
