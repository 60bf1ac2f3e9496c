/*
 * Checks the pieces between models and their SQL tables: identifier quoting, upsert text, key
 * conversion, grouping of updates, pending edits and a text cache with a byte budget. Apart from
 * one fixture test, which opens a database and reads through its driver, the tests compare plain
 * values in memory. PendingEdits takes model changes one at a time, looks up their model in a
 * registration table and folds them into one edit per row. A later batch is then merged behind the
 * first, so the order of the calls in that test decides the expected result.
 */
#include "model_store_support.hpp"
#include "yat/model/keys.hpp"
#include "yat/persistence/model_tables.hpp"
#include "yat/persistence/value_cache.hpp"

namespace {

using namespace yat::persistence;
using namespace yat::persistence::testing;

TEST(ModelTables, Identifiers) {
    EXPECT_EQ(quote_ident("plain"), "\"plain\"");
    EXPECT_EQ(quote_ident("we\"ird"), "\"we\"\"ird\"");
    // Parsing stops at the closing quote, so the SET clause behind it is ignored, and the doubled
    // quote inside folds back to one.
    EXPECT_EQ(unquote_ident("\"we\"\"ird\" SET x = 1"), "we\"ird");
    EXPECT_EQ(unquote_ident("\"\xC3\xA9t\xC3\xA9\""), "\xC3\xA9t\xC3\xA9");
    // No value comes back without an opening quote, for a lone quote, for a name that is never
    // closed and for empty text.
    for (std::string_view absent : {"plain", "\"", "\"open", ""}) EXPECT_FALSE(unquote_ident(absent)) << absent;
    EXPECT_EQ(table_reference(std::nullopt, "t"), "\"t\"");
    EXPECT_EQ(table_reference(std::string("aux"), "t"), "\"aux\".\"t\"");
}

TEST(ModelTables, UpsertStatements) {
    TableInfo info;
    info.table = "tasks";
    info.columns = {"id", "title", "body"};
    info.key_columns = {"id"};
    // The flags run parallel to the columns, so the third one marks body as lazy. Its update goes
    // through COALESCE: a Null in the new row keeps the stored body, whereas title is overwritten
    // even by Null.
    info.lazy = {false, false, true};
    // The second argument is the number of rows. Two rows of three columns give two placeholder
    // groups, so six parameters have to be bound.
    EXPECT_EQ(upsert_statement(info, 2),
              "INSERT INTO \"tasks\" (\"id\", \"title\", \"body\") VALUES (?, ?, ?), (?, ?, ?) ON CONFLICT(\"id\") DO "
              "UPDATE SET \"title\" = excluded.\"title\", \"body\" = COALESCE(excluded.\"body\", \"body\")");
    TableInfo links;
    links.table = "links";
    links.schema = "aux";
    links.columns = {"a", "b"};
    // Both columns belong to the key, which leaves nothing to set on conflict, so the clause ends
    // in DO NOTHING.
    links.key_columns = {"a", "b"};
    EXPECT_EQ(upsert_statement(links, 1),
              "INSERT INTO \"aux\".\"links\" (\"a\", \"b\") VALUES (?, ?) ON CONFLICT(\"a\", \"b\") DO NOTHING");
}

TEST(ModelTables, KeysAndValues) {
    struct Case {
        SqlValue value;
        bool key;
    } cases[] = {
        {"text", true}, {0, true}, {42, true}, {-1, false}, {SqlValue(), false}, {1.5, false},
        {Blob(15, 1), false}, {Blob(16, 7), true}, {Blob(17, 1), false},
    };
    // Text, integers from 0 up and blobs of exactly 16 bytes can be keys; 15 or 17 bytes cannot. A
    // value that becomes a key must come back from it unchanged.
    for (const auto& c : cases) {
        auto key = value_to_key(c.value);
        EXPECT_EQ(key.has_value(), c.key) << debug_form(c.value);
        if (key) {
            EXPECT_EQ(debug_form(key_to_value(*key)), debug_form(c.value));
        }
    }
    // The bytes 0 to 15 show the byte order: the first eight are read with the most significant
    // byte first and form the high half.
    Blob ordered(16);
    for (int i = 0; i < 16; ++i) ordered[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    auto uid = yat::model::resolve_key(*value_to_key(ordered));
    EXPECT_EQ(std::get<yat::model::UidKey>(*uid).high, 0x0001020304050607ull);
    // A pair key spans two columns, so it has no single SQL value and converts to Null.
    EXPECT_EQ(debug_form(key_to_value(yat::model::intern_key(yat::model::PairKey{1, 2}))), "Null");
}

TEST(ModelTables, UpdateGroupsSeparateValuesThatHashApart) {
    TestModel model({});
    // Keys share a group when their assignment text and their values agree. 0.0 and -0.0 are equal
    // under values_equal but are kept apart here, so row 3 does not get the wrong sign of zero.
    // NaN equals nothing, itself included, so rows 4 and 5 each get a group of their own.
    UpdateGroups groups;
    groups.add("\"v\" = ?", model, Params{0.0}, 1);
    groups.add("\"v\" = ?", model, Params{0.0}, 2);
    groups.add("\"v\" = ?", model, Params{-0.0}, 3);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    groups.add("\"v\" = ?", model, Params{nan}, 4);
    groups.add("\"v\" = ?", model, Params{nan}, 5);
    // Edits with neither an assignment nor values still form one common group.
    groups.add(std::nullopt, model, std::nullopt, 6);
    groups.add(std::nullopt, model, std::nullopt, 7);
    std::vector<std::vector<KeyId>> keys;
    for (auto& g : groups.groups()) keys.push_back(g.keys);
    EXPECT_EQ(keys, (std::vector<std::vector<KeyId>>{{1, 2}, {3}, {4}, {5}, {6, 7}}));
    EXPECT_EQ(hash_values(std::nullopt), 0u);
}

TEST(ModelTables, DeclaredFieldsKeepTheChangedOrder) {
    TableInfo info;
    info.field_names = {"a", "b", "c"};
    // The result follows the order of the changes, c before a, and drops x because the table does
    // not declare it.
    EXPECT_EQ(declared_fields(info, {"c", "x", "a"}), (std::vector<std::string>{"c", "a"}));
}

using TableQueryTest = ModelStoreTest;

TEST_F(TableQueryTest, ReadersAndReloadPredicates) {
    TestModelShape pair;
    pair.table = pair.name = "links";
    pair.columns = {"a", "b"};
    pair.key_columns = {"a", "b"};
    auto& model = open_with_model(pair);
    model.load({1, 2});
    model.load({3, 4});
    auto keys = model.keys();
    // A composite key needs one AND group per row, joined by OR. Two rows with two key columns
    // make four parameters.
    auto predicate = reload_predicate(model)(keys);
    EXPECT_EQ(predicate.condition, "(\"a\" = ? AND \"b\" = ?) OR (\"a\" = ? AND \"b\" = ?)");
    EXPECT_EQ(predicate.params.size(), 4u);

    // A count must be an integer. Text gives a Decode error and is not read as zero.
    auto count = count_query(*database->driver_mut(), "SELECT 'three'", {});
    ASSERT_FALSE(count);
    EXPECT_EQ(count.error().display(), "Decode: expected INTEGER, found Text(\"three\")");
    EXPECT_EQ(*count_query(*database->driver_mut(), "SELECT 3", {}), 3);

    auto listed = key_list_query(*database, "SELECT 5 UNION ALL SELECT -1 UNION ALL SELECT 'k' UNION ALL SELECT 2.5", {});
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 2u);  // -1 and 2.5 are no keys
    EXPECT_EQ((*listed)[0], 5u);
    // This variant returns an empty list on failure, so the caller learns of the error from
    // last_error alone, which also holds the statement.
    EXPECT_TRUE(key_list_query_logged(*database, "SELECT nope", {}).empty());
    EXPECT_EQ(database->last_error().get(), "Driver: no such column: nope in `SELECT nope`");
    // An integer result is widened to a real, while text yields no value.
    EXPECT_EQ(single_real_query(*database, "SELECT 2", {}), 2.0);
    EXPECT_EQ(single_real_query(*database, "SELECT 'x'", {}), std::nullopt);
}

TEST(PendingEdits, RecordingCollapsesRowEdits) {
    Registrations registrations;
    // Only model 1 is registered, so the change recorded for model 2 further down must leave no
    // trace.
    registrations[1] = std::make_unique<TestModel>(TestModelShape{});
    PendingEdits edits;
    // A path holds the model, then the row key, then the field segment. With the model alone it
    // addresses the whole table.
    auto change = [&](std::vector<std::uint64_t> path, yat::model::ChangeKind kind, std::string field = {},
                      std::optional<std::string> origin = {}) {
        yat::model::Change c;
        c.path = std::move(path);
        c.kind = kind;
        c.field = std::move(field);
        c.origin = std::move(origin);
        edits.record(c, registrations);
    };
    using K = yat::model::ChangeKind;
    change({1, 10}, K::Inserted);
    change({1, 10, 7}, K::Updated, "title");       // stays Upsert
    // Row 11 gets title from a, body from b, then title from a again. Fields and origins are each
    // kept once, in the order first seen.
    change({1, 11, 7}, K::Updated, "title", "a");
    change({1, 11, 8}, K::Updated, "body", "b");
    change({1, 11, 7}, K::Updated, "title", "a");
    change({1, 12}, K::Updated);
    change({1, 12}, K::Removed);                   // Delete
    change({1, 13}, K::Removed);
    change({1, 13}, K::Inserted);                  // Upsert again
    change({1, 14}, K::Moved);                     // recorded, whole row
    change({2, 10}, K::Inserted);                  // no registration
    change({1, yat::model::all_records}, K::Inserted);  // no row
    change({}, K::Inserted);
    EXPECT_TRUE(edits.whole_tables.empty());
    change({1}, K::Removed, "", "sync");           // the whole table, whatever the kind

    // A row keeps the place of its first edit even when the kind of edit changes later, as for
    // rows 12 and 13.
    EXPECT_EQ(edits.row_order, (std::vector<RowId>{{1, 10}, {1, 11}, {1, 12}, {1, 13}, {1, 14}}));
    EXPECT_TRUE(std::holds_alternative<UpsertRow>(*edits.edit_of(1, 10)));
    EXPECT_EQ(std::get<UpdateRow>(*edits.edit_of(1, 11)).fields, (std::vector<std::string>{"title", "body"}));
    EXPECT_TRUE(std::holds_alternative<DeleteRow>(*edits.edit_of(1, 12)));
    EXPECT_TRUE(std::holds_alternative<UpsertRow>(*edits.edit_of(1, 13)));
    EXPECT_TRUE(std::get<UpdateRow>(*edits.edit_of(1, 14)).fields.empty());
    EXPECT_EQ(edits.row_origins.at({1, 11}), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(edits.whole_tables, (std::vector<ModelId>{1}));
    EXPECT_EQ(edits.table_origins.at(1), (std::vector<std::string>{"sync"}));
    EXPECT_EQ(edits.edits_of_table(1).size(), 5u);
    EXPECT_TRUE(edits.edits_of_table(2).empty());

    // Newer edits go behind restored ones.
    PendingEdits newer;
    // The batch is filled by hand without keys_by_table, so the merge has to add key 20 to that
    // index itself.
    newer.row_order = {{1, 11}, {1, 10}, {1, 20}};
    newer.row_edits[{1, 11}] = UpdateRow{{"due", "title"}};
    newer.row_edits[{1, 10}] = DeleteRow{};
    newer.row_edits[{1, 20}] = UpsertRow{};
    edits.merge_newer(std::move(newer));
    // Two updates of one row unite their fields: title is already present, so only due is
    // appended. For row 10 the newer delete replaces the upsert.
    EXPECT_EQ(std::get<UpdateRow>(*edits.edit_of(1, 11)).fields, (std::vector<std::string>{"title", "body", "due"}));
    EXPECT_TRUE(std::holds_alternative<DeleteRow>(*edits.edit_of(1, 10)));
    EXPECT_EQ(edits.row_order.back(), (RowId{1, 20}));
    EXPECT_EQ(edits.keys_by_table.at(1).back(), 20u);
}

TEST(ValueCache, BudgetEvictsOldestAndRefusesOversizedTexts) {
    ValueCache cache;
    const std::uint64_t budget = ValueCache::default_budget;
    auto text = [](std::size_t mib) { return std::make_shared<const std::string>(mib << 20, 'x'); };
    cache.insert({1, 1, "body"}, text(20), budget);
    // 20 + 15 = 35 MiB exceeds the budget, so the older text goes and the total falls to 15 MiB.
    cache.insert({1, 2, "body"}, text(15), budget);
    EXPECT_EQ(cache.get({1, 1, "body"}), nullptr);
    EXPECT_NE(cache.get({1, 2, "body"}), nullptr);
    EXPECT_EQ(cache.total(), 15u << 20);
    cache.insert({1, 2, "body"}, text(33), budget);  // too big: nothing kept, the old text gone
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.total(), 0u);
    cache.insert({1, 3, "a"}, std::make_shared<const std::string>("a"), budget);
    cache.insert({1, 3, "b"}, std::make_shared<const std::string>("b"), budget);
    cache.insert({2, 3, "a"}, std::make_shared<const std::string>("c"), budget);
    // Both fields of record 3 in model 1 go, but the record with the same key in model 2 stays.
    cache.invalidate_record(1, 3);
    EXPECT_EQ(cache.size(), 1u);
    cache.invalidate_model(2);
    EXPECT_EQ(cache.size(), 0u);
}

}  // namespace
