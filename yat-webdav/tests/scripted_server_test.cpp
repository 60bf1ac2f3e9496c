// The client against the scripted HTTPS server: what goes on the wire, how each
// reply is judged, and the retries on a clock the test moves by hand.
#include <gtest/gtest.h>

#include <fstream>

#include "dav_test_support.hpp"
#include "yat/part_http_testing/manual_network_clock.hpp"
#include "yat/reactive/testing/loop_test.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/webdav/client.hpp"

namespace {

using namespace yat::webdav;
using namespace yat::webdav::testing;
using yat::Duration;
using yat::http::testing::ManualNetworkClock;
using yat::reactive::testing::ManualLoop;

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Each pair gives an href, absolute or relative and written unescaped, and whether the resource is
// a collection. Each resource gets the tag "e1" and a 200 group; an empty list gives a valid body
// without responses.
std::string multistatus(std::initializer_list<std::pair<std::string, bool>> resources) {
    std::string body = "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">";
    for (const auto& [href, collection] : resources)
        body += "<D:response><D:href>" + href + "</D:href><D:propstat><D:prop><D:resourcetype>" +
                (collection ? "<D:collection/>" : "") +
                "</D:resourcetype><D:getetag>\"e1\"</D:getetag></D:prop><D:status>HTTP/1.1 200 OK</D:status>"
                "</D:propstat></D:response>";
    return body + "</D:multistatus>";
}

Answer dav207(std::string body) { return {207, {{"Content-Type", "application/xml; charset=utf-8"}}, std::move(body)}; }

// One test CA and leaf for the whole process, made by the first server.
const yat::testing::TempDir& certificate_folder() {
    static const yat::testing::TempDir folder("yat-webdav-certs");
    return folder;
}

// Gives each test its own server, clock and environment, while the certificate folder is shared by
// the process. Members are initialised in the order declared, so certificates has to come before
// the server and the CA guard, which both use its path.
class ScriptedTest : public yat::reactive::testing::LoopTest {
public:
    const yat::testing::TempDir& certificates = certificate_folder();
    std::unique_ptr<ScriptedServer> server = std::make_unique<ScriptedServer>(certificates.str());
    yat::testing::EnvGuard ca{"SSL_CERT_FILE", certificates.str() + "/ca.pem"};
    // Keeps a proxy configured on the machine from coming between the client and the loopback
    // server.
    yat::testing::EnvGuard no_proxy{"NO_PROXY", "127.0.0.1,localhost,::1"};
    // Shared because the client holds the clock while the test moves it. Waits between attempts
    // end when the test advances it, not with real time.
    std::shared_ptr<ManualNetworkClock> clock = std::make_shared<ManualNetworkClock>();

    // Each call makes a separate client for the /dav/ endpoint, so a test can hold several with
    // different options against one server.
    std::shared_ptr<WebDavClient> client(WebDavOptions options = {}) {
        auto endpoint = parse_endpoint(server->url("/dav/"), false);
        EXPECT_TRUE(endpoint);
        // Overrides whatever the caller set, so the random part of the retry waits is the same in
        // each run.
        options.jitter_seed = 1;
        return WebDavClient::create(std::move(*endpoint), Credentials::basic("ana", yat::SecretText("pa55")), options,
                                    {clock, nullptr});
    }
};

YAT_LOOP_TEST(ScriptedTest, EveryRequestCarriesTheFixedHeadersFirstAndNoCookie) {
    auto dav = self.client();
    // The first reply offers a cookie for the whole host, so the second request would carry it if
    // the client kept cookies. The relative "sub/" checks that listing hrefs resolve against the
    // request URL.
    self.server->script({{200, {{"Set-Cookie", "s=1; Path=/"}, {"ETag", "\"a\""}}, "hello"},
                         dav207(multistatus({{"/dav/c/", true}, {"/dav/c/doc", false}, {"sub/", true}}))});
    const auto got = run_to_end(loop, dav->get("c/doc"));
    ASSERT_TRUE(got) << error_of(got);
    EXPECT_EQ(std::string(got->body.begin(), got->body.end()), "hello");
    const auto listing = run_to_end(loop, dav->propfind("c/", 1));
    ASSERT_TRUE(listing) << error_of(listing);
    ASSERT_EQ(listing->resources.size(), 3u);
    EXPECT_EQ(listing->resources[2].href, self.server->url("/dav/c/sub/"));
    EXPECT_TRUE(listing->resources[2].is_collection());

    // The server hands over the requests received since the last call and forgets them, so the
    // result is kept in a variable before its parts are checked.
    const auto requests = self.server->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].line, "GET /dav/c/doc HTTP/1.1");
    const std::string basic = "Authorization: Basic YW5hOnBhNTU=";  // ana:pa55
    EXPECT_EQ(requests[0].ordered({"Accept-Encoding", "User-Agent", "Authorization"}),
              (std::vector<std::string>{"Accept-Encoding: identity", "User-Agent: yat-webdav/0.1", basic}));
    EXPECT_EQ(requests[1].line, "PROPFIND /dav/c/ HTTP/1.1");
    EXPECT_EQ(requests[1].ordered({"Accept-Encoding", "User-Agent", "Authorization", "Depth", "Content-Type"}),
              (std::vector<std::string>{"Accept-Encoding: identity", "User-Agent: yat-webdav/0.1", basic, "Depth: 1",
                                        "Content-Type: application/xml; charset=utf-8"}));
    EXPECT_EQ(requests[1].body, propfind_body);
    // The line above compares the body with the client's own constant, which would also match
    // after an edit to that constant. The length catches a change in its size.
    EXPECT_EQ(requests[1].body.size(), 206u);
    for (const auto& r : requests) EXPECT_FALSE(r.header("Cookie")) << r.line;
}

YAT_LOOP_TEST(ScriptedTest, EachRequestJudgesItsReply) {
    auto dav = self.client();
    auto& server = *self.server;
    // A conditional GET takes 304; a plain one does not.
    server.script({{304, {{"ETag", "\"a\""}}, ""}, {304, {}, ""}});
    // Answers are used up in the order scripted, so the calls have to follow the same order.
    const auto fresh = run_to_end(loop, dav->get("doc", "\"a\""));
    ASSERT_TRUE(fresh) << error_of(fresh);
    EXPECT_EQ(fresh->status, 304);
    // Failed reads report NotSent in these tests even though the server saw the request, while
    // failed writes report MayHaveApplied.
    EXPECT_EQ(error_of(run_to_end(loop, dav->get("doc"))), "Status { status: 304, retry_after: none, outcome: NotSent }");
    auto seen = server.requests();
    EXPECT_EQ(seen[0].header("If-None-Match"), "\"a\"");
    EXPECT_FALSE(seen[1].header("If-None-Match"));

    // PUT: the precondition before the content type; 412 is not retried.
    server.script({{412, {}, ""}, {201, {{"ETag", "\"n\""}}, ""}});
    EXPECT_EQ(error_of(run_to_end(loop, dav->put("doc", bytes("body"), {precondition::IfNoneMatchAny{}}))),
              "Status { status: 412, retry_after: none, outcome: MayHaveApplied }");
    const auto put = run_to_end(loop, dav->put("doc", bytes("v2"), {precondition::IfMatch{*EntityTag::parse("\"a\"")}}));
    ASSERT_TRUE(put) << error_of(put);
    // The lowercase name finds the "ETag" header the server sent: header names are compared
    // without regard to case.
    EXPECT_EQ(yat::http::find_header(put->headers, "etag"), "\"n\"");
    seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].ordered({"If-None-Match", "Content-Type"}),
              (std::vector<std::string>{"If-None-Match: *", "Content-Type: application/octet-stream"}));
    EXPECT_EQ(seen[0].body, "body");
    EXPECT_EQ(seen[1].header("If-Match"), "\"a\"");
    // A weak tag is refused before anything is sent.
    EXPECT_EQ(error_of(run_to_end(loop, dav->put("doc", bytes("x"), {precondition::IfMatch{*EntityTag::parse("W/\"a\"")}}))),
              "InvalidEntityTag");
    EXPECT_EQ(error_of(run_to_end(loop, dav->delete_resource("doc", {precondition::IfMatch{*EntityTag::parse("W/\"a\"")}}))),
              "InvalidEntityTag");
    // Empty because both calls failed before sending, and the two earlier PUT requests were
    // already taken by the call above.
    EXPECT_TRUE(server.requests().empty());

    // MKCOL takes 201 only.
    server.script({{405, {}, ""}, {200, {}, ""}, {201, {}, ""}});
    EXPECT_EQ(error_of(run_to_end(loop, dav->mkcol("c/"))), "Status { status: 405, retry_after: none, outcome: MayHaveApplied }");
    // A success status is not enough: 200 fails just as 405 does.
    EXPECT_EQ(error_of(run_to_end(loop, dav->mkcol("c/"))), "Status { status: 200, retry_after: none, outcome: MayHaveApplied }");
    EXPECT_EQ(error_of(run_to_end(loop, dav->mkcol("c/"))), "ok");
    EXPECT_EQ(server.requests()[0].line, "MKCOL /dav/c/ HTTP/1.1");

    // DELETE: 207 is a partial deletion, or the reader's error.
    server.script({dav207(multistatus({{"/dav/c/x", false}})), dav207("<oops"), {404, {}, ""}, {204, {}, ""}});
    const auto partial = run_to_end(loop, dav->delete_resource("c/", {}));
    ASSERT_FALSE(partial);
    ASSERT_TRUE(partial.error().is<dav_error::Partial>());
    // The error carries the parsed listing, so a caller can see which resources were left, with
    // their hrefs resolved to full URLs.
    EXPECT_EQ(partial.error().get_if<dav_error::Partial>()->multistatus->resources.at(0).href, server.url("/dav/c/x"));
    // A 207 whose body cannot be read gives the XML error in place of Partial.
    EXPECT_EQ(error_of(run_to_end(loop, dav->delete_resource("c/", {}))), "Xml");
    // A target that is already gone is reported as an error and not taken as a successful
    // deletion.
    EXPECT_EQ(error_of(run_to_end(loop, dav->delete_resource("c/", {}))),
              "Status { status: 404, retry_after: none, outcome: MayHaveApplied }");
    EXPECT_EQ(error_of(run_to_end(loop, dav->delete_resource("c/", {}))), "ok");
    // Throws away the four DELETE requests, so the count of five below covers the PROPFIND calls
    // alone.
    server.requests();

    // PROPFIND: 207 only; the membership rule holds a depth-0 reply to the target.
    server.script({{200, {}, ""},
                   dav207(multistatus({{"/dav/c", true}})),
                   dav207(multistatus({{"/dav/c/", true}, {"/dav/c/doc", false}})),
                   dav207(multistatus({{"/dav/c/sub/doc", false}})),
                   dav207(multistatus({{"https://elsewhere.example/dav/c/", true}}))});
    EXPECT_EQ(error_of(run_to_end(loop, dav->propfind("c/", 0))), "Status { status: 200, retry_after: none, outcome: NotSent }");
    // The server named the target as /dav/c without the final slash, and that still counts as the
    // requested c/.
    EXPECT_EQ(error_of(run_to_end(loop, dav->propfind("c/", 0))), "ok");
    // At depth 0 a child next to the target is refused. At depth 1 children are allowed, but the
    // grandchild c/sub/doc is not, and neither is the same path on another host.
    EXPECT_EQ(error_of(run_to_end(loop, dav->propfind("c/", 0))), "UnsafeHref");
    EXPECT_EQ(error_of(run_to_end(loop, dav->propfind("c/", 1))), "UnsafeHref");
    EXPECT_EQ(error_of(run_to_end(loop, dav->propfind("c/", 1))), "UnsafeHref");
    seen = server.requests();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[1].header("Depth"), "0");

    // MOVE names its destination below the endpoint.
    server.script({{201, {}, ""}, {412, {}, ""}});
    // The last argument is the overwrite flag: false is sent as F and true as T. Both paths are
    // relative to the endpoint, while the Destination header carries the full URL.
    EXPECT_EQ(error_of(run_to_end(loop, dav->move_to("t/tmp", "t/final", false))), "ok");
    EXPECT_EQ(error_of(run_to_end(loop, dav->move_to("t/tmp", "t/final", true))),
              "Status { status: 412, retry_after: none, outcome: MayHaveApplied }");
    seen = server.requests();
    EXPECT_EQ(seen[0].line, "MOVE /dav/t/tmp HTTP/1.1");
    EXPECT_EQ(seen[0].ordered({"Destination", "Overwrite"}),
              (std::vector<std::string>{"Destination: " + server.url("/dav/t/final"), "Overwrite: F"}));
    EXPECT_EQ(seen[1].header("Overwrite"), "T");
}

YAT_LOOP_TEST(ScriptedTest, RedirectsAreErrorsAndTheLocationSeesNothing) {
    // Uses the same certificate folder, so the client would accept this server too. If a redirect
    // were followed, the request would arrive here and be recorded.
    ScriptedServer elsewhere(self.certificates.str());
    auto dav = self.client();
    // A 307 tells a client to repeat the same method and body, so following it would pass the PUT
    // content on to the other server.
    const Answer moved{307, {{"Location", elsewhere.url("/dav/doc")}}, ""};
    self.server->script({moved, moved, moved});
    EXPECT_EQ(error_of(run_to_end(loop, dav->put("doc", bytes("secret body"), {}))),
              "Redirect { status: 307, outcome: MayHaveApplied }");
    EXPECT_EQ(error_of(run_to_end(loop, dav->get("doc"))), "Redirect { status: 307, outcome: NotSent }");
    EXPECT_EQ(error_of(run_to_end(loop, dav->propfind("", 0))), "Redirect { status: 307, outcome: NotSent }");
    // One request for each call: a redirect is neither followed nor retried.
    EXPECT_EQ(self.server->requests().size(), 3u);
    EXPECT_TRUE(elsewhere.requests().empty());
}

YAT_LOOP_TEST(ScriptedTest, ReadsAreRetriedOnTheClientsClock) {
    auto dav = self.client();
    auto& server = *self.server;
    auto& clock = *self.clock;
    const Answer busy{503, {}, "busy"};
    // Runs the loop until the reply has been judged and the wait is registered. Advancing the
    // clock before that would move time while no timer is there to see it.
    const auto wait_for_retry = [&] { loop.run_until([&] { return clock.scheduled() == 1; }); };

    // 503 twice, then 200: three attempts, waits in [0.5 s, 1 s] then [1 s, 2 s].
    server.script({busy, busy, {200, {}, "ok"}});
    // Stays empty until the coroutine writes to it. It lives in the test's frame, so the loop has
    // to run until it is set before the test may end.
    std::optional<std::expected<DavResponse, DavError>> out;
    // The client and the result pointer are parameters and not captures: the lambda object is gone
    // after this statement, while parameters are copied into the coroutine's frame. Spawning
    // leaves the test free to move the clock during the call.
    yat::core::spawn_local([](std::shared_ptr<WebDavClient> c, auto* o) -> yat::core::Task<> {
        o->emplace(co_await c->get("doc"));
    }(dav, &out));
    wait_for_retry();
    // 499 ms is just short of the shortest first wait, so the timer must still be pending. The
    // next 501 ms reach 1 s, the longest, so it must fire whatever the jitter.
    clock.advance(Duration::from_millis(499));
    EXPECT_EQ(clock.scheduled(), 1u);
    clock.advance(Duration::from_millis(501));
    wait_for_retry();
    // The same check for the doubled wait: 999 ms is below its minimum of 1 s, and 1001 ms more
    // reach its maximum of 2 s.
    clock.advance(Duration::from_millis(999));
    EXPECT_EQ(clock.scheduled(), 1u);
    clock.advance(Duration::from_millis(1001));
    loop.run_until([&] { return out.has_value(); });
    ASSERT_TRUE(*out) << error_of(*out);
    EXPECT_EQ((*out)->status, 200);
    EXPECT_EQ(server.requests().size(), 3u);

    // Three times 503: the third reply is returned and judged.
    server.script({busy, busy, busy});
    // Without the reset, the result of the first call would end the next run_until at once.
    out.reset();
    yat::core::spawn_local([](std::shared_ptr<WebDavClient> c, auto* o) -> yat::core::Task<> {
        o->emplace(co_await c->get("doc"));
    }(dav, &out));
    wait_for_retry();
    // Advances by the longest possible wait each time, 1 s and then 2 s, so the timer fires
    // without the test knowing the exact delay.
    clock.advance(Duration::from_seconds(1));
    wait_for_retry();
    clock.advance(Duration::from_seconds(2));
    loop.run_until([&] { return out.has_value(); });
    EXPECT_EQ(error_of(*out), "Status { status: 503, retry_after: none, outcome: NotSent }");
    EXPECT_EQ(server.requests().size(), 3u);

    // Retry-After 10 makes the wait exactly 10 s; 16 s ends the retries at once.
    server.script({{503, {{"Retry-After", "10"}}, ""}, {200, {}, ""}, {503, {{"Retry-After", "16"}}, ""}});
    std::optional<std::expected<MultiStatus, DavError>> listing;
    server.script({});
    out.reset();
    yat::core::spawn_local([](std::shared_ptr<WebDavClient> c, auto* o) -> yat::core::Task<> {
        o->emplace(co_await c->get("doc"));
    }(dav, &out));
    wait_for_retry();
    // One nanosecond short of 10 s. The timer fires on the last nanosecond, which shows that no
    // jitter is applied to a wait the server asked for.
    clock.advance(Duration{9, 999999999});
    EXPECT_EQ(clock.scheduled(), 1u);
    clock.advance(Duration{0, 1});
    loop.run_until([&] { return out.has_value(); });
    EXPECT_EQ(error_of(*out), "ok");
    // Nothing moves the clock here, so the call can finish only if it sets no wait.
    EXPECT_EQ(error_of(run_to_end(loop, dav->get("doc"))),
              "Status { status: 503, retry_after: 16s, outcome: NotSent }");
    // Two requests for the call that waited and one for the call that gave up.
    EXPECT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(clock.scheduled(), 0u);

    // Writes are never retried; neither are final statuses.
    server.script({busy, {404, {}, ""}, {409, {}, ""}, {412, {}, ""}, {501, {}, ""}});
    // The PUT meets the same 503 that made the GET calls above wait, yet returns it at once.
    // MayHaveApplied tells the caller that the write could have taken effect.
    EXPECT_EQ(error_of(run_to_end(loop, dav->put("doc", bytes("b"), {}))),
              "Status { status: 503, retry_after: none, outcome: MayHaveApplied }");
    for (const char* status : {"404", "409", "412", "501"})
        EXPECT_EQ(error_of(run_to_end(loop, dav->get("doc"))),
                  std::string("Status { status: ") + status + ", retry_after: none, outcome: NotSent }");
    // One request for each call. A retry would also have taken the next scripted answer and
    // shifted the statuses checked above.
    EXPECT_EQ(server.requests().size(), 5u);
}

YAT_LOOP_TEST(ScriptedTest, TheRetryBudgetEndsRetries) {
    auto dav = self.client();
    auto& clock = *self.clock;
    // A wait that would end past 120 s from the start: the last reply stands.
    self.server->script({{503, {{"Retry-After", "10"}}, ""}, {503, {{"Retry-After", "10"}}, ""}});
    std::optional<std::expected<DavResponse, DavError>> out;
    yat::core::spawn_local([](std::shared_ptr<WebDavClient> c, auto* o) -> yat::core::Task<> {
        o->emplace(co_await c->get("doc"));
    }(dav, &out));
    loop.run_until([&] { return clock.scheduled() == 1; });
    // The jump goes well past the 10 s wait, so the second attempt runs at 115 s. Its own wait
    // would end at 125 s, beyond the 120 s budget, so the second 503 is returned.
    clock.advance(Duration::from_seconds(115));
    loop.run_until([&] { return out.has_value(); });
    EXPECT_EQ(error_of(*out), "Status { status: 503, retry_after: 10s, outcome: NotSent }");
    EXPECT_EQ(self.server->requests().size(), 2u);

    // A budget already spent when the next attempt is due: nothing more is sent.
    self.server->script({{503, {}, ""}});
    out.reset();
    yat::core::spawn_local([](std::shared_ptr<WebDavClient> c, auto* o) -> yat::core::Task<> {
        o->emplace(co_await c->get("doc"));
    }(dav, &out));
    loop.run_until([&] { return clock.scheduled() == 1; });
    // The first wait was short enough to be allowed, but the clock is at 121 s when it ends.
    clock.advance(Duration::from_seconds(121));
    loop.run_until([&] { return out.has_value(); });
    // The result is a timeout and not the earlier 503, since the call ended when an attempt was
    // due and not when a reply was judged.
    EXPECT_EQ(error_of(*out), "Transport { source: Timeout, outcome: NotSent }");
    EXPECT_EQ(self.server->requests().size(), 1u);
}

YAT_LOOP_TEST(ScriptedTest, BodiesAreBoundedBothWays) {
    auto dav = self.client();
    auto& server = *self.server;
    // One byte over 8 MiB, refused before a request is made. The call below sends exactly 8 MiB
    // and shows that the bound itself is allowed.
    EXPECT_EQ(error_of(run_to_end(loop, dav->put("big", std::vector<std::uint8_t>(8388609, 'x'), {}))), "Limit");
    EXPECT_TRUE(server.requests().empty());
    server.script({{201, {}, ""}});
    EXPECT_EQ(error_of(run_to_end(loop, dav->put("big", std::vector<std::uint8_t>(8388608, 'x'), {}))), "ok");
    EXPECT_EQ(server.requests().at(0).body.size(), 8388608u);

    WebDavOptions small;
    small.max_response_bytes = 10;
    auto tight = self.client(small);
    server.script({{200, {}, "0123456789"}, {200, {}, "0123456789a"}, {200, {}, "0123456789a", true},
                   {304, {{"Content-Length", "11"}}, ""}});
    // Ten bytes meet the limit exactly and pass; the eleven bytes of the next two answers do not.
    EXPECT_EQ(error_of(run_to_end(loop, tight->get("d"))), "ok");
    EXPECT_EQ(error_of(run_to_end(loop, tight->get("d"))), "Transport { source: BodyTooLarge { limit: 10 }, outcome: NotSent }");
    EXPECT_EQ(error_of(run_to_end(loop, tight->get("d"))), "Transport { source: BodyTooLarge { limit: 10 }, outcome: NotSent }");
    // The 304 declares a length of 11 but has no body, so the declared length is not held against
    // the limit of 10.
    EXPECT_EQ(error_of(run_to_end(loop, tight->get("d", "\"t\""))), "ok");
    EXPECT_EQ(server.requests().size(), 4u);  // BodyTooLarge is never retried
}

YAT_LOOP_TEST(ScriptedTest, TheNetworkGateDefersRequests) {
    auto dav = self.client();
    dav->set_network_condition(NetworkCondition::Constrained);
    // The condition is checked before anything is sent, so the caller gets Deferred at once and no
    // answer needs to be scripted. Reads and writes are both held back.
    EXPECT_EQ(error_of(run_to_end(loop, dav->get("d"))), "Deferred(Constrained)");
    EXPECT_EQ(error_of(run_to_end(loop, dav->propfind("", 0))), "Deferred(Constrained)");
    dav->set_network_condition(NetworkCondition::Offline);
    EXPECT_EQ(error_of(run_to_end(loop, dav->put("d", bytes("x"), {}))), "Deferred(Offline)");
    EXPECT_TRUE(self.server->requests().empty());

    WebDavOptions allowed;
    allowed.allow_constrained = true;
    auto open = self.client(allowed);
    open->set_network_condition(NetworkCondition::Constrained);
    self.server->script({{200, {}, ""}});
    EXPECT_EQ(error_of(run_to_end(loop, open->get("d"))), "ok");
    // Allowing constrained networks does not extend to expensive ones; the condition can change on
    // a live client and applies to the next call.
    open->set_network_condition(NetworkCondition::Expensive);
    EXPECT_EQ(error_of(run_to_end(loop, open->get("d"))), "Deferred(Expensive)");
    EXPECT_EQ(self.server->requests().size(), 1u);
}

YAT_LOOP_TEST(ScriptedTest, DownloadsHoldTheirLimit) {
    auto dav = self.client();
    const std::string thousand(1000, 'd');
    self.server->script({{200, {}, thousand}, {200, {}, thousand + "x"}, {200, {}, thousand + "x", true},
                         {404, {{"Retry-After", "3"}}, ""}});
    // Each download has its own sink, so what one call wrote can be checked apart from the others.
    StringSink whole, declared, streamed, missing;
    EXPECT_EQ(error_of(run_to_end(loop, dav->download("d", whole, 1000))), "ok");
    EXPECT_EQ(whole.data, thousand);
    EXPECT_EQ(error_of(run_to_end(loop, dav->download("d", declared, 1000))), "Limit");
    // Here the excess is known before any data is passed on, so the sink stays untouched.
    EXPECT_TRUE(declared.data.empty());
    EXPECT_EQ(error_of(run_to_end(loop, dav->download("d", streamed, 1000))), "Limit");
    // Part of the body may have arrived before the limit was passed, so the amount is not fixed,
    // but it never exceeds 1000 bytes. After this error a caller cannot take the sink for empty.
    EXPECT_LE(streamed.data.size(), 1000u);
    // Retry-After is reported with a 404 as well, although it does not lead to a retry: the call
    // ends with the clock standing still.
    EXPECT_EQ(error_of(run_to_end(loop, dav->download("d", missing, 1000))),
              "Status { status: 404, retry_after: 3s, outcome: NotSent }");
    EXPECT_EQ(self.server->requests().size(), 4u);
}

YAT_LOOP_TEST(ScriptedTest, PutFileStreamsTheFileWithRisingProgress) {
    auto dav = self.client();
    std::string content;
    // The repeating alphabet gives neighbouring bytes different values, so the comparison below
    // can notice pieces that are lost or out of order, which a single repeated letter would hide.
    for (int i = 0; i < 300000; ++i) content.push_back(static_cast<char>('a' + i % 26));
    const auto file = self.certificates.write("upload.bin", content);
    self.server->script({{201, {}, ""}, dav207(multistatus({{"/dav/up", false}}))});
    std::vector<std::uint64_t> progress;
    // The third argument is the most bytes the file may hold, not a promise of its size. A file of
    // exactly that length passes, and one byte less gives Limit further down.
    const auto put = run_to_end(loop, dav->put_file("up", file.string(), content.size(),
                                                    [&](std::uint64_t n) { progress.push_back(n); }));
    ASSERT_TRUE(put) << error_of(put);
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // Together with the sorted check this means strictly rising: no value is reported twice. The
    // last one equals the file size.
    EXPECT_EQ(std::adjacent_find(progress.begin(), progress.end()), progress.end());
    EXPECT_EQ(progress.back(), content.size());
    const auto seen = self.server->requests();
    ASSERT_EQ(seen.size(), 1u);
    // The upload refuses to replace an existing resource, although the caller passed no
    // precondition.
    EXPECT_EQ(seen[0].header("If-None-Match"), "*");
    EXPECT_EQ(seen[0].body, content);
    // A null callback is allowed and means no progress reports. A 207 reply to an upload becomes
    // Partial and not success.
    EXPECT_EQ(error_of(run_to_end(loop, dav->put_file("up", file.string(), content.size(), nullptr))), "Partial(1 resources)");
    // Refused before anything is sent.
    EXPECT_EQ(error_of(run_to_end(loop, dav->put_file("up", file.string(), content.size() - 1, nullptr))), "Limit");
    const auto missing = run_to_end(loop, dav->put_file("up", file.string() + ".missing", 10, nullptr));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is<dav_error::LocalIo>());
    // The single request is the upload answered with 207. Neither the oversized file nor the
    // missing one reached the server.
    EXPECT_EQ(self.server->requests().size(), 1u);
}

YAT_LOOP_TEST(ScriptedTest, ProbeWantsOneCollectionNamedAsTheEndpoint) {
    auto dav = self.client();
    auto& server = *self.server;
    // This response carries its own status in place of property groups, so it has no resourcetype
    // that could show a collection.
    const std::string own_status =
        "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/dav/</D:href>"
        "<D:status>HTTP/1.1 404 Not Found</D:status></D:response></D:multistatus>";
    server.script({dav207(multistatus({{"/dav/", true}})), dav207(multistatus({{"/dav", true}})),
                   dav207(multistatus({{"/dav/", false}})), dav207(own_status), dav207(multistatus({})),
                   dav207(multistatus({{"/dav/", true}, {"/dav/x", false}}))});
    EXPECT_EQ(error_of(run_to_end(loop, dav->probe())), "ok");
    // In the order scripted: the name without its final slash, a resource that is no collection, a
    // response with its own status, an empty listing, and a second resource below the endpoint.
    // Unlike propfind, probe does not accept the missing slash; the extra member already breaks
    // the depth-0 rule, hence UnsafeHref.
    for (const char* expected : {"Protocol", "Protocol", "Protocol", "Protocol", "UnsafeHref"})
        EXPECT_EQ(error_of(run_to_end(loop, dav->probe())), expected);
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].line, "PROPFIND /dav/ HTTP/1.1");
    EXPECT_EQ(seen[0].header("Depth"), "0");
}

}  // namespace
