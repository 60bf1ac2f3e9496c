// The automation server's waiting room over real sockets on 127.0.0.1: the
// deadlines of connections that have not yet sent the right token, the floods and
// squatters that crowd it, the bytes their lines hold, the warnings of a flood.

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "automation_server_fixture.hpp"
#include "yat/base/unique_fd.hpp"
#include "yat/script/server/automation_server.hpp"
#include "yat/testing/hang_guard.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::script::testing {
namespace {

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

}  // namespace
}  // namespace yat::script::testing
