// The client against Apache's mod_dav_fs over HTTPS, as CTest's fixture starts
// it: every request, the preconditions a real server enforces, and the probe.
#include <gtest/gtest.h>
#include <map>

#include "dav_test_support.hpp"
#include "yat/reactive/testing/loop_test.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/test_servers.hpp"
#include "yat/webdav/client.hpp"

namespace {

using namespace yat::webdav;
using yat::webdav::testing::error_of;
using yat::webdav::testing::run_to_end;
using yat::webdav::testing::StringSink;

// The iterator pair copies char by char, and conversion to uint8_t keeps the bit pattern, so a
// byte above 0x7f survives the trip through bytes() and text().
std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }
std::string text(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

class ApacheTest : public yat::reactive::testing::LoopTest {
public:
    // A member rather than a local of client(), so the guard for SSL_CERT_FILE still exists while
    // the test's requests run after client() has returned.
    std::optional<yat::testing::EnvGuard> ca;

    // A client for the fixture's server; none outside CTest.
    std::shared_ptr<WebDavClient> client(const yat::testing::ServerEnv& server) {
        // The variable is set before the client is created. emplace destroys an earlier guard
        // first, so repeated calls hold one guard at a time.
        ca.emplace("SSL_CERT_FILE", server.at("SSL_CERT_FILE"));
        // With false, plain http is refused even for a loopback address, so DAV_URL has to be an
        // https URL.
        auto endpoint = parse_endpoint(server.at("DAV_URL"), false);
        EXPECT_TRUE(endpoint) << server.at("DAV_URL");
        return WebDavClient::create(std::move(*endpoint),
                                    Credentials::basic(server.at("DAV_USER"), yat::SecretText(server.at("DAV_PASSWORD"))));
    }
    // A collection of this test alone: tests share the server and run at once.
    static std::string own_collection() {
        // current_test_info() is null while no test is running, so this may be called only from a
        // running test.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The trailing slash makes the path a collection's, and the tests form member paths by
        // appending to it, as in c + "b.txt".
        return yat::testing::own_name(info->name()) + "/";
    }
};

// The steps depend on their order: each works on the documents, names and entity tags that the
// ones before it left on the server.
TEST_F(ApacheTest, EveryRequestOfTheClient) {
    YAT_FIXTURE_SERVER_OR_SKIP(server, "apache");
    const std::string c = own_collection();
    // A failing ASSERT inside this lambda returns from the lambda alone, which skips the steps
    // that follow, the final DELETE among them.
    run([&](yat::reactive::testing::ManualLoop& loop) {
        auto dav = client(server);
        ASSERT_EQ(error_of(run_to_end(loop, dav->probe())), "ok");
        ASSERT_EQ(error_of(run_to_end(loop, dav->mkcol(c))), "ok");
        // MKCOL on an existing collection is refused with 405. The outcome follows the kind of
        // request and not the reply: refused writes in this test report MayHaveApplied, while a
        // GET that fails reports NotSent.
        EXPECT_EQ(error_of(run_to_end(loop, dav->mkcol(c))),
                  "Status { status: 405, retry_after: none, outcome: MayHaveApplied }");

        // Create only: a second create over the document is refused.
        const auto created = run_to_end(loop, dav->put(c + "a%20b.txt", bytes("one"), {precondition::IfNoneMatchAny{}}));
        ASSERT_EQ(error_of(created), "ok");
        // The GET below must still read "one", which shows that the refused body "two" was not
        // stored.
        EXPECT_EQ(error_of(run_to_end(loop, dav->put(c + "a%20b.txt", bytes("two"), {precondition::IfNoneMatchAny{}}))),
                  "Status { status: 412, retry_after: none, outcome: MayHaveApplied }");

        // GET gives the body and a strong tag; If-None-Match with it gives 304.
        const auto got = run_to_end(loop, dav->get(c + "a%20b.txt"));
        ASSERT_EQ(error_of(got), "ok");
        EXPECT_EQ(text(got->body), "one");
        const auto etag = yat::http::find_header(got->headers, "ETag");
        ASSERT_TRUE(etag);
        const auto tag = EntityTag::parse(*etag);
        ASSERT_TRUE(tag);
        EXPECT_FALSE(tag->is_weak());
        // A 304 counts as success, so error_of gives "ok" and a caller has to look at the status
        // to learn that nothing changed.
        const auto unchanged = run_to_end(loop, dav->get(c + "a%20b.txt", tag->text()));
        ASSERT_EQ(error_of(unchanged), "ok");
        EXPECT_EQ(unchanged->status, 304);

        // If-Match: the current tag writes, a stale one is refused.
        ASSERT_EQ(error_of(run_to_end(loop, dav->put(c + "a%20b.txt", bytes("three"), {precondition::IfMatch{*tag}}))), "ok");
        // tag was read while the body was "one". The PUT of "three" gave the document a new tag,
        // so the same precondition now fails, and the GET after it still finds "three".
        EXPECT_EQ(error_of(run_to_end(loop, dav->put(c + "a%20b.txt", bytes("four"), {precondition::IfMatch{*tag}}))),
                  "Status { status: 412, retry_after: none, outcome: MayHaveApplied }");
        EXPECT_EQ(text(run_to_end(loop, dav->get(c + "a%20b.txt"))->body), "three");

        // Listings: depth 1 names the collection and its members, confined.
        ASSERT_EQ(error_of(run_to_end(loop, dav->mkcol(c + "sub/"))), "ok");
        const auto listing = run_to_end(loop, dav->propfind(c, 1));
        ASSERT_EQ(error_of(listing), "ok");
        // The listing's hrefs are compared as absolute URLs, which works because base_url() ends
        // in a slash and c does not begin with one.
        const std::string collection_url = dav->base_url() + c;
        std::vector<std::string> hrefs;
        for (const Resource& r : listing->resources) hrefs.push_back(r.href);
        // The server may list members in any order. Sorted, the collection comes first, being a
        // prefix of the others, then "a%20b.txt", then "sub/".
        std::sort(hrefs.begin(), hrefs.end());
        EXPECT_EQ(hrefs, (std::vector<std::string>{collection_url, collection_url + "a%20b.txt", collection_url + "sub/"}));
        for (const Resource& r : listing->resources) {
            // The reported type and the trailing slash must agree, for the collection itself as
            // well as for its members.
            EXPECT_EQ(r.is_collection(), r.href.back() == '/') << r.href;
            if (r.href.back() != '/') {
                EXPECT_TRUE(r.etag() && EntityTag::parse(*r.etag())) << r.href;
            }
        }
        // Depth 0 asks about the collection alone, so its two members must be absent.
        const auto own = run_to_end(loop, dav->propfind(c, 0));
        ASSERT_EQ(error_of(own), "ok");
        ASSERT_EQ(own->resources.size(), 1u);
        EXPECT_TRUE(own->resources[0].is_collection());

        // MOVE without overwriting an existing document, then onto a free name.
        ASSERT_EQ(error_of(run_to_end(loop, dav->put(c + "b.txt", bytes("bee"), {}))), "ok");
        // The false forbids overwriting. "a%20b.txt" exists, hence 412, and "b.txt" must stay in
        // place because the next MOVE starts from it.
        EXPECT_EQ(error_of(run_to_end(loop, dav->move_to(c + "b.txt", c + "a%20b.txt", false))),
                  "Status { status: 412, retry_after: none, outcome: MayHaveApplied }");
        EXPECT_EQ(error_of(run_to_end(loop, dav->move_to(c + "b.txt", c + "c.txt", false))), "ok");
        EXPECT_EQ(text(run_to_end(loop, dav->get(c + "c.txt"))->body), "bee");
        EXPECT_EQ(error_of(run_to_end(loop, dav->get(c + "b.txt"))),
                  "Status { status: 404, retry_after: none, outcome: NotSent }");

        // DELETE, then the document is gone.
        EXPECT_EQ(error_of(run_to_end(loop, dav->delete_resource(c + "c.txt", {}))), "ok");
        // A repeated DELETE is reported as an error with its 404 and not passed off as success.
        EXPECT_EQ(error_of(run_to_end(loop, dav->delete_resource(c + "c.txt", {}))),
                  "Status { status: 404, retry_after: none, outcome: MayHaveApplied }");
        // Deleting a collection takes its members along, so "a%20b.txt" and "sub/" need no
        // requests of their own.
        EXPECT_EQ(error_of(run_to_end(loop, dav->delete_resource(c, {}))), "ok");
    });
}

TEST_F(ApacheTest, DownloadsAndFileUploads) {
    YAT_FIXTURE_SERVER_OR_SKIP(server, "apache");
    const std::string c = own_collection();
    run([&](yat::reactive::testing::ManualLoop& loop) {
        auto dav = client(server);
        ASSERT_EQ(error_of(run_to_end(loop, dav->mkcol(c))), "ok");
        ASSERT_EQ(error_of(run_to_end(loop, dav->put(c + "k", std::vector<std::uint8_t>(1000, 'k'), {}))), "ok");
        StringSink whole, over;
        // The limit is inclusive: a body of 1000 bytes passes a limit of 1000 and fails one of
        // 999.
        EXPECT_EQ(error_of(run_to_end(loop, dav->download(c + "k", whole, 1000))), "ok");
        EXPECT_EQ(whole.data, std::string(1000, 'k'));
        EXPECT_EQ(error_of(run_to_end(loop, dav->download(c + "k", over, 999))), "Limit");
        // The refusal comes before the first write: the sink holds nothing, not the 999 bytes that
        // would have fitted.
        EXPECT_TRUE(over.data.empty());
        StringSink none;
        EXPECT_EQ(error_of(run_to_end(loop, dav->download(c + "missing", none, 10))),
                  "Status { status: 404, retry_after: none, outcome: NotSent }");

        yat::testing::TempDir folder("yat-webdav-upload");
        std::string content;
        // This makes 1048576 bytes. As 7 is odd, the low byte of i * 7 takes all 256 values in
        // every run of 256, zero and line ends included, so any text conversion on the way would
        // show.
        for (int i = 0; i < 1 << 20; ++i) content.push_back(static_cast<char>(i * 7));
        const auto file = folder.write("big.bin", content);
        std::vector<std::uint64_t> progress;
        // The callback captures progress by reference, which holds because run_to_end returns
        // after the task has finished.
        const auto put = run_to_end(loop, dav->put_file(c + "big.bin", file.string(), content.size(),
                                                        [&](std::uint64_t n) { progress.push_back(n); }));
        ASSERT_EQ(error_of(put), "ok");
        ASSERT_FALSE(progress.empty());
        // The callback reports running totals, not chunk sizes: they may repeat but not fall, and
        // the last one equals the file's size.
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_EQ(progress.back(), content.size());
        StringSink back;
        EXPECT_EQ(error_of(run_to_end(loop, dav->download(c + "big.bin", back, content.size()))), "ok");
        EXPECT_EQ(back.data, content);
        EXPECT_EQ(error_of(run_to_end(loop, dav->delete_resource(c, {}))), "ok");
    });
}

TEST_F(ApacheTest, WrongCredentialsAndAFileAsEndpoint) {
    YAT_FIXTURE_SERVER_OR_SKIP(server, "apache");
    run([&](yat::reactive::testing::ManualLoop& loop) {
        // This test does not go through client(), so it has to set the certificate variable itself
        // before creating its clients.
        ca.emplace("SSL_CERT_FILE", server.at("SSL_CERT_FILE"));
        auto wrong = WebDavClient::create(*parse_endpoint(server.at("DAV_URL"), false),
                                          Credentials::basic(server.at("DAV_USER"), yat::SecretText("not-it")));
        EXPECT_EQ(error_of(run_to_end(loop, wrong->probe())),
                  "Status { status: 401, retry_after: none, outcome: NotSent }");
        // The site root is no WebDAV collection.
        auto root = WebDavClient::create(*parse_endpoint(server.at("URL") + "/", false), Credentials::none());
        // Just the failure is checked, not its kind, since a server may refuse PROPFIND at its
        // root in more than one way.
        EXPECT_FALSE(run_to_end(loop, root->probe()));
    });
}

// The connection test's ten requests as Apache logged them, grouped by test name:
// other tests may probe the same server at once.
TEST_F(ApacheTest, VerifyServerPassesAndLeavesNothing) {
    YAT_FIXTURE_SERVER_OR_SKIP(server, "apache");
    run([&](yat::reactive::testing::ManualLoop& loop) {
        auto dav = client(server);
        EXPECT_EQ(error_of(run_to_end(loop, dav->verify_server())), "ok");
        auto wrong = WebDavClient::create(*parse_endpoint(server.at("DAV_URL"), false),
                                          Credentials::basic(server.at("DAV_USER"), yat::SecretText("not-it")));
        EXPECT_EQ(error_of(run_to_end(loop, wrong->verify_server())),
                  "Status { status: 401, retry_after: none, outcome: NotSent }");
    });
    // The log is read after run() has returned, when both clients have their answers.
    const auto logged = yat::testing::apache_requests(yat::testing::apache_access_log(server), "yat-connection-test-", 9);
    std::map<std::string, std::vector<std::string>> by_name;
    for (const auto& line : logged) {
        const auto at = line.find("yat-connection-test-");
        // The 56 characters are the prefix's 20 and the 36 after it, which tell one run's
        // collection from another's.
        const std::string name = line.substr(at, 56);
        // With the name replaced by N, a line such as "MKCOL /dav/N/ 201" can be compared with a
        // fixed text, while by_name keeps the runs apart and each run's lines in log order.
        std::string shown = line;
        shown.replace(at, 56, "N");
        by_name[name].push_back(shown);
    }
    // The first 412 answers a second PUT to a document that already exists, the other a PUT that
    // follows the 204 overwrite. The closing DELETE of the collection is what leaves nothing
    // behind.
    const std::vector<std::string> expected{
        "MKCOL /dav/N/ 201",      "PUT /dav/N/probe 201", "PUT /dav/N/probe 412",
        "PROPFIND /dav/N/ 207",   "GET /dav/N/probe 200", "PUT /dav/N/probe 204",
        "PUT /dav/N/probe 412",   "GET /dav/N/probe 200", "DELETE /dav/N/ 204"};
    // One group has to match in full, so a missing, extra or reordered request fails it, while
    // groups from other runs are ignored.
    bool found = false;
    for (const auto& [name, lines] : by_name) found = found || lines == expected;
    EXPECT_TRUE(found);
}

}  // namespace
