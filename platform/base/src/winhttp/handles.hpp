// The records behind the system HTTP service's handles: sessions, connections,
// requests and WebSockets, and the table that maps a handle value to its record.
//
// A session owns one engine thread ("yat-winhttp") and one libcurl multi handle;
// the C entry points only queue commands for that thread (`Session::post`), and
// the engine delivers notifications through the session's status callback. Fields
// are grouped by who may touch them: the caller's thread before the request is
// sent, any thread under the request's mutex, and the engine thread alone.
//
// The C entry points are defined inside this namespace: a function with C language
// linkage is the same function in every namespace, and there its body names the
// engine's parts unqualified.
#pragma once

#include <curl/curl.h>
#include <openssl/crypto.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "yat/platform/crypt32.hpp"
#include "yat/platform/winhttp.hpp"

#include "winhttp/chunk_reader.hpp"
#include "winhttp/websocket_frames.hpp"

namespace yat::platform::winhttp {

using Clock = std::chrono::steady_clock;

// Overwrites a text, capacity and all: header texts may carry a credential.
void wipe_text(std::string& text) noexcept;
// How many requests have had their header texts overwritten, for tests.
std::uint64_t header_wipe_count() noexcept;
// Counts toward `winhttp_peak_held_bytes`: what one body or socket holds now.
void note_held_bytes(std::size_t bytes) noexcept;

// Records `code` as the last error and answers FALSE.
BOOL fail(DWORD code);

// Enough body is kept ahead of the reader to fill one read; libcurl is paused
// beyond it, so a reader that stops reading holds the connection still. A body
// buffer holds at most this plus one of libcurl's chunks, whatever the body's size.
constexpr std::size_t body_buffer_limit = 65536;

enum class Kind { session, connection, request, socket };

struct Session;

struct Handle : std::enable_shared_from_this<Handle> {
    explicit Handle(Kind k) : kind(k) {}
    virtual ~Handle() = default;
    const Kind kind;
    std::atomic<DWORD_PTR> context{0};
    HINTERNET id = nullptr;
    std::shared_ptr<Session> session;  // null for the session itself
};

struct Connection final : Handle {
    Connection() : Handle(Kind::connection) {}
    std::string host;
    INTERNET_PORT port = 0;
};

struct PendingWrite {
    DWORD length;                // as the caller wrote it, framing included
    std::uint64_t payload_end;   // completes once this much payload was handed to libcurl
};

// A caller's buffer that a read or receive fills once data is there.
struct PendingBuffer {
    void* buffer;
    DWORD length;
};

// The engine's side of a WebSocket upgrade and, once upgraded, of its socket.
struct WebSocketLink {
    // A multi handle of its own: a raw connection in a shared one could be
    // pruned as dead by another transfer while unread frames wait on it.
    CURLM* multi = nullptr;
    bool added = false;
    bool connected = false;
    bool shut = false;

    std::string out;  // handshake and frames not yet handed to libcurl
    std::size_t out_pos = 0;
    std::uint64_t out_done = 0;  // bytes handed to libcurl so far
    std::uint64_t handshake_end = 0;
    bool handshake_sent = false;
    struct Write {
        std::uint64_t end;
        DWORD length;
        WINHTTP_WEB_SOCKET_BUFFER_TYPE type;
    };
    std::deque<Write> writes;

    std::string in;  // received bytes not yet consumed
    bool eof = false;
    bool head_done = false;
    bool upgraded = false;
    std::weak_ptr<Handle> socket;

    bool in_frame = false;
    yat::platform::websocket::FrameHeader frame;
    std::uint64_t frame_left = 0;
    bool in_message = false;
    bool message_text = false;
    bool sending_fragments = false;
    std::optional<PendingBuffer> receive;

    std::string pong_payload;  // of the latest ping not yet answered
    bool pong_wanted = false;
    std::uint64_t pong_end = 0;  // where the last queued pong ends, counted as `out_done`
    // While unsent output is over its bound: the send time-out after the last byte sent.
    std::optional<Clock::time_point> output_deadline;

    bool close_frame_seen = false;
    bool close_delivered = false;
    bool close_sent = false;
    bool close_completed = false;
    std::optional<Clock::time_point> deadline;  // of the handshake's answer, then of the peer's close
    DWORD failure = 0;
};

struct Request final : Handle {
    Request() : Handle(Kind::request) {}
    ~Request() override {
        if (ws && ws->added) curl_multi_remove_handle(ws->multi, easy);
        if (easy != nullptr) curl_easy_cleanup(easy);
        if (ws && ws->multi != nullptr) curl_multi_cleanup(ws->multi);
        wipe_headers();
        if (header_list != nullptr) curl_slist_free_all(header_list);
    }

    // Overwrites every text of the request that may carry a credential (an
    // Authorization value): the caller's lines, libcurl's copies of them and a
    // WebSocket's handshake. The destructor runs it before the memory goes back.
    void wipe_headers() noexcept;

    // Set before the request is sent, by the caller's thread.
    std::string method = "GET";
    std::string url;
    int connect_ms = 60000;
    int send_ms = 30000;
    int receive_ms = 30000;
    std::deque<std::string> added_headers;  // a deque: a line never moves, so none is left behind
    bool sent = false;
    bool websocket = false;   // option 114
    std::string host_header;  // host, and the port when it is not the scheme's
    std::string path;
    std::shared_ptr<const yat::platform::CertificatePem> client_certificate;
    DWORD redirect_policy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;  // option 88

    // Read by query calls from any thread.
    std::mutex mutex;
    bool head_ready = false;  // HEADERS_AVAILABLE was delivered
    DWORD status = 0;
    std::string head_text;
    long http_version = 0;
    std::string ws_key;
    bool upgrade_claimed = false;
    bool close_received = false;
    USHORT close_status = 1005;
    std::string close_reason;

    // Everything below belongs to the engine thread.
    CURL* easy = nullptr;
    curl_slist* header_list = nullptr;
    bool in_multi = false;
    bool closed = false;
    bool send_notified = false;

    bool uploading = false;
    bool chunked = false;
    ChunkReader chunks;
    std::string payload;
    std::uint64_t payload_offset = 0;  // payload bytes dropped from the front of `payload`
    std::uint64_t payload_queued = 0;
    std::uint64_t payload_served = 0;
    std::deque<PendingWrite> writes;
    bool read_paused = false;

    std::vector<std::string> block;
    long block_status = 0;
    bool head_complete = false;
    bool has_content_length = false;
    bool receive_called = false;

    // Set while the answer being read is a redirect that will be followed: its
    // body is dropped, and the transfer starts again there once it ended.
    std::string redirect_to;
    bool redirect_as_get = false;  // a 303's
    int redirects = 0;

    std::string body;
    std::size_t body_pos = 0;
    bool write_paused = false;
    std::optional<PendingBuffer> pending_read;

    bool done = false;
    DWORD error = 0;  // the failure of the transfer, once done
    bool error_reported = false;
    std::optional<Clock::time_point> deadline;
    std::unique_ptr<WebSocketLink> ws;  // an upgrade request's
};

struct Socket final : Handle {
    Socket() : Handle(Kind::socket) {}
    std::shared_ptr<Request> request;
};

struct Notification {
    std::shared_ptr<Handle> handle;
    DWORD status;
    std::vector<std::uint8_t> information;
    bool empty_information = true;
    void* buffer = nullptr;  // READ_COMPLETE points at the reader's buffer and counts its bytes
    DWORD buffer_length = 0;
};

struct Session final : Handle {
    Session() : Handle(Kind::session) {}
    ~Session() override {
        if (multi != nullptr) curl_multi_cleanup(multi);
    }

    std::string agent;
    std::atomic<WINHTTP_STATUS_CALLBACK> callback{nullptr};
    std::atomic<bool> http2{false};
    // What the session's requests start with (option 88 on the session).
    std::atomic<DWORD> redirect_policy{WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP};
    CURLM* multi = nullptr;
    std::thread thread;
    std::thread::id engine_id;
    bool detached = false;  // released from its own callback; the engine ends alone

    std::mutex queue_mutex;
    std::deque<std::function<void()>> commands;
    bool stopping = false;

    // The engine thread's own state.
    std::vector<std::shared_ptr<Request>> active;
    std::vector<std::shared_ptr<Request>> sockets;  // WebSocket upgrades and their sockets
    std::deque<Notification> notifications;

    // Runs `command` on the engine thread, after what was posted before it.
    void post(std::function<void()> command);
    void notify(const std::shared_ptr<Handle>& h, DWORD status_code) {
        notifications.push_back({h, status_code, {}, true});
    }
    void notify_read(const std::shared_ptr<Handle>& h, void* buffer, DWORD n) {
        notifications.push_back({h, WINHTTP_CALLBACK_STATUS_READ_COMPLETE, {}, true, buffer, n});
    }
    template <class T>
    void notify(const std::shared_ptr<Handle>& h, DWORD status_code, const T& info) {
        std::vector<std::uint8_t> bytes(sizeof(T));
        std::memcpy(bytes.data(), &info, sizeof(T));
        notifications.push_back({h, status_code, std::move(bytes), false});
    }
    void run();
};

// ---- Handles ----------------------------------------------------------------------------

HINTERNET add_handle(const std::shared_ptr<Handle>& h);
std::shared_ptr<Handle> find_handle(HINTERNET id);
std::shared_ptr<Handle> remove_handle(HINTERNET id);

template <class T>
std::shared_ptr<T> find_as(HINTERNET id, Kind kind) {
    auto h = find_handle(id);
    if (!h || h->kind != kind) return nullptr;
    return std::static_pointer_cast<T>(h);
}

std::shared_ptr<Request> live_request(HINTERNET id);

}  // namespace yat::platform::winhttp
