// The client against a WebDAV server that ignores preconditions (nginx, rclone),
// as CTest's fixture named by YAT_WEBDAV_FIXTURE starts it: the requests the
// sync store relies on, listings confined to the endpoint, and the probe.
#include <gtest/gtest.h>

#include <filesystem>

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

// One suite name per server ("NginxRoundTrip", ...), expanded before gtest
// pastes it into its names.
class YAT_WEBDAV_SUITE : public yat::reactive::testing::LoopTest {};
#define YAT_WEBDAV_SERVER_TEST(suite, name) TEST_F(suite, name)

YAT_WEBDAV_SERVER_TEST(YAT_WEBDAV_SUITE, RequestsListingsAndProbe) {
    YAT_FIXTURE_SERVER_OR_SKIP(server, YAT_WEBDAV_FIXTURE);
    // The guard is declared outside run, so the variable is set before the client exists and stays
    // set until every request of the test is done.
    yat::testing::EnvGuard ca("SSL_CERT_FILE", server.at("SSL_CERT_FILE"));
    // The trailing slash makes this a collection path, so members are formed by plain appending,
    // as in c + "file.bin".
    const std::string c = yat::testing::own_name("roundtrip") + "/";
    yat::testing::TempDir folder("yat-webdav-roundtrip");
    const std::string content(200000, 'r');
    const auto file = folder.write("file.bin", content);
    // ASSERT macros return from the enclosing function, here the lambda, so a failed step skips
    // all later ones. That suits a chain in which each step uses what the one before it left on
    // the server.
    run([&](yat::reactive::testing::ManualLoop& loop) {
        auto endpoint = parse_endpoint(server.at(YAT_WEBDAV_URL_NAME), false);
        ASSERT_TRUE(endpoint);
        auto dav = WebDavClient::create(std::move(*endpoint), Credentials::basic(server.at("DAV_USER"),
                                                                                 yat::SecretText(server.at("DAV_PASSWORD"))));
        ASSERT_EQ(error_of(run_to_end(loop, dav->probe())), "ok");
        ASSERT_EQ(error_of(run_to_end(loop, dav->mkcol(c))), "ok");
        // The name is passed already percent-encoded (C3 A9 is the UTF-8 form of an accented e),
        // and the listing further down expects exactly this spelling back.
        ASSERT_EQ(error_of(run_to_end(loop, dav->put(c + "n%C3%A9.json", {'{', '}'}, {}))), "ok");
        const auto got = run_to_end(loop, dav->get(c + "n%C3%A9.json"));
        ASSERT_EQ(error_of(got), "ok");
        EXPECT_EQ(std::string(got->body.begin(), got->body.end()), "{}");

        std::vector<std::uint64_t> progress;
        ASSERT_EQ(error_of(run_to_end(loop, dav->put_file(c + "tmp.bin", file.string(), content.size(),
                                                          [&](std::uint64_t n) { progress.push_back(n); }))),
                  "ok");
        ASSERT_FALSE(progress.empty());
        // How many times progress is reported is left open; only the last value is fixed, and it
        // must be the full 200000.
        EXPECT_EQ(progress.back(), content.size());
        ASSERT_EQ(error_of(run_to_end(loop, dav->move_to(c + "tmp.bin", c + "file.bin", false))), "ok");
        StringSink sink;
        // The limit equals the file's size, so this also shows that a body of exactly the limit is
        // accepted.
        ASSERT_EQ(error_of(run_to_end(loop, dav->download(c + "file.bin", sink, content.size()))), "ok");
        EXPECT_EQ(sink.data, content);

        const auto listing = run_to_end(loop, dav->propfind(c, 1));
        ASSERT_EQ(error_of(listing), "ok");
        std::vector<std::string> hrefs;
        for (const Resource& r : listing->resources) hrefs.push_back(r.href);
        // A server may list members in any order, so the names are sorted before comparing. The
        // collection's own URL then comes first, being a prefix of the other two, and "f" sorts
        // before "n".
        std::sort(hrefs.begin(), hrefs.end());
        const std::string url = dav->base_url() + c;
        // Depth 1 returns the collection itself as well as its members, hence three entries. The
        // absence of tmp.bin shows that the move removed its source, and the hrefs are full URLs,
        // not server paths.
        EXPECT_EQ(hrefs, (std::vector<std::string>{url, url + "file.bin", url + "n%C3%A9.json"}));

        EXPECT_EQ(error_of(run_to_end(loop, dav->delete_resource(c + "file.bin", {}))), "ok");
        // A 404 is reported at once as a status error, which proves that the delete took effect.
        EXPECT_EQ(error_of(run_to_end(loop, dav->get(c + "file.bin"))),
                  "Status { status: 404, retry_after: none, outcome: NotSent }");
        // The collection still holds the JSON file, so this delete has to remove a collection that
        // is not empty.
        EXPECT_EQ(error_of(run_to_end(loop, dav->delete_resource(c, {}))), "ok");
    });
}

// These servers ignore preconditions: the connection test refuses them and
// leaves no test collection behind.
YAT_WEBDAV_SERVER_TEST(YAT_WEBDAV_SUITE, VerifyServerRefusesAndCleansUp) {
    YAT_FIXTURE_SERVER_OR_SKIP(server, YAT_WEBDAV_FIXTURE);
    yat::testing::EnvGuard ca("SSL_CERT_FILE", server.at("SSL_CERT_FILE"));
    run([&](yat::reactive::testing::ManualLoop& loop) {
        auto dav = WebDavClient::create(*parse_endpoint(server.at(YAT_WEBDAV_URL_NAME), false),
                                        Credentials::basic(server.at("DAV_USER"), yat::SecretText(server.at("DAV_PASSWORD"))));
        // Any error will do, because the step at which a server gives itself away may differ
        // between servers.
        EXPECT_NE(error_of(run_to_end(loop, dav->verify_server())), "ok");
    });
    // The check reads the server's data directory on disk instead of asking the client, so a
    // leftover shows even if a listing would miss it. Looking at the top level is enough, as the
    // test collection is made directly under the base URL.
    for (const auto& entry : std::filesystem::directory_iterator(server.at("DAV_DATA")))
        EXPECT_FALSE(entry.path().filename().string().starts_with("yat-connection-test-")) << entry.path();
}

}  // namespace
