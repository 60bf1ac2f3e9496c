#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "sync_fixture.hpp"

namespace tavrin {
namespace {

using testing::Device;
using testing::id_of;
using testing::MemoryRemote;
using testing::PlannerFiles;
using testing::run_pass;
using testing::Scheduler;
using yat::sync::RemoteErrorKind;
using yat::sync::RemotePath;

class SyncServerTest : public yat::reactive::testing::LoopTest {
public:
    PlannerFiles files;
};

// A document with a chosen id, stored locally as if it came from another server.
Document plant(Device& device, char id, const std::string& title) {
    Document d = testing::make_document(id, Kind::Task, {{"title", title}}, testing::actor_b);
    auto stored = device.store.merge_remote_documents(d, "https://elsewhere/", "\"0\"");
    if (!stored) throw std::runtime_error("plant");
    device.scene.put_document(*stored);
    return *stored;
}

const std::string server = "https://dav.test/planner/";
std::string doc_path(char bucket, char id) { return std::string("tavrin-v1/") + bucket + "/" + id_of(id) + ".json"; }

// A new document costs a create-only write and its verification, no fetch: the
// listing just made shows it absent. A collection is made only where the listing
// lacks it, and an idle pass only lists: once where the server lists the whole
// tree, else the planner collection and each bucket.
YAT_LOOP_TEST(SyncServerTest, FirstAndSecondPassOnTheRequestLog) {
    for (const bool refuse_tree : {false, true}) {
        SCOPED_TRACE(refuse_tree ? "tree refused" : "tree listed");
        Device device(self.files.open(refuse_tree ? "refused.sqlite" : "tree.sqlite"));
        plant(device, '3', "three");
        plant(device, 'a', "a");
        Scheduler scheduler(1);
        MemoryRemote remote(scheduler, server);
        remote.faults.refuse_tree_listing = refuse_tree;
        ASSERT_TRUE(run_pass(device, remote, scheduler));
        std::vector<std::string> first{"TREE tavrin-v1"};
        if (refuse_tree) first.push_back("LIST tavrin-v1");
        for (const std::string& line : std::vector<std::string>{"ENSURE tavrin-v1", "MKCOL tavrin-v1/3",
                                       "PUT " + doc_path('3', '3') + " if-none-match", "GET " + doc_path('3', '3'),
                                       "MKCOL tavrin-v1/a", "PUT " + doc_path('a', 'a') + " if-none-match",
                                       "GET " + doc_path('a', 'a')})
            first.push_back(line);
        EXPECT_EQ(remote.requests(), first);
        // Receipts carry the remote's base URL, and the server holds the stored text.
        auto validators = *load_validators(device.store.database(), server);
        EXPECT_TRUE(validators.at(id_of('3')).has_value());
        EXPECT_EQ(*remote.body({"tavrin-v1", "3"}, id_of('3') + ".json"),
                  *encode_document(device.stored().at(id_of('3'))));

        remote.clear_requests();
        ASSERT_TRUE(run_pass(device, remote, scheduler));
        const std::vector<std::string> idle =
            refuse_tree ? std::vector<std::string>{"TREE tavrin-v1", "LIST tavrin-v1", "LIST tavrin-v1/3",
                                                   "LIST tavrin-v1/a"}
                        : std::vector<std::string>{"TREE tavrin-v1"};
        EXPECT_EQ(remote.requests(), idle);
        if (refuse_tree) continue;

        // A local edit goes up under the tag just fetched, though the server copy is unchanged.
        device.edit(id_of('3'), "star", "1");
        remote.clear_requests();
        ASSERT_TRUE(run_pass(device, remote, scheduler));
        EXPECT_EQ(remote.count_requests("PUT " + doc_path('3', '3') + " if \""), 1u);
        EXPECT_EQ(remote.count_requests("GET " + doc_path('a', 'a')), 0u);
        EXPECT_EQ(remote.count_requests("DELETE"), 0u);
    }
}

// A database file copied to another path with its own configuration folder takes
// a fresh actor at its first open, so edits of one field on both copies meet as
// concurrent versions, also where one copy counted further than the other.
YAT_LOOP_TEST(SyncServerTest, ACopiedDatabaseKeepsBothValuesOfAFieldChangedOnBothCopies) {
    std::string id, actor;
    {
        auto store = self.files.open("original.sqlite");
        auto created = store.create_item(Kind::Task, {{"title", "shared"}});
        ASSERT_TRUE(created);
        id = created->id;
        actor = store.actor();
    }
    std::filesystem::copy_file(self.files.file("original.sqlite"), self.files.file("copy.sqlite"));
    Device original(self.files.open("original.sqlite"));
    Device copy(self.files.open("copy.sqlite", self.files.file("copy-config")));
    EXPECT_EQ(original.store.actor(), actor);
    EXPECT_NE(copy.store.actor(), actor);

    // Two writes on the original, one on the copy: under one shared actor the
    // original's higher counter would hide the copy's value.
    original.edit(id, "title", "first");
    original.edit(id, "title", "from the original");
    copy.edit(id, "title", "from the copy");
    Scheduler scheduler(3);
    MemoryRemote remote(scheduler, server);
    for (Device* device : {&original, &copy, &original}) ASSERT_TRUE(run_pass(*device, remote, scheduler));
    for (Device* device : {&original, &copy})
        EXPECT_EQ(device->stored().at(id).versions("title"),
                  (std::vector<std::string>{"from the copy", "from the original"}));

    copy.edit(id, "title", "settled");
    for (Device* device : {&copy, &original}) ASSERT_TRUE(run_pass(*device, remote, scheduler));
    EXPECT_EQ(original.stored().at(id).versions("title"), std::vector<std::string>{"settled"});
    EXPECT_EQ(original.stored(), copy.stored());
    EXPECT_EQ(original.store.actor(), actor) << "no merge saw another device write under its actor";
    EXPECT_EQ(self.files.open("original.sqlite").actor(), actor) << "reopened, the original keeps its actor";
}

// A backup of the whole home brings the device marker back with the file, so the
// open cannot tell the file is older; the pass's merge keeps the rename beside
// the server's later one, on the server at once, and then writes under a fresh actor.
YAT_LOOP_TEST(SyncServerTest, ARestoredFileWhoseMarkerCameBackTooKeepsTheRename) {
    namespace fs = std::filesystem;
    Scheduler scheduler(5);
    MemoryRemote remote(scheduler, server);
    std::string id, actor;
    {
        Device device(self.files.open());
        id = device.create(Kind::Task, {{"title", "Buy milk"}}).id;
        actor = device.store.actor();
        ASSERT_TRUE(run_pass(device, remote, scheduler));
    }
    self.files.copy_database("planner.sqlite", "backup.sqlite");
    fs::copy(self.files.config(), self.files.file("config-backup"), fs::copy_options::recursive);
    {
        Device device(self.files.open());
        device.edit(id, "title", "Buy oat");
        device.edit(id, "title", "Buy oat milk");
        ASSERT_TRUE(run_pass(device, remote, scheduler));
    }
    self.files.copy_database("backup.sqlite", "planner.sqlite");
    fs::remove_all(self.files.config());
    fs::copy(self.files.file("config-backup"), self.files.config(), fs::copy_options::recursive);

    Device restored(self.files.open());
    ASSERT_EQ(restored.store.actor(), actor) << "the marker matches the restored file";
    restored.edit(id, "title", "Eggs");
    ASSERT_TRUE(run_pass(restored, remote, scheduler));
    const auto on_server = decode_document(id, remote.body({"tavrin-v1", id.substr(0, 1)}, id + ".json").value());
    ASSERT_TRUE(on_server);
    EXPECT_EQ(on_server->versions("title"), (std::vector<std::string>{"Buy oat milk", "Eggs"}));
    EXPECT_EQ(restored.stored().at(id), *on_server);
    EXPECT_NE(restored.store.actor(), actor);
}

YAT_LOOP_TEST(SyncServerTest, ServerOnlyBucketsAndForeignNames) {
    Device device(self.files.open());
    Scheduler scheduler(2);
    MemoryRemote remote(scheduler, server);
    Document theirs = testing::make_document('b', Kind::Note, {{"body", "from b"}}, testing::actor_c);
    const std::string text = *encode_document(theirs);
    remote.store({"tavrin-v1", "b"}, id_of('b') + ".json", text);
    remote.add_collection({"tavrin-v1", "A"});
    remote.add_collection({"tavrin-v1", "10"});
    remote.store({"tavrin-v1", "b"}, "notes.txt", "ignored");
    ASSERT_TRUE(run_pass(device, remote, scheduler));
    EXPECT_EQ(remote.count_requests("ENSURE tavrin-v1/b"), 0u);
    EXPECT_EQ(remote.count_requests("MKCOL tavrin-v1/b"), 0u);
    EXPECT_EQ(remote.count_requests("LIST tavrin-v1/A"), 0u);
    EXPECT_EQ(remote.count_requests("LIST tavrin-v1/10"), 0u);
    EXPECT_EQ(remote.count_requests("PUT"), 0u);
    EXPECT_EQ(device.stored().at(id_of('b')), theirs);
    EXPECT_EQ(device.scene.documents.get_untracked().at(id_of('b')), theirs);
    EXPECT_TRUE(load_validators(device.store.database(), server)->at(id_of('b')).has_value());

    // "a/" counts as bucket a; a bad stem in it ends the pass Unverified after the rest.
    remote.faults.foreign_names = {"a/"};
    remote.add_collection({"tavrin-v1", "a"});
    remote.store({"tavrin-v1", "a"}, std::string(31, 'a') + "A.json", "x");
    remote.store({"tavrin-v1", "a"}, id_of('c') + ".json", "x");  // another bucket's id
    Document local = plant(device, 'a', "local a");
    auto outcome = run_pass(device, remote, scheduler);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), SyncFailure::InvalidDocument);
    EXPECT_TRUE(remote.body({"tavrin-v1", "a"}, id_of('a') + ".json").has_value());
}

// What the listing missed is found before anything is lost: a bucket listed
// without members is listed on its own (a server may answer a tree listing with
// one level), a bucket another device made meanwhile is listed once the create
// finds it, and a document another device created meanwhile refuses the
// create-only write, so it is fetched and merged.
YAT_LOOP_TEST(SyncServerTest, WhatTheListingMissedIsFetchedAndMerged) {
    Device device(self.files.open());
    plant(device, '7', "seven");
    plant(device, 'c', "mine");
    Scheduler scheduler(5);
    MemoryRemote remote(scheduler, server);
    remote.add_collection({"tavrin-v1", "7"});
    Document theirs = testing::make_document('c', Kind::Task, {{"body", "theirs"}}, testing::actor_c);
    Document other = testing::make_document('7', Kind::Task, {{"body", "other"}}, testing::actor_c);
    std::map<RemotePath, int> listings;
    remote.faults.after_list = [&](const RemotePath& path) {
        const int n = ++listings[path];
        if (path == RemotePath{"tavrin-v1"} && n == 1)
            remote.store({"tavrin-v1", "c"}, id_of('c') + ".json", *encode_document(theirs));
        // After the bucket's own listing, which the tree's made necessary.
        if (path == RemotePath{"tavrin-v1", "7"} && n == 2)
            remote.store({"tavrin-v1", "7"}, id_of('7') + ".json", *encode_document(other));
    };
    ASSERT_TRUE(run_pass(device, remote, scheduler));
    EXPECT_EQ(remote.count_requests("LIST tavrin-v1/7"), 1u);
    EXPECT_EQ(remote.count_requests("MKCOL tavrin-v1/c"), 1u);
    EXPECT_EQ(remote.count_requests("LIST tavrin-v1/c"), 1u);
    const Document merged = device.stored().at(id_of('c'));
    EXPECT_EQ(merged.value("title"), "mine");
    EXPECT_EQ(merged.value("body"), "theirs");
    EXPECT_EQ(decode_document(id_of('c'), *remote.body({"tavrin-v1", "c"}, id_of('c') + ".json")), merged);
    EXPECT_EQ(remote.count_requests("PUT " + doc_path('7', '7') + " if-none-match"), 1u);
    EXPECT_EQ(remote.count_requests("PUT " + doc_path('7', '7') + " if \""), 1u);
    EXPECT_EQ(device.stored().at(id_of('7')).value("title"), "seven");
    EXPECT_EQ(device.stored().at(id_of('7')).value("body"), "other");
}

YAT_LOOP_TEST(SyncServerTest, ResourcesGoneOrUntaggedOrUnreadable) {
    Device device(self.files.open());
    plant(device, '1', "one");
    Scheduler scheduler(3);
    MemoryRemote remote(scheduler, server);
    ASSERT_TRUE(run_pass(device, remote, scheduler));

    // Removed on the server but kept here: written again, create-only.
    remote.remove({"tavrin-v1", "1"}, id_of('1') + ".json");
    remote.clear_requests();
    ASSERT_TRUE(run_pass(device, remote, scheduler));
    EXPECT_EQ(remote.count_requests("PUT " + doc_path('1', '1') + " if-none-match"), 1u);

    // Listed without a tag: always fetched.
    remote.faults.tags = yat::sync::testing::RemoteFaults::Tags::Missing;
    remote.clear_requests();
    auto untagged = run_pass(device, remote, scheduler);
    EXPECT_EQ(remote.count_requests("GET " + doc_path('1', '1')), 1u);
    ASSERT_FALSE(untagged);
    EXPECT_EQ(untagged.error(), SyncFailure::Unsupported);  // and served without one: incompatible
    remote.faults.tags = yat::sync::testing::RemoteFaults::Tags::Weak;
    EXPECT_EQ(run_pass(device, remote, scheduler).error(), SyncFailure::Unsupported);
    remote.faults.tags = yat::sync::testing::RemoteFaults::Tags::Strong;

    // A server copy that does not decode is skipped; the local copy stays.
    const Documents before = device.stored();
    remote.store({"tavrin-v1", "1"}, id_of('1') + ".json", "{not json");
    EXPECT_EQ(run_pass(device, remote, scheduler).error(), SyncFailure::InvalidDocument);
    EXPECT_EQ(device.stored(), before);

    // Listed, then removed before the fetch, held nowhere: nothing to reconcile.
    remote.store({"tavrin-v1", "1"}, id_of('1') + ".json", *encode_document(before.at(id_of('1'))));
    remote.store({"tavrin-v1", "2"}, id_of('2') + ".json", "soon gone");
    remote.faults.after_list = [&](const RemotePath& path) {
        if (path.size() == 2) remote.remove(path, id_of('2') + ".json");
    };
    EXPECT_TRUE(run_pass(device, remote, scheduler));
    EXPECT_FALSE(device.stored().contains(id_of('2')));

    // Eight refused writes in a row.
    remote.faults.after_list = {};
    device.edit(id_of('1'), "title", "edited");
    remote.faults.refuse_writes = 8;
    remote.clear_requests();
    EXPECT_EQ(run_pass(device, remote, scheduler).error(), SyncFailure::Unreachable);
    EXPECT_EQ(remote.count_requests("PUT"), 8u);
    EXPECT_EQ(remote.count_requests("DELETE"), 0u);
}

YAT_LOOP_TEST(SyncServerTest, AnEditWhileThePassWaitsIsKeptAndGoesUpNextTime) {
    Device device(self.files.open());
    Document d = plant(device, '5', "before");
    Scheduler scheduler(4);
    MemoryRemote remote(scheduler, server);
    int polls = 0;
    ASSERT_TRUE(run_pass(device, remote, scheduler, [&] {
        // Once the document was written (the pass waits for its verification), edit it here.
        if (remote.count_requests("PUT") == 1 && polls++ == 0) device.edit(d.id, "title", "during");
    }));
    EXPECT_EQ(device.stored().at(d.id).value("title"), "during");
    EXPECT_FALSE(load_validators(device.store.database(), server)->at(d.id).has_value());
    remote.clear_requests();
    ASSERT_TRUE(run_pass(device, remote, scheduler));
    EXPECT_EQ(remote.count_requests("PUT"), 1u);
    EXPECT_EQ(decode_document(d.id, *remote.body({"tavrin-v1", "5"}, d.id + ".json"))->value("title"), "during");
    EXPECT_TRUE(load_validators(device.store.database(), server)->at(d.id).has_value());
}

TEST(SyncFailures, KindMappingAndMessageKeys) {
    struct Case {
        RemoteErrorKind kind;
        SyncFailure failure;
    } cases[] = {
        {RemoteErrorKind::Unauthorized, SyncFailure::AccessDenied},
        {RemoteErrorKind::Forbidden, SyncFailure::AccessDenied},
        {RemoteErrorKind::InsufficientStorage, SyncFailure::OutOfSpace},
        {RemoteErrorKind::Unavailable, SyncFailure::Unreachable},
        {RemoteErrorKind::TooLarge, SyncFailure::Unsupported},
        {RemoteErrorKind::Invalid, SyncFailure::InvalidDocument},
        {RemoteErrorKind::Conflict, SyncFailure::Unsupported},
        {RemoteErrorKind::NotFound, SyncFailure::Unsupported},
        {RemoteErrorKind::BadResponse, SyncFailure::Unsupported},
        {RemoteErrorKind::LocalFailure, SyncFailure::Unsupported},
    };
    for (const auto& c : cases) EXPECT_EQ(failure_for(c.kind), c.failure) << yat::sync::kind_name(c.kind);
    EXPECT_EQ(failure_message_key(SyncFailure::InvalidDocument), "sync_invalid");
    EXPECT_EQ(failure_message_key(SyncFailure::MissingCredentials), "sync_credentials");
    EXPECT_EQ(failure_message_key(static_cast<SyncFailure>(7)), "storage_failed");
}

}  // namespace
}  // namespace tavrin
