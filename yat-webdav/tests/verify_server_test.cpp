// The connection test's probe against the scripted server: its ten requests in
// order on a good server, and each way a server can fail it.
#include <gtest/gtest.h>

#include <regex>

#include "dav_test_support.hpp"
#include "yat/part_http_testing/manual_network_clock.hpp"
#include "yat/reactive/testing/loop_test.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/webdav/client.hpp"

namespace {

using namespace yat::webdav;
using namespace yat::webdav::testing;

const yat::testing::TempDir& verify_certificates() {
    // A function-local static is built on first use and lives until the program exits, so all
    // tests share one folder and its path stays the same from test to test.
    static const yat::testing::TempDir folder("yat-webdav-verify-certs");
    return folder;
}

class VerifyServerTest : public yat::reactive::testing::LoopTest {
public:
    std::unique_ptr<ScriptedServer> server = std::make_unique<ScriptedServer>(verify_certificates().str());
    yat::testing::EnvGuard ca{"SSL_CERT_FILE", verify_certificates().str() + "/ca.pem"};
    // Requests to the loopback server must not go through a proxy that the machine's environment
    // may name.
    yat::testing::EnvGuard no_proxy{"NO_PROXY", "127.0.0.1,localhost,::1"};

    std::shared_ptr<WebDavClient> client() {
        WebDavOptions options;
        // With one attempt every failure is final, which makes the request counts below exact. It
        // also matters for the clock: no test keeps a pointer to it, so a retry wait could never
        // be ended.
        options.max_attempts = 1;
        return WebDavClient::create(*parse_endpoint(server->url("/dav/"), false),
                                    Credentials::basic("ana", yat::SecretText("pa55")), options,
                                    {std::make_shared<yat::http::testing::ManualNetworkClock>(), nullptr});
    }
    // "METHOD target" of each request since the last call, the test name as "N".
    std::vector<std::string> lines() {
        // This matches a version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a
        // or b. A test name of any other shape stays unreplaced and fails the comparison with the
        // expected lines.
        static const std::regex name("yat-connection-test-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
        std::vector<std::string> out;
        // The cut at the last space drops the protocol version, so "PUT /dav/<name>/probe
        // HTTP/1.1" becomes "PUT /dav/N/probe".
        for (const auto& r : server->requests())
            out.push_back(std::regex_replace(r.line.substr(0, r.line.rfind(' ')), name, "N"));
        return out;
    }
};

using Lines = std::vector<std::string>;

// The writes come in pairs. The first of each pair should succeed and the second should be
// refused: a create-only write repeated on a file that now exists, then an If-Match write repeated
// with a tag that the first one made stale. The GET after each pair reads the file back.
const Lines all_ten{"PROPFIND /dav/",      "MKCOL /dav/N/",        "PUT /dav/N/probe", "PUT /dav/N/probe",
                    "PROPFIND /dav/N/",    "GET /dav/N/probe",     "PUT /dav/N/probe", "PUT /dav/N/probe",
                    "GET /dav/N/probe",    "DELETE /dav/N/"};

YAT_LOOP_TEST(VerifyServerTest, AGoodServerSeesTenRequestsAndKeepsNothing) {
    self.server->dav();
    EXPECT_EQ(error_of(run_to_end(loop, self.client()->verify_server())), "ok");
    const auto seen = self.server->requests();
    ASSERT_EQ(seen.size(), 10u);
    EXPECT_EQ(seen[2].header("If-None-Match"), "*");
    EXPECT_EQ(seen[2].body.size(), 56u);
    // The second write carries a different body from the first.
    EXPECT_EQ(seen[3].body, std::string(1, '\0'));
    EXPECT_EQ(seen[4].header("Depth"), "1");
    EXPECT_TRUE(seen[6].header("If-Match"));
    // Both writes send the same tag on purpose, since only a server that checks it will refuse the
    // second.
    EXPECT_EQ(seen[6].header("If-Match"), seen[7].header("If-Match"));
    // Without a Depth header, a DELETE on a collection covers everything in it.
    EXPECT_FALSE(seen[9].header("Depth"));
    EXPECT_TRUE(self.server->files().empty());
    // A fresh name each run.
    ASSERT_EQ(error_of(run_to_end(loop, self.client()->verify_server())), "ok");
    // Index 1 is the MKCOL of the second run, because requests() returns only what arrived since
    // it was last called.
    EXPECT_NE(self.server->requests()[1].line, seen[1].line);
    self.server->dav();
    ASSERT_EQ(error_of(run_to_end(loop, self.client()->verify_server())), "ok");
    EXPECT_EQ(self.lines(), all_ten);
}

YAT_LOOP_TEST(VerifyServerTest, ServersWithoutStrongTagsFailAndAreCleanedUp) {
    for (const char* faults : {R"({"etag": "weak"})", R"({"etag": "none"})"}) {
        self.server->dav(faults);
        EXPECT_EQ(error_of(run_to_end(loop, self.client()->verify_server())), "Protocol") << faults;
        // The test goes through the first six requests, then skips the If-Match pair and its GET,
        // as those need a strong tag. The DELETE is still sent, so no files remain.
        EXPECT_EQ(self.lines(), (Lines{all_ten[0], all_ten[1], all_ten[2], all_ten[3], all_ten[4], all_ten[5],
                                       "DELETE /dav/N/"}))
            << faults;
        EXPECT_TRUE(self.server->files().empty());
    }
}

// Builds the smallest listing used here: one collection with the given href and status 200, as a
// server would answer the opening PROPFIND.
std::string own(const std::string& href) {
    return "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>" + href +
           "</D:href><D:propstat><D:prop><D:resourcetype><D:collection/></D:resourcetype></D:prop>"
           "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response></D:multistatus>";
}

YAT_LOOP_TEST(VerifyServerTest, EachFailingStepEndsTheTest) {
    const Answer ok207{207, {}, own("/dav/")};
    struct Case {
        const char* name;
        // Answers are handed out in order, one per request.
        std::vector<Answer> answers;
        std::string error;
        // The count includes the clean-up DELETE, if one is sent.
        std::size_t requests;
    };
    const std::string status401 = "Status { status: 401, retry_after: none, outcome: NotSent }";
    // In "create-only write accepted twice" the answers go to PROPFIND, MKCOL, PUT and PUT; the
    // second 201 is the failure, and the 204 answers the DELETE, making 5. If MKCOL is refused
    // there is nothing to delete, so it stops at 2. In the last case the 403 of the write is
    // reported and not the 500 of the DELETE after it, so a failed clean-up does not hide the
    // first error.
    const Case cases[] = {
        // The collection must be named exactly as the base URL, trailing "/" included.
        {"collection named without its slash", {{207, {}, own("/dav")}}, "Protocol", 1},
        {"wrong credentials", {{401, {}, ""}}, status401, 1},
        {"collection refused", {ok207, {403, {}, ""}},
         "Status { status: 403, retry_after: none, outcome: MayHaveApplied }", 2},
        {"create-only write accepted twice",
         {ok207, {201, {}, ""}, {201, {}, ""}, {201, {}, ""}, {204, {}, ""}}, "Protocol", 5},
        {"probe write refused, then the delete refused too",
         {ok207, {201, {}, ""}, {403, {}, ""}, {500, {}, ""}},
         "Status { status: 403, retry_after: none, outcome: MayHaveApplied }", 4},
    };
    for (const auto& c : cases) {
        self.server->script(c.answers);
        EXPECT_EQ(error_of(run_to_end(loop, self.client()->verify_server())), c.error) << c.name;
        EXPECT_EQ(self.lines().size(), c.requests) << c.name;
    }
}

}  // namespace
