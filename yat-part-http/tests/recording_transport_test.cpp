#include <gtest/gtest.h>

#include "yat/part_http/activity_log.hpp"
#include "yat/part_http/network_environment.hpp"
#include "yat/part_http/simulated_network.hpp"
#include "yat/part_http_testing/fake_transport.hpp"
#include "yat/part_http_testing/manual_network_clock.hpp"
#include "yat/testing/log_capture.hpp"

namespace {

using namespace yat::http;
using namespace yat::http::transport_event;
using yat::Duration;
using yat::http::testing::CompletionLog;
using yat::http::testing::FakeTransport;
using yat::http::testing::ManualNetworkClock;
using yat::http::testing::RecordingSink;
using yat::http::testing::RecordingWebSocketSink;
using yat::http::testing::Script;

TransportRequest put_request_to(std::string url, TransportBody body = transport_body::Empty{}) {
    TransportRequest request;
    request.method = "PUT";
    request.url = std::move(url);
    request.body = std::move(body);
    request.timeout = Duration::from_seconds(30);
    return request;
}

ActivityRecord only_record(const ActivityLog& log) {
    const auto entries = log.entries();
    EXPECT_EQ(entries.size(), 1u);
    return entries.empty() ? ActivityRecord{} : entries.back()->record();
}

TEST(RecordingTransport, KeepsTheLast256EntriesAndCountsEveryOne) {
    auto fake = std::make_shared<FakeTransport>();
    NetworkEnvironment environment;
    auto recording = make_recording_transport(fake, environment.activity_log(), false);
    const std::size_t process_before = process_activity_log()->counters().started;
    std::uint64_t first_id = 0;
    for (int i = 0; i < 300; ++i) {
        recording->send(put_request_to("http://e.com/" + std::to_string(i)), std::make_shared<RecordingSink>());
        if (i == 0) first_id = environment.activity_log()->entries().front()->record().id;
    }
    const auto entries = environment.activity_log()->entries();
    ASSERT_EQ(entries.size(), 256u);
    // Ids are process-wide: the 45th request of this run is the oldest kept.
    EXPECT_EQ(entries.front()->record().id, first_id + 44);
    EXPECT_EQ(entries.front()->record().url, "http://e.com/44");
    EXPECT_EQ(entries.back()->record().id, first_id + 299);
    const ActivityCounters counters = environment.activity_log()->counters();
    EXPECT_EQ(counters.started, 300u);
    EXPECT_EQ(counters.failed, 300u);  // the fake refuses unscripted URLs
    EXPECT_EQ(counters.in_flight, 0u);
    EXPECT_EQ(process_activity_log()->counters().started - process_before, 300u);
}

TEST(RecordingTransport, TracesEachRequestWithItsCredentialsHidden) {
    auto fake = std::make_shared<FakeTransport>();
    NetworkEnvironment environment;
    auto recording = make_recording_transport(fake, environment.activity_log(), false);
    TransportRequest request = put_request_to("http://e.com/a");
    request.headers = {{"Accept", "*/*"}, {"Authorization", HeaderValue::secret(yat::SecretText("Basic c2VjcmV0"))}};
    {
        const yat::testing::LogCapture trace(yat::LogLevel::trace);
        recording->send(request, std::make_shared<RecordingSink>());
        const std::uint64_t id = only_record(*environment.activity_log()).id;
        EXPECT_EQ(trace.count("#" + std::to_string(id) + " PUT http://e.com/a [Accept: */*, Authorization: <hidden>]"),
                  1u);
        EXPECT_EQ(trace.count("c2VjcmV0"), 0u);
    }
    // The request went on as it was: the transport still reads the credential.
    EXPECT_EQ(fake->requests().at(0).headers.at(1).second.wire(), "Basic c2VjcmV0");
}

// A URL that carries a user name and password, from a caller that skipped the
// client's refusal, is recorded and traced with them as stars.
TEST(RecordingTransport, ShowsAUrlsUserinfoAsStars) {
    auto fake = std::make_shared<FakeTransport>();
    NetworkEnvironment environment;
    auto recording = make_recording_transport(fake, environment.activity_log(), false);
    const yat::testing::LogCapture trace(yat::LogLevel::trace);
    recording->send(put_request_to("https://ana:hunter2@e.com/a"), std::make_shared<RecordingSink>());
    EXPECT_EQ(only_record(*environment.activity_log()).url, "https://***@e.com/a");
    EXPECT_EQ(trace.count("PUT https://***@e.com/a"), 1u);
    EXPECT_EQ(trace.count("hunter2"), 0u);
    EXPECT_EQ(HttpError(http_error::BadUrl{"https://ana:hunter2@e.com/a"}).message(), "bad url: https://***@e.com/a");
}

TEST(RecordingTransport, CountsTheRequestBodyOnceFromTheHeadOrFromProgress) {
    struct Row {
        const char* name;
        bool reports_progress;  // capability flag 2
        std::vector<TransportEvent> before_head;
        std::uint64_t sent;
    };
    const std::vector<Row> rows{
        {"declared length at the head", false, {}, 1000},
        {"progress then the head", false, {UploadProgress{1000, 400}, UploadProgress{1000, 1000}}, 1000},
        {"progress only, flag 2 set", true, {UploadProgress{1000, 400}, UploadProgress{1000, 1000}}, 1000},
        {"flag 2 set, no progress", true, {}, 0},
    };
    for (const Row& row : rows) {
        auto fake = std::make_shared<FakeTransport>();
        TransportCapabilities caps;
        caps.flags[2] = row.reports_progress ? 1 : 0;
        fake->set_capabilities(caps);
        Script script;
        script.events = row.before_head;
        script.events.push_back(ResponseHead{200, {}, {}, 0});
        script.events.push_back(Finished{});
        fake->script("http://e.com/up", std::move(script));
        auto log = std::make_shared<ActivityLog>();
        auto body = std::make_shared<const std::vector<std::uint8_t>>(1000, 'x');
        make_recording_transport(fake, log, false)
            ->send(put_request_to("http://e.com/up", transport_body::Bytes{body}), std::make_shared<RecordingSink>());
        const ActivityRecord record = only_record(*log);
        EXPECT_EQ(record.counters.bytes_sent, row.sent) << row.name;
        EXPECT_EQ(log->counters().bytes_sent, row.sent) << row.name;
        EXPECT_EQ(record.counters.succeeded, 1u) << row.name;
        EXPECT_TRUE(record.finished) << row.name;
    }
}

TEST(RecordingTransport, CountsBodyChunksAndRecordsFailures) {
    auto fake = std::make_shared<FakeTransport>();
    fake->script("http://e.com/body", yat::http::testing::simple_response(200, {}, {std::string(10, 'a'),
                                                                                 std::string(20, 'b'),
                                                                                 std::string(30, 'c')}));
    fake->script("http://e.com/slow", Script{{Failed{http_error::Timeout{}}}});
    auto log = std::make_shared<ActivityLog>();
    auto recording = make_recording_transport(fake, log, false);
    auto handle = recording->send(put_request_to("http://e.com/body"), std::make_shared<RecordingSink>());
    handle->grant_read_credits(4);
    recording->send(put_request_to("http://e.com/slow"), std::make_shared<RecordingSink>());

    const auto entries = log->entries();
    ASSERT_EQ(entries.size(), 2u);
    const ActivityRecord body = entries[0]->record();
    EXPECT_EQ(body.counters.bytes_received, 60u);
    EXPECT_EQ(body.outcome, std::nullopt);
    const ActivityRecord slow = entries[1]->record();
    EXPECT_EQ(slow.outcome, "request timed out");
    EXPECT_EQ(slow.counters.failed, 1u);
    const ActivityCounters counters = log->counters();
    EXPECT_EQ(counters.bytes_received, 60u);
    EXPECT_EQ(counters.succeeded, 1u);
    EXPECT_EQ(counters.failed, 1u);
    EXPECT_EQ(counters.simulated_bytes_received, 0u);
}

TEST(RecordingTransport, ACancelledExchangeFinishesOnceAsCancelled) {
    auto fake = std::make_shared<FakeTransport>();
    fake->script("http://e.com/never", Script{{}, yat::http::testing::Delivery::Never});
    auto log = std::make_shared<ActivityLog>();
    auto sink = std::make_shared<RecordingSink>();
    auto handle = make_recording_transport(fake, log, false)->send(put_request_to("http://e.com/never"), sink);
    handle->cancel();
    handle->cancel();
    EXPECT_EQ(sink->kinds(), (std::vector<std::string>{"failed"}));  // the transport's Cancelled passed on
    const ActivityRecord record = only_record(*log);
    EXPECT_EQ(record.outcome, "cancelled");
    EXPECT_EQ(log->counters().failed, 1u);
    EXPECT_EQ(log->counters().in_flight, 0u);
}

TEST(RecordingTransport, CountsWebSocketMessagesThatWentAndCame) {
    auto clock = std::make_shared<ManualNetworkClock>();
    auto network = SimulatedNetwork::create(clock);
    network->add_websocket_route([](std::string_view, std::string_view) { return true; },
                                 [](WebSocketMessage) -> std::expected<WebSocketMessage, HttpError> {
                                     return websocket_message::Binary{{1, 2, 3}};
                                 });
    auto log = std::make_shared<ActivityLog>();
    auto events = std::make_shared<RecordingWebSocketSink>();
    TransportRequest request = put_request_to("wss://sim.test/socket");
    request.method = "GET";
    auto socket = make_recording_transport(network, log, true)->open_websocket(std::move(request), events);
    clock->advance({});
    CompletionLog completions;
    socket->send(websocket_message::Text{"hello"}, completions.completion());
    socket->grant_receive_credits(1);
    clock->advance({});
    EXPECT_EQ(events->descriptions(), (std::vector<std::string>{"opened", "binary 3"}));
    socket->close(1000, "done");
    socket->send(websocket_message::Text{"late"}, completions.completion());  // fails: adds nothing
    EXPECT_EQ(completions.results(), (std::vector<std::string>{"ok", "request cancelled"}));

    const ActivityRecord record = only_record(*log);
    EXPECT_EQ(record.counters.bytes_sent, 5u);
    EXPECT_EQ(record.counters.bytes_received, 3u);
    EXPECT_EQ(record.counters.simulated_bytes_sent, 5u);
    EXPECT_EQ(record.counters.simulated_bytes_received, 3u);
    EXPECT_EQ(record.counters.succeeded, 1u);
    EXPECT_TRUE(record.simulated);
}

TEST(RecordingTransport, ASimulatedAnswerCountsInThePlainAndTheSimulatedCounters) {
    auto clock = std::make_shared<ManualNetworkClock>();
    auto network = SimulatedNetwork::create(clock);
    network->add_route([](std::string_view, std::string_view url) { return url == "https://sim.test/a"; },
                       [](TransportRequest) -> std::expected<SimulatedResponse, HttpError> {
                           SimulatedResponse response;
                           response.chunks = {std::vector<std::uint8_t>(7, 'z')};
                           return response;
                       });
    NetworkEnvironment environment;
    environment.install_simulation(network);
    TransportCache cache;
    const SelectedTransport selected =
        select_transport(environment, TransportSettings{}, cache, "https://sim.test/a", "PUT");
    ASSERT_EQ(selected.clock, clock);
    auto body = std::make_shared<const std::vector<std::uint8_t>>(4, 'y');
    auto handle = selected.transport->send(put_request_to("https://sim.test/a", transport_body::Bytes{body}),
                                           std::make_shared<RecordingSink>());
    handle->grant_read_credits(4);
    clock->advance({});
    const ActivityCounters counters = environment.activity_log()->counters();
    EXPECT_EQ(counters.bytes_sent, 4u);
    EXPECT_EQ(counters.simulated_bytes_sent, 4u);
    EXPECT_EQ(counters.bytes_received, 7u);
    EXPECT_EQ(counters.simulated_bytes_received, 7u);
    EXPECT_EQ(counters.succeeded, 1u);
}

}  // namespace
