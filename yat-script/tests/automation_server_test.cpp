// The automation server over real sockets on 127.0.0.1, with its waits shrunk.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <fstream>
#include <memory>
#include <vector>
#include <future>
#include <string>
#include <thread>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "yat/script/testing/automation_client.hpp"
#include "yat/base/unique_fd.hpp"
#include "yat/script/server/automation_server.hpp"
#include "yat/script/server/memory_watch.hpp"
#include "yat/testing/hang_guard.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::script {
namespace {

using testing::AutomationClient;
using testing::request;

constexpr const char* token = "s3cret";
const std::string bad_token_reply = R"({"ok":false,"error":"bad token","retryable":false,"screenshot_unsupported":false})";
const std::string watch_ok = R"({"ok":true,"retryable":false,"screenshot_unsupported":false})";

std::string watch(std::uint64_t interval_ms) { return fmt::format(R"({{"op":"memory_watch","interval_ms":{}}})", interval_ms); }

std::optional<std::uint64_t> fixed_working_set() noexcept { return 52'428'800; }

AutomationTimings short_timings() {
    AutomationTimings timings;
    timings.start_delay = std::chrono::milliseconds(0);
    timings.bind_retry = std::chrono::milliseconds(5);
    timings.bind_give_up = std::chrono::milliseconds(10'000);
    return timings;
}

// Waiting connections that no deadline closes within any test: only the room's
// own choices close them.
AutomationTimings patient_timings() {
    AutomationTimings timings = short_timings();
    timings.first_request = std::chrono::minutes(60);
    timings.first_byte = std::chrono::minutes(10);
    timings.first_line_slack = std::chrono::minutes(10);
    return timings;
}

// A client whose every wait for the server is bounded: a server that stops reading
// fails the test within the bound rather than hanging it.
class Client : public AutomationClient {
public:
    explicit Client(std::uint16_t port) : AutomationClient(port) { bound_reads(std::chrono::seconds(30)); }
};

// A server on a thread of its own, on a port the system chose.
class RunningServer {
public:
    explicit RunningServer(AutomationTimings timings = short_timings(), std::uint16_t port = 0) {
        std::promise<std::uint16_t> bound;
        auto bound_port = bound.get_future();
        thread_ = std::jthread([&bound, timings, port](std::stop_token stop) {
            serve_automation(ServerConfig{.port = port,
                                          .token = token,
                                          .timings = timings,
                                          .on_bound = [&bound](std::uint16_t p) { bound.set_value(p); },
                                          .stop = std::move(stop)});
        });
        port_ = bound_port.get();
    }
    std::uint16_t port() const { return port_; }

private:
    std::uint16_t port_ = 0;
    std::jthread thread_;
};

// A new client gets its answer: the server is free for it.
void expect_served(std::uint16_t port) {
    Client next(port);
    next.send(request("wrong", watch(0)));
    EXPECT_EQ(next.read_reply(), bad_token_reply);
}

class AutomationServerTest : public ::testing::Test {
protected:
    void SetUp() override { set_working_set_source(&fixed_working_set); }
    void TearDown() override { set_working_set_source(nullptr); }
};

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

// A waiting connection earns time only by the progress of its first line: one
// that sends nothing, or a byte and then nothing, is closed after its grace
// (here short) although its first-request limit is far off; one that sends a
// line without the right token gets its answer and is closed at once.
TEST_F(AutomationServerTest, AConnectionWithoutTheTokenIsClosedAfterItsGrace) {
    AutomationTimings timings = patient_timings();
    timings.first_byte = std::chrono::milliseconds(200);
    timings.first_line_slack = std::chrono::milliseconds(200);
    timings.first_line_per_kib = std::chrono::milliseconds(1);
    RunningServer server(timings);
    struct Row {
        const char* name;
        std::string sent;
        std::optional<std::string> reply;
    };
    const Row rows[] = {
        {"silent", "", std::nullopt},
        {"one byte", "{", std::nullopt},
        {"a line started", R"({"token":"s3)", std::nullopt},
        {"a wrong token", request("wrong", watch(0)), bad_token_reply},
        {"a bad request", "{}\n", R"({"ok":false,"error":"bad request: )"},
    };
    for (const Row& row : rows) {
        Client waiting(server.port());
        waiting.send(row.sent);
        if (row.reply) {
            EXPECT_TRUE(waiting.read_reply().starts_with(*row.reply)) << row.name;
        }
        EXPECT_TRUE(waiting.closed_by_server()) << row.name;
    }
    Client driver(server.port());
    driver.send(request(token, watch(0)));
    EXPECT_EQ(driver.read_reply(), watch_ok);
}

// Connections that send nothing, or only wrong tokens, do not keep the driver
// waiting for their first-request limit (here far longer than any test): the
// driver is served beside a few of them, and beside more than the waiting room
// holds, and the first is served to its end before the next right-token client.
TEST_F(AutomationServerTest, SilentConnectionsDoNotHoldTheDriverOut) {
    RunningServer server(patient_timings());
    for (const int silent_count : {1, 5, static_cast<int>(max_waiting_connections) + 20}) {
        std::vector<std::unique_ptr<AutomationClient>> silent;
        for (int i = 0; i < silent_count; ++i) silent.push_back(std::make_unique<AutomationClient>(server.port()));
        Client guessing(server.port());
        guessing.send(request("wrong", watch(0)));
        EXPECT_EQ(guessing.read_reply(), bad_token_reply) << silent_count;
        Client driver(server.port());
        driver.send(request(token, watch(0)));
        EXPECT_EQ(driver.read_reply(), watch_ok) << silent_count;
        // Served: its wrong-token lines are answered on the same connection.
        driver.send(request("wrong", watch(0)));
        EXPECT_EQ(driver.read_reply(), bad_token_reply) << silent_count;
        Client next(server.port());
        next.send(request(token, watch(0)));
        driver.send(request(token, watch(0)));
        EXPECT_EQ(driver.read_reply(), watch_ok) << silent_count;
    }
}

std::unique_ptr<Client> bounded_client(std::uint16_t port) { return std::make_unique<Client>(port); }

// The next reply, or why there is none.
std::string reply_or_why(AutomationClient& client) {
    try {
        return client.read_reply();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
}

// Opens `total` connections that send nothing, keeping the last `kept` open, as a
// local flood does; answers those still open.
std::deque<AutomationClient> flood(std::uint16_t port, int total, std::size_t kept) {
    std::deque<AutomationClient> open;
    for (int i = 0; i < total; ++i) {
        if (open.size() == kept) open.pop_front();
        open.emplace_back(port);
    }
    return open;
}

// A newcomer's line answered: every connection before it has been accepted, since
// the server accepts connections in the order they came.
void expect_all_accepted(std::uint16_t port) {
    auto newcomer = bounded_client(port);
    newcomer->send(request("wrong", watch(0)));
    EXPECT_EQ(newcomer->read_reply(), bad_token_reply);
}

// A flood of silent connections, accepted whole before the driver's first line is
// let go, leaves the driver its place: a flood of a hundred fits beside it, and a
// flood larger than the room pushes out the connections nearest their deadline,
// the oldest of those that sent nothing first, never one whose line has earned it
// more time. The flood is warned of once, and each connection closed for it is
// logged with a count.
TEST_F(AutomationServerTest, AFloodOfSilentConnectionsLeavesTheDriverItsPlace) {
    AutomationTimings timings = patient_timings();
    timings.first_line_per_kib = std::chrono::minutes(10);  // the driver's first bytes earn it the flood's time
    RunningServer server(timings);
    const std::string line = request(token, watch(0));
    const std::string long_line = std::string(max_request_line - line.size(), ' ') + line;
    struct Row {
        const char* name;
        const std::string& first_line;
        std::size_t held_back;  // the line's last bytes, sent once the flood is in
        std::size_t kept;       // the flood's connections left open
    };
    const Row rows[] = {
        {"a driver that has sent nothing yet", line, line.size(), 100},
        {"a driver whose 1 MB line is arriving", long_line, 100, 100},
        {"a flood larger than the room", line, line.size() - 1, max_waiting_connections + 50},
    };
    for (const Row& row : rows) {
        const bool room_overflows = row.kept >= max_waiting_connections;
        yat::testing::LogCapture log(LogLevel::debug);
        auto oldest = bounded_client(server.port());
        auto driver = bounded_client(server.port());
        driver->send(std::string_view(row.first_line).substr(0, row.first_line.size() - row.held_back));
        const std::deque<AutomationClient> flooding = flood(server.port(), 1000, row.kept);
        expect_all_accepted(server.port());
        driver->send(std::string_view(row.first_line).substr(row.first_line.size() - row.held_back));
        EXPECT_EQ(reply_or_why(*driver), watch_ok) << row.name;
        if (room_overflows) {
            EXPECT_TRUE(oldest->closed_by_server()) << row.name;
            EXPECT_EQ(log.count("the room is full: closed the connection nearest its deadline (1 closed so far)"), 1U)
                << row.name;
            EXPECT_EQ(log.count("yat-script: a flood of connections without the automation token: 1 closed to make room"),
                      1U) << row.name;
        } else {
            EXPECT_EQ(log.count("automation waiting room"), 0U) << row.name;
        }
    }
}

// A raw connection to the server, the bytes of `first` sent on it; invalid when
// the connection or the send failed.
UniqueFd connect_and_send(std::uint16_t port, std::string_view first) {
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return {};
    while (!first.empty()) {
        const ssize_t sent = ::send(socket.get(), first.data(), first.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return {};
        first.remove_prefix(static_cast<std::size_t>(sent));
    }
    return socket;
}

// Whether the server closed the connection, without waiting: what it answered
// before is read and dropped.
bool closed_now(int socket) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) continue;
        if (got < 0 && errno == EINTR) continue;
        return !(got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    }
}

// Connections that each send `first` and come back as soon as the server closes
// them, as a local process squatting the waiting room would.
class Squatters {
public:
    Squatters(std::uint16_t port, std::size_t count, std::string first) : port_(port), first_(std::move(first)) {
        for (std::size_t i = 0; i < count; ++i) connections_.push_back(connect_and_send(port_, first_));
        thread_ = std::jthread([this](const std::stop_token& stop) { renew(stop); });
    }
    std::uint64_t renewed() const { return renewed_.load(); }

private:
    void renew(const std::stop_token& stop) {
        std::vector<pollfd> polled(connections_.size());
        while (!stop.stop_requested()) {
            for (std::size_t i = 0; i < connections_.size(); ++i) polled[i] = {connections_[i].get(), POLLIN, 0};
            // The time-out only lets a stop be seen; every renewal follows a close.
            if (::poll(polled.data(), polled.size(), 20) <= 0) continue;
            for (std::size_t i = 0; i < connections_.size(); ++i) {
                if (polled[i].revents == 0 || !closed_now(connections_[i].get())) continue;
                connections_[i] = connect_and_send(port_, first_);
                ++renewed_;
            }
        }
    }

    std::uint16_t port_;
    std::string first_;
    std::vector<UniqueFd> connections_;
    std::atomic<std::uint64_t> renewed_{0};
    std::jthread thread_;
};

// A full room of connections that each sent a byte, or a line with a wrong
// token, and come back as soon as they are closed does not keep the driver out:
// a newcomer takes the place of the connection nearest its deadline, and a wrong
// line ends its connection's wait. The driver is answered each time it comes, and
// the flood is warned of.
TEST_F(AutomationServerTest, RenewedSquattersDoNotHoldTheDriverOut) {
    struct Row {
        const char* name;
        std::string first;
    };
    const Row rows[] = {
        {"one byte each", "{"},
        {"a wrong token each", request("wrong", watch(0))},
    };
    for (const Row& row : rows) {
        yat::testing::LogCapture log(LogLevel::warn);
        RunningServer server(patient_timings());
        const Squatters squatters(server.port(), max_waiting_connections, row.first);
        expect_all_accepted(server.port());
        for (int round = 0; round < 5; ++round) {
            Client driver(server.port());
            driver.send(request(token, watch(0)));
            EXPECT_EQ(reply_or_why(driver), watch_ok) << row.name << " round " << round;
        }
        // The squatters came back after the server closed them, and the flood was seen.
        EXPECT_TRUE(yat::testing::poll_until([&] { return squatters.renewed() > 0; })) << row.name;
        EXPECT_TRUE(yat::testing::poll_until(
            [&] { return log.count("yat-script: a flood of connections without the automation token: ") > 0; }))
            << row.name;
    }
}

// Connections that each hold a line as long as a request may be, without its
// line feed, hold no more than the room's byte budget together: the one holding
// most is closed while they hold more, and the driver is answered beside them.
TEST_F(AutomationServerTest, UnfinishedLinesHoldNoMoreThanTheRoomsBudget) {
    yat::testing::LogCapture log(LogLevel::warn);
    RunningServer server(patient_timings());
    constexpr std::size_t holders = 8;
    const std::string unfinished(max_request_line, 'x');
    std::vector<UniqueFd> holding;
    for (std::size_t i = 0; i < holders; ++i) holding.push_back(connect_and_send(server.port(), unfinished));
    {
        Client driver(server.port());
        driver.send(request(token, watch(0)));
        EXPECT_EQ(reply_or_why(driver), watch_ok);
    }
    // At most three such lines and their read buffers fit in the budget.
    const std::size_t fitting = max_waiting_bytes / (max_request_line + 8192);
    const bool released = yat::testing::poll_until([&] {
        return std::ranges::count_if(holding, [](const UniqueFd& h) { return !h || closed_now(h.get()); }) >=
               static_cast<std::ptrdiff_t>(holders - fitting);
    });
    EXPECT_TRUE(released);
    EXPECT_GE(log.count("yat-script: a flood of connections without the automation token: "), 1U);
}

// A pass over the waiting room reads every connection it found readable, also one
// placed after a connection it closes in that pass: the close of the first and the
// driver's line come while another client is served, so one pass finds both.
TEST_F(AutomationServerTest, AConnectionAfterAClosedOneIsReadInTheSamePass) {
    RunningServer server(patient_timings());
    auto leaving = bounded_client(server.port());
    auto driver = bounded_client(server.port());
    const auto silent = bounded_client(server.port());
    auto served = bounded_client(server.port());
    served->send(request(token, watch(0)));
    // Accepted in the order they came: the three wait in the room meanwhile.
    ASSERT_EQ(served->read_reply(), watch_ok);
    leaving.reset();
    driver->send(request(token, watch(0)));
    served.reset();
    EXPECT_EQ(reply_or_why(*driver), watch_ok);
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
    AutomationTimings timings = short_timings();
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
        serve_automation(ServerConfig{.port = port, .token = token, .timings = short_timings(),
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
}  // namespace yat::script
