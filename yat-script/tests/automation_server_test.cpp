// The automation server's protocol over real sockets on 127.0.0.1: lines and
// their replies, memory watches, oversized lines, the bind.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <fstream>
#include <future>
#include <string>
#include <thread>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "automation_server_fixture.hpp"
#include "yat/base/unique_fd.hpp"
#include "yat/script/server/automation_server.hpp"
#include "yat/script/server/memory_watch.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::script::testing {
namespace {

TEST_F(AutomationServerTest, AnswersEveryLineInOrderAndKeepsTheConnection) {
    RunningServer server;
    Client client(server.port());
    // Two requests in one packet, the second ending in CR LF.
    std::string crlf = request("wrong", R"({"op":"wait_idle"})");
    crlf.insert(crlf.size() - 1, "\r");
    client.send(request(token, watch(0)) + crlf);
    EXPECT_EQ(client.read_reply(), watch_ok);
    EXPECT_EQ(client.read_reply(), bad_token_reply);

    struct Row {
        std::string line;
        std::string reply_prefix;
    };
    const Row rows[] = {
        {"\n", R"({"ok":false,"error":"bad request: )"},
        {"   \r\n", R"({"ok":false,"error":"bad request: )"},
        {request("wrong", R"({"op":"no_such_op"})"), R"({"ok":false,"error":"bad request: )"},
        {request("s3cre", watch(0)), bad_token_reply},
        {request("s3cret!", watch(0)), bad_token_reply},
        {request(token, watch(99)),
         R"({"ok":false,"error":"memory_watch interval must be 0 or 100..60000 ms","retryable":false)"},
        {request(token, watch(60'001)),
         R"({"ok":false,"error":"memory_watch interval must be 0 or 100..60000 ms","retryable":false)"},
        {request(token, watch(0)), watch_ok},
    };
    for (const Row& row : rows) {
        client.send(row.line);
        int samples = -1;
        const std::string reply = client.read_reply(&samples);
        EXPECT_TRUE(reply.starts_with(row.reply_prefix)) << row.line << " gave " << reply;
        EXPECT_EQ(samples, 0) << row.line;
    }
}

TEST_F(AutomationServerTest, InvalidUtf8ClosesUnansweredAndTheNextClientIsServed) {
    RunningServer server;
    {
        Client client(server.port());
        client.send("{\"token\":\"\xff\"}\n");
        EXPECT_TRUE(client.closed_by_server());
    }
    expect_served(server.port());
}

TEST_F(AutomationServerTest, WatchesStartReplaceAndStopWithTheirSamples) {
    RunningServer server;
    Client client(server.port());
    const std::string sample =
        R"({"ok":true,"retryable":false,"screenshot_unsupported":false,"memory_sample":{"bytes":52428800,"metric":"working_set"}})";

    client.send(request(token, watch(60'000)));
    EXPECT_EQ(client.read_line(), sample);  // the first sample comes at once
    EXPECT_EQ(client.read_line(), watch_ok);

    // Replacing: the old watch's last sample, the new one's first, then the reply.
    client.send(request(token, watch(100)));
    EXPECT_EQ(client.read_line(), sample);
    EXPECT_EQ(client.read_line(), sample);
    EXPECT_EQ(client.read_line(), watch_ok);

    // The 100 ms watch keeps writing: wait for three more samples on the socket.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(client.read_line(), sample);

    // Replies and samples share the connection whole-line.
    std::string burst;
    for (int i = 0; i < 50; ++i) burst += request("wrong", watch(0));
    client.send(burst);
    for (int replies = 0; replies < 50;) {
        const std::optional<std::string> line = client.read_line();
        ASSERT_TRUE(line.has_value());
        if (*line == bad_token_reply) {
            ++replies;
        } else {
            EXPECT_EQ(*line, sample);
        }
    }

    // An out-of-range interval leaves it running.
    client.send(request(token, watch(99)));
    int samples = 0;
    EXPECT_TRUE(client.read_reply(&samples).starts_with(R"({"ok":false,"error":"memory_watch interval)"));

    client.send(request(token, watch(0)));
    samples = 0;
    EXPECT_EQ(client.read_reply(&samples), watch_ok);
    EXPECT_GE(samples, 1);  // at least the stopped watch's last sample
}

std::optional<std::uint64_t> unmeasurable() noexcept { return std::nullopt; }

TEST_F(AutomationServerTest, AnUnmeasurableWorkingSetIsWrittenAsNull) {
    set_working_set_source(&unmeasurable);
    RunningServer server;
    Client client(server.port());
    client.send(request(token, watch(60'000)));
    EXPECT_EQ(client.read_line(),
              R"({"ok":true,"retryable":false,"screenshot_unsupported":false,"memory_sample":{"bytes":null,"metric":"working_set"}})");
    EXPECT_EQ(client.read_line(), watch_ok);
}

TEST_F(AutomationServerTest, AClientLeavingMidWatchFreesTheServerForTheNext) {
    RunningServer server;
    {
        Client client(server.port());
        client.send(request(token, watch(100)));
        EXPECT_EQ(client.read_reply(), watch_ok);
    }
    expect_served(server.port());
}

// An oversized line is refused and its connection closed, whether it is served
// or still waits for its first request.
TEST_F(AutomationServerTest, AnOversizedLineIsRefusedAndClosed) {
    RunningServer server;
    const std::string too_long =
        R"({"ok":false,"error":"bad request: request line longer than 1048576 bytes","retryable":false,"screenshot_unsupported":false})";
    {
        // Exactly at the limit: an ordinary (undecodable) request, connection kept.
        Client client(server.port());
        client.send(request(token, watch(0)));
        EXPECT_EQ(client.read_reply(), watch_ok);
        client.send(std::string(max_request_line, 'x') + "\n");
        EXPECT_TRUE(client.read_reply().starts_with(R"({"ok":false,"error":"bad request: )"));
        client.send(std::string(max_request_line + 1, 'x'));
        EXPECT_EQ(client.read_line(), too_long);
        EXPECT_TRUE(client.closed_by_server());
    }
    {
        Client waiting(server.port());
        waiting.send(std::string(max_request_line + 1, 'x'));
        EXPECT_EQ(waiting.read_line(), too_long);
        EXPECT_TRUE(waiting.closed_by_server());
    }
    expect_served(server.port());
}

TEST_F(AutomationServerTest, ListensOnLoopbackOnly) {
    RunningServer server;
    std::ifstream table("/proc/net/tcp");
    if (!table) GTEST_SKIP() << "no /proc/net/tcp";
    const std::string local = fmt::format("0100007F:{:04X}", server.port());
    const std::string wildcard = fmt::format("00000000:{:04X}", server.port());
    bool found = false;
    for (std::string line; std::getline(table, line);) {
        found = found || line.find(local) != std::string::npos;
        EXPECT_EQ(line.find(wildcard), std::string::npos) << line;
    }
    EXPECT_TRUE(found);
}

TEST(TokensEqual, ComparesLengthAndEveryByte) {
    EXPECT_TRUE(tokens_equal("", ""));
    EXPECT_TRUE(tokens_equal("abc", "abc"));
    EXPECT_FALSE(tokens_equal("abc", "abd"));
    EXPECT_FALSE(tokens_equal("abc", "ab"));
    EXPECT_FALSE(tokens_equal("", "a"));
    EXPECT_FALSE(tokens_equal(std::string_view("a\0b", 3), std::string_view("a\0c", 3)));
}

// A listener that holds a port, as another process would.
UniqueFd hold_port(std::uint16_t& port) {
    UniqueFd holder(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    EXPECT_EQ(::bind(holder.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(holder.get(), 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(holder.get(), reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return holder;
}

TEST(AutomationServerBind, GivesUpOnABusyPortWithOneWarningAndOneError) {
    std::uint16_t port = 0;
    const UniqueFd holder = hold_port(port);
    yat::testing::LogCapture log(LogLevel::warn);
    AutomationTimings timings = shipped_timings();
    timings.bind_give_up = std::chrono::milliseconds(50);
    bool bound = false;
    // Returns: binding failed for good.
    serve_automation(ServerConfig{.port = port, .token = token, .timings = timings,
                                  .on_bound = [&](std::uint16_t) { bound = true; }, .stop = {}});
    EXPECT_FALSE(bound);
    EXPECT_EQ(log.count(fmt::format("yat-script: 127.0.0.1:{} still busy (", port)), 1U);
    EXPECT_EQ(log.count(fmt::format("yat-script: bind 127.0.0.1:{} failed after 15s: ", port)), 1U);
    EXPECT_EQ(log.count("this app has NO yatscript engine"), 1U);
}

TEST(AutomationServerBind, BindsOnceTheBusyPortIsFreed) {
    std::uint16_t port = 0;
    UniqueFd holder = hold_port(port);
    yat::testing::LogCapture log(LogLevel::warn);
    std::promise<std::uint16_t> bound;
    std::jthread server([&](std::stop_token stop) {
        serve_automation(ServerConfig{.port = port, .token = token, .timings = shipped_timings(),
                                      .on_bound = [&](std::uint16_t p) { bound.set_value(p); }, .stop = stop});
    });
    // The warning is the server's sign that it met the busy port; then free it.
    while (log.count("still busy") == 0) std::this_thread::yield();
    holder = UniqueFd();
    EXPECT_EQ(bound.get_future().get(), port);
    EXPECT_EQ(log.count("still busy"), 1U);
    expect_served(port);
}

}  // namespace
}  // namespace yat::script::testing
