// GETs through `HttpClient` and the system transport from a server in this
// process on 127.0.0.1, over one kept-alive connection, each body read to its end.
// The work happens on the transport's threads while the bench thread waits, so
// iterations and rates go by wall time (the cases' names end in "/real_time");
// "CPU" counts the bench thread only.
//
//     http_bench --benchmark_format=json
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "yat/part_http/client.hpp"
#include "yat/part_http/response.hpp"
#include "yat/reactive/testing/manual_loop.hpp"

namespace {

using namespace yat::http;
using yat::reactive::testing::ManualLoop;

// Answers every request of every connection with one canned response.
class CannedServer {
public:
    explicit CannedServer(std::size_t body_size)
        : response_("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                    std::to_string(body_size) + "\r\n\r\n" + std::string(body_size, 'b')) {
        ::signal(SIGPIPE, SIG_IGN);
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0)
            throw std::runtime_error("bench server: cannot listen");
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { accept_loop(); });
    }
    ~CannedServer() {
        ::shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        {
            std::lock_guard lock(mutex_);
            for (const int fd : connections_) ::shutdown(fd, SHUT_RDWR);
        }
        for (auto& worker : workers_) worker.join();
        for (const int fd : connections_) ::close(fd);
        ::close(listener_);
    }
    CannedServer(const CannedServer&) = delete;
    CannedServer& operator=(const CannedServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/file"; }
    std::size_t connections() {
        std::lock_guard lock(mutex_);
        return connections_.size();
    }

private:
    void accept_loop() {
        for (;;) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            std::lock_guard lock(mutex_);
            connections_.push_back(fd);
            workers_.emplace_back([this, fd] { serve(fd); });
        }
    }
    // Requests here have no body: each ends at its blank line.
    void serve(int fd) {
        std::string pending;
        char buffer[8192];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            pending.append(buffer, static_cast<std::size_t>(n));
            for (auto end = pending.find("\r\n\r\n"); end != std::string::npos; end = pending.find("\r\n\r\n")) {
                pending.erase(0, end + 4);
                std::string_view out = response_;
                while (!out.empty()) {
                    const ssize_t sent = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
                    if (sent <= 0) return;
                    out.remove_prefix(static_cast<std::size_t>(sent));
                }
            }
        }
    }

    std::string response_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::mutex mutex_;
    std::vector<int> connections_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

yat::core::Context& bench_context() {
    static const yat::core::Waker waker(0);  // its posts only wake the loop
    static yat::core::Context cx(waker);
    return cx;
}

// One GET read to its end; the body's size, or none when it failed.
std::optional<std::size_t> get(ManualLoop& loop, const HttpClient& client, const std::string& url) {
    ResponseFuture future = client.send(RequestBuilder(url));
    std::optional<ResponseOutcome> outcome;
    loop.run_until([&] {
        outcome = future.poll(bench_context());
        return outcome.has_value();
    });
    if (!*outcome || (*outcome)->status != 200) return std::nullopt;
    HttpBodyStream body = std::move(**outcome).into_body();
    std::size_t size = 0;
    bool failed = false;
    loop.run_until([&] {
        for (;;) {
            auto item = body.poll_next(bench_context());
            if (!item) return false;
            if (const auto* chunk = std::get_if<BodyChunkBytes>(&*item)) {
                size += chunk->size();
                continue;
            }
            failed = std::holds_alternative<HttpError>(*item);
            return true;
        }
    });
    if (failed) return std::nullopt;
    return size;
}

void run_gets(benchmark::State& state, std::size_t body_size) {
    ::setenv("NO_PROXY", "127.0.0.1,localhost,::1", 1);  // the server is local
    yat::reactive::testing::install_test_posters();
    ManualLoop loop;
    CannedServer server(body_size);
    const HttpClient client = build_client({});
    const std::string url = server.url();
    // The first request opens the connection the timed ones reuse.
    if (get(loop, client, url) != body_size) {
        state.SkipWithError("the warm-up GET failed");
        return;
    }
    for (auto _ : state) {
        if (get(loop, client, url) != body_size) {
            state.SkipWithError("a GET failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(body_size));
    // 1 when every timed GET reused the warmed connection.
    state.counters["connections"] = static_cast<double>(server.connections());
}

void BM_GetSmall(benchmark::State& state) { run_gets(state, 1024); }
BENCHMARK(BM_GetSmall)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Get1MB(benchmark::State& state) { run_gets(state, 1024 * 1024); }
BENCHMARK(BM_Get1MB)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
