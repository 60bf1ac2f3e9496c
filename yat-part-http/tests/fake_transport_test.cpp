#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <limits>

#include "yat/part_http_testing/fake_transport.hpp"
#include "yat/part_http_testing/manual_network_clock.hpp"

namespace {

using namespace yat::http;
using namespace yat::http::testing;

TransportRequest request_to(std::string url) {
    TransportRequest r;
    r.method = "GET";
    r.url = std::move(url);
    return r;
}

TEST(FakeTransport, DeliversChunksOnlyAgainstCredits) {
    FakeTransport transport;
    transport.script("http://e.com/", simple_response(200, {{"A", "1"}}, {"one", "two", "three"}));
    auto sink = std::make_shared<RecordingSink>();
    auto handle = transport.send(request_to("http://e.com/"), sink);
    EXPECT_EQ(sink->kinds(), std::vector<std::string>{"head"});
    handle->grant_read_credits(0);
    EXPECT_EQ(sink->kinds().size(), 1u);
    handle->grant_read_credits(2);
    EXPECT_EQ(sink->kinds(), (std::vector<std::string>{"head", "chunk", "chunk"}));
    handle->grant_read_credits(4);
    EXPECT_EQ(sink->kinds(), (std::vector<std::string>{"head", "chunk", "chunk", "chunk", "info", "finished"}));
    handle->cancel();  // after the end: nothing
    EXPECT_EQ(sink->kinds().size(), 6u);
    EXPECT_EQ(transport.handle_calls(), (std::vector<std::string>{"0: grant 0", "0: grant 2", "0: grant 4", "0: cancel"}));
    EXPECT_EQ(transport.requests().at(0).url, "http://e.com/");
}

TEST(FakeTransport, CancelEndsOnceWithCancelled) {
    FakeTransport transport;
    Script never = simple_response(200, {}, {"x"});
    never.delivery = Delivery::Never;
    transport.script("http://never/", never);
    auto sink = std::make_shared<RecordingSink>();
    auto handle = transport.send(request_to("http://never/"), sink);
    handle->grant_read_credits(4);
    EXPECT_TRUE(sink->kinds().empty());
    handle->cancel();
    handle->cancel();
    ASSERT_EQ(sink->kinds(), std::vector<std::string>{"failed"});
    EXPECT_EQ(std::get<transport_event::Failed>(sink->events()[0]).error, HttpError(http_error::Cancelled{}));
}

TEST(FakeTransport, CreditsSaturate) {
    FakeTransport transport;
    Script script = simple_response(200, {}, {});
    script.events.insert(script.events.begin() + 1, 3, transport_event::BodyChunk{{'x'}});
    transport.script("http://e.com/", script);
    auto sink = std::make_shared<RecordingSink>();
    auto handle = transport.send(request_to("http://e.com/"), sink);
    handle->grant_read_credits(std::numeric_limits<std::uint32_t>::max());
    handle->grant_read_credits(1);
    EXPECT_EQ(sink->kinds().back(), "finished");
}

TEST(FakeTransport, HoldsEventsBehindAQuestionUntilAnswered) {
    FakeTransport transport;
    Script script;
    script.events = {transport_event::Question{7, TrustQuestion{"e.com", {}, true}},
                     transport_event::ResponseHead{204, {}, "http://e.com/", 0}, transport_event::Info{},
                     transport_event::Finished{}};
    transport.script("http://e.com/", script);
    auto sink = std::make_shared<RecordingSink>();
    auto handle = transport.send(request_to("http://e.com/"), sink);
    EXPECT_EQ(sink->kinds(), std::vector<std::string>{"question"});
    handle->answer(7, transport_answer::Trust{});
    EXPECT_EQ(sink->kinds(), (std::vector<std::string>{"question", "head", "info", "finished"}));
    EXPECT_NONFATAL_FAILURE(handle->answer(8, transport_answer::Default{}), "never asked");
}

TEST(FakeTransport, DeliversFromItsOwnThreadAndFailsUnscriptedUrls) {
    FakeTransport transport;
    Script threaded = simple_response(200, {}, {});
    threaded.delivery = Delivery::OwnThread;
    transport.script("http://t/", threaded);
    auto sink = std::make_shared<RecordingSink>();
    transport.send(request_to("http://t/"), sink);
    sink->wait_for(3);
    EXPECT_EQ(sink->kinds(), (std::vector<std::string>{"head", "info", "finished"}));

    auto lost = std::make_shared<RecordingSink>();
    transport.send(request_to("http://unknown/"), lost);
    ASSERT_EQ(lost->kinds(), std::vector<std::string>{"failed"});
    EXPECT_EQ(std::get<transport_event::Failed>(lost->events()[0]).error, HttpError(http_error::Connect{}));
}

TEST(FakeTransport, RefusesScriptsThatBreakTheEventOrder) {
    FakeTransport transport;
    Script chunk_first;
    chunk_first.events = {transport_event::BodyChunk{}, transport_event::Failed{http_error::Connect{}}};
    EXPECT_NONFATAL_FAILURE(transport.script("http://a/", chunk_first), "before its head");
    Script after_end = simple_response(200, {}, {});
    after_end.events.push_back(transport_event::Info{});
    EXPECT_NONFATAL_FAILURE(transport.script("http://b/", after_end), "after its end");
}

TEST(ManualNetworkClock, RunsWhatFallsDueInOrder) {
    ManualNetworkClock clock;
    std::vector<int> ran;
    clock.schedule(yat::Duration::from_seconds(2), [&] { ran.push_back(2); });
    clock.schedule(yat::Duration::from_seconds(1), [&] {
        ran.push_back(1);
        clock.schedule(yat::Duration::from_millis(500), [&] { ran.push_back(15); });
    });
    clock.schedule(yat::Duration::from_seconds(1), [&] { ran.push_back(11); });
    clock.advance(yat::Duration::from_millis(1500));
    EXPECT_EQ(ran, (std::vector<int>{1, 11, 15}));
    EXPECT_EQ(clock.now(), yat::Duration::from_millis(1500));
    EXPECT_EQ(clock.scheduled(), 1u);
}

}  // namespace
