// The system transport's WebSockets against the scripted server CTest starts
// (tests/servers/ws_server.py), over ws and wss.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include "windows/winhttp_transport.hpp"
#include "yat/platform/winhttp.hpp"
#include "yat/part_http_testing/fake_transport.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/loopback.hpp"
#include "yat/testing/test_servers.hpp"

namespace {

using namespace yat::http;
using yat::http::testing::CompletionLog;
using yat::http::testing::RecordingWebSocketSink;
using Strings = std::vector<std::string>;

// Opens one WebSocket on construction and records what comes back: the sink keeps the events, the
// log keeps the outcome of each send. Tests act through `socket` and then wait on either record.
// The two are filled separately, so waiting for an event says nothing about whether a send's
// outcome has been recorded.
struct Connection {
    std::shared_ptr<RecordingWebSocketSink> events = std::make_shared<RecordingWebSocketSink>();
    CompletionLog completions;
    std::shared_ptr<WebSocket> socket;

    // Returns while the upgrade may still be pending, so a test can queue sends or close at once.
    // A failed opening does not surface here: it arrives as an "error ..." event.
    Connection(Transport& transport, std::string url, Strings protocols = {},
               yat::Duration timeout = yat::Duration::from_seconds(10)) {
        TransportRequest request;
        request.method = "GET";
        request.url = std::move(url);
        request.websocket_protocols = std::move(protocols);
        request.timeout = timeout;
        socket = transport.open_websocket(std::move(request), events);
    }
    // Does not wait for the outcome: call `completions.wait_for` before reading `results()`,
    // unless the send is one that completes before returning.
    void send_text(std::string text) { socket->send(websocket_message::Text{std::move(text)}, completions.completion()); }
    // The events once `n` arrived.
    Strings after(std::size_t n) const {
        // `n` is the total since the connection opened, not a number of further events: after
        // "opened" and one message, the next event is `after(3)`. The whole list is returned, so
        // comparing it also catches an unexpected event that came earlier.
        events->wait_for(n);
        return events->descriptions();
    }
};

// Close tags are kept by the server across runs: each run uses its own.
std::string tag(std::string_view name) { return std::string(name) + "-" + std::to_string(::getpid()); }

std::shared_ptr<Transport> system_transport() { return make_system_transport(TransportSettings{}); }

TEST(WinHttpWebSocket, EchoesWholeMessagesAndClosesOverWsAndWss) {
    YAT_FIXTURE_SERVER_OR_SKIP(ws, "ws");
    // Set before the transport is made, and outlives the local `transport` because locals are
    // destroyed in reverse order.
    yat::testing::EnvGuard trust("SSL_CERT_FILE", ws.at("SSL_CERT_FILE"));
    auto transport = system_transport();
    for (const char* base : {"WS_URL", "WSS_URL"}) {
        Connection c(*transport, ws.at(base) + "echo");
        EXPECT_EQ(c.after(1), Strings{"opened"}) << base;
        c.send_text("hello");  // written in order, the second after the first
        c.socket->send(websocket_message::Binary{{1, 2, 3}}, c.completions.completion());
        // Two credits pay for the two echoes. None is left for the close below, which must arrive
        // all the same.
        c.socket->grant_receive_credits(2);
        EXPECT_EQ(c.after(3), (Strings{"opened", "text hello", "binary 3"})) << base;
        c.socket->close(1000, "bye");
        c.socket->close(1000, "twice");  // one close frame only: the echo holds the first
        EXPECT_EQ(c.after(4).back(), "closed 1000 bye") << base;
        // Both sends must have their results in the log before the late ones add theirs, or the
        // order compared below would not be fixed.
        c.completions.wait_for(2);
        // The socket has already reported its close, so both late calls complete before they
        // return and no wait is needed: text is refused, while closing again counts as "ok".
        // Neither adds an event, hence the count of 4 below.
        c.send_text("late");
        c.socket->send(websocket_message::Close{1000, "again"}, c.completions.completion());
        EXPECT_EQ(c.completions.results(), (Strings{"ok", "ok", "the WebSocket is closed", "ok"})) << base;
        EXPECT_EQ(c.events->events().size(), 4u) << base;
    }
}

TEST(WinHttpWebSocket, SendsBeforeTheUpgradeWaitForIt) {
    YAT_FIXTURE_SERVER_OR_SKIP(ws, "ws");
    auto transport = system_transport();
    Connection c(*transport, ws.at("WS_URL") + "echo");
    // Nothing waits for "opened" here, so these sends can be queued during the upgrade. They must
    // go out in the order they were made.
    c.send_text("first");
    c.send_text("second");
    c.socket->grant_receive_credits(2);
    EXPECT_EQ(c.after(3), (Strings{"opened", "text first", "text second"}));
    c.completions.wait_for(2);
    EXPECT_EQ(c.completions.results(), (Strings{"ok", "ok"}));
}

TEST(WinHttpWebSocket, FragmentsMakeOneMessagePerCredit) {
    YAT_FIXTURE_SERVER_OR_SKIP(ws, "ws");
    auto transport = system_transport();
    Connection c(*transport, ws.at("WS_URL") + "fragments");
    c.socket->grant_receive_credits(1);
    EXPECT_EQ(c.after(2), (Strings{"opened", "text abcdefghi"}));
    // The credit is used up: the echo waits for the next grant.
    c.send_text("x");
    // The send completes without any credit: credits hold back received messages, not output.
    c.completions.wait_for(1);
    // Together the two grants exceed what 32 bits can count. The waiting echo must still be
    // delivered.
    c.socket->grant_receive_credits(UINT32_MAX);
    c.socket->grant_receive_credits(UINT32_MAX);
    EXPECT_EQ(c.after(3), (Strings{"opened", "text abcdefghi", "text x"}));
}

TEST(WinHttpWebSocket, SubprotocolsAskedAndGranted) {
    YAT_FIXTURE_SERVER_OR_SKIP(ws, "ws");
    auto transport = system_transport();
    Connection asked(*transport, ws.at("WS_URL") + "protocol", {"a", "b"});
    asked.socket->grant_receive_credits(1);
    // Called only to wait: the checks below index events 0 and 1, which must exist first.
    asked.after(2);
    EXPECT_EQ(std::get<websocket_event::Opened>(asked.events->events()[0]).protocol, "b");
    EXPECT_EQ(asked.events->descriptions()[1], "text a, b");  // the header as the server read it

    Connection none(*transport, ws.at("WS_URL") + "protocol");
    none.socket->grant_receive_credits(1);
    none.after(2);
    // With no subprotocol agreed the event holds no value, rather than an empty string.
    EXPECT_EQ(std::get<websocket_event::Opened>(none.events->events()[0]).protocol, std::nullopt);
    EXPECT_EQ(none.events->descriptions()[1], "text none");

    // A protocol the client did not offer fails the connection before it opens.
    for (const auto& [path, offered] : {std::pair<std::string, Strings>{"protocol?answer=c", {"a", "b"}},
                                        std::pair<std::string, Strings>{"protocol?answer=A", {"a"}},
                                        std::pair<std::string, Strings>{"protocol?answer=a", {}}}) {
        // The answers are refused for different reasons: "c" is not in the list, "A" differs from
        // "a" in case, and the last client offered nothing. The error is the first event, so
        // "opened" was never reported.
        Connection refused(*transport, ws.at("WS_URL") + path, offered);
        EXPECT_EQ(refused.after(1),
                  Strings{"error the server chose a WebSocket subprotocol that was not offered"})
            << path;
    }
}

TEST(WinHttpWebSocket, PeerClosesAreAnsweredOnTheWire) {
    YAT_FIXTURE_SERVER_OR_SKIP(ws, "ws");
    auto transport = system_transport();
    // `query` is appended after the tag, so it is empty or starts with "&". `closed` is the event
    // seen here, `reply` the status the server received back.
    struct Row {
        std::string query;
        std::string closed;
        std::string reply;
    };
    // The first row has the two sides differ: a peer close without a status is reported as 1005,
    // but the answer on the wire carries 1000. The other rows return the peer's own status.
    const std::vector<Row> rows{
        {"", "closed 1005 ", "1000"},
        {"&status=4000&reason=bye", "closed 4000 bye", "4000"},
        {"&status=1001&reason=going", "closed 1001 going", "1001"},
    };
    int n = 0;
    for (const Row& row : rows) {
        // The tag links the two connections of a row: the first is closed under it, the second
        // asks for the report on it. The counter keeps rows apart within the run.
        const std::string t = tag("peer") + "-" + std::to_string(n++);
        Connection c(*transport, ws.at("WS_URL") + "close?tag=" + t + row.query);
        c.socket->grant_receive_credits(1);  // a close is read like a message, but uses no credit
        EXPECT_EQ(c.after(2), (Strings{"opened", row.closed})) << row.query;
        Connection report(*transport, ws.at("WS_URL") + "report?tag=" + t);
        report.socket->grant_receive_credits(1);
        EXPECT_EQ(report.after(2).back(), "text " + row.reply) << row.query;
    }
}

TEST(WinHttpWebSocket, ProtocolBreachesFailTheConnection) {
    YAT_FIXTURE_SERVER_OR_SKIP(ws, "ws");
    auto transport = system_transport();
    Connection refused(*transport, ws.at("WS_URL") + "upgrade-200");
    // Queued behind an upgrade that fails: the send must still complete, with an error, rather
    // than stay pending.
    refused.send_text("queued");
    EXPECT_EQ(refused.after(1), Strings{"error the server answered 200 to the upgrade"});
    refused.completions.wait_for(1);
    EXPECT_EQ(refused.completions.results(), Strings{"the WebSocket is closed"});

    struct Row {
        const char* name;
        std::string bytes;  // hexadecimal, as the server sends them
        std::string outcome;
    };
    // The first three rows are valid and deliver a message; the others all end in the same error.
    // The oversized control frame has 252 hexadecimal digits of payload, which is 126 bytes, one
    // over the limit.
    const std::vector<Row> rows{
        {"a plain text frame", "8103616263", "text abc"},
        {"an empty text frame", "8100", "text "},
        {"fragments around a ping", "01026162" "8900" "800163", "text abc"},
        {"a masked frame", "818400000000" "61626364", "error winhttp error 12152"},
        {"an RSV bit", "c103616263", "error winhttp error 12152"},
        {"an unknown opcode", "8303616263", "error winhttp error 12152"},
        {"a control frame that is not FIN", "0900", "error winhttp error 12152"},
        {"a control frame over 125 bytes", "897e007e" + std::string(252, '0'), "error winhttp error 12152"},
        {"a continuation outside a message", "8003616263", "error winhttp error 12152"},
        {"a new message inside another", "010161" "810162", "error winhttp error 12152"},
        {"a length with its top bit set", "827f8000000000000000", "error winhttp error 12152"},
        {"a close of one byte", "880103", "error winhttp error 12152"},
    };
    for (const Row& row : rows) {
        Connection c(*transport, ws.at("WS_URL") + "raw?bytes=" + row.bytes);
        c.socket->grant_receive_credits(1);
        // Even for a breach "opened" comes first: the upgrade succeeded and the frame failed the
        // connection afterwards.
        EXPECT_EQ(c.after(2), (Strings{"opened", row.outcome})) << row.name;
    }

    Connection pinged(*transport, ws.at("WS_URL") + "ping");
    pinged.socket->grant_receive_credits(1);
    // The server's message reports the pong it got, although the test never sent one: the
    // transport answers pings by itself.
    EXPECT_EQ(pinged.after(2), (Strings{"opened", "text pong:p1"}));
    pinged.socket->ping(pinged.completions.completion());
    EXPECT_EQ(pinged.completions.results(), Strings{"not supported on this platform"});
}

TEST(WinHttpWebSocket, AMessageMayReachSixteenMebibytesAndNoMore) {
    YAT_FIXTURE_SERVER_OR_SKIP(ws, "ws");
    auto transport = system_transport();
    // 16 * 1024 * 1024 = 16777216 bytes is the largest message accepted; the second connection
    // asks for one byte more.
    Connection whole(*transport, ws.at("WS_URL") + "big?size=16777216");
    whole.socket->grant_receive_credits(1);
    EXPECT_EQ(whole.after(2), (Strings{"opened", "binary 16777216"}));
    Connection over(*transport, ws.at("WS_URL") + "big?size=16777217");
    over.socket->grant_receive_credits(1);
    EXPECT_EQ(over.after(2), (Strings{"opened", "error the WebSocket message is too large"}));
}

TEST(WinHttpWebSocket, CloseReasonsAreCutAtACharacterAndStatusesChecked) {
    YAT_FIXTURE_SERVER_OR_SKIP(ws, "ws");
    auto transport = system_transport();
    struct Row {
        std::string reason;
        std::string echoed;
    };
    // A close frame carries at most 125 bytes, two of them the status, which leaves 123 for the
    // reason. With 122 letters the two-byte character would need 124, so it is dropped whole; with
    // 121 it ends exactly at 123 and stays.
    const std::vector<Row> rows{
        {std::string(200, 'r'), std::string(123, 'r')},
        {std::string(122, 'a') + "\xC3\xA9", std::string(122, 'a')},  // "é" would end at byte 124
        {std::string(121, 'a') + "\xC3\xA9", std::string(121, 'a') + "\xC3\xA9"},
    };
    for (const Row& row : rows) {
        Connection c(*transport, ws.at("WS_URL") + "echo");
        // Wait for the opening: a close during the upgrade abandons it, and no close frame would
        // reach the echo.
        c.after(1);
        c.socket->close(4002, row.reason);
        EXPECT_EQ(c.after(2).back(), "closed 4002 " + row.echoed) << row.reason.size();
    }
    Connection refused(*transport, ws.at("WS_URL") + "echo");
    refused.after(1);
    refused.socket->close(1005, "");  // no close frame may carry it
    EXPECT_EQ(refused.after(2).back(), "error winhttp error 87");
}

TEST(WinHttpWebSocket, CloseDuringTheUpgradeAbandonsIt) {
    // A listener that never answers holds the upgrade open.
    std::uint16_t port = 0;
    yat::UniqueFd listener = yat::testing::bind_loopback(port);
    // Listening is enough for the client to connect, since the system completes the handshake
    // without an `accept`. The upgrade request then gets no answer.
    ASSERT_EQ(::listen(listener.get(), 4), 0);
    auto transport = system_transport();
    Connection c(*transport, "ws://127.0.0.1:" + std::to_string(port) + "/");
    c.send_text("never written");
    // 150 bytes is over the 123 a close frame can hold, yet the event reports the reason uncut,
    // because no frame is written.
    c.socket->close(4001, std::string(150, 'w'));
    EXPECT_EQ(c.after(1), Strings{"closed 4001 " + std::string(150, 'w')});
    c.completions.wait_for(1);
    EXPECT_EQ(c.completions.results(), Strings{"the WebSocket is closed"});
    listener.close();
}

TEST(WinHttpWebSocket, WithoutTheSystemsWebSocketsOpeningIsUnsupported) {
    // A copy of the real function table with one flag changed, so other tests keep their
    // WebSockets. It is static because the transport is given a pointer to it.
    static const WinHttpApi without = [] {
        WinHttpApi api = *winhttp_api();
        api.has_websockets = false;
        return api;
    }();
    auto transport = open_winhttp_transport(TransportSettings{}, &without);
    EXPECT_EQ(transport->capabilities().flags[11], 0);
    Connection c(*transport, "ws://127.0.0.1:9/");
    EXPECT_EQ(c.events->descriptions(), Strings{"error not supported on this platform"});  // before returning
    // Each call on a socket that failed to open must be harmless: the send completes at once with
    // the same error, and the grant and the close add no event.
    c.send_text("x");
    c.socket->grant_receive_credits(1);
    c.socket->close(1000, "");
    EXPECT_EQ(c.completions.results(), Strings{"not supported on this platform"});
    EXPECT_EQ(c.events->events().size(), 1u);
}

// For one WebSocket: its input bound and a little output, each possibly doubled.
constexpr std::size_t socket_bound = 4 * 65536;

// 131072 pings of 125 bytes (16 MiB) from a peer that reads nothing back: the
// pongs do not pile up, and the message after the pings still arrives.
TEST(WinHttpWebSocket, APingFloodFromAPeerThatNeverReadsHoldsOnePong) {
    YAT_FIXTURE_SERVER_OR_SKIP(ws, "ws");
    auto transport = system_transport();
    // The peak is shared by the process, so it is reset before connecting to leave out what
    // earlier tests held.
    yat::platform::reset_winhttp_peak_held_bytes();
    Connection c(*transport, ws.at("WS_URL") + "flood?pings=131072");
    c.socket->grant_receive_credits(1);
    EXPECT_EQ(c.after(2), (Strings{"opened", "text flooded"}));
    // The bound is 262144 bytes, room for about 2097 payloads of 125 bytes, so queueing a pong for
    // each of the 131072 pings would exceed it many times over.
    EXPECT_LE(yat::platform::winhttp_peak_held_bytes(), socket_bound);
    c.socket->close(1000, "");
}

// Output the peer never takes: the socket stops reading and, once the send
// time-out passes with the output still over its bound, fails.
TEST(WinHttpWebSocket, ASocketWhosePeerStopsReadingFailsAfterTheSendTimeOut) {
    YAT_FIXTURE_SERVER_OR_SKIP(ws, "ws");
    auto transport = system_transport();
    // The request's time-out also limits sending; 500 ms replaces the default ten seconds to keep
    // the wait short.
    Connection c(*transport, ws.at("WS_URL") + "flood?pings=0", {}, yat::Duration::from_millis(500));
    // One credit pays for "flooded"; the spare one means that reading does not stop merely for
    // want of credit.
    c.socket->grant_receive_credits(2);
    EXPECT_EQ(c.after(2), (Strings{"opened", "text flooded"}));
    // 32 << 20 is 33554432 bytes, far above the socket's bound, so the output stays over it while
    // the peer takes nothing.
    c.socket->send(websocket_message::Binary{std::vector<std::uint8_t>(32 << 20, 7)}, c.completions.completion());
    EXPECT_EQ(c.after(3).back(), "error request timed out");
    c.completions.wait_for(1);
    EXPECT_NE(c.completions.results(), Strings{"ok"});  // the failed socket ends the send too
}

}  // namespace
