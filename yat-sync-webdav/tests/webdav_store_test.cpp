// The sync store against the scripted server: the requests each operation sends,
// and the answers real servers rarely give (weak or missing tags, a 304 naming
// another tag, odd listings) turned into results or the right error kind.
#include "store_test_support.hpp"

namespace {

using namespace yat::sync_webdav::testing;
using yat::sync::CreateOutcome;
using yat::sync::FetchOutcome;
using yat::sync::RemoteEntry;
using yat::sync::RemotePath;
using yat::webdav::testing::Answer;

using Lines = std::vector<std::string>;

// Wraps the given response elements in a multistatus answer, for listings that a well-behaved
// server would not send.
Answer dav207(std::string resources) {
    return {207, {{"Content-Type", "application/xml; charset=utf-8"}},
            "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">" + resources + "</D:multistatus>"};
}

// The href goes in as given, so the caller writes it percent-encoded. The collection flag sets
// only the resource type, which lets a test contradict the trailing slash of the href; extra adds
// further properties such as a tag.
std::string response(const std::string& href, bool collection, const std::string& extra = "") {
    return "<D:response><D:href>" + href + "</D:href><D:propstat><D:prop><D:resourcetype>" +
           (collection ? "<D:collection/>" : "") + "</D:resourcetype>" + extra +
           "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>";
}

YAT_LOOP_TEST(ScriptedStoreTest, EnsureCollectionCreatesParentsFirstAndAcceptsWhatExists) {
    auto store = self.store();
    self.server->dav();
    EXPECT_EQ(outcome_of(run_to_end(loop, store.ensure_collection(RemotePath{"a", "b c"}))), "ok");
    // One MKCOL for each segment, the parent first, with the space in "b c" sent as %20.
    EXPECT_EQ(self.lines(), (Lines{"MKCOL /dav/a/", "MKCOL /dav/a/b%20c/"}));
    // Existing collections: 405 and one depth-0 look at each.
    EXPECT_EQ(outcome_of(run_to_end(loop, store.ensure_collection(RemotePath{"a", "b c"}))), "ok");
    // A 405 alone does not say what is in the way, so a PROPFIND has to confirm a collection
    // before the next segment is tried.
    EXPECT_EQ(self.lines(), (Lines{"MKCOL /dav/a/", "PROPFIND /dav/a/", "MKCOL /dav/a/b%20c/", "PROPFIND /dav/a/b%20c/"}));
    // The empty path is the base collection: nothing to do.
    EXPECT_EQ(outcome_of(run_to_end(loop, store.ensure_collection(RemotePath{}))), "ok");
    EXPECT_TRUE(self.lines().empty());
    // A bad segment fails before any request.
    EXPECT_EQ(outcome_of(run_to_end(loop, store.ensure_collection(RemotePath{"a", ".."}))), "Invalid");
    // Not even "a" was requested, so the whole path is checked before its first segment is made.
    EXPECT_TRUE(self.lines().empty());
}

YAT_LOOP_TEST(ScriptedStoreTest, EnsureCollectionOverADocumentOrAFailingServer) {
    auto store = self.store();
    // 409 over a plain document: the look finds no collection.
    self.server->script({{409, {}, ""}, dav207(response("/dav/a/", false))});
    // The scripted look returns /dav/a/ without the collection type, so the path cannot be used as
    // a parent and the call ends in Conflict.
    EXPECT_EQ(outcome_of(run_to_end(loop, store.ensure_collection(RemotePath{"a"}))), "Conflict");
    EXPECT_EQ(self.lines(), (Lines{"MKCOL /dav/a/", "PROPFIND /dav/a/"}));
    // 500 is the server's failure: no look.
    self.server->dav(R"({"mkcol_status": 500})");
    EXPECT_EQ(outcome_of(run_to_end(loop, store.ensure_collection(RemotePath{"a", "b"}))), "Unavailable");
    // The failure at "a" ends the call; "b" is never tried.
    EXPECT_EQ(self.lines(), (Lines{"MKCOL /dav/a/"}));
    // A 403 whose look fails keeps the look's error.
    self.server->script({{403, {}, ""}, {401, {}, ""}});
    // The look answers 401, and that is what the caller sees, not Forbidden from the 403 before
    // it.
    EXPECT_EQ(outcome_of(run_to_end(loop, store.ensure_collection(RemotePath{"a"}))), "Unauthorized");
}

YAT_LOOP_TEST(ScriptedStoreTest, ListingsNameMembersWithStrongTagsOnly) {
    auto store = self.store();
    // The collection's own entry, which a listing has to contain and which is left out of the
    // names.
    const std::string own = response("/dav/c/", true);
    self.server->script({dav207(own + response("/dav/c/a%20b.json", false, "<D:getetag>\"s1\"</D:getetag>") +
                                response("/dav/c/weak", false, "<D:getetag>W/\"w\"</D:getetag>") +
                                response("/dav/c/bad", false, "<D:getetag>no-quotes</D:getetag>") +
                                response("/dav/c/sub/", true) + response("/dav/c/caf%C3%A9", false))});
    const auto listed = run_to_end(loop, store.list(RemotePath{"c"}));
    ASSERT_EQ(outcome_of(listed), "ok");
    // Names come back decoded and in the order of the answer, with a slash after a collection. A
    // weak or malformed tag becomes no tag, and the member is still listed.
    EXPECT_EQ(*listed, (std::vector<RemoteEntry>{{"a b.json", "\"s1\""},
                                                  {"weak", std::nullopt},
                                                  {"bad", std::nullopt},
                                                  {"sub/", std::nullopt},
                                                  {"caf\xc3\xa9", std::nullopt}}));
    self.server->script({dav207(own + response("/dav/c/x", false))});
    EXPECT_EQ(run_to_end(loop, store.list_names(RemotePath{"c"})).value(), (std::vector<std::string>{"x"}));

    struct Case {
        const char* name;
        std::string resources;
        // The expected text of outcome_of().
        const char* kind;
    };
    // Conflict covers answers that do not describe the collection as a whole: its own entry is
    // missing or wrong, or a member has failed. Invalid covers members whose href cannot become a
    // name inside the collection.
    const Case cases[] = {
        {"no own response", response("/dav/c/x", false), "Conflict"},
        {"own response not a collection", response("/dav/c/", false), "Conflict"},
        {"own href without its slash", response("/dav/c", true), "Conflict"},
        {"a member with status 404",
         own + "<D:response><D:href>/dav/c/gone</D:href><D:status>HTTP/1.1 404 Not Found</D:status></D:response>",
         "Conflict"},
        {"a member outside the collection", own + response("/dav/elsewhere", false), "Invalid"},
        {"a name that is not UTF-8", own + response("/dav/c/%FF", false), "Invalid"},
    };
    for (const auto& c : cases) {
        self.server->script({dav207(c.resources)});
        EXPECT_EQ(outcome_of(run_to_end(loop, store.list(RemotePath{"c"}))), c.kind) << c.name;
    }
    // The DAV mode's member fault, with a real listing around it.
    self.server->dav(R"({"member_status": 404})");
    EXPECT_EQ(outcome_of(run_to_end(loop, store.list(RemotePath{}))), "Conflict");
}

// Expected refusals, such as a missing document or a tag that no longer matches, come back as
// values. Only answers the caller did not ask about become errors.
YAT_LOOP_TEST(ScriptedStoreTest, ReadsAndWritesTurnExpectedAnswersIntoResults) {
    auto store = self.store();
    self.server->dav();
    EXPECT_EQ(run_to_end(loop, store.get(RemotePath{}, "d")).value(), std::nullopt);
    EXPECT_EQ(run_to_end(loop, store.put_if_absent(RemotePath{}, "d", "one")).value(), CreateOutcome::Created);
    // The existing document is reported as an outcome, and the read below shows that "two" did not
    // replace "one".
    EXPECT_EQ(run_to_end(loop, store.put_if_absent(RemotePath{}, "d", "two")).value(), CreateOutcome::AlreadyExists);
    EXPECT_EQ(run_to_end(loop, store.get(RemotePath{}, "d")).value(), "one");

    const auto tagged = run_to_end(loop, store.get_tagged(RemotePath{}, "d"));
    ASSERT_EQ(outcome_of(tagged), "ok");
    ASSERT_TRUE(tagged->has_value());
    // A copy of the tag of "one", used for two writes below: the first matches, and by the second
    // the document has changed.
    const std::string tag = (*tagged)->tag;
    EXPECT_EQ((*tagged)->body, "one");
    // Without an expected tag the write only creates: false over a document.
    EXPECT_FALSE(run_to_end(loop, store.put_if_match(RemotePath{}, "d", std::nullopt, "x")).value());
    EXPECT_TRUE(run_to_end(loop, store.put_if_match(RemotePath{}, "d", tag, "three")).value());
    EXPECT_FALSE(run_to_end(loop, store.put_if_match(RemotePath{}, "d", tag, "four")).value());
    // Empties the record, so the check below sees only what the two refused writes sent.
    self.server->requests();
    // If-Match compares strongly, so a weak tag could never match, and "bare" lacks the quotes of
    // an entity tag. Both are refused without a request.
    EXPECT_EQ(outcome_of(run_to_end(loop, store.put_if_match(RemotePath{}, "d", std::string("W/\"w\""), "x"))), "Invalid");
    EXPECT_EQ(outcome_of(run_to_end(loop, store.put_if_match(RemotePath{}, "d", std::string("bare"), "x"))), "Invalid");
    EXPECT_TRUE(self.lines().empty());

    // A plain put has no condition and replaces whatever is there.
    EXPECT_EQ(outcome_of(run_to_end(loop, store.put(RemotePath{}, "d", "five"))), "ok");
    EXPECT_EQ(self.server->files().at("d"), "five");
    EXPECT_TRUE(run_to_end(loop, store.delete_document(RemotePath{}, "d")).value());
    EXPECT_FALSE(run_to_end(loop, store.delete_document(RemotePath{}, "d")).value());
    EXPECT_EQ(run_to_end(loop, store.get_tagged(RemotePath{}, "d")).value(), std::nullopt);
    // A write into a missing collection is the server's 409, an error.
    EXPECT_EQ(outcome_of(run_to_end(loop, store.put(RemotePath{"none"}, "d", "x"))), "BadResponse");
    // A partial delete (207) is an error too.
    self.server->script({dav207(response("/dav/d", false))});
    // A 207 to a DELETE means that part of it may have failed, so it cannot count as deleted.
    EXPECT_EQ(outcome_of(run_to_end(loop, store.delete_document(RemotePath{}, "d"))), "BadResponse");
}

YAT_LOOP_TEST(ScriptedStoreTest, TaggedReadsRefuseWeakOrMissingTags) {
    auto store = self.store();
    self.server->dav();
    // Stored before any fault is set, so that the reads below find a real document.
    ASSERT_TRUE(run_to_end(loop, store.put(RemotePath{}, "d", "one")));
    for (const char* faults : {R"({"etag": "weak"})", R"({"etag": "none"})"}) {
        self.server->dav(faults);
        // The caller of get_tagged wants a tag for a later conditional write. Without a strong one
        // the read is an error, even though the body arrived.
        EXPECT_EQ(outcome_of(run_to_end(loop, store.get_tagged(RemotePath{}, "d"))), "BadResponse") << faults;
        // A plain fetch still works, without a tag.
        const auto fetched = run_to_end(loop, store.get_if_changed(RemotePath{}, "d", std::nullopt));
        ASSERT_EQ(outcome_of(fetched), "ok");
        EXPECT_EQ(fetched->kind, FetchOutcome::Kind::Fetched);
        // With the weak tag too, the result carries none, so it cannot be sent later as a known
        // version.
        EXPECT_EQ(fetched->tag, std::nullopt) << faults;
    }
}

YAT_LOOP_TEST(ScriptedStoreTest, ConditionalFetchTrustsOnlyA304ThatNamesTheSentTag) {
    auto store = self.store();
    self.server->dav();
    ASSERT_TRUE(run_to_end(loop, store.put(RemotePath{}, "d", "one")));
    const std::string tag = run_to_end(loop, store.get_tagged(RemotePath{}, "d")).value()->tag;
    self.server->requests();

    // value() takes success for granted, so the reads below that must fail call the store
    // directly.
    auto fetch = [&](std::optional<std::string> known) {
        return run_to_end(loop, store.get_if_changed(RemotePath{}, "d", std::move(known))).value();
    };
    EXPECT_EQ(fetch(tag).kind, FetchOutcome::Kind::NotModified);
    auto seen = self.server->requests();
    ASSERT_EQ(seen.size(), 1u);
    // The tag goes out exactly as it was received, quotes included.
    EXPECT_EQ(seen[0].header("If-None-Match"), tag);

    // A weak known tag cannot be compared: no condition at all.
    const auto unconditional = fetch("W/" + tag);
    EXPECT_EQ(unconditional.kind, FetchOutcome::Kind::Fetched);
    // The strong tag from the server comes back, not the weak one passed in.
    EXPECT_EQ(unconditional.tag, tag);
    seen = self.server->requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].header("If-None-Match"));

    // A 304 naming another tag, or none: fetched again, unconditionally.
    for (const char* faults : {R"({"not_modified_etag": "other"})", R"({"not_modified_etag": "none"})"}) {
        self.server->dav(faults);
        const auto again = fetch(tag);
        EXPECT_EQ(again.kind, FetchOutcome::Kind::Fetched) << faults;
        EXPECT_EQ(again.body, "one");
        EXPECT_EQ(again.tag, tag);
        seen = self.server->requests();
        // The first request carries the condition. Its 304 does not prove that the known version
        // is current, so a second request without a condition gets the document itself.
        ASSERT_EQ(seen.size(), 2u) << faults;
        EXPECT_EQ(seen[0].header("If-None-Match"), tag);
        EXPECT_FALSE(seen[1].header("If-None-Match"));
    }
    // The second read gone: its 404 is an error, not Absent.
    self.server->script({{304, {}, ""}, {404, {}, ""}});
    // The server has just answered 304, so the document should exist; a 404 now contradicts that
    // and is passed on as an error.
    EXPECT_EQ(outcome_of(run_to_end(loop, store.get_if_changed(RemotePath{}, "d", tag))), "NotFound");
    // The first read's 404 is Absent; a 304 to an unconditional read is a bad answer.
    self.server->script({{404, {}, ""}, {304, {}, ""}});
    // The two scripted answers serve two separate calls: this one takes the 404, and the
    // unconditional read below takes the 304.
    EXPECT_EQ(fetch(tag).kind, FetchOutcome::Kind::Absent);
    EXPECT_EQ(outcome_of(run_to_end(loop, store.get_if_changed(RemotePath{}, "d", std::nullopt))), "BadResponse");
}

}  // namespace
