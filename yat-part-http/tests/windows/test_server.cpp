#include "test_server.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "yat/testing/loopback.hpp"

namespace yat::http::testing {
namespace {
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}
}  // namespace

bool WireRequest::has_header(std::string_view name) const {
    for (const auto& line : header_lines)
        if (lower(line.substr(0, line.find(':'))) == lower(name)) return true;
    return false;
}

std::string WireRequest::header(std::string_view name) const {
    for (const auto& line : header_lines) {
        const auto colon = line.find(':');
        if (lower(line.substr(0, colon)) != lower(name)) continue;
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        return value;
    }
    return {};
}

bool ServerConnection::fill() {
    char chunk[16384];
    for (;;) {
        const ssize_t n = ssl_ != nullptr ? SSL_read(ssl_, chunk, sizeof chunk) : ::recv(fd_, chunk, sizeof chunk, 0);
        if (n > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
        if (ssl_ == nullptr && n < 0 && errno == EINTR) continue;
        return false;
    }
}

bool ServerConnection::read_line(std::string& line) {
    for (;;) {
        const auto end = buffer_.find("\r\n");
        if (end != std::string::npos) {
            line = buffer_.substr(0, end);
            buffer_.erase(0, end + 2);
            return true;
        }
        if (!fill()) return false;
    }
}

bool ServerConnection::read_exact(std::size_t n, std::string& into) {
    while (buffer_.size() < n)
        if (!fill()) return false;
    into.append(buffer_, 0, n);
    buffer_.erase(0, n);
    return true;
}

bool ServerConnection::read_head(std::string& into) {
    for (std::string line; read_line(line);) {
        if (line.empty()) return true;
        into += line + "\r\n";
    }
    return false;
}

bool ServerConnection::read_request(WireRequest& into) {
    into = {};
    if (!read_line(into.request_line)) return false;
    for (std::string line; read_line(line) && !line.empty();) into.header_lines.push_back(line);
    if (lower(into.header("transfer-encoding")) == "chunked") {
        for (;;) {
            std::string size_line;
            if (!read_line(size_line)) return false;
            const std::size_t size = std::strtoull(size_line.c_str(), nullptr, 16);
            into.chunk_sizes.push_back(size);
            if (size == 0) {
                std::string end;
                return read_line(end);
            }
            std::string crlf;
            if (!read_exact(size, into.body) || !read_exact(2, crlf)) return false;
        }
    }
    if (into.has_header("content-length"))
        return read_exact(std::strtoull(into.header("content-length").c_str(), nullptr, 10), into.body);
    return true;
}

bool ServerConnection::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ssl_ != nullptr ? SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()))
                                          : ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void ServerConnection::wait_for_close() {
    while (fill()) buffer_.clear();
}

TestServer::TestServer(Handler handler, SSL_CTX* tls) : handler_(std::move(handler)), tls_(tls) {
    ::signal(SIGPIPE, SIG_IGN);  // a peer that hangs up mid-write must not end the tests
    listener_ = yat::testing::bind_loopback(port_).release();
    if (::listen(listener_, 16) != 0) throw std::runtime_error("test server: cannot listen");
    // Connection threads may still be shaking hands after the caller lets go of
    // its context, so the server holds a reference of its own until they end.
    if (tls_ != nullptr) SSL_CTX_up_ref(tls_);
    thread_ = std::thread([this] {
        for (;;) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR) continue;
                return;
            }
            {
                std::lock_guard lock(mutex_);
                if (stopping_) {
                    ::close(fd);
                    return;
                }
                connections_.push_back(fd);
            }
            // Each connection on its own thread: a kept-alive one must not hold up the next.
            std::lock_guard lock(mutex_);
            workers_.emplace_back([this, fd] {
                SSL* ssl = nullptr;
                if (tls_ != nullptr) {
                    ssl = SSL_new(tls_);
                    SSL_set_fd(ssl, fd);
                    if (SSL_accept(ssl) != 1) {
                        SSL_free(ssl);
                        ::shutdown(fd, SHUT_RDWR);
                        return;
                    }
                }
                ServerConnection connection(fd, ssl);
                handler_(connection, *this);
                if (ssl != nullptr) {
                    SSL_shutdown(ssl);
                    SSL_free(ssl);
                }
                ::shutdown(fd, SHUT_RDWR);
            });
        }
    });
}

TestServer::~TestServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (const int fd : connections_) ::shutdown(fd, SHUT_RDWR);
    }
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    for (auto& worker : workers_) worker.join();
    ::close(listener_);
    for (const int fd : connections_) ::close(fd);
    if (tls_ != nullptr) SSL_CTX_free(tls_);
}

std::string TestServer::url(std::string_view path, std::string_view host) const {
    return std::string(tls_ != nullptr ? "https://" : "http://") + std::string(host) + ":" + std::to_string(port_) +
           std::string(path);
}

void TestServer::record(WireRequest request) {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
}

std::vector<WireRequest> TestServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

TestServer::Handler answer_with(std::string response) {
    return [response = std::move(response)](ServerConnection& connection, TestServer& server) {
        WireRequest request;
        while (connection.read_request(request)) {
            server.record(request);
            connection.write(response);
        }
    };
}

}  // namespace yat::http::testing
