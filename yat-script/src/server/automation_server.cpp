#include "yat/script/server/automation_server.hpp"

#include <arpa/inet.h>
#include <fmt/core.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "dispatch/owed_replies.hpp"
#include "server/line_reader.hpp"
#include "server/waiting_room.hpp"
#include "yat/base/clock.hpp"
#include "yat/base/log.hpp"
#include "yat/base/panic.hpp"
#include "yat/base/unique_fd.hpp"
#include "yat/base/utf8.hpp"
#include "yat/base/white_space.hpp"
#include "yat/script/dispatch/ui_dispatch.hpp"
#include "yat/script/server/connection_writer.hpp"
#include "yat/script/server/memory_watch.hpp"
#include "yat/script_protocol/request/request.hpp"

namespace yat::script {

namespace sp = yat::script_protocol;

bool tokens_equal(std::string_view given, std::string_view expected) noexcept {
    if (given.size() != expected.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
    return difference == 0;
}

namespace {

constexpr const char* log_target = "yat_script";

// What a stop request must wake: the sleeps, the accept and the current read.
struct Wakeup {
    std::mutex mutex;
    std::condition_variable_any wake;
    int listener = -1;
    int connection = -1;

    void interrupt() {
        const std::lock_guard lock(mutex);
        if (listener >= 0) ::shutdown(listener, SHUT_RDWR);
        if (connection >= 0) ::shutdown(connection, SHUT_RDWR);
        wake.notify_all();
    }
    // False when the stop came first.
    bool sleep(std::chrono::milliseconds span, const std::stop_token& stop) {
        std::unique_lock lock(mutex);
        return !wake.wait_for(lock, stop, span, [] { return false; }) && !stop.stop_requested();
    }
};

std::string error_text(int error) { return std::strerror(error); }

std::expected<UniqueFd, int> bind_loopback(std::uint16_t port) {
    UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener) return std::unexpected(errno);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never a wildcard: the driver is local
    if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return std::unexpected(errno);
    if (::listen(listener.get(), SOMAXCONN) != 0) return std::unexpected(errno);
    return listener;
}

std::uint16_t bound_port(int listener) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

bool peer_is_loopback(int connection) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getpeername(connection, reinterpret_cast<sockaddr*>(&address), &length) != 0) return false;
    return address.sin_family == AF_INET && (ntohl(address.sin_addr.s_addr) >> 24) == 127;
}

sp::Response handle_memory_watch(std::uint64_t interval_ms, const std::shared_ptr<ConnectionWriter>& writer,
                                 std::unique_ptr<MemoryWatcher>& watch) {
    if (interval_ms != 0 && (interval_ms < 100 || interval_ms > 60'000))
        return sp::Response::failure("memory_watch interval must be 0 or 100..60000 ms", false);
    watch.reset();  // its last sample goes out before the new watch's first
    if (interval_ms != 0) watch = start_memory_watch(writer, interval_ms);
    return sp::Response::success();
}

// A decoded request with the right token, or the reply that refuses the line.
std::expected<sp::Request, sp::Response> authorise(const std::string& raw, const ServerConfig& config) {
    auto request = sp::decode_request(trim_white_space(raw));
    if (!request) return std::unexpected(sp::Response::failure("bad request: " + request.error().text(), false));
    if (!tokens_equal(request->token, config.token)) return std::unexpected(sp::Response::failure("bad token", false));
    return std::move(*request);
}

UiAnswer handle_request(const sp::Request& request, const ServerConfig& config,
                        const std::shared_ptr<ConnectionWriter>& writer, std::unique_ptr<MemoryWatcher>& watch) {
    if (const auto* watch_step = std::get_if<sp::steps::MemoryWatch>(&request.step))
        return {handle_memory_watch(watch_step->interval_ms, writer, watch), {}};
    return dispatch_answer(request.step, config.timings);
}

// Answers one authorised request; false when its reply could not be written. A
// reply the UI thread gave stays owed until its line is out, so a step that ends
// the application still has its reply written before the process ends.
bool answer(const sp::Request& request, const ServerConfig& config, const std::shared_ptr<ConnectionWriter>& writer,
            std::unique_ptr<MemoryWatcher>& watch) {
    const UiAnswer answered = handle_request(request, config, writer, watch);
    return writer->write_line(sp::response_line(answered.response));
}

std::string line_too_long_reply() {
    return sp::response_line(sp::Response::failure(
        fmt::format("bad request: request line longer than {} bytes", max_request_line), false));
}

// Serves an authorised connection, from its first right-token request, until it
// ends; no other connection is read meanwhile.
void serve_connection(Waiting waiting, const sp::Request& first, const ServerConfig& config, Wakeup& wakeup) {
    LineReader& reader = waiting.reader;
    // The writer, shared with a memory watch, closes its own handle of the stream.
    UniqueFd connection(::fcntl(reader.fd(), F_DUPFD_CLOEXEC, 0));
    if (!connection) {
        YAT_LOG(warn, log_target, "yat-script: cannot serve a connection: {}", error_text(errno));
        return;
    }
    const auto send_ms = config.timings.send_timeout.count();
    timeval send_timeout{.tv_sec = static_cast<time_t>(send_ms / 1000),
                         .tv_usec = static_cast<suseconds_t>(send_ms % 1000 * 1000)};
    (void)::setsockopt(connection.get(), SOL_SOCKET, SO_SNDTIMEO, &send_timeout, sizeof send_timeout);
    {
        const std::lock_guard lock(wakeup.mutex);
        wakeup.connection = reader.fd();
    }
    auto writer = std::make_shared<ConnectionWriter>(std::move(connection));
    std::unique_ptr<MemoryWatcher> watch;

    bool open = answer(first, config, writer, watch);
    while (open && !config.stop.stop_requested()) {
        ReadResult read = reader.read_line();
        if (std::holds_alternative<EndOfStream>(read)) break;
        if (std::holds_alternative<LineTooLong>(read)) {
            (void)writer->write_line(line_too_long_reply());
            break;
        }
        const std::string& line = std::get<Line>(read).bytes;
        if (!is_valid_utf8(line)) break;  // not a request of this protocol: closed unanswered
        auto request = authorise(line, config);
        open = request ? answer(*request, config, writer, watch)
                       : writer->write_line(sp::response_line(request.error()));
    }
    watch.reset();  // stopped before the socket can close under its last sample
    const std::lock_guard lock(wakeup.mutex);
    wakeup.connection = -1;
}

bool send_now(int connection, std::string_view line) {
    while (!line.empty()) {
        const ssize_t sent = ::send(connection, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        line.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// What reading a readable waiting connection came to.
enum class WaitingRead { incomplete, authorised, ended, refused };

// Reads what a readable waiting connection sent; a request with the right token is
// handed back in `authorised`. A complete line without it is answered and ends
// the connection's wait: a guess buys no further time.
WaitingRead read_waiting(Waiting& waiting, const ServerConfig& config, std::optional<sp::Request>& authorised) {
    const std::optional<ReadResult> read = waiting.reader.read_ready();
    if (!waiting.first_byte && waiting.reader.received() > 0) waiting.first_byte = monotonic_now();
    if (!read) return WaitingRead::incomplete;
    if (std::holds_alternative<EndOfStream>(*read)) return WaitingRead::ended;
    if (std::holds_alternative<LineTooLong>(*read)) {
        (void)send_now(waiting.reader.fd(), line_too_long_reply());
        return WaitingRead::refused;
    }
    const std::string& line = std::get<Line>(*read).bytes;
    if (!is_valid_utf8(line)) return WaitingRead::refused;
    auto request = authorise(line, config);
    if (!request) {
        (void)send_now(waiting.reader.fd(), sp::response_line(request.error()));
        return WaitingRead::refused;
    }
    authorised = std::move(*request);
    return WaitingRead::authorised;
}

// Accepts and reads connections until one sends a request with the right token;
// nothing when a stop was requested.
std::optional<std::pair<Waiting, sp::Request>> await_authorised(int listener, WaitingRoom& waiting_room,
                                                                const ServerConfig& config) {
    std::vector<Waiting>& room = waiting_room.connections();
    while (!config.stop.stop_requested()) {
        const Instant now = monotonic_now();
        const Instant earliest = waiting_room.close_overdue(now);
        std::vector<pollfd> polled{{.fd = listener, .events = POLLIN, .revents = 0}};
        for (const Waiting& w : room) polled.push_back({.fd = w.reader.fd(), .events = POLLIN, .revents = 0});
        int timeout = -1;
        if (earliest != Instant::max()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(earliest - now).count();
            timeout = static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
        }
        const int ready = ::poll(polled.data(), polled.size(), timeout);
        if (ready < 0 && errno != EINTR) panic("poll automation connections");
        if (ready <= 0) continue;
        // Lines already sent go first, then the newcomer.
        bool read_any = false;
        for (std::size_t i = room.size(); i-- > 0;) {
            if (polled[i + 1].revents == 0) continue;
            read_any = true;
            std::optional<sp::Request> authorised;
            const WaitingRead read = read_waiting(room[i], config, authorised);
            if (read == WaitingRead::authorised) {
                std::pair<Waiting, sp::Request> chosen{std::move(room[i]), std::move(*authorised)};
                room.erase(room.begin() + static_cast<std::ptrdiff_t>(i));
                return chosen;
            }
            if (read == WaitingRead::incomplete) {
                waiting_room.heard(room[i]);
                continue;
            }
            if (read == WaitingRead::refused) waiting_room.refused(monotonic_now());
            room.erase(room.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (read_any) waiting_room.release_bytes(monotonic_now());
        if (polled[0].revents == 0) continue;
        UniqueFd connection(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection) continue;  // a failed accept ends only that attempt
        if (!peer_is_loopback(connection.get())) continue;
        const int no_delay = 1;
        (void)::setsockopt(connection.get(), IPPROTO_TCP, TCP_NODELAY, &no_delay, sizeof no_delay);
        const Instant accepted = monotonic_now();
        waiting_room.admit(Waiting{LineReader(std::move(connection)), accepted, std::nullopt, {}}, accepted);
    }
    return std::nullopt;
}

}  // namespace

void serve_automation(ServerConfig config) {
    // Declared before the callback: its destructor waits for a callback that is running.
    Wakeup wakeup;
    const std::stop_callback on_stop(config.stop, [&wakeup] { wakeup.interrupt(); });
    if (!wakeup.sleep(config.timings.start_delay, config.stop)) return;

    // The retries sleep in real time, and so the give-up counts real time too.
    const auto give_up = std::chrono::steady_clock::now() + config.timings.bind_give_up;
    bool warned = false;
    UniqueFd listener;
    for (;;) {
        auto bound = bind_loopback(config.port);
        if (bound) {
            listener = std::move(*bound);
            break;
        }
        if (std::chrono::steady_clock::now() >= give_up) {
            YAT_LOG(error, log_target,
                    "yat-script: bind 127.0.0.1:{} failed after 15s: {} — this app has NO yatscript engine; "
                    "anything driving this port is reaching a DIFFERENT process",
                    config.port, error_text(bound.error()));
            return;
        }
        if (!warned) {
            warned = true;
            YAT_LOG(warn, log_target, "yat-script: 127.0.0.1:{} still busy ({}) — waiting for it", config.port,
                    error_text(bound.error()));
        }
        if (!wakeup.sleep(config.timings.bind_retry, config.stop)) return;
    }
    {
        const std::lock_guard lock(wakeup.mutex);
        wakeup.listener = listener.get();
    }
    if (config.on_bound) config.on_bound(bound_port(listener.get()));

    WaitingRoom room(config.timings, config.token);
    while (auto chosen = await_authorised(listener.get(), room, config))
        serve_connection(std::move(chosen->first), chosen->second, config, wakeup);
    const std::lock_guard lock(wakeup.mutex);
    wakeup.listener = -1;
}

}  // namespace yat::script
