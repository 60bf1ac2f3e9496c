#include "yat/script/testing/automation_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace yat::script::testing {

AutomationClient::AutomationClient(std::uint16_t port, int receive_buffer)
    : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    // Before the connection: the window it offers is fixed then.
    if (receive_buffer > 0)
        (void)::setsockopt(socket_.get(), SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("connect failed");
    // With nothing listening yet, the system may give the connection the port it
    // aims at as its own: the socket then reaches itself, and would read back its
    // own requests as replies and keep the server from binding.
    sockaddr_in own{};
    socklen_t length = sizeof own;
    if (::getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&own), &length) == 0 && own.sin_port == address.sin_port)
        throw std::runtime_error("connected to itself: nothing listens yet");
}

void AutomationClient::bound_reads(std::chrono::milliseconds bound) {
    const timeval timeout{.tv_sec = static_cast<time_t>(bound.count() / 1000),
                          .tv_usec = static_cast<suseconds_t>(bound.count() % 1000 * 1000)};
    if (::setsockopt(socket_.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0)
        throw std::runtime_error("cannot bound the reads");
    read_bound_ = bound;
}

void AutomationClient::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return;  // the server may close first; the reads tell
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

std::optional<std::string> AutomationClient::read_line() {
    std::size_t searched = 0;  // a long line is searched once, not again with every read
    for (;;) {
        if (const auto feed = pending_.find('\n', searched); feed != std::string::npos) {
            std::string line = pending_.substr(0, feed);
            pending_.erase(0, feed + 1);
            return line;
        }
        searched = pending_.size();
        char buffer[4096];
        const ssize_t got = ::recv(socket_.get(), buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            throw std::runtime_error("no line from the server within " + std::to_string(read_bound_.count()) + " ms");
        if (got <= 0) return std::nullopt;
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string AutomationClient::read_reply(int* samples_before) {
    int samples = 0;
    for (;;) {
        std::optional<std::string> line = read_line();
        if (!line) throw std::runtime_error("connection closed before the reply");
        if (is_memory_sample(*line)) {
            ++samples;
            continue;
        }
        if (samples_before != nullptr) *samples_before = samples;
        return *line;
    }
}

bool AutomationClient::closed_by_server() { return !read_line().has_value(); }

std::string request(std::string_view token, std::string_view step) {
    return "{\"token\":\"" + std::string(token) + "\",\"step\":" + std::string(step) + "}\n";
}

bool is_memory_sample(std::string_view line) { return line.find("\"memory_sample\"") != std::string_view::npos; }

}  // namespace yat::script::testing
