// One HTTP exchange over the system HTTP service: the request's body sources, the
// exchange's state, and the status callback that drives it.
//
// Every step runs on the service's callback thread or the caller's; `mutex`
// guards what the sink, reads and credits share, `body_mutex` the body being
// written. The sink is never called with either held.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "windows/winhttp_internal.hpp"

namespace yat::http {

inline constexpr std::size_t piece_size = 65536;

// An open file read from the start; closed with the source.
struct FileSource {
    int fd = -1;
    FileSource() = default;
    explicit FileSource(int f) : fd(f) {}
    FileSource(FileSource&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
    FileSource& operator=(FileSource&& o) noexcept {
        std::swap(fd, o.fd);
        return *this;
    }
    ~FileSource() {
        if (fd >= 0) ::close(fd);
    }
};
struct BufferSource {
    SharedBytes bytes;
    std::size_t position = 0;
};
using BodySource = std::variant<std::monostate, BufferSource, FileSource, std::unique_ptr<BodyReader>>;

class WinHttpExchange;

struct CallbackContext : HandleContext {
    std::shared_ptr<WinHttpExchange> exchange;
};

class WinHttpExchange final : public ExchangeHandle, public std::enable_shared_from_this<WinHttpExchange> {
public:
    std::string url;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::shared_ptr<WinHttpSession> session;
    std::shared_ptr<WinHttpClientIdentity> identity;
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;
    std::vector<std::uint8_t> read_buffer = std::vector<std::uint8_t>(piece_size);

    std::mutex mutex;
    bool length_check = false;
    std::uint64_t expected_length = 0;
    std::optional<Duration> time_to_head;
    std::shared_ptr<EventSink> sink;
    std::uint64_t bytes_received = 0;
    std::uint32_t credits = 0;
    bool head_received = false;
    bool read_under_way = false;
    bool request_closed = false;

    std::mutex body_mutex;
    bool declared = true;
    std::uint64_t remaining = 0;
    std::optional<std::uint64_t> declared_total;
    BodySource source;
    std::vector<std::uint8_t> write_buffer;
    std::uint64_t bytes_sent = 0;
    std::uint64_t last_piece = 0;
    bool chunked = false;
    bool body_finished = false;

    bool head = false;

    const WinHttpApi& api() const { return *session->api; }

    void grant_read_credits(std::uint32_t count) override;
    void answer(std::uint64_t, TransportAnswer) override {}
    void cancel() override;

    void emit(TransportEvent event);
    void fail(HttpError error);
    void close_request();
    void start_read_if_allowed();
    void write_next_piece();
    void on_write_complete();
    void on_headers_available();
    void on_read_complete(DWORD n);
};

// The status callback of the transport's session; WebSocket contexts are handed on.
void status_callback(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information, DWORD information_length);

}  // namespace yat::http
