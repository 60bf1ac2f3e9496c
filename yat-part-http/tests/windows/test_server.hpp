// A small HTTP/1.1 server on 127.0.0.1 for the transport's tests: each
// connection served on its own thread by a scripted handler, every request
// captured as it arrived on the wire.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <openssl/types.h>

namespace yat::http::testing {

struct WireRequest {
    std::string request_line;
    std::vector<std::string> header_lines;  // as sent, without CRLF
    std::string body;                       // decoded
    std::vector<std::size_t> chunk_sizes;   // of a chunked body, the last (0) included
    bool has_header(std::string_view name) const;
    std::string header(std::string_view name) const;
};

class ServerConnection {
public:
    ServerConnection(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}
    // False when the peer closed before a whole request arrived.
    bool read_request(WireRequest& into);
    // The request line and headers alone, up to the blank line.
    bool read_head(std::string& into);
    // False once the peer is gone.
    bool write(std::string_view bytes);
    // Blocks until the peer closes (or the server stops).
    void wait_for_close();

private:
    bool fill();
    bool read_line(std::string& line);
    bool read_exact(std::size_t n, std::string& into);
    int fd_;
    SSL* ssl_;
    std::string buffer_;
};

class TestServer {
public:
    using Handler = std::function<void(ServerConnection&, TestServer&)>;
    // With `tls` (a context holding the server's certificate and key; the server
    // keeps a reference of its own) every connection is TLS; a failed handshake
    // ends it unserved.
    explicit TestServer(Handler handler, SSL_CTX* tls = nullptr);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::uint16_t port() const { return port_; }
    std::string url(std::string_view path, std::string_view host = "127.0.0.1") const;
    void record(WireRequest request);
    std::vector<WireRequest> requests() const;

private:
    int listener_ = -1;
    std::uint16_t port_ = 0;
    Handler handler_;
    SSL_CTX* tls_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<int> connections_;
    std::vector<WireRequest> requests_;
    bool stopping_ = false;
    std::thread thread_;
    std::vector<std::thread> workers_;
};

// Serves every request of a connection with the same canned response text.
TestServer::Handler answer_with(std::string response);

}  // namespace yat::http::testing
