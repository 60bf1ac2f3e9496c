// The automation server's waiting room over real sockets on 127.0.0.1: the
// deadlines of connections that have not yet sent the right token, the floods and
// squatters that crowd it, the bytes their lines hold, the warnings of a flood.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "automation_server_fixture.hpp"
#include "yat/base/unique_fd.hpp"
#include "yat/reactive/testing/manual_loop.hpp"
#include "yat/script/server/automation_server.hpp"
#include "yat/testing/hang_guard.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::script::testing {
namespace {

using namespace std::chrono_literals;
// The clock the server's deadlines follow, moved only by hand.
using HandClock = reactive::testing::ManualLoop;

const std::string flood_warning = "yat-script: a flood of connections without the automation token: ";

// `line` cut at each of `cuts`.
std::vector<std::string> pieces(std::string_view line, std::initializer_list<std::size_t> cuts) {
    std::vector<std::string> cut;
    std::size_t from = 0;
    for (const std::size_t at : cuts) {
        cut.emplace_back(line.substr(from, at - from));
        from = at;
    }
    cut.emplace_back(line.substr(from));
    return cut;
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

// What a connection's bytes earn carries it only up to the first-request limit:
// one still sending, whose 128 KiB earned it far more at the minimum rate, is
// answered if its line ends a moment before the limit and closed at the limit.
TEST_F(AutomationServerTest, ASenderIsClosedAtTheFirstRequestLimitWhateverItsBytesEarned) {
    const AutomationTimings timings = shipped_timings();
    struct Row {
        std::chrono::milliseconds line_ends;  // after the first byte
        bool answered;
    };
    const Row rows[] = {{timings.first_request - 1ms, true}, {timings.first_request, false}};
    for (const Row& row : rows) {
        HandClock clock;
        RunningServer server(timings);
        Client sender(server.port());
        for (int i = 0; i < 16; ++i) {
            sender.send(std::string(8192, ' '));
            expect_all_accepted(server.port());  // each piece read before the next: one read each
        }
        clock.advance(static_cast<std::uint32_t>(row.line_ends.count()));
        expect_all_accepted(server.port());  // the room has looked at the time
        sender.send(request(token, watch(0)));
        const std::string reply = reply_or_why(sender);
        EXPECT_EQ(reply == watch_ok, row.answered) << "line ended after " << row.line_ends.count() << " ms: " << reply;
    }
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

// Floods of silent connections, each accepted whole before the driver's next
// piece is let go, leave the driver its place while its line keeps pace or carries
// the right token: a flood of a hundred fits beside it, and a flood larger than
// the room pushes out the connections that lag, the oldest of those that sent
// nothing first. The flood is warned of once, and each connection closed for it
// is logged with a count. The shipped timings on a clock moved by hand: a flood
// takes no time, a pause the time given.
TEST_F(AutomationServerTest, AFloodOfSilentConnectionsLeavesTheDriverItsPlace) {
    const std::string line = request(token, watch(0));
    const std::string long_line = padded_request(max_request_line, watch(0));
    const std::size_t kib = 1024;
    struct Row {
        const char* name;
        std::vector<std::string> pieces;  // a flood comes before each but the first
        std::chrono::milliseconds pause;  // before each flood
        std::size_t kept;                 // the flood's connections left open
    };
    const Row rows[] = {
        {"a driver that has sent nothing yet", {"", line}, 0ms, 100},
        {"a driver whose 1 MB line is arriving", pieces(long_line, {long_line.size() - 100}), 0ms, 100},
        {"a driver that has sent a byte, the room overflowing", pieces(line, {1}), 0ms, max_waiting_connections + 50},
        {"a driver whose 1 MB line is arriving, the room overflowing", pieces(long_line, {long_line.size() - 100}), 0ms,
         max_waiting_connections + 50},
        {"a driver whose 64 KiB line comes in pieces a little faster than the minimum rate",
         pieces(padded_request(64 * kib, watch(0)), {8 * kib, 16 * kib, 24 * kib, 32 * kib, 40 * kib, 48 * kib, 56 * kib}),
         700ms, max_waiting_connections + 10},
        {"a driver whose line, carrying the token, pauses", pieces(line, {20}), 500ms, max_waiting_connections + 50},
    };
    for (const Row& row : rows) {
        const bool room_overflows = row.kept >= max_waiting_connections;
        HandClock clock;
        yat::testing::LogCapture log(LogLevel::debug);
        RunningServer server;
        auto oldest = bounded_client(server.port());
        auto driver = bounded_client(server.port());
        std::deque<AutomationClient> flooding;
        for (std::size_t i = 0; i < row.pieces.size(); ++i) {
            if (i > 0) {
                clock.advance(static_cast<std::uint32_t>(row.pause.count()));
                flooding = flood(server.port(), 400, row.kept);
                expect_all_accepted(server.port());
            }
            driver->send(row.pieces[i]);
            if (i + 1 < row.pieces.size()) expect_all_accepted(server.port());  // read before the clock moves
        }
        EXPECT_EQ(reply_or_why(*driver), watch_ok) << row.name;
        if (room_overflows) {
            EXPECT_TRUE(oldest->closed_by_server()) << row.name;
            EXPECT_EQ(log.count("the room is full: closed the lagging connection nearest its deadline (1 closed so far)"),
                      1U)
                << row.name;
            EXPECT_EQ(log.count(flood_warning + "1 closed to make room"), 1U) << row.name;
        } else {
            EXPECT_EQ(log.count("automation waiting room"), 0U) << row.name;
        }
    }
}

// A full room of connections that each sent a byte, or a line with a wrong
// token, and come back as soon as they are closed does not keep the driver out:
// a newcomer takes the place of one that lags, and a wrong line ends its
// connection's wait. The driver is answered each time it comes, and the flood is
// warned of.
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
        RunningServer server;
        const Squatters squatters(server.port(), max_waiting_connections, row.first);
        expect_all_accepted(server.port());
        for (int round = 0; round < 5; ++round) {
            Client driver(server.port());
            driver.send(request(token, watch(0)));
            EXPECT_EQ(reply_or_why(driver), watch_ok) << row.name << " round " << round;
        }
        // The squatters came back after the server closed them, and the flood was seen.
        EXPECT_TRUE(yat::testing::poll_until([&] { return squatters.renewed() > 0; })) << row.name;
        EXPECT_TRUE(yat::testing::poll_until([&] { return log.count(flood_warning) > 0; })) << row.name;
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
    // At most four such lines fit in the budget: an emptied read buffer counts nothing.
    const std::size_t fitting = max_waiting_bytes / max_request_line;
    const bool released = yat::testing::poll_until([&] {
        return std::ranges::count_if(holding, [](const UniqueFd& h) { return !h || closed_now(h.get()); }) >=
               static_cast<std::ptrdiff_t>(holders - fitting);
    });
    EXPECT_TRUE(released);
    EXPECT_GE(log.count(flood_warning), 1U);
}

// Long first lines are answered among the rest of a room of connections that hold
// unfinished lines, of 8 KiB or of their whole share, and come back when closed:
// a read buffer counts only while it holds bytes, each place is sure of its
// share, and a line whose request carries the right token does not count, in
// whatever form the request carries it. A line is closed once past its share
// while its token has not come whole: a wrong one, one inside another member, or
// one after more than the share. The lines of 1 MB are padded with blanks, most
// before their closing bracket, so what comes before the padding is what the room
// sees first.
TEST_F(AutomationServerTest, LongFirstLinesAreAnsweredAmongHoldersOfUnfinishedLines) {
    const std::string step = watch(0);
    const auto megabyte = [](std::string line) { return padded_inside(max_request_line, std::move(line)); };
    const auto member = [](std::size_t size) { return R"("note":")" + std::string(size, 'n') + R"(",)"; };
    std::string nested_first =
        R"({"note":{"token":")" + std::string(token) + R"("},"step":)" + step + R"(,"token":")" + token + "\"}\n";
    nested_first.insert(nested_first.rfind(R"("token")"), max_request_line - nested_first.size(), ' ');
    struct Row {
        const char* name;
        std::size_t held;  // by each holder
        std::string first_line;
        bool answered;
    };
    const Row rows[] = {
        {"64 KiB among 8 KiB holders", 8192, padded_request(64 * 1024, step), true},
        {"1 MB among 8 KiB holders", 8192, padded_request(max_request_line, step), true},
        {"token first", waiting_share, megabyte(request(token, step)), true},
        {"blanks before, one of three bytes among them", waiting_share,
         megabyte(" \t\u2003 " + request(token, step)), true},
        {"the token after the step and another member", waiting_share,
         megabyte(R"({"step":)" + step + R"(,"note":[1,{"a":"}"}],"token":")" + token + "\"}\n"), true},
        {"the token's key and text written with escapes", waiting_share,
         megabyte(R"({"\u0074oken":"s3\u0063r\u0065t","step":)" + step + "}\n"), true},
        {"the array form", waiting_share, megabyte(R"([")" + std::string(token) + R"(",)" + step + "]\n"), true},
        {"the token after 12 KiB of another member", waiting_share,
         megabyte("{" + member(12 * 1024) + R"("token":")" + token + R"(","step":)" + step + "}\n"), true},
        {"the token after 64 KiB of another member", waiting_share,
         megabyte("{" + member(64 * 1024) + R"("token":")" + token + R"(","step":)" + step + "}\n"), false},
        {"the token after a megabyte of blanks", waiting_share, padded_request(max_request_line, step), false},
        {"a wrong token", waiting_share, megabyte(request("s3cre", step)), false},
        {"the token inside another member, and at the end", waiting_share, nested_first, false},
    };
    for (const Row& row : rows) {
        HandClock clock;
        yat::testing::LogCapture log(LogLevel::debug);
        RunningServer server;
        const Squatters holders(server.port(), max_waiting_connections - 1, std::string(row.held, 'x'));
        expect_all_accepted(server.port());
        {
            Client driver(server.port());
            driver.send(row.first_line);
            const std::string reply = reply_or_why(driver);
            EXPECT_EQ(reply == watch_ok, row.answered) << row.name << ": " << reply.substr(0, 200);
        }
        expect_all_accepted(server.port());  // whatever the room closed is logged by now
        EXPECT_EQ(log.count("unfinished lines held too much"), row.answered ? 0U : 1U) << row.name;
    }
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

// A flood is warned of when it first closes a connection to make room and after
// every 256 wrong lines, but at most once a minute: the next warning's counts
// tell what came meanwhile.
TEST_F(AutomationServerTest, AFloodIsWarnedOfAtMostOnceAMinute) {
    HandClock clock;
    yat::testing::LogCapture log(LogLevel::warn);
    RunningServer server;
    struct Step {
        const char* what;
        std::uint32_t after_ms;    // the clock's advance before it
        std::size_t wrong_lines;  // each on a connection of its own
        bool room_overflows;
        std::size_t warnings;  // so far
    };
    const Step steps[] = {
        {"513 wrong lines", 0, 2 * max_waiting_connections + 1, false, 1},
        {"a flood larger than the room, 59.999 s after the warning", 59'999, 0, true, 1},
        {"a wrong line a minute after the warning", 1, 1, false, 2},
    };
    for (const Step& step : steps) {
        clock.advance(step.after_ms);
        for (std::size_t i = 0; i < step.wrong_lines; ++i) expect_all_accepted(server.port());
        if (step.room_overflows) {
            const std::deque<AutomationClient> flooding = flood(server.port(), 400, max_waiting_connections + 50);
            expect_all_accepted(server.port());
        }
        {
            // Served once the server is past what came before it.
            Client driver(server.port());
            driver.send(request(token, watch(0)));
            EXPECT_EQ(reply_or_why(driver), watch_ok) << step.what;
        }
        EXPECT_EQ(log.count(flood_warning), step.warnings) << step.what;
    }
}

}  // namespace
}  // namespace yat::script::testing
