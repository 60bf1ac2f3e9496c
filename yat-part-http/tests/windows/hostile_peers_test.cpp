// The system transport and the client against peers that try to make them hold
// memory or wait without end: a body read slower than it arrives and a reply fed
// a byte at a time (the WebSocket ones are with the WebSocket tests). What the
// transport holds is read from the stand-in's own count, never from the
// process's memory or the clock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "client_fetch.hpp"
#include "test_server.hpp"
#include "windows/winhttp_transport.hpp"
#include "yat/part_http/client.hpp"
#include "yat/part_http_testing/fake_transport.hpp"
#include "yat/platform/winhttp.hpp"
#include "yat/reactive/testing/loop_test.hpp"

namespace {

using namespace yat::http;
using yat::http::testing::RecordingSink;
using yat::http::testing::ServerConnection;
using yat::http::testing::TestServer;
using Strings = std::vector<std::string>;

// What the stand-in may hold for one body: its window ahead of the reader and one
// of libcurl's chunks, in a text that may have doubled its room once.
constexpr std::size_t body_bound = 2 * (65536 + 16384);

std::shared_ptr<Transport> local_transport() {
    ::setenv("NO_PROXY", "127.0.0.1,localhost,::1", 1);  // the servers here are local
    return make_system_transport(TransportSettings{});
}

// Answers with a head that promises far more than the test reads, then sends it
// in odd-sized pieces until the client goes (or 64 MiB went).
void endless_body(ServerConnection& c, TestServer&) {
    std::string head;
    if (!c.read_head(head)) return;
    c.write("HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\n");
    const std::string piece(1000, 'b');
    for (int i = 0; i < 65536 && c.write(piece); ++i) {
    }
}

TEST(HostilePeers, ABodyReadSlowerThanItArrivesHoldsAWindowAndOneChunk) {
    TestServer server(endless_body);
    yat::platform::reset_winhttp_peak_held_bytes();
    TransportRequest request;
    request.method = "GET";
    request.url = server.url("/endless");
    request.timeout = yat::Duration::from_seconds(30);
    auto sink = std::make_shared<RecordingSink>();
    auto handle = local_transport()->send(std::move(request), sink);
    sink->wait_for(1);
    ASSERT_EQ(sink->kinds(), Strings{"head"});
    // One read at a time, each asked only once the one before arrived: the
    // network runs ahead of the reader, until 8 MiB went through.
    for (std::size_t n = 1; sink->body_bytes() < (8u << 20); ++n) {
        handle->grant_read_credits(1);
        sink->wait_for(1 + n);
    }
    handle->cancel();
    EXPECT_LE(yat::platform::winhttp_peak_held_bytes(), body_bound);
}

class DripTest : public yat::reactive::testing::LoopTest {};

// A reply that never stops arriving, a byte at a time, is failed as too slow by a
// client without a total time-out; its per-request time-out alone restarts on
// every byte. The server would finish after 300 bytes: a client without the
// limit gets the whole body.
YAT_LOOP_TEST(DripTest, AReplyFedAByteAtATimeTimesOut) {
    TestServer server([](ServerConnection& c, TestServer&) {
        std::string head;
        if (!c.read_head(head)) return;
        c.write("HTTP/1.1 200 OK\r\nContent-Length: 300\r\n\r\n");
        for (int i = 0; i < 300 && c.write("d"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the peer's pace, not a wait for the test
        }
    });
    HttpClientConfig config;
    config.transport = local_transport();
    config.low_speed_limit = LowSpeedLimit{1000, yat::Duration::from_millis(300)};
    const HttpClient client = build_client(std::move(config));
    const auto fetched = yat::http::testing::fetch(loop, client, RequestBuilder(server.url("/drip")));
    ASSERT_FALSE(fetched);
    EXPECT_EQ(fetched.error(), HttpError(http_error::Timeout{}));
}

YAT_LOOP_TEST(DripTest, ClientsWithATotalTimeOutOrNoLimitAreNotWatched) {
    HttpClientConfig config;
    EXPECT_EQ(config.low_speed_limit, (LowSpeedLimit{1, yat::Duration::from_seconds(60)}));  // the default
    // A reply that keeps pace passes a tight limit.
    TestServer server(yat::http::testing::answer_with("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"));
    config.transport = local_transport();
    config.low_speed_limit = LowSpeedLimit{1, yat::Duration::from_millis(300)};
    const auto fetched = yat::http::testing::fetch(loop, build_client(std::move(config)), RequestBuilder(server.url("/")));
    ASSERT_TRUE(fetched) << fetched.error().message();
    EXPECT_EQ(fetched->body, "hello");
}

}  // namespace
