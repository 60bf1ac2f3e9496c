#include <gtest/gtest.h>

#include <functional>

#include "fixtures.hpp"
#include "store_fixture.hpp"
#include "tavrin/store/device_marker.hpp"
#include "tavrin/store/document_rows.hpp"
#include "tavrin/store/planner_store.hpp"
#include "yat/persistence/testing/test_model.hpp"
#include "yat/base/private_files.hpp"
#include "yat/testing/log_capture.hpp"

namespace tavrin {
namespace {

using testing::PlannerFiles;
using testing::dump_tables;
using yat::persistence::SqlValue;

std::string error_of(const auto& result) { return result ? std::string("success") : result.error().message; }

TEST(PlannerStore, OpenCreatesTheTablesAndKeepsOneActor) {
    PlannerFiles files;
    std::string actor;
    {
        auto store = files.open();
        actor = store.actor();
        EXPECT_TRUE(is_item_id(actor));
        auto driver = store.database().driver_mut();
        std::string columns;
        for (const char* table : {"planner_document", "planner_device", "planner_receipt", "planner_server"}) {
            columns += table;
            columns += ":";
            auto done = driver->query(std::string("PRAGMA table_info(") + table + ")", {},
                                      [&](const yat::persistence::Row& row) {
                                          columns += " " + *row.get(1).as_text() + " " + *row.get(2).as_text() + " " +
                                                     std::to_string(*row.get(3).as_int()) +
                                                     std::to_string(*row.get(5).as_int());
                                      });
            ASSERT_TRUE(done);
            columns += "\n";
        }
        EXPECT_EQ(columns,
                  "planner_document: id TEXT 11 json TEXT 10\n"
                  "planner_device: slot INTEGER 01 actor TEXT 10 writes INTEGER 10\n"
                  "planner_receipt: id TEXT 11 server TEXT 12 validator TEXT 10\n"
                  "planner_server: url TEXT 11 username TEXT 10\n");
    }
    EXPECT_EQ(files.open().actor(), actor);
}

TEST(PlannerStore, TheDeviceMarkerKeepsOneActorForOneFileAtOnePath) {
    PlannerFiles files;
    auto opened = files.open("a.sqlite");
    const std::string first = opened.actor();
    ASSERT_TRUE(opened.create_item(Kind::Task, {{"title", "kept"}}));
    const auto marker = device_marker_file(files.config(), files.file("a.sqlite"));
    EXPECT_EQ(read_device_marker(marker), (DeviceMarker{first, device_marker_block}));
    EXPECT_EQ(std::filesystem::status(marker).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(files.open("a.sqlite").actor(), first) << "the same file at the same path";
    EXPECT_EQ(files.open("a.sqlite", std::nullopt).actor(), first) << "no folder: the device row as it is";
    EXPECT_NE(device_marker_file(files.config(), files.file("b.sqlite")), marker);

    // A marker naming another actor, or none at all: a fresh actor, and nothing lost.
    ASSERT_TRUE(write_device_marker(marker, {std::string(32, 'c'), 1}));
    const std::string second = files.open("a.sqlite").actor();
    EXPECT_NE(second, first);
    EXPECT_EQ(read_device_marker(marker), (DeviceMarker{second, 2 * device_marker_block}));
    std::filesystem::remove_all(files.config());
    const std::string third = files.open("a.sqlite").actor();
    EXPECT_NE(third, second);
    EXPECT_EQ(read_device_marker(marker), (DeviceMarker{third, 2 * device_marker_block}));
    EXPECT_EQ(files.open("a.sqlite").actor(), third);
    EXPECT_EQ(load_documents(opened.database())->size(), 1u);
}

TEST(PlannerStore, AnOlderCopyRestoredInPlaceTakesAFreshActor) {
    PlannerFiles files;
    const auto marker = device_marker_file(files.config(), files.file("a.sqlite"));
    std::string actor;
    Document task;
    {
        auto store = files.open("a.sqlite");
        actor = store.actor();
        task = *store.create_item(Kind::Task, {{"title", "Buy milk"}});
    }
    files.copy_database("a.sqlite", "backup.sqlite");
    // After the backup: two renames, which a pass may have sent.
    Document sent;
    {
        auto store = files.open("a.sqlite");
        ASSERT_EQ(store.actor(), actor);
        ASSERT_TRUE(store.apply_edit(task.id, {{"title", "Buy oat"}}));
        sent = *store.apply_edit(task.id, {{"title", "Buy oat milk"}});
    }
    EXPECT_EQ(read_device_marker(marker), (DeviceMarker{actor, 2 * device_marker_block}));

    // The backup restored in place: its marker names its actor, but reserves a
    // block the backup never reached.
    files.copy_database("backup.sqlite", "a.sqlite");
    auto restored = files.open("a.sqlite");
    EXPECT_NE(restored.actor(), actor);
    EXPECT_EQ(read_device_marker(marker), (DeviceMarker{restored.actor(), 1 + device_marker_block}));
    // A rename there counts under the fresh actor, so the server's later writes of
    // the old one cannot hide it: both values stay.
    auto renamed = restored.apply_edit(task.id, {{"title", "Eggs"}});
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->fields.at("title").seen.at(restored.actor()), 2u);
    auto merged = restored.merge_remote_documents(sent, "https://s", "\"1\"");
    ASSERT_TRUE(merged) << error_of(merged);
    EXPECT_EQ(merged->versions("title"), (std::vector<std::string>{"Buy oat milk", "Eggs"}));
}

// A file with the actor "a..." and two writes, opened against each marker: kept,
// the count moves up to the marker's block and the next block is reserved.
TEST(PlannerStore, TheMarkersBlockDecidesTheActorAtOpen) {
    const std::string actor = testing::actor_a;
    const std::uint64_t block = device_marker_block;
    struct Case {
        const char* name;
        std::string marker_text;
        bool keeps_actor;
        std::uint64_t reserved;  // in the marker afterwards
    } cases[] = {
        {"the count reserved", actor + " 2\n", true, 2 + block},
        {"a marker behind the file (its write failed)", actor + " 1\n", true, 2 + block},
        {"a file within the marker's block", actor + " " + std::to_string(2 + block) + "\n", true, 2 + 2 * block},
        {"a file below the marker's block (an older copy)", actor + " " + std::to_string(3 + block) + "\n", false,
         2 + block},
        {"a marker of an older version: the actor alone", actor + "\n", false, 2 + block},
        {"a count that does not read", actor + " 2x\n", false, 2 + block},
        {"another actor", std::string(testing::actor_b) + " 2\n", false, 2 + block},
    };
    PlannerFiles files;
    int number = 0;
    for (const auto& c : cases) {
        const std::string name = "case" + std::to_string(++number) + ".sqlite";
        const auto marker = device_marker_file(files.config(), files.file(name));
        {
            auto database = files.open_database(name);
            auto driver = database->driver_mut();
            ASSERT_TRUE(open_planner_store(*driver, files.config()));
            ASSERT_TRUE(driver->execute("UPDATE planner_device SET actor=?, writes=2", {SqlValue(actor)}));
        }
        ASSERT_TRUE(yat::replace_file(marker, c.marker_text)) << c.name;
        const std::string opened = files.open(name).actor();
        EXPECT_EQ(opened == actor, c.keeps_actor) << c.name;
        EXPECT_EQ(read_device_marker(marker), (DeviceMarker{opened, c.reserved})) << c.name;
    }
}

// A file and marker as the planner wrote them before it counted writes: the file
// opens with its documents, gains the count, and takes one fresh actor, since the
// marker cannot tell whether it was restored.
TEST(PlannerStore, AFileAndMarkerWithoutAWriteCountStillOpen) {
    PlannerFiles files;
    const Document task = testing::make_document('1', Kind::Task, {{"title", "Buy milk"}});
    {
        auto database = files.open_database("old.sqlite");
        auto driver = database->driver_mut();
        ASSERT_TRUE(driver->execute_batch(
            "CREATE TABLE planner_document(id TEXT PRIMARY KEY NOT NULL, json TEXT NOT NULL);\n"
            "CREATE TABLE planner_device(slot INTEGER PRIMARY KEY CHECK(slot=1), actor TEXT NOT NULL);\n"
            "CREATE TABLE planner_receipt(id TEXT NOT NULL, server TEXT NOT NULL, validator TEXT NOT NULL, "
            "PRIMARY KEY(id,server));\n"
            "CREATE TABLE planner_server(url TEXT PRIMARY KEY NOT NULL, username TEXT NOT NULL);"));
        ASSERT_TRUE(driver->execute("INSERT INTO planner_device VALUES(1,?)", {SqlValue(testing::actor_a)}));
        ASSERT_TRUE(driver->execute("INSERT INTO planner_document VALUES(?,?)",
                                    {SqlValue(task.id), SqlValue(*encode_document(task))}));
    }
    const auto marker = device_marker_file(files.config(), files.file("old.sqlite"));
    std::filesystem::create_directories(marker.parent_path());
    ASSERT_TRUE(yat::replace_file(marker, testing::actor_a + "\n"));

    auto store = files.open("old.sqlite");
    EXPECT_NE(store.actor(), testing::actor_a);
    EXPECT_EQ(read_device_marker(marker), (DeviceMarker{store.actor(), device_marker_block}));
    EXPECT_EQ(*load_documents(store.database()), (Documents{{task.id, task}}));
    ASSERT_TRUE(store.apply_edit(task.id, {{"title", "Buy oat milk"}}));
    EXPECT_EQ(files.open("old.sqlite").actor(), store.actor());
}

// The file's count of local writes.
std::uint64_t write_count(const PlannerStore& store) {
    auto driver = store.database().driver_mut();
    std::int64_t writes = -1;
    EXPECT_TRUE(driver->query("SELECT writes FROM planner_device", {},
                              [&](const yat::persistence::Row& row) { writes = *row.get(0).as_int(); }));
    return static_cast<std::uint64_t>(writes);
}

// Local writes leave the marker alone until the count reaches its block; then one
// write reserves the next block, and a copy from before it takes a fresh actor.
TEST(PlannerStore, TheMarkerIsWrittenOncePerBlockOfWrites) {
    PlannerFiles files;
    const auto marker = device_marker_file(files.config(), files.file("a.sqlite"));
    std::string actor;
    Document task;
    {
        auto store = files.open("a.sqlite");
        actor = store.actor();
        ASSERT_EQ(read_device_marker(marker), (DeviceMarker{actor, device_marker_block}));
        const auto written = std::filesystem::last_write_time(marker);
        task = *store.create_item(Kind::Task, {{"title", "Buy milk"}});
        for (const char* title : {"Buy oat milk", "Buy eggs"}) ASSERT_TRUE(store.apply_edit(task.id, {{"title", title}}));
        EXPECT_EQ(write_count(store), 3u);
        EXPECT_EQ(read_device_marker(marker), (DeviceMarker{actor, device_marker_block}));
        EXPECT_EQ(std::filesystem::last_write_time(marker), written) << "no marker write within the block";

        // As if the block were nearly spent: one write short of it.
        ASSERT_TRUE(store.database().driver_mut()->execute("UPDATE planner_device SET writes=?",
                                                           {SqlValue(std::int64_t{device_marker_block - 1})}));
        files.copy_database("a.sqlite", "backup.sqlite");
        ASSERT_TRUE(store.apply_edit(task.id, {{"title", "Buy bread"}}));
        EXPECT_EQ(read_device_marker(marker), (DeviceMarker{actor, 2 * device_marker_block}));
    }
    {
        // The next open takes the block as used: the file's count jumps to it.
        auto store = files.open("a.sqlite");
        EXPECT_EQ(store.actor(), actor);
        EXPECT_EQ(write_count(store), 2 * device_marker_block);
        EXPECT_EQ(read_device_marker(marker), (DeviceMarker{actor, 3 * device_marker_block}));
    }
    // The copy from before the block was reserved, restored in place.
    files.copy_database("backup.sqlite", "a.sqlite");
    auto restored = files.open("a.sqlite");
    EXPECT_NE(restored.actor(), actor);
    EXPECT_EQ(restored.read_document(task.id)->value().value("title"), "Buy eggs");
}

TEST(PlannerStore, RefusesABrokenDeviceRow) {
    PlannerFiles files;
    for (const char* broken : {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}) {
        auto database = files.open_database(std::string(broken, 3) + ".sqlite");
        auto driver = database->driver_mut();
        ASSERT_TRUE(open_planner_store(*driver, files.config()));
        ASSERT_TRUE(driver->execute("UPDATE planner_device SET actor=?", {SqlValue(broken)}));
        auto opened = open_planner_store(*driver, files.config());
        EXPECT_EQ(error_of(opened), "planner.identity");
        // Rolled back: a new transaction can begin.
        auto again = driver->execute_batch("BEGIN IMMEDIATE; ROLLBACK;");
        EXPECT_TRUE(again) << again.error().display();
    }
}

// A file of many documents is decoded on several threads, each taking a run of
// the rows: the load holds every row under its id whatever run it fell in, and a
// row that does not decode fails the load from any run, the last too.
TEST(PlannerStore, LoadsManyDocumentsWhole) {
    PlannerFiles files;
    auto store = files.open();
    constexpr int count = 9000;
    Documents written;
    {
        auto driver = store.database().driver_mut();
        ASSERT_TRUE(driver->execute_batch("BEGIN"));
        // Inserted in an order other than the ids': the load sorts what it reads.
        for (int i = count - 1; i >= 0; --i) {
            Document document;
            document.id = testing::fmt_id(i + 1);
            ASSERT_FALSE(document.set_field(store.actor(), "title", fmt::format("Task {}", i)));
            if (i % 3 == 0) {
                ASSERT_FALSE(document.set_field(store.actor(), "star", "1"));
            }
            ASSERT_TRUE(driver->execute("INSERT INTO planner_document VALUES(?,?)",
                                        {SqlValue(document.id), SqlValue(*encode_document(document))}));
            written.emplace(document.id, std::move(document));
        }
        ASSERT_TRUE(driver->execute_batch("COMMIT"));
    }
    auto loaded = load_documents(store.database());
    ASSERT_TRUE(loaded) << error_of(loaded);
    EXPECT_EQ(*loaded, written);
    auto set_json = [&](int row, const std::string& json) {
        auto driver = store.database().driver_mut();
        ASSERT_TRUE(driver->execute("UPDATE planner_document SET json=? WHERE id=?",
                                    {SqlValue(json), SqlValue(testing::fmt_id(row))}));
    };
    for (int bad : {1, count / 2, count}) {
        set_json(bad, "{}");
        EXPECT_EQ(error_of(load_documents(store.database())), "planner.invalid_document") << "row " << bad;
        set_json(bad, *encode_document(written.at(testing::fmt_id(bad))));
    }
    EXPECT_EQ(*load_documents(store.database()), written);
}

TEST(PlannerStore, CreateAndEdit) {
    PlannerFiles files;
    auto store = files.open();
    auto task = store.create_item(Kind::Task, {{"title", "Buy milk"}, {"star", "1"}});
    ASSERT_TRUE(task) << error_of(task);
    EXPECT_TRUE(is_item_id(task->id));
    EXPECT_EQ(task->value("star"), "1");
    EXPECT_EQ(task->fields.at("title").seen.at(store.actor()), 1u);
    auto loaded = load_documents(store.database());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->at(task->id), *task);
    // The row holds exactly the document's text.
    {
        auto driver = store.database().driver_mut();
        auto json = query_text(*driver, "SELECT json FROM planner_document WHERE id=?", {SqlValue(task->id)});
        EXPECT_EQ(**json, *encode_document(*task));
    }

    auto before = dump_tables(store.database());
    EXPECT_EQ(error_of(store.create_item(Kind::Task, {{"title", "x"}, {"parent", "nope"}})), "planner.invalid_document");
    EXPECT_EQ(error_of(store.create_item(Kind::Task, {{"title", "caf\xff"}})), "planner.invalid_document");
    EXPECT_EQ(error_of(store.apply_edit(std::string(32, '0'), {{"title", "x"}})), "planner.item_missing");
    EXPECT_EQ(error_of(store.apply_edit(task->id, {{"title", "ok"}, {"star", "2"}})), "planner.invalid_document");
    EXPECT_EQ(dump_tables(store.database()), before);

    auto edited = store.apply_edit(task->id, {{"title", "Buy oat milk"}});
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->value("title"), "Buy oat milk");
    EXPECT_EQ(edited->fields.at("title").seen.at(store.actor()), 2u);
}

// A store starts an edit from the document its last write left while the file is
// unchanged; whatever wrote the row since (another connection, a merge, a failed
// edit of its own) is read back instead.
TEST(PlannerStore, AnEditStartsFromTheRowAsStoredWhateverWroteItSince) {
    PlannerFiles files;
    auto store = files.open();
    auto other = files.open();
    auto note = store.create_item(Kind::Note, {{"title", "n"}});
    ASSERT_TRUE(note) << error_of(note);
    ASSERT_TRUE(store.apply_edit(note->id, {{"body", "a"}}));

    ASSERT_TRUE(other.apply_edit(note->id, {{"title", "from the other connection"}}));
    auto edited = store.apply_edit(note->id, {{"body", "ab"}});
    ASSERT_TRUE(edited) << error_of(edited);
    EXPECT_EQ(edited->value("title"), "from the other connection");

    Document remote = *edited;
    ASSERT_FALSE(remote.set_field(testing::actor_b, "star", "1"));
    ASSERT_TRUE(store.merge_remote_documents(remote, "https://s", "\"1\""));
    edited = store.apply_edit(note->id, {{"body", "abc"}});
    ASSERT_TRUE(edited) << error_of(edited);
    EXPECT_EQ(edited->value("star"), "1");

    EXPECT_EQ(error_of(store.apply_edit(note->id, {{"star", "2"}})), "planner.invalid_document");
    auto plan = yat::persistence::testing::inject_failures(store.database());
    plan->fail_commit = true;
    EXPECT_FALSE(store.apply_edit(note->id, {{"body", "lost"}}));
    plan->fail_commit = false;
    edited = store.apply_edit(note->id, {{"title", "t"}});
    ASSERT_TRUE(edited) << error_of(edited);
    EXPECT_EQ(edited->value("body"), "abc");
    EXPECT_EQ(edited->value("star"), "1");
    auto stored = store.read_document(note->id);
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ(**stored, *edited);
}

TEST(PlannerStore, MergesServerCopiesWithReceipts) {
    PlannerFiles files;
    auto store = files.open();
    const std::string server = "https://dav.example/a/", other = "https://dav.example/b/";
    auto receipts = [&](const std::string& url) { return *load_validators(store.database(), url); };

    // Unknown id: the copy is stored with a receipt.
    Document remote = testing::make_document('1', Kind::Task, {{"body", "b"}}, testing::actor_b);
    auto merged = store.merge_remote_documents(remote, server, "\"v1\"");
    ASSERT_TRUE(merged) << error_of(merged);
    EXPECT_EQ(*merged, remote);
    EXPECT_EQ(receipts(server).at(remote.id), "\"v1\"");
    EXPECT_EQ(receipts(other).at(remote.id), std::nullopt);
    ASSERT_TRUE(store.merge_remote_documents(remote, other, "\"o1\""));

    // Equal copy: no document write (other receipts survive), validator replaced.
    ASSERT_TRUE(store.merge_remote_documents(remote, server, "\"v2\""));
    EXPECT_EQ(receipts(server).at(remote.id), "\"v2\"");
    EXPECT_EQ(receipts(other).at(remote.id), "\"o1\"");

    // A local edit drops every receipt of the document, even when nothing changed.
    ASSERT_TRUE(store.apply_edit(remote.id, {{"body", "b"}}));
    EXPECT_EQ(receipts(server).at(remote.id), std::nullopt);
    EXPECT_EQ(receipts(other).at(remote.id), std::nullopt);
    ASSERT_TRUE(store.merge_remote_documents(remote, other, "\"o2\""));

    // The stored copy holds writes the server lacks: stored, no receipt for this server, the others' deleted.
    ASSERT_TRUE(store.apply_edit(remote.id, {{"star", "1"}}));
    ASSERT_TRUE(store.merge_remote_documents(remote, other, "\"o3\""));
    Document newer = remote;
    ASSERT_FALSE(newer.set_field(testing::actor_b, "body", "b2"));
    auto result = store.merge_remote_documents(newer, server, "\"v3\"");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->value("body"), "b2");
    EXPECT_EQ(result->value("star"), "1");
    EXPECT_EQ(receipts(server).at(remote.id), std::nullopt);
    EXPECT_EQ(receipts(other).at(remote.id), std::nullopt);

    // Another kind cannot merge, and nothing changes.
    auto before = dump_tables(store.database());
    Document note = remote;
    note.kind = Kind::Note;
    EXPECT_EQ(error_of(store.merge_remote_documents(note, server, "\"x\"")), "planner.invalid_document");
    EXPECT_EQ(dump_tables(store.database()), before);
}

// A batch merges in one transaction; when one copy cannot merge, the copies
// before it keep their merge and receipt as they would alone, and none after it
// is stored.
TEST(PlannerStore, ABatchOfServerCopiesKeepsWhatCameBeforeAFailure) {
    PlannerFiles files;
    auto store = files.open();
    const std::string server = "https://dav.example/a/";
    const Document first = testing::make_document('1', Kind::Task, {{"body", "one"}}, testing::actor_b);
    Document clash = testing::make_document('2', Kind::Task, {{"body", "two"}}, testing::actor_b);
    ASSERT_TRUE(store.merge_remote_documents(clash, "https://elsewhere/", "\"0\""));
    clash.kind = Kind::Note;  // another kind than the stored copy: cannot merge
    const Document third = testing::make_document('3', Kind::Task, {{"body", "three"}}, testing::actor_b);

    const std::vector<RemoteCopy> good{{first, "\"v1\""}, {third, "\"v3\""}};
    auto merged = store.merge_remote_batch(good, server);
    EXPECT_FALSE(merged.failure);
    EXPECT_EQ(merged.stored, (std::vector<Document>{first, third}));
    EXPECT_EQ(load_validators(store.database(), server)->at(third.id), "\"v3\"");

    PlannerFiles other_files;
    auto other = other_files.open();
    ASSERT_TRUE(other.merge_remote_documents(testing::make_document('2', Kind::Task, {{"body", "two"}}, testing::actor_b),
                                             "https://elsewhere/", "\"0\""));
    const std::vector<RemoteCopy> failing{{first, "\"v1\""}, {clash, "\"v2\""}, {third, "\"v3\""}};
    auto partial = other.merge_remote_batch(failing, server);
    ASSERT_TRUE(partial.failure);
    EXPECT_EQ(partial.failure->message, "planner.invalid_document");
    EXPECT_EQ(partial.stored, std::vector<Document>{first});
    auto receipts = *load_validators(other.database(), server);
    EXPECT_EQ(receipts.at(first.id), "\"v1\"");
    EXPECT_FALSE(receipts.contains(third.id));
}

TEST(PlannerStore, ServersAndLoaders) {
    PlannerFiles files;
    auto store = files.open();
    for (const char* url : {"https://b", "https://a/x", "https://a", "https://B"}) ASSERT_TRUE(store.set_server(url, "u"));
    ASSERT_TRUE(store.set_server("https://a", "v"));
    ASSERT_TRUE(store.set_server("https://gone", std::nullopt));
    EXPECT_EQ(*load_servers(store.database()),
              (std::vector<Server>{{"https://B", "u"}, {"https://a", "v"}, {"https://a/x", "u"}, {"https://b", "u"}}));
    // set_server deletes the server's receipts.
    Document remote = testing::make_document('2', Kind::Note, {}, testing::actor_b);
    ASSERT_TRUE(store.merge_remote_documents(remote, "https://a", "\"t\""));
    ASSERT_TRUE(store.merge_remote_documents(remote, "https://b", "\"t\""));
    ASSERT_TRUE(store.set_server("https://a", std::nullopt));
    EXPECT_EQ(load_validators(store.database(), "https://a")->at(remote.id), std::nullopt);
    EXPECT_EQ(load_validators(store.database(), "https://b")->at(remote.id), "\"t\"");
    EXPECT_EQ(load_servers(store.database())->size(), 3u);

    // One row that does not decode under its id fails the whole load.
    {
        auto driver = store.database().driver_mut();
        ASSERT_TRUE(driver->execute("INSERT INTO planner_document VALUES(?,?)",
                                    {SqlValue(std::string(32, '3')), SqlValue(*encode_document(remote))}));
    }
    EXPECT_EQ(error_of(load_documents(store.database())), "planner.invalid_document");
    {
        auto driver = store.database().driver_mut();
        ASSERT_TRUE(driver->execute("UPDATE planner_document SET json=x'00' WHERE id=?", {SqlValue(std::string(32, '3'))}));
        EXPECT_EQ(error_of(read_document(*driver, std::string(32, '3'))), "expected TEXT, found Blob([0])");
        EXPECT_EQ(read_document(*driver, std::string(32, '4'))->has_value(), false);
    }
    // The load names the value that is not a text, as a read of the one row does.
    EXPECT_EQ(error_of(load_documents(store.database())), "expected TEXT, found Blob([0])");
}

TEST(PlannerStore, EveryWriteIsAtomicUnderInjectedFailures) {
    PlannerFiles files;
    auto store = files.open();
    auto seed = store.create_item(Kind::Task, {{"title", "seed"}});
    ASSERT_TRUE(seed);
    ASSERT_TRUE(store.set_server("https://s", "u"));
    Document remote = *seed;
    ASSERT_FALSE(remote.set_field(testing::actor_b, "body", "remote"));
    Document fresh = testing::make_document('5', Kind::Note, {}, testing::actor_b);
    const std::string actor = store.actor();
    auto plan = yat::persistence::testing::inject_failures(store.database());
    using Op = std::function<bool(Driver&)>;
    const std::pair<const char*, Op> ops[] = {
        {"open", [&](Driver& d) { return open_planner_store(d, files.config()).has_value(); }},
        {"create", [&](Driver& d) { return create_item(d, Kind::Task, {{"title", "t"}, {"star", "1"}}, actor).has_value(); }},
        {"edit", [&](Driver& d) { return apply_edit(d, seed->id, {{"title", "e"}, {"done", "1"}}, actor).has_value(); }},
        {"merge", [&](Driver& d) { return merge_remote_documents(d, remote, "https://s", "\"1\"").has_value(); }},
        {"merge new", [&](Driver& d) { return merge_remote_documents(d, fresh, "https://s", "\"1\"").has_value(); }},
        {"add server", [&](Driver& d) { return set_server(d, "https://t", "v").has_value(); }},
        {"remove server", [&](Driver& d) { return set_server(d, "https://s", std::nullopt).has_value(); }},
    };
    for (const auto& [name, op] : ops) {
        // A failure at each statement in turn, then at COMMIT; the last round gets through.
        for (int fail_at = 1;; ++fail_at) {
            const std::string before = dump_tables(store.database());
            plan->executes = 0;
            plan->fail_execute_number = fail_at;
            const bool ok = op(*store.database().driver_mut());
            if (plan->fail_execute_number != 0) {
                ASSERT_TRUE(ok) << name;
                plan->fail_execute_number = 0;
                break;
            }
            EXPECT_FALSE(ok) << name << " at statement " << fail_at;
            EXPECT_EQ(dump_tables(store.database()), before) << name << " at statement " << fail_at;
        }
    }
    // The operations changed the tables; now each fails at its COMMIT.
    for (const auto& [name, op] : ops) {
        const std::string before = dump_tables(store.database());
        plan->fail_commit = true;
        EXPECT_FALSE(op(*store.database().driver_mut())) << name;
        EXPECT_EQ(dump_tables(store.database()), before) << name << " at COMMIT";
    }
}

TEST(PlannerStore, CopiedDatabasesConvergeAndRotateTheActor) {
    PlannerFiles files;
    std::string id;
    {
        auto original = files.open("x.sqlite");
        auto task = original.create_item(Kind::Task, {{"title", "shared"}});
        ASSERT_TRUE(task);
        id = task->id;
    }
    std::filesystem::copy_file(files.file("x.sqlite"), files.file("y.sqlite"));
    auto x = files.open("x.sqlite");
    // Without a configuration folder there is no device marker to tell the copy:
    // it keeps the shared actor, and the merge is what notices.
    auto y = files.open("y.sqlite", std::nullopt);
    ASSERT_EQ(x.actor(), y.actor());
    const std::string shared_actor = x.actor();
    auto from_x = x.apply_edit(id, {{"title", "from x"}});
    auto from_y = y.apply_edit(id, {{"title", "from y"}});
    ASSERT_TRUE(from_x && from_y);

    yat::testing::LogCapture log;
    auto at_y = y.merge_remote_documents(*from_x, "https://s", "\"x\"");
    ASSERT_TRUE(at_y) << error_of(at_y);
    EXPECT_EQ(at_y->versions("title"), (std::vector<std::string>{"from x", "from y"}));
    EXPECT_NE(y.actor(), shared_actor);
    EXPECT_TRUE(is_item_id(y.actor()));
    auto at_x = x.merge_remote_documents(*at_y, "https://s", "\"y\"");
    ASSERT_TRUE(at_x);
    EXPECT_EQ(*at_x, *at_y);
    // X held the other value at the shared counter, so it leaves the shared actor too.
    EXPECT_NE(x.actor(), shared_actor);
    EXPECT_NE(x.actor(), y.actor());
    // Both sides now write under their own actors and keep converging.
    auto later = y.apply_edit(id, {{"title", "settled"}});
    ASSERT_TRUE(later);
    auto settled = x.merge_remote_documents(*later, "https://s", "\"z\"");
    ASSERT_TRUE(settled);
    EXPECT_EQ(settled->value("title"), "settled");
    EXPECT_EQ(*load_documents(x.database()), *load_documents(y.database()));
    EXPECT_EQ(log.count("this device now writes as"), 2u);
}

}  // namespace
}  // namespace tavrin
