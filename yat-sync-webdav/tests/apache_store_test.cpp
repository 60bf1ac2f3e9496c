// The sync store and its verified uploads against Apache's mod_dav_fs, as CTest's
// fixture starts it; its access log shows what went on the wire.

#include <fstream>

#include "store_test_support.hpp"
#include "yat/testing/test_servers.hpp"
#include "yat/web/codecs.hpp"

namespace {

using namespace yat::sync_webdav;
using namespace yat::sync_webdav::testing;
using yat::sync::RemotePath;
using yat::sync::UploadOutcome;
using yat::webdav::testing::StringSink;

using Lines = std::vector<std::string>;

// The CA variable, the store and the collection name are what the tests below need before their
// first request. The tests run against a live server and share nothing else, so each keeps to a
// collection named after itself.
class ApacheStoreTest : public yat::reactive::testing::LoopTest {
public:
    // Empty until store() fills it. Being a member, it keeps the variable set while the test's
    // requests run; a guard local to store() would end before the first of them.
    std::optional<yat::testing::EnvGuard> ca;

    WebDavStore store(const yat::testing::ServerEnv& server) {
        ca.emplace("SSL_CERT_FILE", server.at("SSL_CERT_FILE"));
        auto endpoint = yat::webdav::parse_endpoint(server.at("DAV_URL"), false);
        EXPECT_TRUE(endpoint);
        return WebDavStore(yat::webdav::WebDavClient::create(
            std::move(*endpoint),
            yat::webdav::Credentials::basic(server.at("DAV_USER"), yat::SecretText(server.at("DAV_PASSWORD")))));
    }
    // A collection name of this test alone: tests share the server and run at once.
    static std::string own_collection() {
        // gtest gives the current test only while one is running, so own_collection() has to be
        // called from a test body, not from a static initialiser.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return yat::testing::own_name(info->name());
    }
};

// Follows one document through create, stale write, update, conditional read and delete. Each step
// relies on the state and the tag left by the one before, so the order matters.
TEST_F(ApacheStoreTest, CollectionsListingsAndConditionalWrites) {
    YAT_FIXTURE_SERVER_OR_SKIP(server, "apache");
    const std::string a = own_collection();
    const std::string log = yat::testing::apache_access_log(server);
    run([&](ManualLoop& loop) {
        auto dav = store(server);
        // Both calls must end "ok": the first makes the two collections, the second finds them
        // there.
        ASSERT_EQ(outcome_of(run_to_end(loop, dav.ensure_collection(RemotePath{a, "b"}))), "ok");
        ASSERT_EQ(outcome_of(run_to_end(loop, dav.ensure_collection(RemotePath{a, "b"}))), "ok");
        // Two lines come from the first call, a 201 for each segment. Four come from the second,
        // where a 405 for each segment is followed by a PROPFIND that confirms a collection is
        // there.
        EXPECT_EQ(yat::testing::apache_requests(log, "/dav/" + a + "/", 6),
                  (Lines{"MKCOL /dav/" + a + "/ 201", "MKCOL /dav/" + a + "/b/ 201", "MKCOL /dav/" + a + "/ 405",
                         "PROPFIND /dav/" + a + "/ 207", "MKCOL /dav/" + a + "/b/ 405",
                         "PROPFIND /dav/" + a + "/b/ 207"}));

        const RemotePath path{a, "b"};
        // With no expected tag the write may only create, so the second one returns false and
        // "two" is not stored; the read below still finds "one".
        EXPECT_TRUE(run_to_end(loop, dav.put_if_match(path, "x y.json", std::nullopt, "one")).value());
        EXPECT_FALSE(run_to_end(loop, dav.put_if_match(path, "x y.json", std::nullopt, "two")).value());
        ASSERT_TRUE(run_to_end(loop, dav.ensure_collection(RemotePath{a, "b", "sub"})));
        // The listing's tag is the one a read gives for the same version.
        const auto listed = run_to_end(loop, dav.list(path)).value();
        const auto tagged = run_to_end(loop, dav.get_tagged(path, "x y.json")).value();
        ASSERT_TRUE(tagged);
        EXPECT_EQ(tagged->body, "one");
        std::map<std::string, std::optional<std::string>> by_name;
        for (const auto& entry : listed) by_name.emplace(entry.name, entry.tag);
        // The tag of sub/ is taken from the listing itself, so this does not settle whether Apache
        // tags collections. The document's tag must equal the one from get_tagged.
        EXPECT_EQ(by_name, (std::map<std::string, std::optional<std::string>>{{"sub/", by_name["sub/"]},
                                                                              {"x y.json", tagged->tag}}));

        // The first write replaces the version the tag names. The same tag is then out of date, so
        // the second returns false and "three" is dropped.
        EXPECT_TRUE(run_to_end(loop, dav.put_if_match(path, "x y.json", tagged->tag, "two")).value());
        EXPECT_FALSE(run_to_end(loop, dav.put_if_match(path, "x y.json", tagged->tag, "three")).value());
        // The known tag belongs to "one", so the new body comes back with its own tag. Sending
        // that tag next gives NotModified.
        const auto fetched = run_to_end(loop, dav.get_if_changed(path, "x y.json", tagged->tag)).value();
        EXPECT_EQ(fetched.kind, yat::sync::FetchOutcome::Kind::Fetched);
        EXPECT_EQ(fetched.body, "two");
        ASSERT_TRUE(fetched.tag);
        EXPECT_EQ(run_to_end(loop, dav.get_if_changed(path, "x y.json", fetched.tag)).value().kind,
                  yat::sync::FetchOutcome::Kind::NotModified);
        // Deleting reports whether a document was there: true, then false. A read after that is an
        // empty result and not an error.
        EXPECT_TRUE(run_to_end(loop, dav.delete_document(path, "x y.json")).value());
        EXPECT_FALSE(run_to_end(loop, dav.delete_document(path, "x y.json")).value());
        EXPECT_EQ(run_to_end(loop, dav.get(path, "x y.json")).value(), std::nullopt);
    });
}

TEST_F(ApacheStoreTest, VerifiedUploadsAndDownloads) {
    YAT_FIXTURE_SERVER_OR_SKIP(server, "apache");
    const std::string a = own_collection();
    yat::testing::TempDir local("yat-apache-transfers");
    const std::string content(300000, 'u');
    const std::string file = local.str() + "/file";
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before the upload reads it.
    std::ofstream(file, std::ios::binary) << content;
    run([&](ManualLoop& loop) {
        auto dav = store(server);
        ASSERT_TRUE(run_to_end(loop, dav.ensure_collection(RemotePath{a})));
        // The last argument is the size limit. It equals the file's 300000 bytes here, and in the
        // download below, so both also show that the limit is inclusive.
        const auto stored = run_to_end(loop, dav.upload_file(RemotePath{a}, "file", file, content.size()));
        ASSERT_EQ(outcome_of(stored), "ok");
        // The value tells whether the name was already taken; false means this call stored the
        // document.
        EXPECT_FALSE(*stored);
        // A second upload onto the name leaves the first copy as it was.
        const std::string other = local.str() + "/other";
        std::ofstream(other, std::ios::binary) << "other";
        EXPECT_TRUE(run_to_end(loop, dav.upload_file(RemotePath{a}, "file", other, content.size())).value());
        StringSink sink;
        EXPECT_TRUE(run_to_end(loop, dav.download_to(RemotePath{a}, "file", sink, content.size())).value());
        EXPECT_EQ(sink.data, content);
    });
}

}  // namespace
