/*
 * Serves a WinHTTP-style handle interface on top of libcurl, with one engine thread for each
 * session. The exported functions check the handle and arguments on the caller's thread, then post
 * a command to the session's queue; the engine runs the commands, drives the transfers and
 * WebSockets, and queues the notifications it later hands to the session's status callback. A call
 * that returns success has therefore mostly only been queued, and its result arrives through the
 * callback. Handles are numbers looked up in one global registry, and shared ownership keeps an
 * object alive while commands or notifications still refer to it. A request's mutex guards the
 * answer fields that query calls read from other threads, while transfer state is left to the
 * engine thread. The order a caller follows is open, connect, open request, send, write if there
 * is a body, receive response, then read or upgrade to a WebSocket.
 */
#include "yat/platform/winhttp.hpp"

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <openssl/x509_vfy.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "yat/base/env.hpp"
#include "yat/platform/crypt32.hpp"
#include "yat/platform/wide_text.hpp"

#include "ascii.hpp"
#include "websocket_frames.hpp"

namespace {

using yat::platform::lower_ascii;

using Clock = std::chrono::steady_clock;

// One slot for each thread, so a failure noted for one caller does not overwrite another's.
// Failures found later on the engine thread do not come here; they travel in a REQUEST_ERROR
// notification.
thread_local DWORD last_error = 0;

// Returns 0 so that a BOOL function can write `return fail(code)`; functions that return a handle
// call it and then return nullptr. Success does not clear the slot, so the code means something
// only after a call that failed.
BOOL fail(DWORD code) {
    last_error = code;
    return 0;
}

// Enough body is kept ahead of the reader to fill one read; libcurl is paused
// beyond it, so a reader that stops reading holds the connection still.
constexpr std::size_t body_buffer_limit = 65536;

// The tag that find_as compares before it casts a Handle down to its real type, so each derived
// type must pass its own value to the constructor.
enum class Kind { session, connection, request, socket };

struct Session;

// Base of what the registry stores. It can hand out a shared pointer to itself because libcurl
// callbacks receive a raw pointer and must turn it back into an owning one, which self() does.
struct Handle : std::enable_shared_from_this<Handle> {
    explicit Handle(Kind k) : kind(k) {}
    virtual ~Handle() = default;
    const Kind kind;
    // Atomic because callers set it from their own threads while the engine reads it for each
    // callback; the value in force at delivery is the one passed on.
    std::atomic<DWORD_PTR> context{0};
    HINTERNET id = nullptr;
    // A child keeps its session object, and with it the session's multi handle, alive after the
    // session's own handle was closed.
    std::shared_ptr<Session> session;  // null for the session itself
};

// Opens nothing on the network: it only carries the host and port that WinHttpOpenRequest builds
// into the URL.
struct Connection final : Handle {
    Connection() : Handle(Kind::connection) {}
    std::string host;
    INTERNET_PORT port = 0;
};

// Ties a caller's write to a position in the payload stream. For a first chunked write of
// "5\r\nhello\r\n", length is 10 but payload_end is 5, so it completes when the five payload bytes
// were taken, and the notification still reports 10.
struct PendingWrite {
    DWORD length;                // as the caller wrote it, framing included
    std::uint64_t payload_end;   // completes once this much payload was handed to libcurl
};

// Removes the chunk framing the caller wrote: libcurl frames the body itself.
class ChunkReader {
public:
    // Appends the payload of `bytes` to `out`; false on malformed framing.
    bool feed(const std::uint8_t* bytes, std::size_t n, std::string& out) {
        // The state lives in the members, so a caller may cut its writes anywhere, even inside a
        // size line or between CR and LF. The loop has no step of its own because the data state
        // consumes many bytes at once and the others just one.
        for (std::size_t i = 0; i < n;) {
            const char c = static_cast<char>(bytes[i]);
            switch (state_) {
                case State::size:
                    if (std::isxdigit(static_cast<unsigned char>(c)) != 0) {
                        // One more hex digit multiplies the size by 16, so a size with one of its
                        // top four bits already set would overflow and is refused.
                        if (size_ > (std::numeric_limits<std::uint64_t>::max() >> 4)) return false;
                        // Decimal digits sort before letters in ASCII, and setting bit 0x20 turns
                        // an upper-case letter into lower case: 'B' becomes 'b' and yields 1 + 10
                        // = 11. A size line of "1a" thus gives 1 * 16 + 10 = 26.
                        const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
                        size_ = size_ * 16 + static_cast<std::uint64_t>(digit);
                        // Remembers that the size line held at least one digit; without it a bare
                        // CR LF would read as size zero and end the body.
                        digits_ = true;
                    } else if (c == '\r' && digits_) {
                        state_ = State::size_lf;
                    } else {
                        // Only hex digits and the closing CR may stand here, so a chunk extension
                        // (";name=value") counts as malformed too.
                        return false;
                    }
                    ++i;
                    break;
                case State::size_lf:
                    if (c != '\n') return false;
                    // Size zero is the terminating chunk. It goes straight to the closing CR LF,
                    // so trailer lines after it are refused by last_cr.
                    state_ = size_ == 0 ? State::last_cr : State::data;
                    ++i;
                    break;
                case State::data: {
                    // The minimum is taken in 64 bits before narrowing, so a huge declared chunk
                    // cannot wrap; what this call does not hold is left for the next one.
                    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(size_, n - i));
                    out.append(reinterpret_cast<const char*>(bytes + i), take);
                    // Counting down to zero also leaves size_ ready for the next size line, which
                    // is why data_lf resets only digits_.
                    size_ -= take;
                    i += take;
                    if (size_ == 0) state_ = State::data_cr;
                    break;
                }
                case State::data_cr:
                    if (c != '\r') return false;
                    state_ = State::data_lf;
                    ++i;
                    break;
                case State::data_lf:
                    if (c != '\n') return false;
                    state_ = State::size;
                    digits_ = false;
                    ++i;
                    break;
                case State::last_cr:
                    if (c != '\r') return false;
                    state_ = State::last_lf;
                    ++i;
                    break;
                case State::last_lf:
                    if (c != '\n') return false;
                    state_ = State::done;
                    ++i;
                    break;
                case State::done:
                    // Bytes after the terminating chunk are an error. A write of zero bytes is
                    // still accepted here, since the loop does not run for it.
                    return false;
            }
        }
        // True also when the input stopped in the middle of a chunk; done() is what tells a
        // finished body from an unfinished one.
        return true;
    }
    // on_upload relies on this to choose between ending the body and pausing until the caller
    // writes more.
    bool done() const { return state_ == State::done; }

private:
    enum class State { size, size_lf, data, data_cr, data_lf, last_cr, last_lf, done };
    State state_ = State::size;
    std::uint64_t size_ = 0;
    bool digits_ = false;
};

// A caller's buffer that a read or receive fills once data is there.
struct PendingBuffer {
    // Memory of the caller, written to from the engine thread, so it must stay valid until the
    // operation's notification arrives.
    void* buffer;
    DWORD length;
};

// The engine's side of a WebSocket upgrade and, once upgraded, of its socket.
struct WebSocketLink {
    // A multi handle of its own: a raw connection in a shared one could be
    // pruned as dead by another transfer while unread frames wait on it.
    CURLM* multi = nullptr;
    // True while the easy handle sits in the multi above; ws_shut and ~Request remove it only
    // then, so it is not removed twice.
    bool added = false;
    // Set when libcurl reports the connect-only transfer as done. From then on bytes move through
    // curl_easy_send and curl_easy_recv.
    bool connected = false;
    // The final state: the connection is released, and the engine drops the request from its
    // socket list at the end of the round.
    bool shut = false;

    std::string out;  // handshake and frames not yet handed to libcurl
    // Start of the unsent part of `out`, since a send may take only some of the bytes.
    std::size_t out_pos = 0;
    // A running total that is not reset when `out` is emptied, so the positions stored in
    // handshake_end and in each write stay comparable with it.
    std::uint64_t out_done = 0;  // bytes handed to libcurl so far
    std::uint64_t handshake_end = 0;
    bool handshake_sent = false;
    struct Write {
        // The value out_done must reach before this write's whole frame, header included, has been
        // handed over.
        std::uint64_t end;
        DWORD length;
        WINHTTP_WEB_SOCKET_BUFFER_TYPE type;
    };
    // Kept in the order the frames were appended to `out`, so `end` rises from front to back and
    // looking at the front is enough.
    std::deque<Write> writes;

    std::string in;  // received bytes not yet consumed
    // The peer ended its side. Bytes already in `in` are still parsed, so a last message or close
    // frame is not lost.
    bool eof = false;
    bool head_done = false;
    // Set by the command WinHttpWebSocketCompleteUpgrade posts. Frames that arrive between the
    // server's answer and that command wait unparsed in `in`.
    bool upgraded = false;
    // Weak because the Socket owns the Request that owns this link; a strong pointer back would
    // make a cycle that is not freed.
    std::weak_ptr<Handle> socket;

    // True once a data frame's header was taken off `in`; frame_left then counts the payload bytes
    // not yet passed on.
    bool in_frame = false;
    yat::platform::websocket::FrameHeader frame;
    std::uint64_t frame_left = 0;
    // True after a data frame without the final bit, until the frame that carries it. A
    // continuation frame is accepted only while this is set, and a new text or binary frame only
    // while it is not.
    bool in_message = false;
    // Remembered from the message's first frame, because continuation frames do not say whether
    // they are text or binary.
    bool message_text = false;
    // The sending counterpart of in_message: the next outgoing frame must then be a continuation.
    bool sending_fragments = false;
    std::optional<PendingBuffer> receive;

    // The peer's close frame was parsed, which ends frame parsing. close_delivered follows once a
    // receive was told of it or the close completed.
    bool close_frame_seen = false;
    bool close_delivered = false;
    bool close_sent = false;
    // Several paths can end a close (the peer's frame, a lost connection, the deadline); this lets
    // only the first of them notify.
    bool close_completed = false;
    std::optional<Clock::time_point> deadline;  // of the handshake's answer, then of the peer's close
    // The code the connection failed with, kept so that sends and receives made afterwards report
    // the same cause.
    DWORD failure = 0;
};

// One HTTP exchange, or the handshake and connection of a WebSocket. Its fields fall into three
// groups with different owners: set before sending, shared under the mutex, and private to the
// engine. Moving a field between groups changes the locking it needs.
struct Request final : Handle {
    Request() : Handle(Kind::request) {}
    ~Request() override {
        // The order matters: an easy handle has to leave its multi before it is cleaned up, and
        // the multi goes last. A plain transfer is out of the session's multi by now, because the
        // active list owns the request until stop_transfer has run.
        if (ws && ws->added) curl_multi_remove_handle(ws->multi, easy);
        if (easy != nullptr) curl_easy_cleanup(easy);
        if (ws && ws->multi != nullptr) curl_multi_cleanup(ws->multi);
        // The lines may carry credentials (an Authorization value): overwritten
        // before their memory goes back to the allocator.
        for (curl_slist* node = header_list; node != nullptr; node = node->next)
            if (node->data != nullptr) OPENSSL_cleanse(node->data, std::strlen(node->data));
        // Freed only after the easy handle is gone, since libcurl keeps using the caller's list
        // and makes no copy of it.
        if (header_list != nullptr) curl_slist_free_all(header_list);
        for (std::string& line : added_headers) OPENSSL_cleanse(line.data(), line.size());
    }

    // Set before the request is sent, by the caller's thread.
    std::string method = "GET";
    std::string url;
    // Covers name resolution and connecting together; WinHttpSetTimeouts stores the smaller of the
    // two limits here.
    int connect_ms = 60000;
    int send_ms = 30000;
    int receive_ms = 30000;
    std::vector<std::string> added_headers;
    // Set on the caller's thread by WinHttpSendRequest. From then on headers, the certificate and
    // the WebSocket option are refused, because the engine reads them without a lock.
    bool sent = false;
    bool websocket = false;   // option 114
    std::string host_header;  // host, and the port when it is not the scheme's
    std::string path;
    std::shared_ptr<const yat::platform::CertificatePem> client_certificate;

    // Read by query calls from any thread.
    std::mutex mutex;
    // The gate for the query calls. The status and header text can be filled in earlier, but stay
    // hidden until WinHttpReceiveResponse was called as well.
    bool head_ready = false;  // HEADERS_AVAILABLE was delivered
    DWORD status = 0;
    std::string head_text;
    long http_version = 0;
    // The random key sent in the handshake, kept so that WinHttpWebSocketCompleteUpgrade can
    // compute the accept value the server must return.
    std::string ws_key;
    // Lets a request give out a single socket handle; a second upgrade call is refused.
    bool upgrade_claimed = false;
    bool close_received = false;
    // The WebSocket protocol reserves 1005 for a close frame that carried no status, so it is also
    // the value to start from.
    USHORT close_status = 1005;
    std::string close_reason;

    // Everything below belongs to the engine thread.
    CURL* easy = nullptr;
    // Used in place by libcurl, so it must outlive the easy handle.
    curl_slist* header_list = nullptr;
    bool in_multi = false;
    // Set when the request's handle is closed. Commands that were queued or posted around that
    // moment check it and do nothing.
    bool closed = false;
    // Guards against a second SENDREQUEST_COMPLETE, and tells pending_operation whether a failure
    // still belongs to the send.
    bool send_notified = false;

    bool uploading = false;
    bool chunked = false;
    ChunkReader chunks;
    // Body bytes still held for libcurl, with chunk framing already removed. payload_queued and
    // payload_served are totals over the whole request, and their difference is what remains to be
    // served.
    std::string payload;
    std::uint64_t payload_offset = 0;  // payload bytes dropped from the front of `payload`
    std::uint64_t payload_queued = 0;
    std::uint64_t payload_served = 0;
    std::deque<PendingWrite> writes;
    // libcurl asked for body bytes while none were held. The next WinHttpWriteData that supplies
    // some must resume the transfer, as libcurl does not ask again by itself.
    bool read_paused = false;

    // Header lines of the response head being received; they are thrown away if the head turns out
    // to be an interim 1xx answer.
    std::vector<std::string> block;
    long block_status = 0;
    bool head_complete = false;
    // Lets finish_transfer tell a body cut short of a declared length from one that had no length.
    bool has_content_length = false;
    bool receive_called = false;

    std::string body;
    std::size_t body_pos = 0;
    // libcurl was told to hold the body because the buffer was full; serve_read resumes it once
    // the caller has read.
    bool write_paused = false;
    std::optional<PendingBuffer> pending_read;

    bool done = false;
    DWORD error = 0;  // the failure of the transfer, once done
    // Keeps a failure to one notification, whichever operation meets it first. A write made after
    // the end clears it again to get an answer of its own.
    bool error_reported = false;
    // Armed by arm_deadline only while the caller waits, and reset by each sign of progress, so it
    // measures silence and not total duration.
    std::optional<Clock::time_point> deadline;
    std::unique_ptr<WebSocketLink> ws;  // an upgrade request's
};

// The handle of an upgraded connection. It owns the request, whose link does the work, so the
// connection survives the caller closing the request handle.
struct Socket final : Handle {
    Socket() : Handle(Kind::socket) {}
    std::shared_ptr<Request> request;
};

// Events are queued and delivered later from Session::run, outside libcurl's callbacks and without
// a lock held, so the status callback may call back into this interface. The shared handle keeps
// its object alive until delivery.
struct Notification {
    std::shared_ptr<Handle> handle;
    DWORD status;
    // A copy of the event's structure, valid only during the callback; a callback that needs it
    // longer has to copy it.
    std::vector<std::uint8_t> information;
    // Decides whether the callback gets a null pointer or the bytes above.
    bool empty_information = true;
    void* buffer = nullptr;  // READ_COMPLETE points at the reader's buffer and counts its bytes
    DWORD buffer_length = 0;
};

// Owns the engine thread and the multi handle. The multi is driven from that thread alone; other
// threads only call curl_multi_wakeup on it, which libcurl allows.
struct Session final : Handle {
    Session() : Handle(Kind::session) {}
    ~Session() override {
        // By now the engine has stopped and removed its transfers, as the thread's own reference
        // kept the session alive until run() returned.
        if (multi != nullptr) curl_multi_cleanup(multi);
    }

    std::string agent;
    std::atomic<WINHTTP_STATUS_CALLBACK> callback{nullptr};
    std::atomic<bool> http2{false};
    CURLM* multi = nullptr;
    std::thread thread;
    // Kept apart from `thread` because a detached std::thread no longer reports an id, while
    // on_engine still has to compare one.
    std::thread::id engine_id;
    bool detached = false;  // released from its own callback; the engine ends alone

    // Guards `commands` and `stopping` only. It is not held while commands or callbacks run, so
    // those may post again.
    std::mutex queue_mutex;
    std::deque<std::function<void()>> commands;
    bool stopping = false;

    // The engine thread's own state.
    std::vector<std::shared_ptr<Request>> active;
    std::vector<std::shared_ptr<Request>> sockets;  // WebSocket upgrades and their sockets
    std::deque<Notification> notifications;

    // May be called from any thread, the engine included. The wake-up is remembered by libcurl, so
    // one that comes just before the engine starts to poll still ends that poll at once.
    void post(std::function<void()> command) {
        {
            std::lock_guard lock(queue_mutex);
            commands.push_back(std::move(command));
        }
        curl_multi_wakeup(multi);
    }
    void notify(const std::shared_ptr<Handle>& h, DWORD status_code) {
        notifications.push_back({h, status_code, {}, true});
    }
    // For a plain read the callback's information pointer is the reader's own buffer and the
    // length is the byte count, so there is no structure to copy.
    void notify_read(const std::shared_ptr<Handle>& h, void* buffer, DWORD n) {
        notifications.push_back({h, WINHTTP_CALLBACK_STATUS_READ_COMPLETE, {}, true, buffer, n});
    }
    // Copies the structure byte by byte, which holds only for trivially copyable types such as the
    // plain result structures used here.
    template <class T>
    void notify(const std::shared_ptr<Handle>& h, DWORD status_code, const T& info) {
        std::vector<std::uint8_t> bytes(sizeof(T));
        std::memcpy(bytes.data(), &info, sizeof(T));
        notifications.push_back({h, status_code, std::move(bytes), false});
    }
    void run();
};

// ---- Handles ----------------------------------------------------------------------------

struct Registry {
    std::mutex mutex;
    // Numbers run 0x1000, 0x1010, 0x1020 and so on and are not handed out again after a close, so
    // a stale handle finds nothing instead of a newer object.
    std::uintptr_t next = 0x1000;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Handle>> handles;
};

Registry& registry() {
    static auto* r = new Registry;  // outlives every session thread at exit
    return *r;
}

// The map's reference is what keeps an object alive between calls; closing the handle gives it up.
// The id is stored in the object too, because callbacks are given it.
HINTERNET add_handle(const std::shared_ptr<Handle>& h) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    const std::uintptr_t id = r.next;
    r.next += 16;
    h->id = reinterpret_cast<HINTERNET>(id);
    r.handles.emplace(id, h);
    return h->id;
}

// Returns an owning pointer, so a call that found its object can finish even if another thread
// closes the handle meanwhile.
std::shared_ptr<Handle> find_handle(HINTERNET id) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.handles.find(reinterpret_cast<std::uintptr_t>(id));
    return it == r.handles.end() ? nullptr : it->second;
}

// Lookup and removal happen under one lock, so of two threads closing the same handle one gets the
// object and the other gets nullptr.
std::shared_ptr<Handle> remove_handle(HINTERNET id) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.handles.find(reinterpret_cast<std::uintptr_t>(id));
    if (it == r.handles.end()) return nullptr;
    auto h = std::move(it->second);
    r.handles.erase(it);
    return h;
}

// The kind comparison is what makes the static cast valid; a handle of the wrong kind is treated
// like an unknown one.
template <class T>
std::shared_ptr<T> find_as(HINTERNET id, Kind kind) {
    auto h = find_handle(id);
    if (!h || h->kind != kind) return nullptr;
    return std::static_pointer_cast<T>(h);
}

// ---- Errors -----------------------------------------------------------------------------

DWORD map_curl_error(CURLcode code, CURL* easy) {
    // Codes without a case of their own become an invalid server response. The easy handle must
    // still exist, because certificate failures are told apart by asking it for the verification
    // result.
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT: return ERROR_WINHTTP_TIMEOUT;
        case CURLE_URL_MALFORMAT: return ERROR_WINHTTP_INVALID_URL;
        case CURLE_UNSUPPORTED_PROTOCOL: return ERROR_WINHTTP_UNRECOGNIZED_SCHEME;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return ERROR_WINHTTP_NAME_NOT_RESOLVED;
        case CURLE_COULDNT_CONNECT: return ERROR_WINHTTP_CANNOT_CONNECT;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE: return ERROR_WINHTTP_CONNECTION_ERROR;
        case CURLE_PEER_FAILED_VERIFICATION: {
            long verify = X509_V_OK;
            curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &verify);
            // A chain that verified but failed here failed libcurl's own name check,
            // which records the unspecified error (1) as its result.
            if (verify == X509_V_OK || verify == X509_V_ERR_UNSPECIFIED || verify == X509_V_ERR_HOSTNAME_MISMATCH ||
                verify == X509_V_ERR_IP_ADDRESS_MISMATCH)
                return ERROR_WINHTTP_SECURE_CERT_CN_INVALID;
            if (verify == X509_V_ERR_CERT_HAS_EXPIRED || verify == X509_V_ERR_CERT_NOT_YET_VALID)
                return ERROR_WINHTTP_SECURE_CERT_DATE_INVALID;
            return ERROR_WINHTTP_SECURE_INVALID_CA;
        }
        case CURLE_SSL_CONNECT_ERROR: return ERROR_WINHTTP_SECURE_CHANNEL_ERROR;
        case CURLE_SSL_CERTPROBLEM: return ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED;
        default: return ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
    }
}

// ---- The engine -------------------------------------------------------------------------

void report_error(Session& s, const std::shared_ptr<Request>& r, DWORD_PTR api) {
    // The caller must have set `error` first, since it is copied into the result here.
    if (r->error_reported) return;
    r->error_reported = true;
    r->deadline.reset();
    s.notify(r, WINHTTP_CALLBACK_STATUS_REQUEST_ERROR, WINHTTP_ASYNC_RESULT{api, r->error});
}

// Must not be called from inside a libcurl callback, where a handle may not be removed; run() and
// the posted commands call it between rounds. It may run twice, and setting `done` is what makes
// run() drop the request from its active list.
void stop_transfer(Session& s, Request& r) {
    if (r.in_multi) {
        curl_multi_remove_handle(s.multi, r.easy);
        r.in_multi = false;
    }
    r.done = true;
}

// The operation the caller waits for, if any: the one a failure is reported on.
std::optional<DWORD_PTR> pending_operation(const Request& r) {
    // The order follows a request's life: send, write, receive, read. A failure goes to the
    // earliest stage still waiting; nullopt means nobody waits, and the stored error is then
    // reported by the next operation that looks at it.
    if (!r.send_notified) return API_SEND_REQUEST;
    if (!r.writes.empty()) return API_WRITE_DATA;
    if (r.receive_called && !r.head_ready && !r.head_complete) return API_RECEIVE_RESPONSE;
    if (r.pending_read) return API_READ_DATA;
    return std::nullopt;
}

// The transfer is stopped and the code stored before the pending operation is looked up, so the
// error is kept even when there is nobody to tell yet.
void fail_transfer(Session& s, const std::shared_ptr<Request>& r, DWORD code) {
    stop_transfer(s, *r);
    r->error = code;
    if (const auto api = pending_operation(*r)) report_error(s, r, *api);
}

// Called when a read is posted, when body bytes arrive and when the transfer ends; whichever comes
// last completes the read. Buffered bytes go out before an end or error is reported, so data
// received ahead of a failure still reaches the caller.
void serve_read(Session& s, const std::shared_ptr<Request>& r) {
    if (!r->pending_read) return;
    const std::size_t available = r->body.size() - r->body_pos;
    if (available > 0) {
        // A read completes with what is there and does not wait to be filled: with 100 bytes
        // buffered, a read of 8192 returns 100.
        const std::size_t n = std::min<std::size_t>(available, r->pending_read->length);
        std::memcpy(r->pending_read->buffer, r->body.data() + r->body_pos, n);
        r->body_pos += n;
        // Memory is given back only when the reader has caught up; until then body_pos just moves
        // forward, which avoids shifting the rest on each small read.
        if (r->body_pos == r->body.size()) {
            r->body.clear();
            r->body_pos = 0;
        }
        void* buffer = r->pending_read->buffer;
        r->pending_read.reset();
        r->deadline.reset();
        s.notify_read(r, buffer, static_cast<DWORD>(n));
        // curl_easy_pause sets both directions at once, so an upload that is still waiting for
        // data has to be named as paused again. The flag is cleared first because libcurl may call
        // on_body from inside this call, and that may set it anew.
        if (r->write_paused && r->in_multi) {
            r->write_paused = false;
            curl_easy_pause(r->easy, r->read_paused ? CURLPAUSE_SEND : CURLPAUSE_CONT);
        }
        return;
    }
    // No data yet and the transfer still runs: the read stays pending, and arm_deadline counts its
    // time-out.
    if (!r->done) return;
    if (r->error != 0) {
        report_error(s, r, API_READ_DATA);
    } else {
        // A completion with zero bytes is how the caller learns that the body has ended.
        void* buffer = r->pending_read->buffer;
        r->pending_read.reset();
        r->deadline.reset();
        s.notify_read(r, buffer, 0);
    }
}

// Needs both the complete head and the caller's WinHttpReceiveResponse, which may come in either
// order, so both places call this and the second one gets through.
void offer_head(Session& s, const std::shared_ptr<Request>& r) {
    if (!r->receive_called || !r->head_complete) return;
    {
        std::lock_guard lock(r->mutex);
        // The head is announced once. The flag is set under the mutex because query calls on other
        // threads test it before they read the stored head.
        if (r->head_ready) return;
        r->head_ready = true;
    }
    r->deadline.reset();
    s.notify(r, WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE);
}

// Gives back an owning pointer for the raw one registered with libcurl. That works because the
// active list holds the request for as long as its easy handle is in the multi.
std::shared_ptr<Request> self(void* p) {
    return std::static_pointer_cast<Request>(static_cast<Request*>(p)->shared_from_this());
}

// The result points into the caller's text and is valid only as long as that text is. Line ends
// are stripped from the back only, where header lines carry them.
std::string_view trim(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r' || v.back() == '\n'))
        v.remove_suffix(1);
    return v;
}

// Accepts digits only, so "+5" or "5, 5" yield nothing, as does an empty value.
std::optional<std::uint64_t> parse_length(std::string_view v) {
    v = trim(v);
    if (v.empty()) return std::nullopt;
    std::uint64_t n = 0;
    for (const char c : v) {
        if (c < '0' || c > '9') return std::nullopt;
        // Tested before the multiplication: up to this bound n * 10 + 9 still fits. It is slightly
        // strict, refusing the last few values below the 64-bit maximum.
        if (n > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n;
}

// libcurl passes one header line at a time, and a return value other than n would make it abort
// the transfer. Lines gather in `block` until the empty line, then a final answer is published
// under the mutex.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    const std::size_t n = size * count;
    auto r = self(user);
    Session& s = *r->session;
    r->deadline.reset();
    if (r->head_complete) return n;  // trailers
    const std::string_view line(data, n);
    // A new status line starts a new head, so what an earlier head left behind is dropped.
    if (line.starts_with("HTTP/")) {
        r->block.clear();
        r->block_status = 0;
        const auto space = line.find(' ');
        if (space != std::string_view::npos) {
            std::uint64_t code = 0;
            // The bound on `code` stops a long run of digits from overflowing. "HTTP/1.1 404 Not
            // Found" stops at the space after 404.
            for (std::size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9' && code < 1000000; ++i)
                code = code * 10 + static_cast<std::uint64_t>(line[i] - '0');
            r->block_status = static_cast<long>(code);
        }
    }
    r->block.emplace_back(line);
    if (trim(line).empty()) {
        // For 1xx heads head_complete stays false, so the next head is collected as a fresh one.
        if (r->block_status >= 100 && r->block_status < 200) {
            r->block.clear();  // an interim answer: the final one follows
            return n;
        }
        std::string text;
        bool content_length = false;
        for (const auto& l : r->block) {
            text += l;
            const auto colon = l.find(':');
            if (colon != std::string::npos && lower_ascii(trim(std::string_view(l).substr(0, colon))) == "content-length")
                content_length = true;
        }
        long version = 0;
        curl_easy_getinfo(r->easy, CURLINFO_HTTP_VERSION, &version);
        {
            std::lock_guard lock(r->mutex);
            r->status = static_cast<DWORD>(r->block_status);
            r->head_text = std::move(text);
            r->http_version = version;
        }
        r->has_content_length = content_length;
        // Must be set before offer_head, which tests it. It also marks header lines that come
        // later as trailers.
        r->head_complete = true;
        r->block.clear();
        offer_head(s, r);
    }
    return n;
}

// When paused, nothing is stored and libcurl keeps the piece and delivers it again after the
// resume, so no bytes are lost. The limit is tested before appending: with 65535 unread bytes a
// further piece is still taken whole, and the buffer may pass the limit by that one piece.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    const std::size_t n = size * count;
    auto r = self(user);
    if (r->body.size() - r->body_pos >= body_buffer_limit) {
        r->write_paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    r->deadline.reset();
    r->body.append(data, n);
    // A read that was already waiting is served straight from here, without another round of the
    // engine.
    serve_read(*r->session, r);
    return n;
}

// Completes writes from the front while their payload has been taken. With writes ending at 5 and
// 12 and 8 bytes served, the first completes and the second waits.
void complete_writes(Session& s, const std::shared_ptr<Request>& r) {
    while (!r->writes.empty() && r->writes.front().payload_end <= r->payload_served) {
        const DWORD length = r->writes.front().length;
        r->writes.pop_front();
        s.notify(r, WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE, length);
    }
}

std::size_t on_upload(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto r = self(user);
    const std::uint64_t held = r->payload_queued - r->payload_served;
    if (held == 0) {
        // Returning 0 tells libcurl that the body is over, which for a chunked body is known only
        // once the caller's terminating chunk was parsed. Otherwise an empty buffer just means
        // that the caller has not written yet.
        if (r->chunked && r->chunks.done()) return 0;
        r->read_paused = true;
        return CURL_READFUNC_PAUSE;
    }
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(held, size * count));
    // Turns the running total into an index into `payload`. With 100 bytes queued and room for 64,
    // the first call copies from 0 and the second copies 36 bytes from 64; then the string is
    // cleared and payload_offset becomes 100.
    const std::size_t from = static_cast<std::size_t>(r->payload_served - r->payload_offset);
    std::memcpy(buffer, r->payload.data() + from, take);
    r->payload_served += take;
    r->deadline.reset();
    if (r->payload_served == r->payload_queued) {
        r->payload.clear();
        r->payload_offset = r->payload_served;
    }
    complete_writes(*r->session, r);
    return take;
}

// libcurl calls this when the connection is up and the request is about to go out. Reporting the
// send as complete here, and not at the end of the transfer, lets the caller start writing the
// body that the transfer waits for.
int on_prerequest(void* user, char*, char*, int, int) {
    auto r = self(user);
    if (!r->send_notified) {
        r->send_notified = true;
        r->session->notify(r, WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE);
    }
    return CURL_PREREQFUNC_OK;
}

// libcurl 7 drops an HTTP/2 answer that arrives, with the stream's reset, before
// the request body has left (a 412 to If-Match, sent on the headers alone), and
// reports a stream error instead: a request with a body goes over HTTP/1.1 there.
bool h2_keeps_early_answers() {
    // The version number packs major, minor and patch into one byte each, so 0x080000 is 8.0.0. It
    // is asked of the library loaded at run time, once for the process.
    static const bool keeps = curl_version_info(CURLVERSION_NOW)->version_num >= 0x080000;
    return keeps;
}

// Peer verification, the trusted certificates and the client certificate: the
// same for a request's transfer and a WebSocket's connection. False when libcurl
// refused a setting.
bool set_trust(CURL* e, const Request& r) {
    bool ok = true;
    // Stops at the first refused option: later calls are skipped and `ok` stays false, so a
    // connection is not started with half its trust settings.
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(e, option, value) == CURLE_OK; };
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // A variable that is set and not empty replaces libcurl's built-in location; libcurl copies
    // the path, so the local string may go.
    if (const auto file = yat::env_utf8("SSL_CERT_FILE"); file && !file->empty()) set(CURLOPT_CAINFO, file->c_str());
    if (const auto dir = yat::env_utf8("SSL_CERT_DIR"); dir && !dir->empty()) set(CURLOPT_CAPATH, dir->c_str());
    if (const auto& pem = r.client_certificate) {
        // The request holds the certificate's buffers as long as libcurl may read them.
        curl_blob cert{const_cast<char*>(pem->certificate.data()), pem->certificate.size(), CURL_BLOB_NOCOPY};
        set(CURLOPT_SSLCERT_BLOB, &cert);
        set(CURLOPT_SSLCERTTYPE, "PEM");
        // Without a separate key only the certificate blob is handed over.
        if (!pem->key.empty()) {
            curl_blob key{const_cast<char*>(pem->key.data()), pem->key.size(), CURL_BLOB_NOCOPY};
            set(CURLOPT_SSLKEY_BLOB, &key);
            set(CURLOPT_SSLKEYTYPE, "PEM");
        }
    }
    return ok;
}

// Builds the transfer of a request; false when libcurl refused a setting.
bool start_transfer(Session& s, const std::shared_ptr<Request>& r, DWORD total_length) {
    // Stored in the request at once, so that ~Request frees it on each failure path below.
    r->easy = curl_easy_init();
    if (r->easy == nullptr) return false;
    CURL* e = r->easy;
    std::optional<std::uint64_t> declared;
    // The length given to WinHttpSendRequest takes precedence, zero included; a Content-Length
    // line counts only when that argument says to ignore it.
    if (total_length != WINHTTP_IGNORE_REQUEST_TOTAL_LENGTH) declared = total_length;
    bool has_accept = false;
    bool has_expect = false;
    for (const auto& line : r->added_headers) {
        const auto colon = line.find(':');
        const std::string name = lower_ascii(trim(std::string_view(line).substr(0, colon)));
        const std::string_view value = colon == std::string::npos ? "" : trim(std::string_view(line).substr(colon + 1));
        if (name == "content-length") {
            // libcurl writes the length itself, from the upload size
            if (!declared) declared = parse_length(value);
            continue;
        }
        if (name == "transfer-encoding") {
            // The header itself is not passed on. With an unknown upload size libcurl frames an
            // HTTP/1.1 body itself, and ChunkReader strips the caller's framing so that the body
            // is not framed twice.
            if (lower_ascii(value) == "chunked") r->chunked = true;
            continue;
        }
        if (name == "accept") has_accept = true;
        if (name == "expect") has_expect = true;
        r->header_list = curl_slist_append(r->header_list, line.c_str());
    }
    // libcurl's own defaults would add headers the caller did not ask for.
    if (!has_accept) r->header_list = curl_slist_append(r->header_list, "Accept:");
    // A name with nothing after the colon tells libcurl to leave that header out.
    if (!has_expect) r->header_list = curl_slist_append(r->header_list, "Expect:");

    const std::string method = r->method;
    // HEAD is sent with CURLOPT_NOBODY further down, so libcurl does not wait for a body that the
    // answer's Content-Length announces but the server does not send.
    const bool head = lower_ascii(method) == "head";
    // POST, PUT and PATCH count as uploads even without a declared length, which then goes out as
    // zero; other methods upload only when a length or chunked framing was announced.
    r->uploading = !head && (r->chunked || declared.value_or(0) > 0 || method == "POST" || method == "PUT" ||
                             method == "PATCH");

    bool ok = true;
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(e, option, value) == CURLE_OK; };
    set(CURLOPT_URL, r->url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PATH_AS_IS, 1L);
    set(CURLOPT_CUSTOMREQUEST, method.c_str());
    set(CURLOPT_HTTPHEADER, r->header_list);
    set(CURLOPT_USERAGENT, s.agent.c_str());
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(r->connect_ms, 1)));
    set(CURLOPT_HTTP_VERSION, s.http2 && (!r->uploading || h2_keeps_early_answers()) ? long{CURL_HTTP_VERSION_2TLS}
                                                                                     : long{CURL_HTTP_VERSION_1_1});
    ok = ok && set_trust(e, *r);
    set(CURLOPT_HEADERFUNCTION, &on_header);
    set(CURLOPT_HEADERDATA, static_cast<void*>(r.get()));
    set(CURLOPT_WRITEFUNCTION, &on_body);
    set(CURLOPT_WRITEDATA, static_cast<void*>(r.get()));
    set(CURLOPT_PREREQFUNCTION, &on_prerequest);
    set(CURLOPT_PREREQDATA, static_cast<void*>(r.get()));
    if (head) set(CURLOPT_NOBODY, 1L);
    if (r->uploading) {
        set(CURLOPT_UPLOAD, 1L);
        // Large enough that a 65,536-byte piece stays one chunk on the wire.
        set(CURLOPT_UPLOAD_BUFFERSIZE, 131072L);
        set(CURLOPT_READFUNCTION, &on_upload);
        set(CURLOPT_READDATA, static_cast<void*>(r.get()));
        set(CURLOPT_INFILESIZE_LARGE, r->chunked ? curl_off_t{-1} : static_cast<curl_off_t>(declared.value_or(0)));
    }
    if (!ok) return false;
    if (curl_multi_add_handle(s.multi, e) != CURLM_OK) return false;
    r->in_multi = true;
    // libcurl now holds raw pointers to the request as callback data; this reference keeps them
    // valid until the transfer has been stopped.
    s.active.push_back(r);
    return true;
}

void finish_transfer(Session& s, const std::shared_ptr<Request>& r, CURLcode result) {
    stop_transfer(s, *r);
    // A transfer that ended without a complete final head has no answer to offer, so it is turned
    // into a failure here.
    if (result == CURLE_OK && !r->head_complete) result = CURLE_GOT_NOTHING;
    // A body cut short of its declared length ends like a whole one, so the
    // reader's own length check names the shortfall; a cut chunked body has no
    // such check and must fail here.
    if (result == CURLE_PARTIAL_FILE && r->has_content_length) result = CURLE_OK;
    // With nobody waiting the code stays in `error`, and the next receive, read or write reports
    // it.
    if (result != CURLE_OK) {
        r->error = map_curl_error(result, r->easy);
        if (const auto api = pending_operation(*r)) report_error(s, r, *api);
        return;
    }
    // A server may answer in full before it took the whole body (a 413, a
    // redirect): writes still held complete with their bytes unsent, so the
    // caller goes on to that answer.
    while (!r->writes.empty()) {
        const DWORD length = r->writes.front().length;
        r->writes.pop_front();
        s.notify(r, WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE, length);
    }
    // A waiting read now gets the remaining bytes, or the zero-byte completion that marks the end.
    serve_read(s, r);
}

// Send and receive time-outs count only while the caller waits on the network.
void arm_deadline(const std::shared_ptr<Request>& r, Clock::time_point now) {
    if (r->done) {
        r->deadline.reset();
        return;
    }
    // -1 means that nothing is being waited for. A pending write is timed before a pending read or
    // receive.
    int ms = -1;
    if (!r->writes.empty())
        ms = r->send_ms;
    else if ((r->receive_called && !r->head_complete) || r->pending_read)
        ms = r->receive_ms;
    if (ms < 0) {
        r->deadline.reset();
    } else if (!r->deadline) {
        // Runs only when no deadline is set, so repeated rounds do not push it back. With a limit
        // of 30000 ms a write posted at 0 s expires at 30 s; if libcurl takes some bytes at 12 s
        // the deadline is reset and armed again for about 42 s.
        r->deadline = now + std::chrono::milliseconds(std::max(ms, 1));
    }
}

// ---- WebSockets ---------------------------------------------------------------------------

namespace frames = yat::platform::websocket;

// The handshake's head and one frame's header fit; a head that does not is refused.
constexpr std::size_t handshake_head_limit = 65536;
// Equals 65552. pump_socket stops reading at this size, so a caller that does not receive makes
// the peer wait instead of growing the buffer; larger frames are passed on in pieces.
constexpr std::size_t socket_input_limit = handshake_head_limit + 16;

// Ends the connection without telling anyone, so callers notify separately. Calling it again is
// harmless, since `added` guards the removal.
void ws_shut(Request& r) {
    WebSocketLink& w = *r.ws;
    // Removing a connect-only transfer from its multi closes its connection.
    if (w.added) {
        curl_multi_remove_handle(w.multi, r.easy);
        w.added = false;
    }
    w.shut = true;
    w.deadline.reset();
}

// If the socket handle's object is already gone the event is dropped, as there is nobody left to
// receive it.
template <class T>
void notify_socket(Session& s, Request& r, DWORD status, const T& info) {
    if (auto h = r.ws->socket.lock()) s.notify(h, status, info);
}

void notify_socket(Session& s, Request& r, DWORD status) {
    if (auto h = r.ws->socket.lock()) s.notify(h, status);
}

void report_socket_error(Session& s, Request& r, WINHTTP_WEB_SOCKET_OPERATION operation, DWORD code) {
    notify_socket(s, r, WINHTTP_CALLBACK_STATUS_REQUEST_ERROR,
                  WINHTTP_WEB_SOCKET_ASYNC_RESULT{{operation, code}, operation});
}

// Reported on the request handle, because no socket handle exists during the handshake. If neither
// send nor receive is waiting, WinHttpReceiveResponse reports the stored code later.
void fail_handshake(Session& s, const std::shared_ptr<Request>& r, DWORD code) {
    ws_shut(*r);
    r->done = true;
    r->error = code;
    if (const auto api = pending_operation(*r)) report_error(s, r, *api);
}

// The socket fails: the operation the caller waits for hears it, else the next one.
void fail_socket(Session& s, Request& r, DWORD code) {
    WebSocketLink& w = *r.ws;
    // The first failure wins, so `failure` keeps the original cause and no second error follows
    // from the same breakdown.
    if (w.shut) return;
    ws_shut(r);
    w.failure = code;
    if (w.receive) {
        w.receive.reset();
        report_socket_error(s, r, WINHTTP_WEB_SOCKET_RECEIVE_OPERATION, code);
    } else if (!w.writes.empty()) {
        w.writes.clear();
        report_socket_error(s, r, WINHTTP_WEB_SOCKET_SEND_OPERATION, code);
    }
}

// Reached when both close frames were exchanged, when the connection ended after ours was sent, or
// when the wait for the peer's ran out.
void complete_close(Session& s, Request& r) {
    WebSocketLink& w = *r.ws;
    if (w.close_completed) return;
    w.close_completed = true;
    ws_shut(r);
    notify_socket(s, r, WINHTTP_CALLBACK_STATUS_CLOSE_COMPLETE);
}

void connection_lost(Session& s, const std::shared_ptr<Request>& r) {
    // What a lost connection means depends on the phase: before the answer the handshake failed,
    // after our close frame it is an accepted end, and in between it is an error of the socket.
    WebSocketLink& w = *r->ws;
    if (!w.head_done)
        fail_handshake(s, r, ERROR_WINHTTP_CONNECTION_ERROR);
    else if (w.close_sent)
        complete_close(s, *r);
    else
        fail_socket(s, *r, ERROR_WINHTTP_CONNECTION_ERROR);
}

// Written by hand because a connect-only transfer sends no request of its own. Reading ws_key
// needs no lock here: it was set before the command that leads here was posted.
std::string handshake_text(const Session& s, Request& r) {
    std::string text = "GET " + r.path + " HTTP/1.1\r\nHost: " + r.host_header +
                       "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + r.ws_key +
                       "\r\nSec-WebSocket-Version: 13\r\n";
    bool has_agent = false;
    for (const auto& line : r.added_headers) {
        const std::string name = lower_ascii(trim(std::string_view(line).substr(0, line.find(':'))));
        // The handshake's own headers are not the caller's to change.
        if (name == "host" || name == "upgrade" || name == "connection" || name == "sec-websocket-key" ||
            name == "sec-websocket-version" || name == "content-length" || name == "transfer-encoding")
            continue;
        // A User-Agent line from the caller replaces the session's agent, so that just one is
        // sent.
        if (name == "user-agent") has_agent = true;
        text += line + "\r\n";
    }
    if (!has_agent && !s.agent.empty()) text += "User-Agent: " + s.agent + "\r\n";
    return text + "\r\n";
}

// Opens only the connection, TLS included, and leaves the bytes to pump_socket. The handles are
// stored before anything can fail, so ~Request frees them.
bool start_upgrade(Session& s, const std::shared_ptr<Request>& r) {
    WebSocketLink& w = *r->ws;
    r->easy = curl_easy_init();
    w.multi = curl_multi_init();
    if (r->easy == nullptr || w.multi == nullptr) return false;
    CURL* e = r->easy;
    bool ok = true;
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(e, option, value) == CURLE_OK; };
    set(CURLOPT_URL, r->url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECT_ONLY, 1L);
    set(CURLOPT_HTTPPROXYTUNNEL, 1L);
    set(CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1});
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(r->connect_ms, 1)));
    ok = ok && set_trust(e, *r);
    if (!ok || curl_multi_add_handle(w.multi, e) != CURLM_OK) return false;
    w.added = true;
    w.out = handshake_text(s, *r);
    // out_done starts at zero, so the handshake's size is also the total at which it has left
    // completely.
    w.handshake_end = w.out.size();
    // Listed in `sockets` and not in `active`, so the request's send and receive deadlines do not
    // apply; the link carries its own.
    s.sockets.push_back(r);
    return true;
}

void read_handshake_head(Session& s, const std::shared_ptr<Request>& r) {
    WebSocketLink& w = *r->ws;
    const auto end = w.in.find("\r\n\r\n");
    // The head may arrive over several rounds, so an incomplete one is left in place unless it has
    // grown to the limit or the peer has ended the connection.
    if (end == std::string::npos) {
        if (w.in.size() >= handshake_head_limit)
            fail_handshake(s, r, ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
        else if (w.eof)
            fail_handshake(s, r, ERROR_WINHTTP_CONNECTION_ERROR);
        return;
    }
    std::string head = w.in.substr(0, end + 4);
    // Only the head is removed. A server may send its first frames together with the answer, and
    // those bytes must stay for read_frames.
    w.in.erase(0, end + 4);
    DWORD status = 0;
    const auto space = head.find(' ');
    if (!head.starts_with("HTTP/") || space == std::string::npos) {
        fail_handshake(s, r, ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
        return;
    }
    // The bound on `status` keeps a long run of digits from overflowing.
    for (std::size_t i = space + 1; i < head.size() && head[i] >= '0' && head[i] <= '9' && status < 100000; ++i)
        status = status * 10 + static_cast<DWORD>(head[i] - '0');
    {
        std::lock_guard lock(r->mutex);
        r->status = status;
        r->head_text = std::move(head);
        r->http_version = CURL_HTTP_VERSION_1_1;
    }
    // Whatever the status, a well-formed head is offered to the caller, who can then query a 401
    // or 404. Whether it is a valid upgrade is judged in WinHttpWebSocketCompleteUpgrade.
    w.head_done = true;
    w.deadline.reset();
    r->head_complete = true;
    offer_head(s, r);
}

void deliver_close_frame(Request& r, std::string_view payload) {
    USHORT status = 1005;
    std::string reason;
    // The status comes in network byte order: bytes 0x03 and 0xE8 give 3 * 256 + 232 = 1000. An
    // empty payload keeps 1005, and read_frames has already refused a payload of one byte.
    if (payload.size() >= 2) {
        status = static_cast<USHORT>((static_cast<std::uint8_t>(payload[0]) << 8) | static_cast<std::uint8_t>(payload[1]));
        reason.assign(payload.substr(2));
    }
    std::lock_guard lock(r.mutex);
    r.close_received = true;
    r.close_status = status;
    r.close_reason = std::move(reason);
}

// Moves received frames on: control frames at once, data into the waiting receive.
void read_frames(Session& s, Request& r) {
    // Works on the front of `in` and may stop at any point; what is left is picked up in the next
    // round. A frame's header stays in the buffer until it is complete.
    WebSocketLink& w = *r.ws;
    using frames::Opcode;
    while (!w.shut && !w.close_frame_seen) {
        if (!w.in_frame) {
            frames::FrameHeader h;
            const auto status = frames::read_server_header(w.in, h);
            if (status == frames::HeaderStatus::incomplete) break;
            if (status == frames::HeaderStatus::breach) {
                fail_socket(s, r, ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
                return;
            }
            // Opcodes from 8 up are control frames. They may come between the fragments of a
            // message, so they are handled before, and without touching, the message state below.
            if (static_cast<std::uint8_t>(h.opcode) >= 8) {
                // Control frames are handled in one piece, so nothing is consumed until the whole
                // payload is there.
                if (w.in.size() < h.size + h.length) break;
                const std::string payload = w.in.substr(h.size, static_cast<std::size_t>(h.length));
                w.in.erase(0, h.size + static_cast<std::size_t>(h.length));
                // No pong is queued once our close frame is, because no frame may follow it.
                if (h.opcode == Opcode::ping && !w.close_sent) {
                    w.out += frames::client_frame(Opcode::pong, true,
                                                  {reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()});
                } else if (h.opcode == Opcode::close) {
                    // A close payload is empty or starts with a two-byte status, so a single byte
                    // breaks the protocol.
                    if (payload.size() == 1) {
                        fail_socket(s, r, ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
                        return;
                    }
                    deliver_close_frame(r, payload);
                    w.close_frame_seen = true;
                }
                continue;
            }
            const bool continuation = h.opcode == Opcode::continuation;
            // Refuses both wrong cases at once: a continuation with no message open, and a new
            // text or binary frame while one still is.
            if (continuation != w.in_message) {  // a fragment out of place
                fail_socket(s, r, ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
                return;
            }
            if (!continuation) w.message_text = h.opcode == Opcode::text;
            w.in_message = !h.fin;
            w.in_frame = true;
            w.frame = h;
            w.frame_left = h.length;
            w.in.erase(0, h.size);
        }
        const std::size_t available = static_cast<std::size_t>(std::min<std::uint64_t>(w.frame_left, w.in.size()));
        // Discarding the data lets the loop get to the peer's close frame behind it, which the
        // close is waiting for.
        if (w.close_sent) {  // closing: data no longer has a reader
            w.in.erase(0, available);
            w.frame_left -= available;
            if (w.frame_left > 0) break;
            w.in_frame = false;
            continue;
        }
        // Without a waiting receive the payload stays in `in`; once that is full the socket is no
        // longer read, which slows the peer down.
        if (!w.receive) break;
        const std::size_t n = std::min<std::size_t>(available, w.receive->length);
        // The frame has payload to come but none has arrived, so the receive keeps waiting.
        if (n == 0 && w.frame_left > 0) break;
        std::memcpy(w.receive->buffer, w.in.data(), n);
        w.in.erase(0, n);
        w.frame_left -= n;
        // The caller sees the end of a message only when its final frame has been passed on whole.
        // A final 10-byte text frame read into a 4-byte buffer gives two fragments of 4 and then a
        // message piece of 2, with frame_left going 10, 6, 2, 0.
        const bool last = w.frame_left == 0 && w.frame.fin;
        if (w.frame_left == 0) w.in_frame = false;
        // An empty final frame, by contrast, still completes the receive with zero bytes, since it
        // marks the end of the message.
        if (n == 0 && !last) continue;  // an empty fragment says nothing
        w.receive.reset();
        const auto type = w.message_text ? (last ? WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE
                                                : WINHTTP_WEB_SOCKET_UTF8_FRAGMENT_BUFFER_TYPE)
                                         : (last ? WINHTTP_WEB_SOCKET_BINARY_MESSAGE_BUFFER_TYPE
                                                 : WINHTTP_WEB_SOCKET_BINARY_FRAGMENT_BUFFER_TYPE);
        notify_socket(s, r, WINHTTP_CALLBACK_STATUS_READ_COMPLETE,
                      WINHTTP_WEB_SOCKET_STATUS{static_cast<DWORD>(n), type});
    }
    if (w.shut) return;
    // With our own close already sent, the peer's frame finishes the exchange. Otherwise a waiting
    // receive is told of it through a zero-byte close completion; with no receive waiting, the
    // news is held for the next one.
    if (w.close_frame_seen && !w.close_delivered) {
        if (w.close_sent) {
            w.close_delivered = true;
            complete_close(s, r);
            return;
        }
        if (w.receive) {
            w.receive.reset();
            w.close_delivered = true;
            notify_socket(s, r, WINHTTP_CALLBACK_STATUS_READ_COMPLETE,
                          WINHTTP_WEB_SOCKET_STATUS{0, WINHTTP_WEB_SOCKET_CLOSE_BUFFER_TYPE});
        }
    }
}

// One round of a WebSocket's work on the engine thread.
void pump_socket(Session& s, const std::shared_ptr<Request>& r, Clock::time_point now) {
    WebSocketLink& w = *r->ws;
    // An earlier command of the same round may have shut the socket, for instance by closing its
    // handle.
    if (w.shut) return;
    if (!w.connected) {
        int running = 0;
        curl_multi_perform(w.multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(w.multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            if (message->data.result != CURLE_OK) {
                fail_handshake(s, r, map_curl_error(message->data.result, r->easy));
                return;
            }
            // For a connect-only transfer "done" means that the connection is ready for use, not
            // that it has ended.
            w.connected = true;
        }
        if (!w.connected) return;
    }
    // At most 64 rounds are made for one socket, so a busy peer cannot keep the engine from its
    // other work; the rest follows in the engine's next round.
    for (int round = 0; round < 64 && !w.shut; ++round) {
        while (w.out_pos < w.out.size()) {
            std::size_t sent = 0;
            const CURLcode rc = curl_easy_send(r->easy, w.out.data() + w.out_pos, w.out.size() - w.out_pos, &sent);
            // The connection takes no more for now; socket_waits then asks to be woken when it can
            // be written to.
            if (rc == CURLE_AGAIN) break;
            if (rc != CURLE_OK) {
                connection_lost(s, r);
                return;
            }
            w.out_pos += sent;
            w.out_done += sent;
        }
        if (w.out_pos == w.out.size()) {
            w.out.clear();
            w.out_pos = 0;
        }
        // With the whole handshake sent, the send is reported as complete and the wait for the
        // answer starts, limited by the request's receive time-out.
        if (!w.handshake_sent && w.out_done >= w.handshake_end) {
            w.handshake_sent = true;
            r->send_notified = true;
            w.deadline = now + std::chrono::milliseconds(std::max(r->receive_ms, 1));
            s.notify(r, WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE);
        }
        while (!w.writes.empty() && w.writes.front().end <= w.out_done) {
            const auto write = w.writes.front();
            w.writes.pop_front();
            notify_socket(s, *r, WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE,
                          WINHTTP_WEB_SOCKET_STATUS{write.length, write.type});
        }
        // Covers the case where the peer closed first: our closing frame has now left completely,
        // so the close is finished.
        if (w.close_sent && w.close_frame_seen && w.out.empty()) {
            complete_close(s, *r);
            return;
        }
        while (!w.eof && w.in.size() < socket_input_limit) {
            char buffer[16384];
            std::size_t got = 0;
            const CURLcode rc =
                curl_easy_recv(r->easy, buffer, std::min(sizeof buffer, socket_input_limit - w.in.size()), &got);
            if (rc == CURLE_AGAIN) break;
            if (rc != CURLE_OK) {
                connection_lost(s, r);
                return;
            }
            // Success with zero bytes means that the peer closed its side. What is already
            // buffered is parsed before the end is acted on.
            if (got == 0) {
                w.eof = true;
                break;
            }
            w.in.append(buffer, got);
        }
        const std::size_t before = w.in.size();
        const std::size_t out_before = w.out.size();
        if (!w.head_done) {
            // The answer is not looked at before the handshake has left in full. Between the head
            // and the caller's upgrade call neither branch runs, and the bytes wait.
            if (w.handshake_sent) read_handshake_head(s, r);
        } else if (w.upgraded) {
            read_frames(s, *r);
        }
        // Parsing may have failed or closed the socket, and its easy handle must not be used for
        // input or output after that.
        if (w.shut) return;
        // Another round while this one freed room or queued a pong: TLS may hold
        // decrypted bytes the socket's readiness no longer shows.
        if (w.in.size() == before && w.out.size() == out_before) break;
    }
    if (w.eof && w.head_done && w.upgraded && !w.shut) {
        // False only when a close frame was read but not yet passed on; the caller's next receive
        // will collect it, so the end of the connection is no failure.
        const bool stuck = !w.close_frame_seen || w.close_delivered;
        if (w.close_sent)
            complete_close(s, *r);
        else if (stuck && (w.receive || w.in.empty()))
            fail_socket(s, *r, ERROR_WINHTTP_CONNECTION_ERROR);
    }
    // Only the handshake's answer and the wait for the peer's close have a deadline. The first
    // ends in a time-out error, the second completes the close anyway.
    if (w.deadline && *w.deadline <= now) {
        if (!w.head_done)
            fail_handshake(s, r, ERROR_WINHTTP_TIMEOUT);
        else if (w.close_sent)
            complete_close(s, *r);
    }
}

// What the engine waits on for its sockets, and how long at most.
void socket_waits(const Session& s, std::vector<curl_waitfd>& fds, long& wait_ms, Clock::time_point now) {
    for (const auto& r : s.sockets) {
        const WebSocketLink& w = *r->ws;
        if (w.shut) continue;
        if (w.deadline) {
            // Rounded up so the poll does not end a fraction of a millisecond early and spin: 0.3
            // ms left waits 1 ms. A deadline already past gives no wait.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*w.deadline - now).count();
            wait_ms = std::min<long>(wait_ms, std::max<long>(left, 0));
        }
        if (!w.connected) {
            fd_set read_set;
            fd_set write_set;
            fd_set error_set;
            FD_ZERO(&read_set);
            FD_ZERO(&write_set);
            FD_ZERO(&error_set);
            int max_fd = -1;
            // While connecting, the sockets belong to the link's own multi, which the session's
            // poll does not know, so they are collected and passed along by hand.
            curl_multi_fdset(w.multi, &read_set, &write_set, &error_set, &max_fd);
            for (int fd = 0; fd <= max_fd; ++fd) {
                short events = 0;
                if (FD_ISSET(fd, &read_set)) events |= CURL_WAIT_POLLIN;
                if (FD_ISSET(fd, &write_set)) events |= CURL_WAIT_POLLOUT;
                if (events != 0) fds.push_back({fd, events, 0});
            }
            long curl_ms = -1;
            curl_multi_timeout(w.multi, &curl_ms);
            // With no socket to watch yet, for example during name resolution, or no time-out from
            // libcurl, the connection is looked at again after at most 50 ms.
            wait_ms = std::min(wait_ms, curl_ms < 0 || max_fd < 0 ? 50L : curl_ms);
            continue;
        }
        curl_socket_t fd = CURL_SOCKET_BAD;
        curl_easy_getinfo(r->easy, CURLINFO_ACTIVESOCKET, &fd);
        if (fd == CURL_SOCKET_BAD) continue;
        short events = 0;
        // Input is not asked for once the buffer is full or the peer has ended; a socket that
        // stays readable would otherwise end each poll at once and keep the thread busy.
        if (!w.eof && w.in.size() < socket_input_limit) events |= CURL_WAIT_POLLIN;
        if (w.out_pos < w.out.size()) events |= CURL_WAIT_POLLOUT;
        if (events != 0) fds.push_back({fd, events, 0});
    }
}

// One round runs the queued commands, drives libcurl, applies the deadlines, pumps the sockets,
// delivers the notifications and then sleeps. Delivery comes after the work, so callbacks see
// finished state, and calls they make are queued for the next round.
void Session::run() {
    pthread_setname_np(pthread_self(), "yat-winhttp");
    for (;;) {
        std::deque<std::function<void()>> batch;
        bool stop = false;
        {
            std::lock_guard lock(queue_mutex);
            // Taken out under the lock but run without it, so callers can post while commands run.
            // `stopping` is read at the same moment, so commands posted before it was set still
            // run once.
            batch.swap(commands);
            stop = stopping;
        }
        for (auto& command : batch) command();
        batch.clear();
        if (stop) {
            // Transfers leave the multi here, on the engine thread, before the session can be
            // destroyed. Events still queued are dropped, so the callback is not called after
            // this.
            for (auto& r : active) stop_transfer(*this, *r);
            active.clear();
            for (auto& r : sockets) ws_shut(*r);
            sockets.clear();
            notifications.clear();
            return;
        }

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            for (auto& r : active) {
                if (r->easy == message->easy_handle) {
                    const auto keep_request = r;
                    finish_transfer(*this, keep_request, message->data.result);
                    break;
                }
            }
        }
        std::erase_if(active, [](const auto& r) { return r->done; });

        const auto now = Clock::now();
        // Checked after finished transfers were removed, so one that completed in this round is
        // not reported as timed out.
        for (std::size_t i = 0; i < active.size(); ++i) {
            auto r = active[i];
            arm_deadline(r, now);
            if (r->deadline && *r->deadline <= now) fail_transfer(*this, r, ERROR_WINHTTP_TIMEOUT);
        }
        std::erase_if(active, [](const auto& r) { return r->done; });

        for (std::size_t i = 0; i < sockets.size(); ++i) {
            const auto r = sockets[i];
            pump_socket(*this, r, now);
        }
        std::erase_if(sockets, [](const auto& r) { return r->ws->shut; });

        while (!notifications.empty()) {
            Notification n = std::move(notifications.front());
            notifications.pop_front();
            // Loaded again for each event, so a callback changed or cleared in between counts from
            // the next one. With none set the event is discarded.
            const auto cb = callback.load();
            if (cb == nullptr) continue;
            if (n.status == WINHTTP_CALLBACK_STATUS_READ_COMPLETE && n.empty_information)
                cb(n.handle->id, n.handle->context.load(), n.status, n.buffer, n.buffer_length);
            else
                cb(n.handle->id, n.handle->context.load(), n.status,
                   n.empty_information ? nullptr : n.information.data(), static_cast<DWORD>(n.information.size()));
        }

        // The upper bound for one sleep, shortened by libcurl's own timer, the request deadlines
        // and the sockets' needs.
        long wait_ms = 1000;
        long curl_ms = -1;
        curl_multi_timeout(multi, &curl_ms);
        if (curl_ms >= 0) wait_ms = std::min(wait_ms, curl_ms);
        const auto later = Clock::now();
        for (const auto& r : active) {
            if (!r->deadline) continue;
            const auto left_ms =
                std::chrono::ceil<std::chrono::milliseconds>(*r->deadline - later).count();
            wait_ms = std::min<long>(wait_ms, std::max<long>(left_ms, 0));
        }
        std::vector<curl_waitfd> socket_fds;
        socket_waits(*this, socket_fds, wait_ms, later);
        {
            std::lock_guard lock(queue_mutex);
            // Callbacks may have posted commands or asked for the stop during this round; those
            // are taken up without sleeping.
            if (!commands.empty() || stopping) wait_ms = 0;
        }
        curl_multi_poll(multi, socket_fds.data(), static_cast<unsigned>(socket_fds.size()), static_cast<int>(wait_ms),
                        nullptr);
    }
}

// Tells WinHttpCloseHandle whether it runs inside a callback, where joining the engine thread
// would mean waiting for itself.
bool on_engine(const Session& s) { return std::this_thread::get_id() == s.engine_id; }

// An engine released from one of its own callbacks ends alone, and its last steps
// free libcurl's and OpenSSL's state. Those must not meet OpenSSL's exit handlers,
// so the process waits at exit until every such engine has ended.
struct DetachedEngines {
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t running = 0;
};

DetachedEngines& detached_engines() {
    static auto* engines = new DetachedEngines;  // leaked: it is used at exit
    return *engines;
}

void wait_for_detached_engines() {
    DetachedEngines& engines = detached_engines();
    std::unique_lock lock(engines.mutex);
    engines.ended.wait(lock, [&] { return engines.running == 0; });
}

std::shared_ptr<Request> live_request(HINTERNET id) { return find_as<Request>(id, Kind::request); }

}  // namespace

extern "C" DWORD GetLastError() { return last_error; }
extern "C" void SetLastError(DWORD code) { last_error = code; }

extern "C" HINTERNET WinHttpOpen(LPCWSTR agent, DWORD, LPCWSTR, LPCWSTR, DWORD) {
    // Runs once for the process even when several threads open sessions together. The result is
    // kept, so after a failed initialisation later calls fail as well.
    static const bool initialised = [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return false;
        // Registered after OpenSSL's own handlers, so it runs before them.
        std::atexit(wait_for_detached_engines);
        return true;
    }();
    if (!initialised) {
        fail(ERROR_WINHTTP_INTERNAL_ERROR);
        return nullptr;
    }
    auto s = std::make_shared<Session>();
    s->agent = agent != nullptr ? yat::platform::from_wide(agent) : std::string{};
    s->multi = curl_multi_init();
    if (s->multi == nullptr) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The session is registered before its thread starts, so a failure above leaves no thread
    // behind.
    const HINTERNET id = add_handle(s);
    // The thread owns a reference of its own, so the session outlives run() even after its handle
    // was removed.
    s->thread = std::thread([s]() mutable {
        s->run();
        const bool detached = s->detached;  // set on this thread, before run returned
        // The reference is released before the count is lowered, so a teardown done here has
        // finished by the time the exit handler stops waiting.
        s.reset();                          // the session's teardown, on this thread
        if (detached) {
            DetachedEngines& engines = detached_engines();
            std::lock_guard lock(engines.mutex);
            --engines.running;
            engines.ended.notify_all();
        }
    });
    // Set before the handle is returned. No callback can be installed without that handle, so
    // on_engine does not compare against an unset id.
    s->engine_id = s->thread.get_id();
    return id;
}

// Contacts nothing: a host that cannot be resolved or reached shows up only after a request was
// sent.
extern "C" HINTERNET WinHttpConnect(HINTERNET session, LPCWSTR server, INTERNET_PORT port, DWORD) {
    auto s = find_as<Session>(session, Kind::session);
    if (!s) {
        fail(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (server == nullptr || *server == 0) {
        fail(ERROR_WINHTTP_INVALID_URL);
        return nullptr;
    }
    auto c = std::make_shared<Connection>();
    c->session = s;
    c->host = yat::platform::from_wide(server);
    c->port = port;
    return add_handle(c);
}

extern "C" HINTERNET WinHttpOpenRequest(HINTERNET connection, LPCWSTR verb, LPCWSTR object, LPCWSTR, LPCWSTR,
                                        LPCWSTR*, DWORD flags) {
    auto c = find_as<Connection>(connection, Kind::connection);
    if (!c) {
        fail(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto r = std::make_shared<Request>();
    r->session = c->session;
    // An empty or missing verb keeps the default, GET.
    if (verb != nullptr && *verb != 0) r->method = yat::platform::from_wide(verb);
    std::string path = object != nullptr ? yat::platform::from_wide(object) : std::string{};
    if (path.empty() || path.front() != '/') path.insert(0, "/");
    for (const char ch : r->method + path) {
        // Control characters and spaces would let the caller write its own request line.
        if (static_cast<unsigned char>(ch) <= 0x20 || ch == 0x7F) {
            fail(ERROR_WINHTTP_INVALID_URL);
            return nullptr;
        }
    }
    const bool secure = (flags & WINHTTP_FLAG_SECURE) != 0;
    std::string host = c->host;
    // Only an IPv6 address contains a colon here, and it needs brackets to keep it apart from the
    // port: "::1" becomes "[::1]".
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    r->url = (secure ? "https://" : "http://") + host + ":" + std::to_string(c->port) + path;
    r->path = path;
    // The port is left out of the Host value when it is the scheme's default: a secure request to
    // port 443 sends just the host, one to port 8443 sends "host:8443".
    r->host_header = c->port == (secure ? 443 : 80) ? host : host + ":" + std::to_string(c->port);
    return add_handle(r);
}

extern "C" BOOL WinHttpSetTimeouts(HINTERNET handle, int resolve_ms, int connect_ms, int send_ms, int receive_ms) {
    auto r = live_request(handle);
    if (!r) return fail(ERROR_INVALID_HANDLE);
    if (resolve_ms < -1 || connect_ms < -1 || send_ms < -1 || receive_ms < -1) return fail(ERROR_INVALID_PARAMETER);
    // The largest int stands in for no limit; in milliseconds it is almost 25 days.
    auto value = [](int ms) { return ms <= 0 ? std::numeric_limits<int>::max() : ms; };  // 0 and -1: no limit
    // libcurl's connect time-out includes name resolution, so the two limits share one value and
    // the stricter applies: 5000 and 60000 give 5000, while 0 and 60000 give 60000.
    r->connect_ms = std::min(value(resolve_ms), value(connect_ms));
    r->send_ms = value(send_ms);
    r->receive_ms = value(receive_ms);
    return 1;
}

extern "C" BOOL WinHttpSetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length) {
    auto h = find_handle(handle);
    if (!h) return fail(ERROR_INVALID_HANDLE);
    // Copied with memcpy because the caller's buffer need not be aligned; nullopt stands for a
    // missing or too short buffer.
    auto dword = [&]() -> std::optional<DWORD> {
        if (buffer == nullptr || length < sizeof(DWORD)) return std::nullopt;
        DWORD v = 0;
        std::memcpy(&v, buffer, sizeof v);
        return v;
    };
    switch (option) {
        case WINHTTP_OPTION_CONTEXT_VALUE: {
            if (buffer == nullptr || length < sizeof(DWORD_PTR)) return fail(ERROR_INSUFFICIENT_BUFFER);
            DWORD_PTR v = 0;
            std::memcpy(&v, buffer, sizeof v);
            h->context = v;
            return 1;
        }
        case WINHTTP_OPTION_ENABLE_HTTP_PROTOCOL: {
            if (h->kind != Kind::session) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
            const auto v = dword();
            if (!v) return fail(ERROR_INSUFFICIENT_BUFFER);
            std::static_pointer_cast<Session>(h)->http2 = (*v & WINHTTP_PROTOCOL_FLAG_HTTP2) != 0;
            return 1;
        }
        case WINHTTP_OPTION_MAX_CONNS_PER_SERVER:
        case WINHTTP_OPTION_MAX_CONNS_PER_1_0_SERVER: {
            if (h->kind != Kind::session) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
            const auto v = dword();
            if (!v || *v == 0) return fail(ERROR_INVALID_PARAMETER);
            auto s = std::static_pointer_cast<Session>(h);
            // Capped at 1048576, so the value fits a long on each platform.
            const long limit = static_cast<long>(std::min<DWORD>(*v, 1u << 20));
            // Posted because the multi may be in use on the engine thread; the new limit applies
            // from the round that runs the command.
            s->post([s, limit] { curl_multi_setopt(s->multi, CURLMOPT_MAX_HOST_CONNECTIONS, limit); });
            return 1;
        }
        case WINHTTP_OPTION_UPGRADE_TO_WEB_SOCKET: {
            if (h->kind != Kind::request) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
            auto r = std::static_pointer_cast<Request>(h);
            // The engine picks between a plain transfer and an upgrade when it handles the send,
            // so the choice cannot change afterwards.
            if (r->sent) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
            r->websocket = true;
            return 1;
        }
        case WINHTTP_OPTION_REDIRECT_POLICY:
        case WINHTTP_OPTION_DISABLE_FEATURE:
            // This layer never follows redirects nor keeps cookies.
            return h->kind == Kind::request ? 1 : fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
        case WINHTTP_OPTION_CLIENT_CERT_CONTEXT: {
            if (h->kind != Kind::request) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
            auto r = std::static_pointer_cast<Request>(h);
            if (r->sent) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
            if (buffer == nullptr) {  // no certificate
                r->client_certificate.reset();
                return 1;
            }
            if (length < sizeof(CERT_CONTEXT)) return fail(ERROR_INVALID_PARAMETER);
            // Converted during this call, and the request keeps the result, which set_trust later
            // hands to libcurl without copying.
            auto pem = yat::platform::certificate_pem(static_cast<PCCERT_CONTEXT>(buffer));
            if (!pem) return fail(ERROR_INVALID_PARAMETER);
            r->client_certificate = std::move(pem);
            return 1;
        }
        default: return fail(ERROR_WINHTTP_INVALID_OPTION);
    }
}

extern "C" BOOL WinHttpQueryOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD* length) {
    auto h = find_handle(handle);
    if (!h) return fail(ERROR_INVALID_HANDLE);
    if (length == nullptr) return fail(ERROR_INVALID_PARAMETER);
    // A null or short buffer gets the needed size in *length and an error, so a caller can ask
    // first and call again; on success *length is the size written.
    auto answer = [&](auto value) -> BOOL {
        if (buffer == nullptr || *length < sizeof value) {
            *length = sizeof value;
            return fail(ERROR_INSUFFICIENT_BUFFER);
        }
        std::memcpy(buffer, &value, sizeof value);
        *length = sizeof value;
        return 1;
    };
    switch (option) {
        case WINHTTP_OPTION_CONTEXT_VALUE: return answer(h->context.load());
        case WINHTTP_OPTION_HTTP_PROTOCOL_USED: {
            if (h->kind != Kind::request) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
            auto r = std::static_pointer_cast<Request>(h);
            std::lock_guard lock(r->mutex);
            // The protocol is known only once the headers were announced. Versions other than 2
            // and 3 answer with 0.
            if (!r->head_ready) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
            DWORD flags = 0;
            if (r->http_version == CURL_HTTP_VERSION_2_0) flags = WINHTTP_PROTOCOL_FLAG_HTTP2;
            if (r->http_version == CURL_HTTP_VERSION_3) flags = WINHTTP_PROTOCOL_FLAG_HTTP3;
            return answer(flags);
        }
        default: return fail(ERROR_WINHTTP_INVALID_OPTION);
    }
}

extern "C" BOOL WinHttpAddRequestHeaders(HINTERNET request, LPCWSTR headers, DWORD length, DWORD) {
    auto r = live_request(request);
    if (!r) return fail(ERROR_INVALID_HANDLE);
    if (r->sent) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    if (headers == nullptr) return fail(ERROR_INVALID_PARAMETER);
    // A length of -1 means that the text ends at its terminator; otherwise the length counts
    // characters, not bytes.
    std::u16string_view wide = length == static_cast<DWORD>(-1) ? std::u16string_view(headers)
                                                                 : std::u16string_view(headers, length);
    const std::string text = yat::platform::from_wide(wide);
    // Lines are gathered here first, so one malformed line refuses the whole call and leaves the
    // request's headers unchanged.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 2;
        // Skips the empty piece left by a CR LF at the end of the text or by two in a row.
        if (line.empty()) continue;
        // A bare CR or LF inside a line would start a header of its own.
        if (line.find_first_of("\r\n") != std::string::npos || line.find(':') == std::string::npos ||
            line.front() == ':')
            return fail(ERROR_INVALID_PARAMETER);
        lines.push_back(std::move(line));
    }
    r->added_headers.insert(r->added_headers.end(), lines.begin(), lines.end());
    return 1;
}

extern "C" BOOL WinHttpSendRequest(HINTERNET request, LPCWSTR, DWORD, LPVOID, DWORD, DWORD total_length,
                                   DWORD_PTR context) {
    auto r = live_request(request);
    if (!r) return fail(ERROR_INVALID_HANDLE);
    if (r->sent) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    // Set before the work is queued, so a second send is refused even though the first may not
    // have started.
    r->sent = true;
    // Zero leaves a context set earlier through WinHttpSetOption in place.
    if (context != 0) r->context = context;
    if (r->websocket) {
        std::lock_guard lock(r->mutex);
        r->ws_key = yat::platform::websocket::random_handshake_key();
    }
    Session& s = *r->session;
    // From here on success means only "queued": a failure to start the transfer is reported
    // through the callback as a failed send.
    s.post([r, total_length] {
        Session& engine = *r->session;
        if (r->closed) return;
        if (r->websocket) {
            r->ws = std::make_unique<WebSocketLink>();
            if (!start_upgrade(engine, r)) {
                r->done = true;
                r->error = ERROR_WINHTTP_INTERNAL_ERROR;
                report_error(engine, r, API_SEND_REQUEST);
            }
            return;
        }
        if (!start_transfer(engine, r, total_length)) {
            r->done = true;
            r->error = ERROR_WINHTTP_INTERNAL_ERROR;
            report_error(engine, r, API_SEND_REQUEST);
        }
    });
    return 1;
}

extern "C" BOOL WinHttpWriteData(HINTERNET request, LPCVOID buffer, DWORD length, DWORD* written) {
    auto r = live_request(request);
    if (!r) return fail(ERROR_INVALID_HANDLE);
    if (buffer == nullptr && length > 0) return fail(ERROR_INVALID_PARAMETER);
    // The count is not known yet; it comes with WRITE_COMPLETE.
    if (written != nullptr) *written = 0;
    // The caller keeps the buffer until WRITE_COMPLETE; it is read on the engine thread.
    r->session->post([r, bytes = static_cast<const std::uint8_t*>(buffer), length] {
        Session& s = *r->session;
        if (r->closed) return;
        if (r->done && r->error == 0 && r->uploading && r->head_complete) {
            s.notify(r, WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE, length);  // answered already: nothing to send
            return;
        }
        if (r->done || !r->uploading) {
            // Keeps the code of an earlier failure, and uses the wrong-state code only when there
            // was none, as for a request that sends no body.
            if (r->error == 0) r->error = ERROR_WINHTTP_INCORRECT_HANDLE_STATE;
            stop_transfer(s, *r);
            // Each write made after the end gets its own error notification, so the report is
            // allowed again.
            r->error_reported = false;
            report_error(s, r, API_WRITE_DATA);
            return;
        }
        if (r->chunked) {
            std::string payload;
            if (!r->chunks.feed(bytes, length, payload)) {
                // Recorded before failing, so that pending_operation finds a write waiting and
                // names it as the operation that failed.
                r->writes.push_back({length, r->payload_queued});
                fail_transfer(s, r, ERROR_INVALID_PARAMETER);
                return;
            }
            r->payload += payload;
            r->payload_queued += payload.size();
        } else {
            r->payload.append(reinterpret_cast<const char*>(bytes), length);
            r->payload_queued += length;
        }
        r->writes.push_back({length, r->payload_queued});
        complete_writes(s, r);  // a write of framing alone
        // The flag is cleared before the call because libcurl may ask on_upload for data from
        // within it. A download that is paused at this moment is named again, so that it stays
        // paused.
        if (r->read_paused && r->in_multi) {
            r->read_paused = false;
            curl_easy_pause(r->easy, r->write_paused ? CURLPAUSE_RECV : CURLPAUSE_CONT);
        }
    });
    return 1;
}

extern "C" BOOL WinHttpReceiveResponse(HINTERNET request, LPVOID) {
    auto r = live_request(request);
    if (!r) return fail(ERROR_INVALID_HANDLE);
    r->session->post([r] {
        Session& s = *r->session;
        // A second call is ignored without a notification of its own.
        if (r->closed || r->receive_called) return;
        r->receive_called = true;
        // The transfer may have failed before anyone waited for the answer; this is where the
        // caller hears of it.
        if (r->done && r->error != 0) {
            report_error(s, r, API_RECEIVE_RESPONSE);
            return;
        }
        offer_head(s, r);
    });
    return 1;
}

extern "C" BOOL WinHttpQueryHeaders(HINTERNET request, DWORD info_level, LPCWSTR, LPVOID buffer, DWORD* length,
                                    DWORD*) {
    auto r = live_request(request);
    if (!r) return fail(ERROR_INVALID_HANDLE);
    if (length == nullptr) return fail(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(r->mutex);
    if (!r->head_ready) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    // The level must match exactly: the status code is available only as a number.
    if (info_level == (WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER)) {
        if (buffer == nullptr || *length < sizeof(DWORD)) {
            *length = sizeof(DWORD);
            return fail(ERROR_INSUFFICIENT_BUFFER);
        }
        std::memcpy(buffer, &r->status, sizeof(DWORD));
        *length = sizeof(DWORD);
        return 1;
    }
    if (info_level == WINHTTP_QUERY_RAW_HEADERS_CRLF) {
        const std::u16string wide = yat::platform::to_wide(r->head_text);
        // Counted in bytes with the terminator. A head of 20 characters needs 42 bytes, and after
        // success *length holds 40, without the terminator.
        const DWORD needed = static_cast<DWORD>((wide.size() + 1) * sizeof(char16_t));
        if (buffer == nullptr || *length < needed) {
            *length = needed;
            return fail(ERROR_INSUFFICIENT_BUFFER);
        }
        std::memcpy(buffer, wide.c_str(), needed);
        *length = needed - sizeof(char16_t);
        return 1;
    }
    return fail(ERROR_WINHTTP_HEADER_NOT_FOUND);
}

extern "C" BOOL WinHttpReadData(HINTERNET request, LPVOID buffer, DWORD length, DWORD* read) {
    auto r = live_request(request);
    if (!r) return fail(ERROR_INVALID_HANDLE);
    if (buffer == nullptr && length > 0) return fail(ERROR_INVALID_PARAMETER);
    // As with writes, the real count arrives in the completion, whose information pointer is the
    // buffer given here.
    if (read != nullptr) *read = 0;
    r->session->post([r, buffer, length] {
        if (r->closed) return;
        // One read at a time: another one posted while the first waits is dropped without a
        // notification.
        if (r->pending_read) return;
        r->pending_read = PendingBuffer{buffer, length};
        serve_read(*r->session, r);
    });
    return 1;
}

extern "C" BOOL WinHttpCloseHandle(HINTERNET handle) {
    // The id leaves the registry first, so other calls with it fail from now on, while the object
    // lives until the engine is done with it.
    auto h = remove_handle(handle);
    if (!h) return fail(ERROR_INVALID_HANDLE);
    if (h->kind == Kind::session) {
        auto s = std::static_pointer_cast<Session>(h);
        {
            std::lock_guard lock(s->queue_mutex);
            s->stopping = true;
        }
        curl_multi_wakeup(s->multi);
        if (on_engine(*s)) {
            // Released from its own callback: it ends once the callback returns.
            {
                std::lock_guard lock(detached_engines().mutex);
                // Counted before the thread is detached, so the exit handler cannot miss an engine
                // that is still running.
                ++detached_engines().running;
            }
            s->detached = true;
            s->thread.detach();
        } else
            s->thread.join();
        return 1;
    }
    auto s = h->session;
    // The teardown runs on the engine thread, behind commands posted earlier, so it does not pull
    // a transfer away while libcurl works on it.
    s->post([h, s] {
        if (h->kind == Kind::socket) {
            const auto& r = std::static_pointer_cast<Socket>(h)->request;
            // The socket's pending operations are dropped without completions; HANDLE_CLOSING is
            // what tells the caller that its buffers are no longer used.
            ws_shut(*r);
            r->ws->receive.reset();
            r->ws->writes.clear();
        }
        if (h->kind == Kind::request) {
            auto r = std::static_pointer_cast<Request>(h);
            r->closed = true;
            // An upgraded request's connection is its socket's now.
            if (r->ws && !r->ws->upgraded) ws_shut(*r);
            stop_transfer(*s, *r);
            r->pending_read.reset();
            r->writes.clear();
        }
        // Queued after the pending operations were cleared, so it follows the handle's earlier
        // events, and the caller can release what its context points to.
        s->notify(h, WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING);
    });
    return 1;
}

extern "C" WINHTTP_STATUS_CALLBACK WinHttpSetStatusCallback(HINTERNET handle, WINHTTP_STATUS_CALLBACK callback,
                                                            DWORD, DWORD_PTR) {
    auto s = find_as<Session>(handle, Kind::session);
    if (!s) {
        fail(ERROR_INVALID_HANDLE);
        return WINHTTP_INVALID_STATUS_CALLBACK;
    }
    // Swaps in one step and returns the previous callback. The callback belongs to the session and
    // serves the requests and sockets under it as well.
    return s->callback.exchange(callback);
}

// ---- WebSocket calls ------------------------------------------------------------------------

namespace {

std::shared_ptr<Socket> live_socket(HINTERNET id) { return find_as<Socket>(id, Kind::socket); }

// Walks the header lines of a head, giving each trimmed name and value to `visit`
// until it answers true; true when one did.
template <class Visit>
bool any_header(std::string_view head, Visit&& visit) {
    // Lines without a colon, such as an ordinary status line, are passed over, and a last line
    // without CR LF is still read.
    std::size_t at = 0;
    while (at < head.size()) {
        auto end = head.find("\r\n", at);
        if (end == std::string_view::npos) end = head.size();
        const std::string_view line = head.substr(at, end - at);
        at = end + 2;
        const auto colon = line.find(':');
        if (colon != std::string_view::npos && visit(trim(line.substr(0, colon)), trim(line.substr(colon + 1))))
            return true;
    }
    return false;
}

// Whether a header named `name` (lower case) lists `token` among its comma-separated values.
bool head_has_token(std::string_view head, std::string_view name, std::string_view token) {
    // A header may be repeated, so a line without the token does not end the search. "Connection:
    // keep-alive, Upgrade" matches the token "upgrade", since case and surrounding blanks are
    // ignored.
    return any_header(head, [&](std::string_view key, std::string_view values) {
        if (lower_ascii(key) != name) return false;
        while (!values.empty()) {
            const auto comma = values.find(',');
            if (lower_ascii(trim(values.substr(0, comma))) == token) return true;
            if (comma == std::string_view::npos) break;
            values.remove_prefix(comma + 1);
        }
        return false;
    });
}

// Gives the first header of that name; nullopt means that none was present, which differs from an
// empty value.
std::optional<std::string> head_value(std::string_view head, std::string_view name) {
    std::optional<std::string> found;
    any_header(head, [&](std::string_view key, std::string_view value) {
        if (lower_ascii(key) != name) return false;
        found.emplace(value);
        return true;
    });
    return found;
}

bool close_status_allowed(USHORT status) {
    // Leaves 1000 to 1003, 1007 to 1014 and 3000 to 4999. The codes 1004 to 1006 and 1015 are
    // reserved by the WebSocket protocol and may not be sent in a close frame.
    if (status < 1000 || status >= 5000) return false;
    if (status >= 1004 && status <= 1006) return false;
    return status < 1015 || status >= 3000;
}

}  // namespace

extern "C" HINTERNET WinHttpWebSocketCompleteUpgrade(HINTERNET request, DWORD_PTR context) {
    auto r = live_request(request);
    if (!r) {
        fail(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    {
        std::lock_guard lock(r->mutex);
        if (!r->websocket || !r->head_ready || r->upgrade_claimed) {
            fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
            return nullptr;
        }
        const auto accept = head_value(r->head_text, "sec-websocket-accept");
        // The answer must have status 101, both upgrade headers and the accept value computed from
        // the key sent; the last shows that the server really read this handshake.
        const bool accepted = r->status == 101 && head_has_token(r->head_text, "upgrade", "websocket") &&
                              head_has_token(r->head_text, "connection", "upgrade") &&
                              accept == yat::platform::websocket::expected_accept(r->ws_key);
        if (!accepted) {
            fail(ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
            return nullptr;
        }
        // Claimed only after the answer was accepted, and under the same lock as the test, so two
        // threads cannot both get a socket.
        r->upgrade_claimed = true;
    }
    auto socket = std::make_shared<Socket>();
    socket->session = r->session;
    socket->request = r;
    socket->context = context;
    const HINTERNET id = add_handle(socket);
    // Once this has run, the engine starts to parse frames, including those that arrived with the
    // server's answer.
    r->session->post([r, weak = std::weak_ptr<Handle>(socket)] {
        r->ws->socket = weak;
        r->ws->upgraded = true;
    });
    return id;
}

extern "C" DWORD WinHttpWebSocketSend(HINTERNET socket, WINHTTP_WEB_SOCKET_BUFFER_TYPE type, PVOID buffer,
                                      DWORD length) {
    auto sock = live_socket(socket);
    if (!sock) return ERROR_INVALID_HANDLE;
    // The fragment type of text is the highest value accepted, so a close cannot be sent this way;
    // it has a call of its own.
    if (type > WINHTTP_WEB_SOCKET_UTF8_FRAGMENT_BUFFER_TYPE || (buffer == nullptr && length > 0))
        return ERROR_INVALID_PARAMETER;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    // Copied at once, so the caller's buffer is free again when the call returns, unlike with
    // WinHttpWriteData.
    std::vector<std::uint8_t> payload(bytes, bytes + length);
    sock->session->post([sock, type, length, payload = std::move(payload)] {
        Session& s = *sock->session;
        Request& r = *sock->request;
        WebSocketLink& w = *r.ws;
        // Nothing may follow a close frame, so a send after it is answered with an error that
        // names the original failure if there was one.
        if (w.shut || w.close_sent) {
            report_socket_error(s, r, WINHTTP_WEB_SOCKET_SEND_OPERATION,
                                w.failure != 0 ? w.failure : ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
            return;
        }
        using yat::platform::websocket::Opcode;
        const bool text = type == WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE ||
                          type == WINHTTP_WEB_SOCKET_UTF8_FRAGMENT_BUFFER_TYPE;
        const bool fin = type == WINHTTP_WEB_SOCKET_BINARY_MESSAGE_BUFFER_TYPE ||
                         type == WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE;
        // Only a message's first frame carries its type. Two text fragments and a closing text
        // message go out as text, continuation and continuation with the final bit.
        const Opcode opcode = w.sending_fragments ? Opcode::continuation : text ? Opcode::text : Opcode::binary;
        w.sending_fragments = !fin;
        w.out += yat::platform::websocket::client_frame(opcode, fin, payload);
        // The position at which this frame ends in the outgoing stream: with 200 bytes handed over
        // and 80 waiting, this frame included, it completes at 280. The length reported back is
        // the caller's, without the frame header.
        w.writes.push_back({w.out_done + (w.out.size() - w.out_pos), length, type});
    });
    return 0;
}

extern "C" DWORD WinHttpWebSocketReceive(HINTERNET socket, PVOID buffer, DWORD length, DWORD* read,
                                         WINHTTP_WEB_SOCKET_BUFFER_TYPE* type) {
    auto sock = live_socket(socket);
    if (!sock) return ERROR_INVALID_HANDLE;
    // The two result pointers must be null because results come through the callback. A length of
    // zero is refused, since read_frames could not move on with it.
    if (read != nullptr || type != nullptr || buffer == nullptr || length == 0) return ERROR_INVALID_PARAMETER;
    sock->session->post([sock, buffer, length] {
        Session& s = *sock->session;
        Request& r = *sock->request;
        WebSocketLink& w = *r.ws;
        if (w.shut || w.close_delivered) {
            report_socket_error(s, r, WINHTTP_WEB_SOCKET_RECEIVE_OPERATION,
                                w.failure != 0 ? w.failure : ERROR_WINHTTP_CONNECTION_ERROR);
            return;
        }
        if (w.receive) return;  // one at a time
        // The socket is pumped later in the same engine round, so a message already buffered
        // completes this receive without new input.
        w.receive = PendingBuffer{buffer, length};
    });
    return 0;
}

extern "C" DWORD WinHttpWebSocketClose(HINTERNET socket, USHORT status, PVOID reason, DWORD reason_length) {
    auto sock = live_socket(socket);
    if (!sock) return ERROR_INVALID_HANDLE;
    // A control frame holds at most 125 payload bytes and the status takes two of them, which
    // leaves 123 for the reason.
    if (!close_status_allowed(status) || reason_length > 123 || (reason == nullptr && reason_length > 0))
        return ERROR_INVALID_PARAMETER;
    // The status goes first, high byte before low: 1000 becomes 0x03, 0xE8.
    std::vector<std::uint8_t> payload{static_cast<std::uint8_t>(status >> 8), static_cast<std::uint8_t>(status & 0xFF)};
    const auto* bytes = static_cast<const std::uint8_t*>(reason);
    payload.insert(payload.end(), bytes, bytes + reason_length);
    sock->session->post([sock, payload = std::move(payload)] {
        Session& s = *sock->session;
        Request& r = *sock->request;
        WebSocketLink& w = *r.ws;
        // A second close, or one on a connection already gone, does nothing and sends no
        // notification.
        if (w.shut || w.close_sent) return;
        w.out += yat::platform::websocket::client_frame(yat::platform::websocket::Opcode::close, true, payload);
        w.close_sent = true;
        // A receive still waiting is cancelled here, because data arriving from now on is thrown
        // away.
        if (w.receive) {
            w.receive.reset();
            report_socket_error(s, r, WINHTTP_WEB_SOCKET_RECEIVE_OPERATION, ERROR_WINHTTP_OPERATION_CANCELLED);
        }
        // The peer's close, the end of the connection or this deadline completes the close.
        if (!w.close_frame_seen) w.deadline = Clock::now() + std::chrono::milliseconds(std::max(r.receive_ms, 1));
    });
    return 0;
}

extern "C" DWORD WinHttpWebSocketQueryCloseStatus(HINTERNET socket, USHORT* status, PVOID reason,
                                                  DWORD reason_length, DWORD* consumed) {
    auto sock = live_socket(socket);
    if (!sock) return ERROR_INVALID_HANDLE;
    if (status == nullptr || consumed == nullptr) return ERROR_INVALID_PARAMETER;
    Request& r = *sock->request;
    std::lock_guard lock(r.mutex);
    // Available only after a close frame from the peer was read; a connection that merely broke
    // off has no status to give.
    if (!r.close_received) return ERROR_INVALID_OPERATION;
    *status = r.close_status;
    *consumed = static_cast<DWORD>(r.close_reason.size());
    // The status and the needed size were stored already, so a caller with too small a buffer can
    // allocate and ask again.
    if (r.close_reason.size() > reason_length || (reason == nullptr && !r.close_reason.empty()))
        return ERROR_INSUFFICIENT_BUFFER;
    if (!r.close_reason.empty()) std::memcpy(reason, r.close_reason.data(), r.close_reason.size());
    return 0;
}
