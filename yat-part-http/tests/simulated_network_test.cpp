#include <gtest/gtest.h>

#include "yat/part_http/activity_log.hpp"
#include "yat/part_http/client.hpp"
#include "yat/part_http/response.hpp"
#include "yat/part_http/simulated_network.hpp"
#include "yat/part_http_testing/fake_transport.hpp"
#include "yat/part_http_testing/manual_network_clock.hpp"
#include "yat/reactive/testing/loop_test.hpp"

namespace {

using namespace yat::http;
using namespace yat::http::transport_event;
using yat::Duration;
using yat::http::testing::ManualNetworkClock;
using yat::http::testing::RecordingSink;

using Chunks = std::vector<std::vector<std::uint8_t>>;

Chunks chunks_of(std::initializer_list<std::size_t> sizes) {
    Chunks out;
    for (std::size_t n : sizes) out.emplace_back(n, 'c');
    return out;
}

RouteHandler answer(std::uint16_t status, Chunks chunks = {}, std::optional<std::uint64_t> fail_after = {}) {
    return [=](TransportRequest) -> std::expected<SimulatedResponse, HttpError> {
        SimulatedResponse response;
        response.status = status;
        response.chunks = chunks;
        response.fail_after_chunks = fail_after;
        return response;
    };
}

RouteMatcher any_request() {
    return [](std::string_view, std::string_view) { return true; };
}

struct Simulation {
    std::shared_ptr<ManualNetworkClock> clock = std::make_shared<ManualNetworkClock>();
    std::shared_ptr<SimulatedNetwork> network = SimulatedNetwork::create(clock);
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();

    std::shared_ptr<ExchangeHandle> send(std::string method, std::string url = "https://sim.test/a",
                                         Duration timeout = Duration::from_seconds(30),
                                         TransportBody body = transport_body::Empty{}) {
        TransportRequest request;
        request.method = std::move(method);
        request.url = std::move(url);
        request.timeout = timeout;
        request.body = std::move(body);
        return network->send(std::move(request), sink);
    }
    void advance(Duration by = {}) { clock->advance(by); }
    std::string failure() const {
        const auto events = sink->events();
        if (events.empty()) return "(none)";
        const auto* failed = std::get_if<Failed>(&events.back());
        return failed ? failed->error.message() : "(not failed)";
    }
};

TEST(SimulatedNetwork, DecidesInjectedFailuresFromKeyOccurrenceAndSeed) {
    EXPECT_DOUBLE_EQ(simulated_failure_draw("GET https://sim.test/a", 1, 0), 0.880841640813334);
    EXPECT_DOUBLE_EQ(simulated_failure_draw("GET https://sim.test/a", 1, 42), 0.3015575664821182);

    const auto first_fails = [](double rate, std::uint64_t seed) {
        auto network = SimulatedNetwork::create(std::make_shared<ManualNetworkClock>());
        network->set_failure_rate(rate);
        network->set_seed(seed);
        return network->note_request("GET", "https://sim.test/a");
    };
    EXPECT_TRUE(first_fails(0.8809, 0));
    EXPECT_FALSE(first_fails(0.8808, 0));
    EXPECT_FALSE(first_fails(0.30, 42));
    EXPECT_TRUE(first_fails(0.31, 42));

    // Rates 0 and 1, and the same pattern from two networks with the same seed.
    const auto pattern = [](double rate, std::uint64_t seed) {
        auto network = SimulatedNetwork::create(std::make_shared<ManualNetworkClock>());
        network->set_failure_rate(rate);
        network->set_seed(seed);
        std::string out;
        for (int i = 0; i < 40; ++i) out += network->note_request("GET", "https://sim.test/" + std::to_string(i % 4)) ? 'x' : '.';
        return out;
    };
    EXPECT_EQ(pattern(0, 7), std::string(40, '.'));
    EXPECT_EQ(pattern(1, 7), std::string(40, 'x'));
    EXPECT_EQ(pattern(0.5, 7), pattern(0.5, 7));
    EXPECT_NE(pattern(0.5, 7), pattern(0.5, 8));
}

TEST(SimulatedNetwork, JournalKeepsThe256LatestAndCountsNeverReset) {
    auto network = SimulatedNetwork::create(std::make_shared<ManualNetworkClock>());
    network->note_request("GET", "https://sim.test/first");
    for (int i = 0; i < 255; ++i) network->note_request("GET", "https://sim.test/other");
    EXPECT_EQ(network->journal().front().url, "https://sim.test/first");
    network->note_request("GET", "https://sim.test/other");
    const auto journal = network->journal();
    ASSERT_EQ(journal.size(), 256u);
    EXPECT_EQ(journal.front(), (SimulatedRequestRecord{"GET", "https://sim.test/other", 1, false}));
    EXPECT_EQ(journal.back().occurrence, 256u);
    EXPECT_EQ(network->occurrences("GET", "https://sim.test/first"), 1u);
    network->set_offline(true);
    EXPECT_TRUE(network->note_request("GET", "https://sim.test/first"));
    EXPECT_EQ(network->journal().back(), (SimulatedRequestRecord{"GET", "https://sim.test/first", 2, true}));
}

TEST(SimulatedNetwork, TransferTimeRoundsToTheNanosecondAndSaturates) {
    EXPECT_EQ(simulated_transfer_time(1000, std::nullopt), Duration{});
    EXPECT_EQ(simulated_transfer_time(1000, 500), Duration::from_seconds(2));
    EXPECT_EQ(simulated_transfer_time(1, 3), (Duration{0, 333'333'333}));
    EXPECT_EQ(simulated_transfer_time(2, 3), (Duration{0, 666'666'667}));
    EXPECT_EQ(simulated_transfer_time(5, 0), Duration::from_seconds(5));  // 0 counts as 1
    EXPECT_EQ(simulated_transfer_time(UINT64_MAX, 1), Duration::max());
}

TEST(SimulatedNetwork, EmptyBodiesForHeadAnd204And304) {
    struct Row {
        const char* method;
        std::uint16_t status;
        std::vector<std::string> kinds;
    };
    const std::vector<Row> rows{
        {"HEAD", 200, {"head", "finished"}},
        {"GET", 204, {"head", "finished"}},
        {"PUT", 304, {"head", "finished"}},
        {"head", 200, {"head"}},  // the exact word only: a lower-case "head" keeps its body
    };
    for (const Row& row : rows) {
        Simulation sim;
        sim.network->add_route(any_request(), answer(row.status, chunks_of({5, 5})));
        auto handle = sim.send(row.method);
        sim.advance();
        EXPECT_EQ(sim.sink->kinds(), row.kinds) << row.method << " " << row.status;
        const auto head = std::get<ResponseHead>(sim.sink->events().front());
        EXPECT_EQ(head.declared_length, row.kinds.size() == 2 ? 0u : 10u) << row.method;
        EXPECT_EQ(head.url, "https://sim.test/a");
    }
}

TEST(SimulatedNetwork, BreaksTheConnectionAfterTheNamedChunk) {
    struct Row {
        std::optional<std::uint64_t> fail_after;
        std::vector<std::string> kinds;
    };
    const std::vector<Row> rows{
        {3, {"head", "chunk", "chunk", "chunk", "failed"}},
        {5, {"head", "chunk", "chunk", "chunk", "finished"}},
        {0, {"failed"}},
        {1, {"head", "chunk", "failed"}},
    };
    for (const Row& row : rows) {
        Simulation sim;
        sim.network->add_route(any_request(), answer(200, chunks_of({1, 2, 3}), row.fail_after));
        auto handle = sim.send("GET");
        handle->grant_read_credits(4);
        sim.advance();
        EXPECT_EQ(sim.sink->kinds(), row.kinds) << *row.fail_after;
        if (row.kinds.back() == "failed") {
            EXPECT_EQ(sim.failure(), "simulated connection failure");
        }
    }
}

TEST(SimulatedNetwork, LatencyAndBandwidthDelayTheHead) {
    Simulation sim;
    sim.network->add_route(any_request(), answer(200));
    sim.network->set_latency(Duration::from_millis(100));
    sim.network->set_bandwidth(500);
    auto body = std::make_shared<const std::vector<std::uint8_t>>(1000, 'b');
    auto handle = sim.send("PUT", "https://sim.test/a", Duration::from_seconds(30), transport_body::Bytes{body});
    sim.advance(Duration::from_millis(2099));
    EXPECT_TRUE(sim.sink->kinds().empty());
    sim.advance(Duration::from_millis(1));
    EXPECT_EQ(sim.sink->kinds(), (std::vector<std::string>{"progress", "head", "finished"}));
    const auto progress = std::get<UploadProgress>(sim.sink->events().front());
    EXPECT_EQ(progress.total, 1000u);
    EXPECT_EQ(progress.sent, 1000u);
}

TEST(SimulatedNetwork, ChunksWaitForCreditsAndTimeOutWithout) {
    Simulation sim;
    sim.network->add_route(any_request(), answer(200, chunks_of({4, 4})));
    auto handle = sim.send("GET", "https://sim.test/a", Duration::from_seconds(5));
    sim.advance();
    EXPECT_EQ(sim.sink->kinds(), (std::vector<std::string>{"head"}));
    sim.advance(Duration::from_seconds(4));
    handle->grant_read_credits(1);  // a step within the time-out: the wait starts again
    sim.advance();
    EXPECT_EQ(sim.sink->kinds(), (std::vector<std::string>{"head", "chunk"}));
    sim.advance(Duration::from_millis(4999));
    EXPECT_EQ(sim.sink->kinds().size(), 2u);
    sim.advance(Duration::from_millis(1));
    EXPECT_EQ(sim.failure(), "request timed out");
    handle->grant_read_credits(4);
    sim.advance(Duration::from_seconds(1));
    EXPECT_EQ(sim.sink->kinds().size(), 3u);  // nothing after the end
}

TEST(SimulatedNetwork, PausedDeliveriesStillTimeOut) {
    Simulation sim;
    sim.network->add_route(any_request(), answer(200));
    sim.network->set_paused(true);
    auto held = sim.send("GET", "https://sim.test/a", Duration::from_seconds(1));
    sim.advance(Duration::from_millis(999));
    EXPECT_TRUE(sim.sink->kinds().empty());
    sim.advance(Duration::from_millis(1));
    EXPECT_EQ(sim.failure(), "request timed out");

    Simulation resumed;
    resumed.network->add_route(any_request(), answer(200));
    resumed.network->set_paused(true);
    auto handle = resumed.send("GET");
    resumed.advance(Duration::from_millis(35));
    resumed.network->set_paused(false);
    resumed.advance(Duration::from_millis(10));  // the next 10 ms retry goes on
    EXPECT_EQ(resumed.sink->kinds(), (std::vector<std::string>{"head", "finished"}));
}

TEST(SimulatedNetwork, CancelEndsOnceAndOnlyBeforeTheEnd) {
    Simulation sim;
    sim.network->add_route(any_request(), answer(200));
    auto handle = sim.send("GET");
    handle->cancel();
    handle->cancel();
    sim.advance(Duration::from_seconds(60));
    EXPECT_EQ(sim.sink->kinds(), (std::vector<std::string>{"failed"}));
    EXPECT_EQ(sim.failure(), "request cancelled");

    Simulation done;
    done.network->add_route(any_request(), answer(200));
    auto finished = done.send("GET");
    done.advance();
    finished->cancel();
    EXPECT_EQ(done.sink->kinds(), (std::vector<std::string>{"head", "finished"}));
}

TEST(SimulatedNetwork, FailuresAndUnroutedRequests) {
    Simulation sim;
    sim.network->add_websocket_route([](std::string_view, std::string_view url) { return url == "https://sim.test/ws"; },
                                     [](WebSocketMessage m) -> std::expected<WebSocketMessage, HttpError> { return m; });
    sim.network->add_route([](std::string_view, std::string_view url) { return url == "https://sim.test/denied"; },
                           [](TransportRequest) -> std::expected<SimulatedResponse, HttpError> {
                               return std::unexpected(HttpError(http_error::Status{403}));
                           });
    EXPECT_TRUE(sim.network->intercepts("GET", "https://sim.test/ws"));  // a WebSocket route takes it
    EXPECT_FALSE(sim.network->intercepts("GET", "https://other.test/"));
    auto a = sim.send("GET", "https://sim.test/ws");
    sim.advance();
    EXPECT_EQ(sim.failure(), "unexpected HTTP request: https://sim.test/ws");

    Simulation denied;
    denied.network->add_route(any_request(), [](TransportRequest) -> std::expected<SimulatedResponse, HttpError> {
        return std::unexpected(HttpError(http_error::Status{403}));
    });
    auto b = denied.send("GET");
    denied.advance();
    EXPECT_EQ(denied.failure(), "unexpected status 403");

    Simulation offline;
    offline.network->add_route(any_request(), answer(200, chunks_of({1, 1})));
    auto c = offline.send("GET");
    c->grant_read_credits(1);
    offline.advance();
    offline.network->set_offline(true);
    c->grant_read_credits(1);
    offline.advance();
    EXPECT_EQ(offline.sink->kinds(), (std::vector<std::string>{"head", "chunk", "failed"}));
    EXPECT_EQ(offline.failure(), "simulated connection failure");
}

// ---- Through the client -------------------------------------------------------------------

yat::core::Context& sim_context() {
    static const yat::core::Waker waker(0);
    static yat::core::Context cx(waker);
    return cx;
}

class SimulatedClientTest : public yat::reactive::testing::LoopTest {};

YAT_LOOP_TEST(SimulatedClientTest, ServesTheClientsExchangesOnItsClock) {
    (void)loop;
    auto clock = std::make_shared<ManualNetworkClock>();
    auto network = SimulatedNetwork::create(clock);
    network->set_latency(Duration::from_millis(50));
    network->add_route([](std::string_view, std::string_view url) { return url == "https://sim.test/old"; },
                       [](TransportRequest) -> std::expected<SimulatedResponse, HttpError> {
                           SimulatedResponse response;
                           response.status = 301;
                           response.headers = {{"Location", "https://sim.test/new"}};
                           return response;
                       });
    network->add_route([](std::string_view, std::string_view url) { return url == "https://sim.test/new"; },
                       answer(200, {{'h', 'i'}}));
    auto environment = std::make_shared<NetworkEnvironment>();
    environment->install_simulation(network);
    HttpClientConfig config;
    config.environment = environment;
    const HttpClient client = build_client(std::move(config));

    ResponseFuture future = client.send(RequestBuilder("https://sim.test/old"));
    EXPECT_FALSE(future.poll(sim_context()).has_value());
    clock->advance(Duration::from_millis(100));  // both attempts, 50 ms each
    auto outcome = future.poll(sim_context());
    ASSERT_TRUE(outcome.has_value());
    ASSERT_TRUE(*outcome) << outcome->error().debug();
    EXPECT_EQ((*outcome)->status, 200);
    HttpBodyStream body = std::move(**outcome).into_body();
    std::string text;
    // Every step runs inside `advance`: a few rounds of polling and advancing end the body.
    bool ended = false;
    for (int round = 0; round < 10 && !ended; ++round) {
        auto item = body.poll_next(sim_context());
        if (!item) {
            clock->advance({});
        } else if (auto* chunk = std::get_if<BodyChunkBytes>(&*item)) {
            text.append(chunk->begin(), chunk->end());
        } else {
            ended = std::holds_alternative<BodyEnd>(*item);
        }
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(text, "hi");
    EXPECT_EQ(network->journal().size(), 2u);
    const auto entries = environment->activity_log()->entries();
    ASSERT_EQ(entries.size(), 2u);  // one entry per attempt
    EXPECT_TRUE(entries[0]->record().simulated);
    EXPECT_EQ(entries[1]->record().url, "https://sim.test/new");

    // A redirect that leaves the routes is still the simulated network's.
    network->add_route([](std::string_view, std::string_view url) { return url == "https://sim.test/away"; },
                       [](TransportRequest) -> std::expected<SimulatedResponse, HttpError> {
                           SimulatedResponse response;
                           response.status = 302;
                           response.headers = {{"Location", "https://elsewhere.test/"}};
                           return response;
                       });
    ResponseFuture away = client.send(RequestBuilder("https://sim.test/away"));
    clock->advance(Duration::from_millis(100));
    auto failed = away.poll(sim_context());
    ASSERT_TRUE(failed.has_value());
    ASSERT_FALSE(*failed);
    EXPECT_EQ(failed->error().message(), "unexpected HTTP request: https://elsewhere.test/");
}

YAT_LOOP_TEST(SimulatedClientTest, TheTotalTimeOutRunsOnTheNetworksClock) {
    (void)loop;
    auto clock = std::make_shared<ManualNetworkClock>();
    auto network = SimulatedNetwork::create(clock);
    network->set_latency(Duration::from_seconds(10));
    network->add_route(any_request(), answer(200));
    auto environment = std::make_shared<NetworkEnvironment>();
    environment->install_simulation(network);
    HttpClientConfig config;
    config.environment = environment;
    config.total_timeout = Duration::from_seconds(3);
    const HttpClient client = build_client(std::move(config));
    ResponseFuture future = client.send(RequestBuilder("https://sim.test/a"));
    clock->advance(Duration::from_millis(2999));
    EXPECT_FALSE(future.poll(sim_context()).has_value());
    clock->advance(Duration::from_millis(1));
    auto outcome = future.poll(sim_context());
    ASSERT_TRUE(outcome.has_value());
    ASSERT_FALSE(*outcome);
    EXPECT_EQ(outcome->error(), HttpError(http_error::Timeout{}));
}

}  // namespace
