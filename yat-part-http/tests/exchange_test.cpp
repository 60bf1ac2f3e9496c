/*
 * Drives HTTP exchanges from the request to the end of the body and checks what the caller gets
 * against what the transport was asked to do. A typical test sends a request through a client,
 * lets the transport play events, polls the future and then the body, and compares the requests
 * made and the calls on the attempt's handle. The events come either from a script or from the
 * test itself, which reports them by attempt number. A followed redirect or an answered challenge
 * shows up as one more request, so index 1 is the first follow-up. Hooks are played by a probe
 * that records each call and answers at once, later or not at all. Under the fixture, whatever
 * holds an exchange has to be gone when the test body ends, or the count of live exchanges no
 * longer matches.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "yat/async/timers.hpp"
#include "yat/core/task/executor.hpp"
#include "yat/core/task/task.hpp"
#include "yat/part_http/client.hpp"
#include "yat/part_http_testing/fake_transport.hpp"
#include "yat/reactive/testing/loop_test.hpp"
#include "../src/client/exchange.hpp"
#include "exchange_driver.hpp"

namespace {

using namespace yat::http;
using namespace std::chrono_literals;
using yat::core::Context;
using yat::core::Task;
using yat::core::Waker;
using yat::http::testing::Delivery;
using yat::http::testing::FakeTransport;
using yat::http::testing::Script;
using yat::http::testing::header_value;
using yat::http::testing::simple_response;
using yat::reactive::testing::ManualLoop;
using namespace yat::http::exchange_testing;
namespace ev = yat::http::transport_event;


// The script plays the response without any help from the test, so the first poll already finds
// the outcome. Chunk borders are not kept by the reader: "ab", "cd" and "ef" come out as "abcdef".
YAT_LOOP_TEST(ExchangeTest, AResponseAndItsBodyInChunks) {
    auto fake = std::make_shared<FakeTransport>();
    fake->script("http://e.com/a", simple_response(200, {{"Content-Type", "text/plain"}}, {"ab", "cd", "ef"}));
    ResponseFuture future = client_over(fake).send(RequestBuilder("http://e.com/a"));
    HttpResponse response = response_of(future);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(header_list_lookup(response, "content-type"), "text/plain");
    EXPECT_EQ(response.url, "http://e.com/a");
    HttpBodyStream body = std::move(response).into_body();
    EXPECT_EQ(read_available(body), "abcdef|end");
    EXPECT_EQ(read_available(body), "|end");  // and stays there
    EXPECT_TRUE(body.info_snapshot().has_value());
    // Reading to the end finished the exchange: nothing is cancelled afterwards.
    HttpBodyStream{std::move(body)};
    // Grants are in this list too, so the loop rules out cancels instead of expecting an empty
    // list.
    for (const std::string& call : fake->handle_calls()) EXPECT_EQ(call.find("cancel"), std::string::npos) << call;
    // The first poll moved the outcome out. A second one is ready with `Cancelled` and not
    // pending, which is also why the optional can be dereferenced here.
    EXPECT_EQ(poll_once(future)->error(), HttpError(http_error::Cancelled{}));  // polled again
}

// A URL that cannot be parsed does not make `send` throw: the error waits in the future, and the
// transport never sees a request.
YAT_LOOP_TEST(ExchangeTest, APreparationErrorIsTheFirstPoll) {
    auto fake = std::make_shared<FakeTransport>();
    ResponseFuture future = client_over(fake).send(RequestBuilder("not a url"));
    EXPECT_TRUE(error_of(future).is<http_error::BadUrl>());
    EXPECT_TRUE(fake->requests().empty());
}

// The limit counts redirects followed, not requests sent. With a limit of 1 the first 302 is
// followed and the second one fails, so two requests go out; with 0 the very first 302 is an error
// and is not delivered as a response.
YAT_LOOP_TEST(ExchangeTest, RedirectLimitsCountFollowedRedirects) {
    for (std::uint32_t max : {0u, 1u, 10u}) {
        auto fake = std::make_shared<FakeTransport>();
        // Without this capability the client would hand over the 302 as it is, and the limit would
        // never come into play.
        fake->set_capabilities(following());
        fake->script("http://e.com/loop", simple_response(302, {{"Location", "/loop"}}));
        ResponseFuture future = client_over(fake, max).send(RequestBuilder("http://e.com/loop"));
        EXPECT_TRUE(error_of(future).is<http_error::TooManyRedirects>()) << max;
        EXPECT_EQ(fake->requests().size(), max + 1) << max;
    }
}

// The script answers while the request is still being sent, so following a redirect by a nested
// call would add stack frames for each one. The exchange has to return to a loop between attempts.
YAT_LOOP_TEST(ExchangeTest, ManyRedirectsInsideSendKeepTheStackFlat) {
    auto fake = std::make_shared<FakeTransport>();
    fake->set_capabilities(following());
    fake->script("http://e.com/loop", simple_response(302, {{"Location", "/loop"}}));
    // Deep enough that a step per redirect on the stack would overflow it, even
    // with small frames; no deeper, as each redirect costs a whole exchange step.
    ResponseFuture future = client_over(fake, 30000).send(RequestBuilder("http://e.com/loop"));
    EXPECT_TRUE(error_of(future).is<http_error::TooManyRedirects>());
    // The first request plus the 30000 redirects that the limit allows; the response to the last
    // of them is the one that goes over it.
    EXPECT_EQ(fake->requests().size(), 30001u);
}

// A redirect that cannot be followed is no error: the caller gets the 302 with its own body.
YAT_LOOP_TEST(ExchangeTest, RedirectsThatCannotBeFollowedAreDelivered) {
    // No `Location` at all, a scheme the client does not fetch, and a URL that cannot be parsed.
    const std::vector<HeaderList> heads = {{}, {{"Location", "ftp://e.com/x"}}, {{"Location", "http://[nope/"}}};
    for (const HeaderList& headers : heads) {
        auto fake = std::make_shared<FakeTransport>();
        fake->set_capabilities(following());
        fake->script("http://e.com/a", simple_response(302, headers, {"moved"}));
        ResponseFuture future = client_over(fake).send(RequestBuilder("http://e.com/a"));
        HttpResponse response = response_of(future);
        EXPECT_EQ(response.status, 302);
        EXPECT_EQ(read_available(response.body), "moved|end");
        EXPECT_EQ(fake->requests().size(), 1u);
    }
    // A transport that follows redirects itself hands over its 3xx as it is.
    auto fake = std::make_shared<FakeTransport>();
    // The target would be a valid one to follow, so the 302 is delivered only because the
    // capability is not set here.
    fake->script("http://e.com/a", simple_response(302, {{"Location", "/b"}}));
    ResponseFuture future = client_over(fake).send(RequestBuilder("http://e.com/a"));
    EXPECT_EQ(response_of(future).status, 302);
}

// 303 turns PUT into GET but leaves HEAD alone, 301 turns POST into GET, and 307 and 308 change
// nothing. For 302 the old method matters: PUT stays PUT with its body, while a POST becomes GET,
// as the redirect hook's test shows.
YAT_LOOP_TEST(ExchangeTest, RedirectsRewriteTheMethodByStatus) {
    struct Row {
        std::uint16_t status;
        HttpMethod method;
        HttpMethod then;
        // Stands for `Content-Type` as well: the header describes the body, so it must go when the
        // body goes and stay when it stays.
        bool keeps_body;
    };
    const Row rows[] = {
        {303, HttpMethod::Put, HttpMethod::Get, false},   {303, HttpMethod::Head, HttpMethod::Head, false},
        {307, HttpMethod::Post, HttpMethod::Post, true},  {308, HttpMethod::Put, HttpMethod::Put, true},
        {301, HttpMethod::Post, HttpMethod::Get, false},  {302, HttpMethod::Put, HttpMethod::Put, true},
    };
    for (const Row& row : rows) {
        auto fake = std::make_shared<FakeTransport>();
        fake->set_capabilities(following());
        fake->script("http://e.com/a", simple_response(row.status, {{"Location", "/b"}}));
        fake->script("http://e.com/b", simple_response(200, {}));
        RequestBuilder request("http://e.com/a", row.method);
        // The HEAD row is sent without a body or `Content-Type`, so its `keeps_body` of false
        // checks that the redirect adds neither.
        if (row.method != HttpMethod::Head) {
            request = std::move(request).header("Content-Type", "text/plain");
            request = std::move(request).body_bytes(std::make_shared<const std::vector<std::uint8_t>>(3, 'x'));
        }
        ResponseFuture future = client_over(fake).send(std::move(request));
        EXPECT_EQ(response_of(future).status, 200) << row.status;
        const auto sent = fake->requests();
        ASSERT_EQ(sent.size(), 2u) << row.status;
        EXPECT_EQ(sent[1].method, method_name(row.then)) << row.status;
        EXPECT_EQ(std::holds_alternative<transport_body::Bytes>(sent[1].body), row.keeps_body) << row.status;
        EXPECT_EQ(header_value(sent[1].headers, "content-type").has_value(), row.keeps_body) << row.status;
    }
}

// A 307 keeps the method and the body, so following it would send the document again. To another
// host or another scheme that is not done: the 307 itself is delivered after one request. Only the
// target on the same scheme and host is followed, and gives 201 after two.
YAT_LOOP_TEST(ExchangeTest, ABodyNeverFollowsARedirectToAnotherOrigin) {
    for (const char* target : {"http://other.com/b", "https://e.com/b", "http://e.com/b"}) {
        const bool same = std::string(target) == "http://e.com/b";
        auto fake = std::make_shared<FakeTransport>();
        fake->set_capabilities(following());
        fake->script("http://e.com/a", simple_response(307, {{"Location", target}}));
        // Scripted for the refused targets too, so that a redirect followed by mistake would show
        // as a 201 and a second request.
        fake->script(target, simple_response(201, {}));
        auto document = std::make_shared<const std::vector<std::uint8_t>>(5, 'd');
        ResponseFuture future =
            client_over(fake).send(RequestBuilder("http://e.com/a", HttpMethod::Put).body_bytes(document));
        EXPECT_EQ(response_of(future).status, same ? 201 : 307) << target;
        EXPECT_EQ(fake->requests().size(), same ? 2u : 1u) << target;
    }
}

// A redirect without a body is followed to another origin, but the caller's credentials are left
// behind. A change of scheme alone is enough to drop them, as the second row shows; the same
// scheme and host keep them.
YAT_LOOP_TEST(ExchangeTest, CredentialsStayWithTheirOrigin) {
    struct Row {
        const char* from;
        const char* to;
        bool kept;
    };
    const Row rows[] = {{"http://e.com/a", "http://other.com/b", false},
                        {"https://e.com/a", "http://e.com/b", false},
                        {"http://e.com/a", "http://e.com/b", true}};
    for (const Row& row : rows) {
        auto fake = std::make_shared<FakeTransport>();
        fake->set_capabilities(following());
        fake->script(row.from, simple_response(302, {{"Location", row.to}}));
        fake->script(row.to, simple_response(200, {}));
        HttpClientConfig config;
        config.transport = fake;
        // With the jar off, a `Cookie` on the second request can only be the caller's own, so its
        // presence tells whether that header was carried over.
        config.cookies = cookie_jar_setting::Disabled{};
        ResponseFuture future = build_client(std::move(config))
                                    .send(RequestBuilder(row.from)
                                              .header("Authorization", "Bearer t")
                                              .header("Proxy-Authorization", "Basic p")
                                              .header("Cookie", "a=1"));
        EXPECT_EQ(response_of(future).status, 200);
        const auto sent = fake->requests();
        ASSERT_EQ(sent.size(), 2u);
        for (const char* name : {"authorization", "proxy-authorization", "cookie"})
            EXPECT_EQ(header_value(sent[1].headers, name).has_value(), row.kept) << row.to << " " << name;
    }
}

// The caller never sees the 302, yet its `Set-Cookie` has to reach the jar before the next request
// is built, or "/b" would be asked for without the cookie.
YAT_LOOP_TEST(ExchangeTest, CookiesOfRedirectResponsesGoWithTheNextRequest) {
    auto fake = std::make_shared<FakeTransport>();
    fake->set_capabilities(following());
    fake->script("http://e.com/a", simple_response(302, {{"Location", "/b"}, {"Set-Cookie", "s=1"}}));
    fake->script("http://e.com/b", simple_response(200, {}));
    ResponseFuture future = client_over(fake).send(RequestBuilder("http://e.com/a"));
    EXPECT_EQ(response_of(future).status, 200);
    EXPECT_EQ(header_value(fake->requests().at(1).headers, "cookie"), "s=1");
}

// The exchange counts chunks queued plus chunks granted but not yet arrived, and tops the sum up
// to four only when a poll leaves two or fewer. Granting in pairs spares the transport a call for
// each chunk.
YAT_LOOP_TEST(ExchangeTest, GrantsKeepFourChunksQueuedOrAskedFor) {
    auto transport = std::make_shared<ManualTransport>();
    ResponseFuture future = client_over(transport).send(RequestBuilder("http://e.com/a"));
    transport->report(0, ev::ResponseHead{200, {}, {}, {}});
    HttpBodyStream body = response_of(future).body;
    auto& attempt = *transport->attempts.at(0);
    // The first grant comes with the head, before anyone has polled the body.
    EXPECT_EQ(attempt.seen(), std::vector<std::string>{"grant 4"});
    for (const char* c : {"1", "2", "3"}) transport->report(0, ev::BodyChunk{{static_cast<std::uint8_t>(c[0])}});
    // A poll that leaves three queued or asked for asks for none.
    EXPECT_EQ(text(std::get<BodyChunkBytes>(*body.poll_next(test_context()))), "1");
    EXPECT_EQ(attempt.seen(), std::vector<std::string>{"grant 4"});
    // One that leaves two asks for enough to make four again.
    transport->report(0, ev::BodyChunk{{'4'}});
    // Three chunks were queued and none was still owed, so this poll leaves two, and a grant of 2
    // makes four again.
    EXPECT_EQ(text(std::get<BodyChunkBytes>(*body.poll_next(test_context()))), "2");
    EXPECT_EQ(attempt.seen(), (std::vector<std::string>{"grant 4", "grant 2"}));
    // Taking "3" leaves one queued and two asked for, which is three, so nothing is granted.
    // Taking "4" leaves only the two asked for, which brings the next grant of 2.
    EXPECT_EQ(read_available(body), "34|pending");
    EXPECT_EQ(attempt.seen(), (std::vector<std::string>{"grant 4", "grant 2", "grant 2"}));
    transport->report(0, ev::Finished{});
    EXPECT_EQ(read_available(body), "|end");
    // The transport keeps the sinks it was given. Dropping them here leaves none of them to hold
    // on to an exchange when the fixture compares its counts.
    transport->release_sinks();
}

// A transport may report before `send` has returned, when the exchange has no handle to call yet.
// What it wants to tell the handle must wait, and then be passed on exactly once.
YAT_LOOP_TEST(ExchangeTest, EventsInsideSendAreHandedOverOnce) {
    auto transport = std::make_shared<ManualTransport>();
    // Used up by the first `send`, which empties the list, so a second attempt would not get this
    // head again.
    transport->inside_send = {ev::ResponseHead{200, {}, {}, {}}};
    ResponseFuture future = client_over(transport).send(RequestBuilder("http://e.com/a"));
    HttpResponse response = response_of(future);
    // The grant made before the handle existed reached it once it did.
    EXPECT_EQ(transport->attempts.at(0)->seen(), std::vector<std::string>{"grant 4"});
    transport->report(0, ev::BodyChunk{{'x'}});
    transport->report(0, ev::Finished{});
    EXPECT_EQ(read_available(response.body), "x|end");
    transport->release_sinks();
}

// Following the 302 cancels attempt 0 and starts attempt 1, but the first sink still exists and
// can go on reporting. An event must therefore count only for the attempt whose sink brought it.
YAT_LOOP_TEST(ExchangeTest, LateEventsOfAnEarlierAttemptAreIgnored) {
    auto transport = std::make_shared<ManualTransport>();
    ResponseFuture future = client_over(transport).send(RequestBuilder("http://e.com/a"));
    transport->report(0, ev::ResponseHead{302, {{"Location", "/b"}}, {}, {}});
    EXPECT_EQ(transport->attempts.at(0)->seen(), std::vector<std::string>{"cancel"});
    ASSERT_EQ(transport->requests.size(), 2u);
    transport->report(0, ev::BodyChunk{{'o', 'l', 'd'}});  // of the followed redirect: dropped
    transport->report(0, ev::Finished{});
    // Had the old `Finished` been taken for the new attempt, that attempt would have ended without
    // a head, and the future would be ready with an error here.
    EXPECT_FALSE(poll_once(future));
    transport->report(1, ev::ResponseHead{200, {}, {}, {}});
    transport->report(1, ev::BodyChunk{{'n', 'e', 'w'}});
    transport->report(1, ev::Finished{});
    HttpResponse response = response_of(future);
    EXPECT_EQ(read_available(response.body), "new|end");
    transport->release_sinks();
}

// Without a head there is no response whose body could carry the failure, so the error goes to the
// future.
YAT_LOOP_TEST(ExchangeTest, AnAttemptEndingWithoutAHeadIsAnError) {
    auto transport = std::make_shared<ManualTransport>();
    ResponseFuture future = client_over(transport).send(RequestBuilder("http://e.com/a"));
    transport->report(0, ev::Finished{});
    EXPECT_EQ(error_of(future), HttpError(http_error::Io{"the exchange ended without a response"}));
    transport->report(0, ev::Failed{http_error::Connect{}});  // after the end: dropped
    transport->release_sinks();
}

// Once the head is delivered, a failure can reach the caller only through the body. It queues
// behind the chunks already there, so "a" is read first, then the error, and a further read finds
// the end and not the error again.
YAT_LOOP_TEST(ExchangeTest, ABodyErrorComesOnceThenTheEnd) {
    auto transport = std::make_shared<ManualTransport>();
    ResponseFuture future = client_over(transport).send(RequestBuilder("http://e.com/a"));
    transport->report(0, ev::ResponseHead{200, {}, {}, {}});
    HttpResponse response = response_of(future);
    transport->report(0, ev::BodyChunk{{'a'}});
    transport->report(0, ev::Failed{http_error::Connect{}});
    EXPECT_EQ(read_available(response.body), "a|error " + HttpError(http_error::Connect{}).debug());
    EXPECT_EQ(read_available(response.body), "|end");
    transport->release_sinks();
}

// Each block destroys the last holder at an inner brace and reads the handle's calls after that.
// Comparing the whole list shows that the cancel came, and that it came once.
YAT_LOOP_TEST(ExchangeTest, DroppingCancelsOnceAtEveryStage) {
    // The future, before the outcome.
    {
        auto fake = std::make_shared<FakeTransport>();
        // The events are held back, so no head arrives. That is why the list below has no grant,
        // only the cancel.
        fake->script("http://e.com/a", Script{simple_response(200, {}).events, Delivery::Never});
        { ResponseFuture future = client_over(fake).send(RequestBuilder("http://e.com/a")); }
        EXPECT_EQ(fake->handle_calls(), std::vector<std::string>{"0: cancel"});
    }
    // The response, unread.
    {
        auto fake = std::make_shared<FakeTransport>();
        // Six chunks are more than the four granted, so the body cannot have ended by the time the
        // response is dropped. A body that had ended would leave nothing to cancel.
        fake->script("http://e.com/a", simple_response(200, {}, {"a", "b", "c", "d", "e", "f"}));
        ResponseFuture future = client_over(fake).send(RequestBuilder("http://e.com/a"));
        { HttpResponse response = response_of(future); }
        EXPECT_EQ(fake->handle_calls(), (std::vector<std::string>{"0: grant 4", "0: cancel"}));
    }
    // A future whose response was never taken.
    {
        auto fake = std::make_shared<FakeTransport>();
        // The head has arrived, as the grant shows, but nobody polled for it. The response still
        // sits with the future, so dropping the future has to close the attempt.
        fake->script("http://e.com/a", simple_response(200, {}, {"a", "b", "c", "d", "e", "f"}));
        { ResponseFuture future = client_over(fake).send(RequestBuilder("http://e.com/a")); }
        EXPECT_EQ(fake->handle_calls(), (std::vector<std::string>{"0: grant 4", "0: cancel"}));
    }
}

// A pin that cannot be checked must not be skipped in silence. The request fails before it reaches
// the transport, so nothing is sent under a rule that would not be kept.
YAT_LOOP_TEST(ExchangeTest, FeaturesTheTransportCannotServeAreUnsupported) {
    auto fake = std::make_shared<FakeTransport>();
    HttpClientConfig config;
    config.transport = fake;
    // The rule counts by host: the request below is plain http, and it is still refused.
    config.pin_rules.push_back(PinRule{"e.com", {}});
    ResponseFuture future = build_client(std::move(config)).send(RequestBuilder("http://e.com/a"));
    EXPECT_TRUE(error_of(future).is<http_error::Unsupported>());
    EXPECT_TRUE(fake->requests().empty());
}

// A UI task awaits the response and its body while the transport reports from a
// thread of its own.
Task<> fetch(HttpClient client, std::string* out, bool* done) {
    // The client is a parameter by value, so the coroutine's frame keeps it across each wait.
    // `out` and `done` point to the test's locals, which must outlive the task.
    ResponseOutcome outcome = co_await client.send(RequestBuilder("http://e.com/a"));
    if (!outcome) {
        *out = "error " + outcome.error().debug();
    } else {
        HttpBodyStream body = std::move(*outcome).into_body();
        for (;;) {
            // Waits when nothing is queued. An item is a chunk, an error or the end, and only a
            // chunk keeps the loop going.
            BodyItem item = co_await body.next();
            if (auto* chunk = std::get_if<BodyChunkBytes>(&item)) {
                *out += text(*chunk);
                continue;
            }
            *out += std::holds_alternative<BodyEnd>(item) ? "|end" : "|error";
            break;
        }
    }
    *done = true;
}

YAT_LOOP_TEST(ExchangeTest, ATaskReadsWhatAnotherThreadDelivers) {
    auto fake = std::make_shared<FakeTransport>();
    // Seven chunks are more than the first grant of four, so the reading task has to grant more to
    // the delivering thread before the last ones can come.
    fake->script("http://e.com/a", Script{simple_response(200, {}, {"a", "b", "c", "d", "e", "f", "g"}).events,
                                          Delivery::OwnThread});
    std::string out;
    bool done = false;
    yat::core::spawn_local(fetch(client_over(fake), &out, &done));
    loop.run_until([&] { return done; });
    // The task may be done before the delivering thread has returned from its last report. Waiting
    // for that thread keeps it from still holding the exchange when the fixture counts.
    fake->wait_for_deliveries();
    EXPECT_EQ(out, "abcdefg|end");
}

// Destroyed mid-body, the task closes the attempt once.
Task<> read_one_chunk(HttpClient client, bool* got) {
    ResponseOutcome outcome = co_await client.send(RequestBuilder("http://e.com/a"));
    // `got` stays false, so a failed request cannot pass for a chunk that was read.
    if (!outcome) co_return;
    HttpBodyStream body = std::move(*outcome).into_body();
    (void)co_await body.next();
    *got = true;
    // The body lives in the coroutine's frame, so destroying the suspended task destroys the body,
    // and that is what cancels the attempt.
    co_await body.next();  // never answered: the test cancels the task here
}

YAT_LOOP_TEST(ExchangeTest, ATaskDestroyedMidBodyClosesTheAttemptOnce) {
    auto transport = std::make_shared<ManualTransport>();
    bool got = false;
    const std::uint64_t task = yat::core::spawn_local(read_one_chunk(client_over(transport), &got));
    // `report` looks up attempt 0 with `at`, which works because `spawn_local` has already run the
    // task up to its send. The join ends the other thread before the loop turns, so the chunk is
    // reported on one thread and read on another.
    std::thread([&] {
        transport->report(0, ev::ResponseHead{200, {}, {}, {}});
        transport->report(0, ev::BodyChunk{{'a'}});
    }).join();
    loop.run_until([&] { return got; });
    yat::core::cancel_main_task(task);
    // One chunk taken leaves three still asked for, so there is no second grant; the only call
    // after the first is the cancel.
    EXPECT_EQ(transport->attempts.at(0)->seen(), (std::vector<std::string>{"grant 4", "cancel"}));
    transport->release_sinks();
}

// ---- Decisions, questions and authentication ----------------------------------------------

TransportCapabilities following_and_trusting() {
    TransportCapabilities c = following();
    // Pins and the trust hook rely on this flag: a pin rule over a transport that lacks it ends as
    // `Unsupported`, as tested above.
    c.flags[static_cast<std::size_t>(Capability::client_evaluates_trust)] = 1;
    return c;
}

// Records each hook call and keeps its responder; answers at once when told to.
template <class Record>
struct HookProbe {
    // Guards both lists, as a hook may be called from whatever thread the transport reports on.
    // Tests index the lists without it, once the call they look at has been made.
    std::mutex mutex;
    std::vector<Record> records;
    // Entry i belongs to `records[i]`. The copy kept here lets a test answer after the hook has
    // returned, even from another thread.
    std::vector<Responder> responders;
    // By default there is no answer, so the hook returns and leaves the decision open.
    std::function<std::optional<AuthAnswer>()> at_once = [] { return std::nullopt; };

    // The hook captures `this`, so the probe must not move and has to outlive every call made
    // through the client it was given to.
    std::shared_ptr<std::function<void(const Record&, Responder)>> hook() {
        return std::make_shared<std::function<void(const Record&, Responder)>>(
            [this](const Record& record, Responder responder) {
                {
                    std::lock_guard lock(mutex);
                    records.push_back(record);
                    responders.push_back(responder);
                }
                // Outside the lock on purpose: an answer can carry the exchange on within this
                // very call, up to the next hook call, which would lock the same mutex again.
                if (auto answer = at_once()) responder.answer(std::move(*answer));
            });
    }
    std::size_t calls() {
        std::lock_guard lock(mutex);
        return records.size();
    }
};

AuthAnswer password(const char* user, const char* secret) { return auth_answer::Password{user, yat::SecretText(secret)}; }

// Only `Decline` and `Cancel` stop the redirect: the first delivers the 302 with its body, the
// second ends the exchange with an error. `Default` and `Reject` both let it be followed.
YAT_LOOP_TEST(ExchangeTest, TheRedirectHookDecides) {
    const struct {
        // Makes a new answer for each call, since the probe moves the one it gets into the
        // responder.
        std::function<AuthAnswer()> answer;
        std::string outcome;
        std::size_t requests;
    } rows[] = {
        {[] { return AuthAnswer(auth_answer::Default{}); }, "200", 2},
        {[] { return AuthAnswer(auth_answer::Reject{}); }, "200", 2},
        {[] { return AuthAnswer(auth_answer::Decline{}); }, "302 moved", 1},
        {[] { return AuthAnswer(auth_answer::Cancel{}); }, "cancelled", 1},
    };
    for (const auto& row : rows) {
        auto fake = std::make_shared<FakeTransport>();
        fake->set_capabilities(following());
        fake->script("http://e.com/a", simple_response(302, {{"Location", "/b"}}, {"moved"}));
        fake->script("http://e.com/b", simple_response(200, {}));
        HookProbe<RedirectInfo> probe;
        probe.at_once = [&] { return std::optional<AuthAnswer>(row.answer()); };
        HttpClientConfig config;
        config.transport = fake;
        config.redirect_hook = probe.hook();
        ResponseFuture future = build_client(std::move(config)).send(RequestBuilder("http://e.com/a", HttpMethod::Post));
        auto outcome = poll_once(future);
        ASSERT_TRUE(outcome);
        std::string shown = "cancelled";
        if (*outcome) {
            shown = std::to_string((*outcome)->status);
            const std::string body = read_available((*outcome)->body);
            // A body reads as "moved|end", and the cut at the bar leaves "moved". An empty one
            // reads as "|end" and adds nothing, so the 200 rows show the status alone.
            if (body != "|end") shown += " " + body.substr(0, body.find('|'));
        } else {
            EXPECT_TRUE(outcome->error().is<http_error::Cancelled>());
        }
        EXPECT_EQ(shown, row.outcome);
        EXPECT_EQ(fake->requests().size(), row.requests);
        ASSERT_EQ(probe.calls(), 1u);
        // The hook is given the absolute URL, resolved against the request's, and not the "/b" of
        // the header.
        EXPECT_EQ(probe.records[0].new_url, "http://e.com/b");
        EXPECT_EQ(probe.records[0].method, "GET");  // after the rewrite of a 302 POST
        EXPECT_EQ(probe.records[0].status, 302);
    }
}

// While the hook has not answered, the 302 is neither followed nor delivered: the future stays
// pending and the body's events are kept, because a `Decline` will need them.
YAT_LOOP_TEST(ExchangeTest, AHookAnswersLaterFromAnotherThreadAndOnlyOnce) {
    auto transport = std::make_shared<ManualTransport>();
    HookProbe<RedirectInfo> probe;
    HttpClientConfig config;
    config.transport = transport;
    config.redirect_hook = probe.hook();
    ResponseFuture future = build_client(std::move(config)).send(RequestBuilder("http://e.com/a"));
    transport->report(0, ev::ResponseHead{302, {{"Location", "/b"}}, {}, {}});
    ASSERT_EQ(probe.calls(), 1u);
    // Chunks and the end of a response under decision are kept.
    transport->report(0, ev::BodyChunk{{'m'}});
    transport->report(0, ev::Finished{});
    EXPECT_FALSE(poll_once(future));
    // The first answer settles the decision, whatever thread it comes from. The `Default` that
    // follows would have sent a second request, so the single request shows that it was ignored.
    std::thread([&] { probe.responders[0].answer(auth_answer::Decline{}); }).join();
    probe.responders[0].answer(auth_answer::Default{});  // too late: nothing
    EXPECT_EQ(transport->requests.size(), 1u);
    HttpResponse response = response_of(future);
    EXPECT_EQ(response.status, 302);
    EXPECT_EQ(read_available(response.body), "m|end");
    transport->release_sinks();
}

// The future is taken by value, so the frame holds the exchange while it waits. An empty `out`
// means "not done yet" to the caller, since both outcomes write some text.
Task<> await_status(ResponseFuture future, std::string* out) {
    ResponseOutcome outcome = co_await std::move(future);
    *out = outcome ? std::to_string(outcome->status) : outcome.error().debug();
}

YAT_LOOP_TEST(ExchangeTest, AnUnansweredDecisionTimesOutAsDefault) {
    auto fake = std::make_shared<FakeTransport>();
    fake->set_capabilities(following());
    fake->script("http://e.com/a", simple_response(302, {{"Location", "/b"}}));
    fake->script("http://e.com/b", simple_response(200, {}));
    HookProbe<RedirectInfo> probe;
    HttpClientConfig config;
    config.transport = fake;
    // `at_once` is left as it is, so the hook records the call and never answers; only the
    // time-out can move this exchange on.
    config.redirect_hook = probe.hook();
    config.decision_timeout = yat::Duration::from_millis(20);
    std::string out;
    // A task waits here instead of a single poll, because the outcome comes later, after the
    // time-out has fired on the timer thread.
    yat::core::spawn_local(await_status(build_client(std::move(config)).send(RequestBuilder("http://e.com/a")), &out));
    loop.run_until([&] { return !out.empty(); });
    EXPECT_EQ(out, "200");
    probe.responders.at(0).answer(auth_answer::Cancel{});  // after the time-out: nothing
    EXPECT_EQ(fake->requests().size(), 2u);
    // The time-out's callback holds the exchange on the timer thread until it
    // returns, which may be after the response arrived here. Callbacks run one
    // at a time, so once a later one has run, that hold is gone.
    bool timers_passed = false;
    // The callback only posts to the loop, so the flag is written and read on the loop's thread
    // and needs no lock.
    yat::async::async_timer_register(yat::Duration::from_millis(0),
                                     [&] { loop.post([&] { timers_passed = true; }); });
    loop.run_until([&] { return timers_passed; });
}

// The hook would trust any server, yet with a pin that does not match it is not even asked: the
// pin's refusal is final. Without a pin the same question goes to the hook and is answered with
// its trust.
YAT_LOOP_TEST(ExchangeTest, PinsRejectBeforeAnyTrustHook) {
    for (const bool pinned : {true, false}) {
        auto transport = std::make_shared<ManualTransport>();
        transport->caps = following_and_trusting();
        HookProbe<TrustQuestion> probe;
        probe.at_once = [] { return std::optional<AuthAnswer>(auth_answer::TrustServer{}); };
        HttpClientConfig config;
        config.transport = transport;
        config.trust_hook = probe.hook();
        // The wildcard covers the request's host, "a.e.com", and the certificate reported below
        // does not match this pin.
        if (pinned) config.pin_rules.push_back(PinRule{"*.e.com", Pin{1, {}}});
        ResponseFuture future = build_client(std::move(config)).send(RequestBuilder("https://a.e.com/"));
        transport->report(0, ev::Question{5, TrustQuestion{"a.e.com", {{0x30, 0x00}}, true}});
        EXPECT_EQ(probe.calls(), pinned ? 0u : 1u);
        EXPECT_EQ(transport->attempts.at(0)->seen(),
                  std::vector<std::string>{pinned ? "answer 5 reject" : "answer 5 trust"});
        transport->release_sinks();
    }
}

// With no credential hook the answer is the default one. It is decided before `send` has returned
// a handle, so it has to be kept and passed on afterwards, as grants are.
YAT_LOOP_TEST(ExchangeTest, QuestionsBeforeTheHandleAreHandedOver) {
    auto transport = std::make_shared<ManualTransport>();
    transport->inside_send = {ev::Question{3, CredentialQuestion{0, "Basic", "r", "e.com", 80, 0}}};
    ResponseFuture future = client_over(transport).send(RequestBuilder("http://e.com/a"));
    EXPECT_EQ(transport->attempts.at(0)->seen(), std::vector<std::string>{"answer 3 default"});
    transport->release_sinks();
}

YAT_LOOP_TEST(ExchangeTest, TheCredentialHookAnswersTheTransportsQuestions) {
    const struct {
        std::function<AuthAnswer()> answer;
        // The note that the attempt writes: the question's number, which must come back unchanged,
        // then the kind of answer. A `Decline` reaches the transport as "default", so it goes on
        // in its own way.
        const char* told;
    } rows[] = {
        {[] { return password("u", "p"); }, "answer 2 credentials"},
        {[] { return AuthAnswer(auth_answer::Cancel{}); }, "answer 2 cancel"},
        {[] { return AuthAnswer(auth_answer::Decline{}); }, "answer 2 default"},
    };
    for (const auto& row : rows) {
        auto transport = std::make_shared<ManualTransport>();
        HookProbe<CredentialRequest> probe;
        probe.at_once = [&] { return std::optional<AuthAnswer>(row.answer()); };
        HttpClientConfig config;
        config.transport = transport;
        config.credential_hook = probe.hook();
        ResponseFuture future = build_client(std::move(config)).send(RequestBuilder("http://e.com/a"));
        transport->report(0, ev::Question{2, CredentialQuestion{1, "NTLM", std::nullopt, "e.com", 80, 0}});
        EXPECT_EQ(transport->attempts.at(0)->seen(), std::vector<std::string>{row.told});
        ASSERT_EQ(probe.calls(), 1u);
        // Set because the transport itself asked; there was no 401 response behind this call.
        EXPECT_TRUE(probe.records[0].transport_question.has_value());
        transport->release_sinks();
    }
}

// Once a credential question of the transport has gone unanswered, a 401 in the same exchange is
// delivered and not tried again.
YAT_LOOP_TEST(ExchangeTest, ARefusedCredentialQuestionRefusesLaterChallenges) {
    auto transport = std::make_shared<ManualTransport>();
    HttpClient client = client_over(transport);
    // Without the question, this entry for the same origin and realm would answer the 401 with a
    // second request, so the single request below shows that it was left unused.
    client.credential_cache().store("http://e.com", "r", password("u", "p"));
    ResponseFuture future = client.send(RequestBuilder("http://e.com/a"));
    transport->report(0, ev::Question{1, CredentialQuestion{0, "Basic", "r", "e.com", 80, 0}});
    transport->report(0, ev::ResponseHead{401, {{"WWW-Authenticate", "Basic realm=\"r\""}}, {}, {}});
    EXPECT_EQ(response_of(future).status, 401);
    EXPECT_EQ(transport->requests.size(), 1u);
    transport->release_sinks();
}

// One request without credentials and three with them make four; the fourth 401 is then delivered
// as the response.
YAT_LOOP_TEST(ExchangeTest, ChallengesAreAnsweredThreeTimesAtMost) {
    auto fake = std::make_shared<FakeTransport>();
    fake->script("http://e.com/a", simple_response(401, {{"WWW-Authenticate", "Basic realm=\"r\""}}));
    HookProbe<CredentialRequest> probe;
    probe.at_once = [] { return std::optional<AuthAnswer>(password("u", "p")); };
    HttpClientConfig config;
    config.transport = fake;
    config.credential_hook = probe.hook();
    HttpClient client = build_client(std::move(config));
    ResponseFuture future = client.send(RequestBuilder("http://e.com/a"));
    EXPECT_EQ(response_of(future).status, 401);
    EXPECT_EQ(fake->requests().size(), 4u);
    ASSERT_EQ(probe.calls(), 3u);
    // `attempts` tells the hook how many answers were refused before: 0, 1, 2. A hook can use it
    // to stop repeating the same password.
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(probe.records[i].attempts, i);
    EXPECT_EQ(probe.records[0].realm, "r");
    // The URL names no port, so this is the default one of its scheme.
    EXPECT_EQ(probe.records[0].port, 80);
    EXPECT_EQ(header_value(fake->requests()[1].headers, "authorization"),
              HeaderValue::secret(basic_credentials("u", "p")));
    // Refused every time: nothing was cached.
    EXPECT_EQ(client.credential_cache().size(), 0u);
}

// An answer enters the cache only when the retry it was used for succeeds, and from then on it is
// tried before the hook is asked.
YAT_LOOP_TEST(ExchangeTest, AnAnswerThatWorkedIsCachedAndUsedFirst) {
    auto transport = std::make_shared<ManualTransport>();
    HookProbe<CredentialRequest> probe;
    probe.at_once = [] { return std::optional<AuthAnswer>(auth_answer::Bearer{yat::SecretText("tok")}); };
    HttpClientConfig config;
    config.transport = transport;
    config.credential_hook = probe.hook();
    HttpClient client = build_client(std::move(config));
    const ev::ResponseHead challenge{401, {{"WWW-Authenticate", "Bearer realm=\"r\""}}, {}, {}};
    {
        ResponseFuture future = client.send(RequestBuilder("http://e.com/a"));
        transport->report(0, challenge);
        transport->report(1, ev::ResponseHead{200, {}, {}, {}});
        EXPECT_EQ(response_of(future).status, 200);
    }
    EXPECT_EQ(client.credential_cache().size(), 1u);
    {
        // Another path on the same origin with the same realm, which is enough for the cached
        // entry to apply. Attempts are numbered across both sends: 0 and 1 belong to the first, 2
        // and 3 to this one.
        ResponseFuture future = client.send(RequestBuilder("http://e.com/other"));
        transport->report(2, challenge);
        ASSERT_EQ(transport->requests.size(), 4u);
        EXPECT_EQ(header_value(transport->requests[3].headers, "authorization"),
                  HeaderValue::secret(yat::SecretText("Bearer tok")));
        transport->report(3, ev::ResponseHead{204, {}, {}, {}});
        EXPECT_EQ(response_of(future).status, 204);
    }
    EXPECT_EQ(probe.calls(), 1u);  // the cache answered the second time
    transport->release_sinks();
}

// A digest covers the request target, so the path must be signed together with its query; with
// "/a/b" alone the server would compute another value and refuse.
YAT_LOOP_TEST(ExchangeTest, DigestAnswersCarryThePathAndQuery) {
    auto fake = std::make_shared<FakeTransport>();
    fake->script("http://e.com/a/b?x=1",
                 simple_response(401, {{"WWW-Authenticate", R"(Digest realm="r", nonce="n", opaque="o")"}}));
    HookProbe<CredentialRequest> probe;
    probe.at_once = [] { return std::optional<AuthAnswer>(password("u", "p")); };
    HttpClientConfig config;
    config.transport = fake;
    config.credential_hook = probe.hook();
    ResponseFuture future = build_client(std::move(config)).send(RequestBuilder("http://e.com/a/b?x=1"));
    (void)poll_once(future);
    const auto requests = fake->requests();
    // The script refuses every request, so there may be several retries; only the first one
    // matters here.
    ASSERT_GE(requests.size(), 2u);
    std::vector<AuthChallenge> challenge;
    parse_challenges(R"(Digest realm="r", nonce="n", opaque="o")", challenge);
    // The challenge offers no `qop`, so no client nonce enters the digest, and the expected header
    // can be computed exactly.
    const auto expected = digest_authorization(challenge.at(0), "u", "p", "GET", "/a/b?x=1", [] { return ""; });
    ASSERT_TRUE(expected);
    // The client may build its header with the same function, and then both sides could lose the
    // query and still be equal. This looks at the text itself.
    EXPECT_NE(expected->view().find(R"(uri="/a/b?x=1")"), std::string::npos);
    EXPECT_EQ(header_value(requests[1].headers, "authorization"), HeaderValue::secret(expected->copy()));
}

// Transports and hooks can call straight back into the exchange, so entering one with its lock
// held could deadlock. The check turns that into a panic, and the last line shows that it passes
// again once the lock is gone.
TEST(ExchangeLock, NothingOutsideIsEnteredUnderIt) {
    auto transport = std::make_shared<ManualTransport>();
    // Built directly and never sent, so the lock can be taken without any attempt running.
    HttpExchange exchange(client_over(transport).snapshot("http://e.com/", "GET"), RequestBuilder("http://e.com/"),
                          ResponseSink(ResponseSlot()));
    EXPECT_NO_THROW(expect_no_exchange_lock("a transport"));
    {
        HttpExchange::Lock lock(exchange);
        EXPECT_THROW(expect_no_exchange_lock("a transport"), yat::Panic);
    }
    EXPECT_NO_THROW(expect_no_exchange_lock("a transport"));
}

// A 407 is answered in `Proxy-Authorization`, and the caller's `Authorization`, meant for the
// server behind the proxy, stays as it was. The caller's own proxy header is spelt in another case
// and must still be replaced.
YAT_LOOP_TEST(ExchangeTest, AProxyAnswerReplacesOnlyProxyAuthorization) {
    auto fake = std::make_shared<FakeTransport>();
    fake->script("http://e.com/a", simple_response(407, {{"Proxy-Authenticate", "Basic realm=\"p\""}}));
    HookProbe<CredentialRequest> probe;
    probe.at_once = [] { return std::optional<AuthAnswer>(password("u", "p")); };
    HttpClientConfig config;
    config.transport = fake;
    config.credential_hook = probe.hook();
    ResponseFuture future = build_client(std::move(config))
                                .send(RequestBuilder("http://e.com/a")
                                          .header("proxy-AUTHORIZATION", "old")
                                          .header("Authorization", "keep"));
    (void)poll_once(future);
    const auto requests = fake->requests();
    ASSERT_GE(requests.size(), 2u);
    const RequestHeaderList& sent = requests[1].headers;
    EXPECT_EQ(header_value(sent, "authorization"), "keep");
    // Counted by hand, as a lookup by name gives a single value and would hide an "old" entry left
    // beside the new one.
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const RequestHeader& h) { return header_name_equals(h.first, "proxy-authorization"); }), 1);
    EXPECT_EQ(header_value(sent, "proxy-authorization"), HeaderValue::secret(basic_credentials("u", "p")));
    EXPECT_TRUE(probe.records.at(0).proxy);
}

}  // namespace
