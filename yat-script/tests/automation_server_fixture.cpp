#include "automation_server_fixture.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <future>
#include <optional>
#include <stdexcept>

#include <fmt/core.h>

#include "yat/script/server/memory_watch.hpp"

namespace yat::script::testing {

namespace {
std::optional<std::uint64_t> fixed_working_set() noexcept { return 52'428'800; }
}  // namespace

std::string watch(std::uint64_t interval_ms) {
    return fmt::format(R"({{"op":"memory_watch","interval_ms":{}}})", interval_ms);
}

AutomationTimings shipped_timings() {
    AutomationTimings timings;
    timings.start_delay = std::chrono::milliseconds(0);
    timings.bind_retry = std::chrono::milliseconds(5);
    timings.bind_give_up = std::chrono::milliseconds(10'000);
    return timings;
}

AutomationTimings patient_timings() {
    AutomationTimings timings = shipped_timings();
    timings.first_request = std::chrono::minutes(60);
    timings.first_byte = std::chrono::minutes(10);
    timings.first_line_slack = std::chrono::minutes(10);
    return timings;
}

Client::Client(std::uint16_t port) : AutomationClient(port) { bound_reads(std::chrono::seconds(30)); }

std::unique_ptr<Client> bounded_client(std::uint16_t port) { return std::make_unique<Client>(port); }

RunningServer::RunningServer(AutomationTimings timings, std::uint16_t port) {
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

void AutomationServerTest::SetUp() { set_working_set_source(&fixed_working_set); }
void AutomationServerTest::TearDown() { set_working_set_source(nullptr); }

void expect_served(std::uint16_t port) {
    Client next(port);
    next.send(request("wrong", watch(0)));
    EXPECT_EQ(next.read_reply(), bad_token_reply);
}

void expect_all_accepted(std::uint16_t port) {
    auto newcomer = bounded_client(port);
    newcomer->send(request("wrong", watch(0)));
    EXPECT_EQ(newcomer->read_reply(), bad_token_reply);
}

std::string reply_or_why(AutomationClient& client) {
    try {
        return client.read_reply();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
}

std::string padded_request(std::size_t size, std::string_view step) {
    const std::string line = request(token, step);
    return std::string(size - line.size(), ' ') + line;
}

std::string padded_inside(std::size_t size, std::string line) {
    line.insert(line.size() - 2, size - line.size(), ' ');  // before "}\n" or "]\n"
    return line;
}

std::deque<AutomationClient> flood(std::uint16_t port, int total, std::size_t kept) {
    std::deque<AutomationClient> open;
    for (int i = 0; i < total; ++i) {
        if (open.size() == kept) open.pop_front();
        open.emplace_back(port);
    }
    return open;
}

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

bool closed_now(int socket) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) continue;
        if (got < 0 && errno == EINTR) continue;
        return !(got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    }
}

Squatters::Squatters(std::uint16_t port, std::size_t count, std::string first) : port_(port), first_(std::move(first)) {
    for (std::size_t i = 0; i < count; ++i) connections_.push_back(connect_and_send(port_, first_));
    thread_ = std::jthread([this](const std::stop_token& stop) { renew(stop); });
}

void Squatters::renew(const std::stop_token& stop) {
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

}  // namespace yat::script::testing
