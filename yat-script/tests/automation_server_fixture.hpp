// The automation server's tests over real sockets on 127.0.0.1: a server on a
// thread of its own, clients whose every wait for it is bounded, raw connections,
// and the local processes that crowd its waiting room.
//
// The waiting room follows yat-base's clock: a test that moves it by hand (a
// `ManualLoop` made before the server) runs the shipped timings exactly, with
// floods that take no time. The trap: the server looks at the clock only when a
// connection wakes it, so a test that moves the clock lets a connection come
// (`expect_all_accepted`) before it looks for what the time closed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "yat/base/unique_fd.hpp"
#include "yat/script/server/automation_server.hpp"
#include "yat/script/testing/automation_client.hpp"

namespace yat::script::testing {

inline constexpr const char* token = "s3cret";
inline const std::string bad_token_reply =
    R"({"ok":false,"error":"bad token","retryable":false,"screenshot_unsupported":false})";
inline const std::string watch_ok = R"({"ok":true,"retryable":false,"screenshot_unsupported":false})";

// A memory_watch step.
std::string watch(std::uint64_t interval_ms);

// The waits a running application uses, but for a server that starts at once.
AutomationTimings shipped_timings();
// Waiting connections that no deadline closes within any test: only the room's
// own choices close them.
AutomationTimings patient_timings();

// A client whose every wait for the server is bounded: a server that stops reading
// fails the test within the bound rather than hanging it.
class Client : public AutomationClient {
public:
    explicit Client(std::uint16_t port);
};
std::unique_ptr<Client> bounded_client(std::uint16_t port);

// A server on a thread of its own, on a port the system chose.
class RunningServer {
public:
    explicit RunningServer(AutomationTimings timings = shipped_timings(), std::uint16_t port = 0);
    std::uint16_t port() const { return port_; }

private:
    std::uint16_t port_ = 0;
    std::jthread thread_;
};

// The working set the memory watch reports is fixed.
class AutomationServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A new client gets its answer: the server is free for it.
void expect_served(std::uint16_t port);
// A newcomer's wrong line answered: every connection before it has been accepted,
// and every byte sent before it read, since the server accepts connections in
// the order they came and reads all that is waiting in each pass.
void expect_all_accepted(std::uint16_t port);
// The next reply, or why there is none.
std::string reply_or_why(AutomationClient& client);

// `step`'s request with the right token, after blanks up to `size` bytes.
std::string padded_request(std::size_t size, std::string_view step);
// A request line with blanks before its closing bracket up to `size` bytes: its
// first bytes stay as they were.
std::string padded_inside(std::size_t size, std::string line);

// Opens `total` connections that send nothing, keeping the last `kept` open, as a
// local flood does; answers those still open.
std::deque<AutomationClient> flood(std::uint16_t port, int total, std::size_t kept);

// A raw connection to the server, the bytes of `first` sent on it; invalid when
// the connection or the send failed.
UniqueFd connect_and_send(std::uint16_t port, std::string_view first);
// Whether the server closed the connection, without waiting: what it answered
// before is read and dropped.
bool closed_now(int socket);

// Connections that each send `first` and come back as soon as the server closes
// them, as a local process squatting the waiting room would.
class Squatters {
public:
    Squatters(std::uint16_t port, std::size_t count, std::string first);
    std::uint64_t renewed() const { return renewed_.load(); }

private:
    void renew(const std::stop_token& stop);

    std::uint16_t port_;
    std::string first_;
    std::vector<UniqueFd> connections_;
    std::atomic<std::uint64_t> renewed_{0};
    std::jthread thread_;
};

}  // namespace yat::script::testing
