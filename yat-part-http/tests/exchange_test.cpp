#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "yat/core/task/executor.hpp"
#include "yat/core/task/task.hpp"
#include "yat/part_http/client.hpp"
#include "yat/part_http_testing/fake_transport.hpp"
#include "yat/reactive/testing/loop_test.hpp"

namespace {

using namespace yat::http;
using namespace std::chrono_literals;
using yat::core::Context;
using yat::core::Task;
using yat::core::Waker;
using yat::http::testing::Delivery;
using yat::http::testing::FakeTransport;
using yat::http::testing::Script;
using yat::http::testing::simple_response;
using yat::reactive::testing::ManualLoop;
namespace ev = yat::http::transport_event;

TransportCapabilities following() {
    TransportCapabilities c;
    c.flags[static_cast<std::size_t>(Capability::client_follows_redirects)] = 1;
    return c;
}

// A transport whose attempts the test drives by hand: it keeps each sink and
// records the calls on each handle.
class ManualTransport final : public Transport {
public:
    struct Attempt final : ExchangeHandle {
        std::mutex mutex;
        std::vector<std::string> calls;
        void grant_read_credits(std::uint32_t count) override { note("grant " + std::to_string(count)); }
        void answer(std::uint64_t question, TransportAnswer) override { note("answer " + std::to_string(question)); }
        void cancel() override { note("cancel"); }
        void note(std::string call) {
            std::lock_guard lock(mutex);
            calls.push_back(std::move(call));
        }
        std::vector<std::string> seen() {
            std::lock_guard lock(mutex);
            return calls;
        }
    };

    TransportCapabilities caps = following();
    std::vector<TransportRequest> requests;
    std::vector<std::shared_ptr<EventSink>> sinks;
    std::vector<std::shared_ptr<Attempt>> attempts;
    // Reported inside `send`, before the handle is returned.
    std::vector<TransportEvent> inside_send;

    NetworkStatus network_status() const override { return {}; }
    TransportCapabilities capabilities() const override { return caps; }
    std::shared_ptr<ExchangeHandle> send(TransportRequest request, std::shared_ptr<EventSink> sink) override {
        requests.push_back(std::move(request));
        sinks.push_back(sink);
        attempts.push_back(std::make_shared<Attempt>());
        for (TransportEvent& event : std::exchange(inside_send, {})) sink->report(std::move(event));
        return attempts.back();
    }
    void report(std::size_t attempt, TransportEvent event) { sinks.at(attempt)->report(std::move(event)); }
    void release_sinks() { sinks.clear(); }
};

HttpClient client_over(std::shared_ptr<Transport> transport, std::uint32_t max_redirects = 10) {
    HttpClientConfig config;
    config.transport = std::move(transport);
    config.max_redirects = max_redirects;
    return build_client(std::move(config));
}

Context& test_context() {
    static const Waker waker(0);  // wakes no task
    static Context cx(waker);
    return cx;
}

// The outcome, when the future is ready without waiting.
std::optional<ResponseOutcome> poll_once(ResponseFuture& future) { return future.poll(test_context()); }

HttpResponse response_of(ResponseFuture& future) {
    auto out = poll_once(future);
    if (!out) {
        ADD_FAILURE() << "the response is not there yet";
        return {};
    }
    if (!*out) {
        ADD_FAILURE() << "the exchange failed: " << out->error().debug();
        return {};
    }
    return std::move(**out);
}

HttpError error_of(ResponseFuture& future) {
    auto out = poll_once(future);
    if (!out || *out) {
        ADD_FAILURE() << "no error";
        return http_error::Io{"none"};
    }
    return out->error();
}

std::string text(const BodyChunkBytes& bytes) { return {bytes.begin(), bytes.end()}; }

// Reads what is there: chunks joined, then "|end", "|error <debug>" or "|pending".
std::string read_available(HttpBodyStream& body) {
    std::string out;
    for (;;) {
        auto item = body.poll_next(test_context());
        if (!item) return out + "|pending";
        if (auto* chunk = std::get_if<BodyChunkBytes>(&*item)) {
            out += text(*chunk);
            continue;
        }
        if (auto* error = std::get_if<HttpError>(&*item)) return out + "|error " + error->debug();
        return out + "|end";
    }
}

class ExchangeTest : public yat::reactive::testing::LoopTest {
protected:
    void SetUp() override { before_ = live_http_exchanges(); }
    void TearDown() override { EXPECT_EQ(live_http_exchanges(), before_) << "an exchange outlived its holders"; }

private:
    std::size_t before_ = 0;
};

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
    for (const std::string& call : fake->handle_calls()) EXPECT_EQ(call.find("cancel"), std::string::npos) << call;
    EXPECT_EQ(poll_once(future)->error(), HttpError(http_error::Cancelled{}));  // polled again
}

YAT_LOOP_TEST(ExchangeTest, APreparationErrorIsTheFirstPoll) {
    auto fake = std::make_shared<FakeTransport>();
    ResponseFuture future = client_over(fake).send(RequestBuilder("not a url"));
    EXPECT_TRUE(error_of(future).is<http_error::BadUrl>());
    EXPECT_TRUE(fake->requests().empty());
}

YAT_LOOP_TEST(ExchangeTest, RedirectLimitsCountFollowedRedirects) {
    for (std::uint32_t max : {0u, 1u, 10u}) {
        auto fake = std::make_shared<FakeTransport>();
        fake->set_capabilities(following());
        fake->script("http://e.com/loop", simple_response(302, {{"Location", "/loop"}}));
        ResponseFuture future = client_over(fake, max).send(RequestBuilder("http://e.com/loop"));
        EXPECT_TRUE(error_of(future).is<http_error::TooManyRedirects>()) << max;
        EXPECT_EQ(fake->requests().size(), max + 1) << max;
    }
}

YAT_LOOP_TEST(ExchangeTest, ManyRedirectsInsideSendKeepTheStackFlat) {
    auto fake = std::make_shared<FakeTransport>();
    fake->set_capabilities(following());
    fake->script("http://e.com/loop", simple_response(302, {{"Location", "/loop"}}));
    ResponseFuture future = client_over(fake, 100000).send(RequestBuilder("http://e.com/loop"));
    EXPECT_TRUE(error_of(future).is<http_error::TooManyRedirects>());
    EXPECT_EQ(fake->requests().size(), 100001u);
}

YAT_LOOP_TEST(ExchangeTest, RedirectsThatCannotBeFollowedAreDelivered) {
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
    fake->script("http://e.com/a", simple_response(302, {{"Location", "/b"}}));
    ResponseFuture future = client_over(fake).send(RequestBuilder("http://e.com/a"));
    EXPECT_EQ(response_of(future).status, 302);
}

YAT_LOOP_TEST(ExchangeTest, RedirectsRewriteTheMethodByStatus) {
    struct Row {
        std::uint16_t status;
        HttpMethod method;
        HttpMethod then;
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
        EXPECT_EQ(find_header(sent[1].headers, "content-type").has_value(), row.keeps_body) << row.status;
    }
}

YAT_LOOP_TEST(ExchangeTest, ABodyNeverFollowsARedirectToAnotherOrigin) {
    for (const char* target : {"http://other.com/b", "https://e.com/b", "http://e.com/b"}) {
        const bool same = std::string(target) == "http://e.com/b";
        auto fake = std::make_shared<FakeTransport>();
        fake->set_capabilities(following());
        fake->script("http://e.com/a", simple_response(307, {{"Location", target}}));
        fake->script(target, simple_response(201, {}));
        auto document = std::make_shared<const std::vector<std::uint8_t>>(5, 'd');
        ResponseFuture future =
            client_over(fake).send(RequestBuilder("http://e.com/a", HttpMethod::Put).body_bytes(document));
        EXPECT_EQ(response_of(future).status, same ? 201 : 307) << target;
        EXPECT_EQ(fake->requests().size(), same ? 2u : 1u) << target;
    }
}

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
            EXPECT_EQ(find_header(sent[1].headers, name).has_value(), row.kept) << row.to << " " << name;
    }
}

YAT_LOOP_TEST(ExchangeTest, CookiesOfRedirectResponsesGoWithTheNextRequest) {
    auto fake = std::make_shared<FakeTransport>();
    fake->set_capabilities(following());
    fake->script("http://e.com/a", simple_response(302, {{"Location", "/b"}, {"Set-Cookie", "s=1"}}));
    fake->script("http://e.com/b", simple_response(200, {}));
    ResponseFuture future = client_over(fake).send(RequestBuilder("http://e.com/a"));
    EXPECT_EQ(response_of(future).status, 200);
    EXPECT_EQ(find_header(fake->requests().at(1).headers, "cookie"), "s=1");
}

YAT_LOOP_TEST(ExchangeTest, GrantsKeepFourChunksQueuedOrAskedFor) {
    auto transport = std::make_shared<ManualTransport>();
    ResponseFuture future = client_over(transport).send(RequestBuilder("http://e.com/a"));
    transport->report(0, ev::ResponseHead{200, {}, {}, {}});
    HttpBodyStream body = response_of(future).body;
    auto& attempt = *transport->attempts.at(0);
    EXPECT_EQ(attempt.seen(), std::vector<std::string>{"grant 4"});
    for (const char* c : {"1", "2", "3"}) transport->report(0, ev::BodyChunk{{c[0]}});
    // A poll that leaves three queued or asked for asks for none.
    EXPECT_EQ(text(std::get<BodyChunkBytes>(*body.poll_next(test_context()))), "1");
    EXPECT_EQ(attempt.seen(), std::vector<std::string>{"grant 4"});
    // One that leaves two asks for enough to make four again.
    transport->report(0, ev::BodyChunk{{'4'}});
    EXPECT_EQ(text(std::get<BodyChunkBytes>(*body.poll_next(test_context()))), "2");
    EXPECT_EQ(attempt.seen(), (std::vector<std::string>{"grant 4", "grant 2"}));
    EXPECT_EQ(read_available(body), "34|pending");
    EXPECT_EQ(attempt.seen(), (std::vector<std::string>{"grant 4", "grant 2", "grant 2"}));
    transport->report(0, ev::Finished{});
    EXPECT_EQ(read_available(body), "|end");
    transport->release_sinks();
}

YAT_LOOP_TEST(ExchangeTest, EventsInsideSendAreHandedOverOnce) {
    auto transport = std::make_shared<ManualTransport>();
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

YAT_LOOP_TEST(ExchangeTest, LateEventsOfAnEarlierAttemptAreIgnored) {
    auto transport = std::make_shared<ManualTransport>();
    ResponseFuture future = client_over(transport).send(RequestBuilder("http://e.com/a"));
    transport->report(0, ev::ResponseHead{302, {{"Location", "/b"}}, {}, {}});
    EXPECT_EQ(transport->attempts.at(0)->seen(), std::vector<std::string>{"cancel"});
    ASSERT_EQ(transport->requests.size(), 2u);
    transport->report(0, ev::BodyChunk{{'o', 'l', 'd'}});  // of the followed redirect: dropped
    transport->report(0, ev::Finished{});
    EXPECT_FALSE(poll_once(future));
    transport->report(1, ev::ResponseHead{200, {}, {}, {}});
    transport->report(1, ev::BodyChunk{{'n', 'e', 'w'}});
    transport->report(1, ev::Finished{});
    HttpResponse response = response_of(future);
    EXPECT_EQ(read_available(response.body), "new|end");
    transport->release_sinks();
}

YAT_LOOP_TEST(ExchangeTest, AnAttemptEndingWithoutAHeadIsAnError) {
    auto transport = std::make_shared<ManualTransport>();
    ResponseFuture future = client_over(transport).send(RequestBuilder("http://e.com/a"));
    transport->report(0, ev::Finished{});
    EXPECT_EQ(error_of(future), HttpError(http_error::Io{"the exchange ended without a response"}));
    transport->report(0, ev::Failed{http_error::Connect{}});  // after the end: dropped
    transport->release_sinks();
}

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

YAT_LOOP_TEST(ExchangeTest, DroppingCancelsOnceAtEveryStage) {
    // The future, before the outcome.
    {
        auto fake = std::make_shared<FakeTransport>();
        fake->script("http://e.com/a", Script{simple_response(200, {}).events, Delivery::Never});
        { ResponseFuture future = client_over(fake).send(RequestBuilder("http://e.com/a")); }
        EXPECT_EQ(fake->handle_calls(), std::vector<std::string>{"0: cancel"});
    }
    // The response, unread.
    {
        auto fake = std::make_shared<FakeTransport>();
        fake->script("http://e.com/a", simple_response(200, {}, {"a", "b", "c", "d", "e", "f"}));
        ResponseFuture future = client_over(fake).send(RequestBuilder("http://e.com/a"));
        { HttpResponse response = response_of(future); }
        EXPECT_EQ(fake->handle_calls(), (std::vector<std::string>{"0: grant 4", "0: cancel"}));
    }
    // A future whose response was never taken.
    {
        auto fake = std::make_shared<FakeTransport>();
        fake->script("http://e.com/a", simple_response(200, {}, {"a", "b", "c", "d", "e", "f"}));
        { ResponseFuture future = client_over(fake).send(RequestBuilder("http://e.com/a")); }
        EXPECT_EQ(fake->handle_calls(), (std::vector<std::string>{"0: grant 4", "0: cancel"}));
    }
}

YAT_LOOP_TEST(ExchangeTest, TheTotalTimeOutEndsTheOutcomeOrTheBody) {
    for (const bool delivered : {false, true}) {
        auto transport = std::make_shared<ManualTransport>();
        auto fire = std::make_shared<std::function<void()>>();
        HttpClientConfig config;
        config.transport = transport;
        config.total_timeout = yat::Duration::from_seconds(5);
        config.timer_hook = std::make_shared<const TimerHook>(
            [fire](yat::Duration delay, std::function<void()> callback) {
                EXPECT_EQ(delay, yat::Duration::from_seconds(5));
                *fire = std::move(callback);
            });
        ResponseFuture future = build_client(std::move(config)).send(RequestBuilder("http://e.com/a"));
        ASSERT_TRUE(*fire);
        if (!delivered) {
            (*fire)();
            EXPECT_EQ(error_of(future), HttpError(http_error::Timeout{}));
            EXPECT_EQ(transport->attempts.at(0)->seen(), std::vector<std::string>{"cancel"});
        } else {
            transport->report(0, ev::ResponseHead{200, {}, {}, {}});
            HttpResponse response = response_of(future);
            (*fire)();
            EXPECT_EQ(read_available(response.body), "|error " + HttpError(http_error::Timeout{}).debug());
        }
        transport->release_sinks();
    }
}

YAT_LOOP_TEST(ExchangeTest, FeaturesTheTransportCannotServeAreUnsupported) {
    auto fake = std::make_shared<FakeTransport>();
    HttpClientConfig config;
    config.transport = fake;
    config.pin_rules.push_back(PinRule{"e.com", {}});
    ResponseFuture future = build_client(std::move(config)).send(RequestBuilder("http://e.com/a"));
    EXPECT_TRUE(error_of(future).is<http_error::Unsupported>());
    EXPECT_TRUE(fake->requests().empty());
}

// A UI task awaits the response and its body while the transport reports from a
// thread of its own.
Task<> fetch(HttpClient client, std::string* out, bool* done) {
    ResponseOutcome outcome = co_await client.send(RequestBuilder("http://e.com/a"));
    if (!outcome) {
        *out = "error " + outcome.error().debug();
    } else {
        HttpBodyStream body = std::move(*outcome).into_body();
        for (;;) {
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
    fake->script("http://e.com/a", Script{simple_response(200, {}, {"a", "b", "c", "d", "e", "f", "g"}).events,
                                          Delivery::OwnThread});
    std::string out;
    bool done = false;
    yat::core::spawn_local(fetch(client_over(fake), &out, &done));
    ASSERT_TRUE(loop.run_until([&] { return done; }, 20s));
    EXPECT_EQ(out, "abcdefg|end");
}

// Destroyed mid-body, the task closes the attempt once.
Task<> read_one_chunk(HttpClient client, bool* got) {
    ResponseOutcome outcome = co_await client.send(RequestBuilder("http://e.com/a"));
    if (!outcome) co_return;
    HttpBodyStream body = std::move(*outcome).into_body();
    (void)co_await body.next();
    *got = true;
    co_await body.next();  // never answered: the test cancels the task here
}

YAT_LOOP_TEST(ExchangeTest, ATaskDestroyedMidBodyClosesTheAttemptOnce) {
    auto transport = std::make_shared<ManualTransport>();
    bool got = false;
    const std::uint64_t task = yat::core::spawn_local(read_one_chunk(client_over(transport), &got));
    std::thread([&] {
        transport->report(0, ev::ResponseHead{200, {}, {}, {}});
        transport->report(0, ev::BodyChunk{{'a'}});
    }).join();
    ASSERT_TRUE(loop.run_until([&] { return got; }, 20s));
    yat::core::cancel_main_task(task);
    EXPECT_EQ(transport->attempts.at(0)->seen(), (std::vector<std::string>{"grant 4", "cancel"}));
    transport->release_sinks();
}

}  // namespace
