// The sync store against servers that ignore preconditions (nginx, rclone), as
// CTest's fixtures start them: what the store does without them still works.

#include <map>

#include "store_test_support.hpp"
#include "yat/testing/test_servers.hpp"

namespace {

using namespace yat::sync_webdav;
using namespace yat::sync_webdav::testing;
using yat::sync::RemotePath;
using yat::webdav::testing::StringSink;

// The store on the fixture's URL named `url_name`, as its DAV user.
WebDavStore store_at(const yat::testing::ServerEnv& server, const std::string& url_name) {
    auto endpoint = yat::webdav::parse_endpoint(server.at(url_name), false);
    // A store cannot be built without an endpoint, so this throws, with the URL in the message,
    // instead of recording a failure and going on.
    if (!endpoint) throw std::runtime_error("no endpoint " + server.at(url_name));
    return WebDavStore(yat::webdav::WebDavClient::create(
        std::move(*endpoint),
        yat::webdav::Credentials::basic(server.at("DAV_USER"), yat::SecretText(server.at("DAV_PASSWORD")))));
}

// The parameter is the fixture's name. It selects both the server to look up and the variable that
// holds its URL.
class PlainServerStoreTest : public yat::reactive::testing::LoopTest,
                             public ::testing::WithParamInterface<const char*> {};

// Uses only operations that need no entity tag or precondition from the server: plain writes and
// reads, listings, a download and a delete.
TEST_P(PlainServerStoreTest, CollectionsDocumentsAndListings) {
    const std::string fixture = GetParam();
    const auto server_or_none = yat::testing::fixture_server(fixture);
    // GTEST_SKIP returns from the function it stands in, so it has to come here in the test body,
    // before run() is entered.
    if (!server_or_none) GTEST_SKIP() << "the servers run under ctest";
    const auto& server = *server_or_none;
    // Declared before run() so that the variable stays set until the last request has finished.
    yat::testing::EnvGuard ca("SSL_CERT_FILE", server.at("SSL_CERT_FILE"));
    // Anything but nginx gets the rclone URL, so a further server in the suite below needs a
    // branch of its own here.
    std::string url_name = fixture == "nginx" ? "NGINX_URL" : "RCLONE_URL";
    const std::string c = yat::testing::own_name("store");
    run([&](ManualLoop& loop) {
        WebDavStore dav = store_at(server, url_name);
        const RemotePath path{c, "b"};
        ASSERT_EQ(outcome_of(run_to_end(loop, dav.ensure_collection(path))), "ok");
        // The collections exist by now, and the call must still end "ok".
        ASSERT_EQ(outcome_of(run_to_end(loop, dav.ensure_collection(path))), "ok");
        // The name holds an e with an acute accent as two UTF-8 bytes. It has to survive encoding
        // into the URL and decoding from the listing, since the next check expects the same bytes
        // back.
        ASSERT_EQ(outcome_of(run_to_end(loop, dav.put(path, "n\xc3\xa9.json", "{}"))), "ok");
        // The exact match also shows that the collection does not list itself.
        EXPECT_EQ(run_to_end(loop, dav.list_names(path)).value(), (std::vector<std::string>{"n\xc3\xa9.json"}));
        EXPECT_EQ(run_to_end(loop, dav.get(path, "n\xc3\xa9.json")).value(), "{}");
        StringSink sink;
        EXPECT_TRUE(run_to_end(loop, dav.download_to(path, "n\xc3\xa9.json", sink, 10)).value());
        EXPECT_EQ(sink.data, "{}");
        EXPECT_TRUE(run_to_end(loop, dav.delete_document(path, "n\xc3\xa9.json")).value());
        EXPECT_EQ(run_to_end(loop, dav.get(path, "n\xc3\xa9.json")).value(), std::nullopt);
        // An emptied collection lists as no names, not as an error.
        EXPECT_TRUE(run_to_end(loop, dav.list_names(path)).value().empty());
    });
}

INSTANTIATE_TEST_SUITE_P(Servers, PlainServerStoreTest, ::testing::Values("nginx", "rclone"));

// A whole tree in one listing where the server allows it (our Apache is set to,
// rclone does by itself), none where it refuses (nginx); a collection made below
// a known parent says whether this call made it.
class TreeListingTest : public yat::reactive::testing::LoopTest, public ::testing::WithParamInterface<const char*> {};

// list_tree has three outcomes: an error, no tree because the server refuses, or the entries. The
// fixture's name decides which of the last two is expected.
TEST_P(TreeListingTest, WholeTreeOrNoneAndCollectionsMadeOnce) {
    const std::string fixture = GetParam();
    const auto server_or_none = yat::testing::fixture_server(fixture);
    if (!server_or_none) GTEST_SKIP() << "the servers run under ctest";
    const auto& server = *server_or_none;
    yat::testing::EnvGuard ca("SSL_CERT_FILE", server.at("SSL_CERT_FILE"));
    // Here the DAV_URL of Apache is the fallback for names that are neither nginx nor rclone.
    const std::string url_name = fixture == "nginx" ? "NGINX_URL" : fixture == "rclone" ? "RCLONE_URL" : "DAV_URL";
    const std::string c = yat::testing::own_name("tree");
    run([&](ManualLoop& loop) {
        WebDavStore dav = store_at(server, url_name);
        const RemotePath top{c};
        const RemotePath bucket{c, "a"};
        EXPECT_EQ(run_to_end(loop, dav.create_collection(top)).value(), true);
        // rclone answers a MKCOL of a collection that exists as if it made it.
        EXPECT_EQ(run_to_end(loop, dav.create_collection(top)).value(), fixture == "rclone");
        // The order matters: WebDAV refuses a MKCOL whose parent does not exist, so the top
        // collection is made first.
        EXPECT_EQ(run_to_end(loop, dav.create_collection(bucket)).value(), true);
        ASSERT_EQ(outcome_of(run_to_end(loop, dav.put(bucket, "x.json", "{}"))), "ok");
        auto tree = run_to_end(loop, dav.list_tree(top));
        // This checks only that no error came back. Whether there is a tree inside is a separate
        // question, asked below.
        ASSERT_TRUE(tree);
        if (fixture == "nginx") {
            EXPECT_EQ(*tree, std::nullopt) << "nginx refuses Depth: infinity";
            // Leaves the lambda only; with no tree there is nothing more to compare for nginx.
            return;
        }
        ASSERT_TRUE(*tree);
        std::map<std::string, std::optional<std::string>> entries;
        // Entry names are paths relative to the listed collection, so the document in bucket "a"
        // appears as "a/x.json".
        for (const auto& entry : **tree) entries[entry.name] = entry.tag;
        // The bucket and its document, and no entry for the top collection itself.
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_TRUE(entries.contains("a/"));
        ASSERT_TRUE(entries.contains("a/x.json"));
        auto fetched = run_to_end(loop, dav.get_tagged(bucket, "x.json"));
        // The first test rules out an error, the second an absent document; only then may the tag
        // be read.
        ASSERT_TRUE(fetched && *fetched);
        EXPECT_EQ(entries["a/x.json"], (*fetched)->tag) << "the listing's tag is the one a fetch reports";
    });
}

INSTANTIATE_TEST_SUITE_P(Servers, TreeListingTest, ::testing::Values("apache", "nginx", "rclone"));

}  // namespace
