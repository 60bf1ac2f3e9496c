/*
 * Drives simulated WebSockets on a clock that moves only when a test advances it, and compares the
 * recorded events and send results with literal strings. Each test opens a socket against the echo
 * route, steps the clock and reads the sink. An opening needs the clock to advance, if only by
 * zero, and echoed texts also need receive credits, so the order of opening, advancing, sending
 * and granting decides what a test sees.
 */
#include <gtest/gtest.h>

#include "yat/part_http/simulated_network.hpp"
#include "yat/part_http_testing/fake_transport.hpp"
#include "yat/part_http_testing/manual_network_clock.hpp"

namespace {

using namespace yat::http;
using yat::Duration;
using yat::http::testing::CompletionLog;
using yat::http::testing::ManualNetworkClock;
using yat::http::testing::RecordingWebSocketSink;
using Strings = std::vector<std::string>;

// Echoes texts, closes on "bye", fails on "boom".
std::expected<WebSocketMessage, HttpError> echo(WebSocketMessage message) {
    if (const auto* text = std::get_if<websocket_message::Text>(&message)) {
        if (text->text == "bye") return websocket_message::Close{1000, "see you"};
        // An error returned here surfaces twice: as the sink's "error handler broke" event and as
        // the result of the send that caused it.
        if (text->text == "boom") return std::unexpected(HttpError(http_error::Io{"handler broke"}));
    }
    return message;
}

// Each instance has its own clock, network and sink, so one test can build several without mixing
// their events. Members are initialised in declaration order, so the clock must stay above the
// network that is created from it.
struct SocketSim {
    std::shared_ptr<ManualNetworkClock> clock = std::make_shared<ManualNetworkClock>();
    std::shared_ptr<SimulatedNetwork> network = SimulatedNetwork::create(clock);
    std::shared_ptr<RecordingWebSocketSink> events = std::make_shared<RecordingWebSocketSink>();
    CompletionLog completions;

    SocketSim() {
        network->add_websocket_route([](std::string_view, std::string_view url) { return url.starts_with("wss://sim.test/"); },
                                     echo);
    }
    std::shared_ptr<WebSocket> open(std::string url = "wss://sim.test/socket", Strings protocols = {},
                                    Duration timeout = Duration::from_seconds(30)) {
        TransportRequest request;
        request.method = "GET";
        request.url = std::move(url);
        request.websocket_protocols = std::move(protocols);
        request.timeout = timeout;
        return network->open_websocket(std::move(request), events);
    }
    // The result goes to completions, apart from the events: a send can report "ok" while its echo
    // still waits for credits.
    void send_text(WebSocket& socket, std::string text) {
        socket.send(websocket_message::Text{std::move(text)}, completions.completion());
    }
};

TEST(SimulatedWebSocket, OpensAfterTheLatencyWithTheFirstSubprotocol) {
    struct Row {
        Strings asked;
        std::optional<std::string> granted;
    };
    // With "a" and "b" offered, "a" is granted; with nothing offered the protocol is nullopt, not
    // an empty string.
    for (const Row& row : {Row{{"a", "b"}, "a"}, Row{{}, std::nullopt}}) {
        SocketSim sim;
        sim.network->set_latency(Duration::from_millis(20));
        auto socket = sim.open("wss://sim.test/socket", row.asked);
        // 19 ms is one short of the 20 ms latency, so the sink must still be empty; the next
        // millisecond brings the opening.
        sim.clock->advance(Duration::from_millis(19));
        EXPECT_TRUE(sim.events->events().empty());
        sim.clock->advance(Duration::from_millis(1));
        ASSERT_EQ(sim.events->events().size(), 1u);
        EXPECT_EQ(std::get<websocket_event::Opened>(sim.events->events()[0]).protocol, row.granted);
    }
}

TEST(SimulatedWebSocket, OpeningTimesOutOrFails) {
    SocketSim zero;
    // A zero timeout expires on the first advance, even one of zero length; it does not mean "no
    // limit".
    auto a = zero.open("wss://sim.test/socket", {}, Duration{});
    zero.clock->advance({});
    EXPECT_EQ(zero.events->descriptions(), Strings{"error request timed out"});

    SocketSim paused;
    paused.network->set_paused(true);
    auto b = paused.open("wss://sim.test/socket", {}, Duration::from_millis(100));
    // Pausing holds back the opening but not its timeout: nothing at 99 ms, the error at 100 ms.
    paused.clock->advance(Duration::from_millis(99));
    EXPECT_TRUE(paused.events->events().empty());
    paused.clock->advance(Duration::from_millis(1));
    EXPECT_EQ(paused.events->descriptions(), Strings{"error request timed out"});

    SocketSim resumed;
    resumed.network->set_paused(true);
    auto c = resumed.open();
    // The 25 ms spent paused are far below the default 30 s timeout, so the opening is only late
    // and arrives once the network resumes.
    resumed.clock->advance(Duration::from_millis(25));
    resumed.network->set_paused(false);
    resumed.clock->advance(Duration::from_millis(10));
    EXPECT_EQ(resumed.events->descriptions(), Strings{"opened"});

    SocketSim unrouted;
    auto d = unrouted.open("wss://other.test/");
    unrouted.send_text(*d, "hi");  // before the opening: no handler
    unrouted.clock->advance({});
    EXPECT_EQ(unrouted.events->descriptions(), Strings{"error not supported on this platform"});
    EXPECT_EQ(unrouted.completions.results(), Strings{"not supported on this platform"});

    SocketSim failing;
    failing.network->set_failure_rate(1);
    auto e = failing.open();
    failing.clock->advance({});
    EXPECT_EQ(failing.events->descriptions(), Strings{"error simulated connection failure"});
}

TEST(SimulatedWebSocket, QueuesAt64AnswersAndDeliversThemInOrderPerCredit) {
    SocketSim sim;
    auto socket = sim.open();
    sim.clock->advance({});
    // No credits are granted yet, so the echoes pile up: sends 0 to 63 fill the queue and send 64
    // is refused. The refusal reaches that send's completion and leaves the socket open.
    for (int i = 0; i < 65; ++i) sim.send_text(*socket, std::to_string(i));
    const Strings results = sim.completions.results();
    ASSERT_EQ(results.size(), 65u);
    EXPECT_EQ(results[63], "ok");
    EXPECT_EQ(results[64], "simulated WebSocket queue full");
    sim.clock->advance({});
    EXPECT_EQ(sim.events->descriptions(), Strings{"opened"});  // open, nothing without credits
    socket->grant_receive_credits(1);
    sim.clock->advance({});
    EXPECT_EQ(sim.events->descriptions(), (Strings{"opened", "text 0"}));
    // 100 credits exceed the 63 echoes still waiting. The total is "opened" plus 64 texts, 65
    // events, and the refused "64" is not among them.
    socket->grant_receive_credits(100);
    sim.clock->advance({});
    const Strings events = sim.events->descriptions();
    ASSERT_EQ(events.size(), 65u);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(events[1 + i], "text " + std::to_string(i));
}

TEST(SimulatedWebSocket, AHandlersCloseAndErrorEndTheSocket) {
    SocketSim sim;
    auto socket = sim.open();
    sim.clock->advance({});
    sim.send_text(*socket, "bye");
    sim.send_text(*socket, "after");
    socket->ping(sim.completions.completion());
    // The close arrives without credits and without another advance, and the later send and ping
    // are cancelled.
    EXPECT_EQ(sim.events->descriptions(), (Strings{"opened", "closed 1000 see you"}));
    EXPECT_EQ(sim.completions.results(), (Strings{"ok", "request cancelled", "request cancelled"}));

    SocketSim broken;
    auto other = broken.open();
    // Sent before the opening was delivered, so the error is the only event and "opened" is
    // missing from the list.
    broken.send_text(*other, "boom");
    broken.clock->advance({});  // the opening finds it closed
    EXPECT_EQ(broken.events->descriptions(), Strings{"error handler broke"});
    EXPECT_EQ(broken.completions.results(), Strings{"handler broke"});
}

TEST(SimulatedWebSocket, BandwidthPacesAnswersAndPingsAnswerAtOnce) {
    SocketSim sim;
    sim.network->set_bandwidth(1000);
    sim.network->set_latency(Duration::from_seconds(1));
    auto socket = sim.open();
    socket->ping(sim.completions.completion());
    EXPECT_EQ(sim.completions.results(), Strings{"ok"});  // without latency
    sim.clock->advance(Duration::from_seconds(1));
    socket->grant_receive_credits(1);
    // 500 bytes at 1000 bytes per second take 500 ms: only "opened" is there at 499 ms, the echo
    // follows at 500 ms. The one-second latency is not added to the echo.
    sim.send_text(*socket, std::string(500, 'x'));
    sim.clock->advance(Duration::from_millis(499));
    EXPECT_EQ(sim.events->events().size(), 1u);
    sim.clock->advance(Duration::from_millis(1));
    ASSERT_EQ(sim.events->events().size(), 2u);
    socket->close(4001, "client done");
    // The second close adds no event, so the count stays at three and the first code and reason
    // stand.
    socket->close(4002, "twice");
    EXPECT_EQ(sim.events->descriptions().back(), "closed 4001 client done");
    EXPECT_EQ(sim.events->events().size(), 3u);
}

TEST(SimulatedWebSocket, OfflineAndInjectedSendFailures) {
    SocketSim sim;
    auto socket = sim.open();
    sim.clock->advance({});
    // Set after the opening, so that the socket opens normally and the failure hits the send; the
    // failed send is still journalled.
    sim.network->set_failure_rate(1);
    sim.send_text(*socket, "x");
    EXPECT_EQ(sim.events->descriptions(), (Strings{"opened", "error simulated connection failure"}));
    EXPECT_EQ(sim.completions.results(), Strings{"simulated connection failure"});
    EXPECT_EQ(sim.network->journal().back().method, "WS-SEND");

    SocketSim offline;
    auto held = offline.open();
    offline.clock->advance({});
    offline.send_text(*held, "queued");
    // The echo is already queued when the network goes offline. The credit granted afterwards does
    // not release it; the sink gets the failure instead.
    offline.network->set_offline(true);
    held->grant_receive_credits(1);
    offline.clock->advance({});
    EXPECT_EQ(offline.events->descriptions(), (Strings{"opened", "error simulated connection failure"}));
}

}  // namespace
