// `Transport::open_websocket` of the system transport: the upgrade request, then
// whole messages both ways over the system's WebSocket handle.
//
// One mutex guards a connection's state; it is never held while the sink, a
// completion or a system call runs. Taking the sink away is what finishes the
// connection: the step that takes it delivers the one `Closed` or `Error`.
#include <algorithm>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "windows/winhttp_internal.hpp"
#include "windows/winhttp_transport.hpp"
#include "yat/base/utf8.hpp"

namespace yat::http {
namespace {

// Size of one receive, not of a message: longer messages arrive in several pieces and are joined
// in `assembly`.
constexpr std::size_t receive_buffer_size = 65536;
// A peer could send fragments without end; a message larger than this fails the connection.
constexpr std::size_t message_size_limit = 16777216;
// A close frame's payload is limited to 125 bytes, and the status code takes two of them.
constexpr std::size_t close_reason_limit = 123;

HttpError socket_closed_error() { return http_error::Io{"the WebSocket is closed"}; }

// The longest prefix of at most 123 bytes that ends between two characters.
std::string_view cut_close_reason(std::string_view reason) {
    if (reason.size() <= close_reason_limit) return reason;
    // Steps back while the first byte to be cut is a UTF-8 continuation byte. With a two-byte
    // character at positions 122 and 123, position 123 is a continuation, so the cut moves to 122
    // and drops the character whole.
    std::size_t end = close_reason_limit;
    while (end > 0 && (static_cast<unsigned char>(reason[end]) & 0xC0) == 0x80) --end;
    return reason.substr(0, end);
}

class WinHttpWebSocket;

// Bound to one system handle as its context value. Its shared pointer keeps the connection alive
// until that handle's closing notification deletes the context.
struct WebSocketContext : HandleContext {
    std::shared_ptr<WinHttpWebSocket> socket;
};

// Moves through upgrading, open and finished. While upgrading, only the request handle exists and
// sends are queued; once open, one write and one receive at most are in progress; `take` finishes
// it. Steps arrive from the caller's threads and from the status callback, so each one checks the
// state again under the mutex.
class WinHttpWebSocket final : public WebSocket, public std::enable_shared_from_this<WinHttpWebSocket> {
public:
    std::shared_ptr<WinHttpSession> session;
    std::shared_ptr<WinHttpClientIdentity> identity;  // kept as long as the connection
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;
    std::vector<std::string> offered_protocols;
    // The system writes here while a receive is outstanding, so the buffer keeps its size and must
    // not be reallocated.
    std::vector<std::uint8_t> receive_buffer = std::vector<std::uint8_t>(receive_buffer_size);

    std::mutex mutex;
    // Pieces of the message now arriving; emptied when it is complete or a close arrives.
    std::vector<std::uint8_t> assembly;
    struct Queued {
        std::vector<std::uint8_t> payload;
        WINHTTP_WEB_SOCKET_BUFFER_TYPE type;
        SendCompletion completion;
    };
    std::deque<Queued> queue;
    std::vector<std::uint8_t> writing;  // read by the system until its write completes
    // Null means finished: sends are refused and no new write or receive starts.
    std::shared_ptr<WebSocketEventSink> sink;
    // Stays set after the handle is closed; `socket_closed` tells whether it may still be used.
    HINTERNET socket = nullptr;
    // The completion of the write in progress. Being set is also what stops `pump` from starting a
    // second one.
    std::optional<SendCompletion> in_write;
    // How many more whole messages the caller is ready to take; no receive starts at 0.
    std::uint32_t credits = 0;
    bool open = false;
    bool request_closed = false;
    bool socket_closed = false;
    bool close_sent = false;
    bool receiving = false;

    const WinHttpApi& api() const { return *session->api; }
    const WinHttpWebSocketGroup& ws() const { return session->api->websockets; }

    // ---- WebSocket ----
    void send(WebSocketMessage message, SendCompletion completion) override {
        if (auto* close_message = std::get_if<websocket_message::Close>(&message)) {
            // A close message takes the same path as `close`, and its completion succeeds at once
            // without waiting for the closing handshake.
            close(close_message->status, std::move(close_message->reason));
            completion({});
            return;
        }
        Queued entry;
        if (auto* text = std::get_if<websocket_message::Text>(&message)) {
            entry.payload.assign(text->text.begin(), text->text.end());
            entry.type = WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE;
        } else {
            entry.payload = std::move(std::get<websocket_message::Binary>(message).bytes);
            entry.type = WINHTTP_WEB_SOCKET_BINARY_MESSAGE_BUFFER_TYPE;
        }
        entry.completion = std::move(completion);
        {
            std::unique_lock lock(mutex);
            if (!sink) {
                // The completion is the caller's code and may call back into this object, so the
                // mutex is released first.
                lock.unlock();
                entry.completion(std::unexpected(socket_closed_error()));
                return;
            }
            // Accepted during the upgrade too: `pump` returns at once until the connection is
            // open, and the end of the upgrade pumps again.
            queue.push_back(std::move(entry));
        }
        pump();
    }

    // WinHTTP has no call for sending a ping, so this fails straight away.
    void ping(SendCompletion completion) override { completion(std::unexpected(HttpError(http_error::Unsupported{}))); }

    void close(std::uint16_t status, std::string reason) override {
        HINTERNET handle = nullptr;
        {
            std::lock_guard lock(mutex);
            // A second close, or one after the end, does nothing.
            if (!sink || close_sent) return;
            if (open) {
                // Set under the mutex before the system call, so no further write or receive
                // starts and a cancelled receive is recognised as expected.
                close_sent = true;
                handle = socket;
            }
        }
        if (handle == nullptr) {  // still upgrading: abandon it
            // The sink is taken before the handle is closed. In the other order, the closing
            // notification could find the sink still there and report a failed handshake instead
            // of the caller's own close.
            closing(status, std::move(reason), false);
            close_request_handle();
            return;
        }
        // The view points into `reason`, which lives until this function ends.
        const std::string_view cut = cut_close_reason(reason);
        const DWORD code = ws().close(handle, status, cut.empty() ? nullptr : const_cast<char*>(cut.data()),
                                      static_cast<DWORD>(cut.size()));
        if (code != 0) fail(map_winhttp_error(code));
    }

    void grant_receive_credits(std::uint32_t count) override {
        {
            std::lock_guard lock(mutex);
            // Added in 64 bits and capped, so 4294967290 plus 10 stays at 4294967295 instead of
            // wrapping to 4.
            const std::uint64_t sum = std::uint64_t{credits} + count;
            credits = static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, std::numeric_limits<std::uint32_t>::max()));
        }
        start_receive();
    }

    // ---- Steps ----
    struct Taken {
        std::shared_ptr<WebSocketEventSink> sink;
        std::vector<SendCompletion> completions;
    };
    // Empties the queue, the write in progress and the sink in one locked step. Of several threads
    // ending the connection at once, one gets the sink and the rest get null, and each completion
    // is handed out once.
    Taken take() {
        Taken taken;
        std::deque<Queued> dropped;
        {
            std::lock_guard lock(mutex);
            dropped.swap(queue);
            for (Queued& entry : dropped) taken.completions.push_back(std::move(entry.completion));
            // `writing` is left alone because the system may still be reading it. With the sink
            // gone, `pump` will not replace it.
            if (in_write) taken.completions.push_back(std::move(*in_write));
            in_write.reset();
            taken.sink = std::move(sink);
        }
        return taken;
    }

    static void fail_completions(Taken& taken) {
        for (SendCompletion& completion : taken.completions) completion(std::unexpected(socket_closed_error()));
    }

    // May be called again after the end: the sink and completions are then gone, and the two
    // closing steps check their own flags.
    void fail(HttpError error) {
        Taken taken = take();
        if (taken.sink) taken.sink->report(websocket_event::Error{std::move(error)});
        fail_completions(taken);
        close_request_handle();
        close_socket_handle();
    }

    // With `close_socket` false the handle stays open, either because there is none yet or because
    // a close reply still has to go through it.
    void closing(std::uint16_t status, std::string reason, bool close_socket) {
        Taken taken = take();
        if (taken.sink) taken.sink->report(websocket_event::Closed{status, std::move(reason)});
        fail_completions(taken);
        if (close_socket) close_socket_handle();
    }

    void close_request_handle() {
        {
            std::lock_guard lock(mutex);
            if (request_closed) return;
            // The flag is set under the mutex and the handle closed outside it, so two threads
            // cannot both close it, and a closing notification that takes the mutex cannot
            // deadlock.
            request_closed = true;
        }
        api().WinHttpCloseHandle(request);
    }

    void close_socket_handle() {
        HINTERNET handle = nullptr;
        {
            std::lock_guard lock(mutex);
            if (socket_closed || socket == nullptr) return;
            socket_closed = true;
            handle = socket;
        }
        api().WinHttpCloseHandle(handle);
    }

    // Starts the next queued write if none is in progress. It loops only past messages that failed
    // at once; a started write ends the loop, and its completion calls this again.
    void pump() {
        for (;;) {
            HINTERNET handle = nullptr;
            WINHTTP_WEB_SOCKET_BUFFER_TYPE type{};
            void* data = nullptr;
            DWORD length = 0;
            {
                std::unique_lock lock(mutex);
                // A message queued after a close was sent stays in the queue until `take` fails
                // its completion.
                if (!sink || !open || socket_closed || close_sent || in_write || queue.empty()) return;
                Queued entry = std::move(queue.front());
                queue.pop_front();
                // The length parameter is a 32-bit DWORD. An oversized message fails alone, and
                // the loop goes on to the next.
                if (entry.payload.size() > std::numeric_limits<DWORD>::max()) {
                    lock.unlock();
                    entry.completion(std::unexpected(HttpError(http_error::Io{"the message is too large to send"})));
                    continue;
                }
                // Moved into a member because the system reads the bytes after this function has
                // returned.
                writing = std::move(entry.payload);
                in_write = std::move(entry.completion);
                handle = socket;
                type = entry.type;
                data = writing.data();
                length = static_cast<DWORD>(writing.size());
            }
            const DWORD code = ws().send(handle, type, data, length);
            if (code == 0) return;  // WRITE_COMPLETE follows
            std::optional<SendCompletion> completion;
            {
                std::lock_guard lock(mutex);
                completion = std::move(in_write);
                // Moving from an optional leaves it engaged, so without the reset `in_write` would
                // still look busy and no later write would start.
                in_write.reset();
            }
            // Empty if the connection ended meanwhile and `take` has already handed this
            // completion out, so it is not called twice.
            if (completion) (*completion)(std::unexpected(map_winhttp_error(code)));
        }
    }

    // Starts a receive if none is outstanding; a second would write into the same buffer. Called
    // whenever a condition may have changed: credits granted, the upgrade done, a piece or message
    // handled.
    void start_receive() {
        HINTERNET handle = nullptr;
        {
            std::lock_guard lock(mutex);
            if (!sink || !open || socket_closed || close_sent || receiving || credits == 0) return;
            receiving = true;
            handle = socket;
        }
        // The two null results are not needed here: in asynchronous mode the byte count and type
        // arrive with the read notification.
        const DWORD code = ws().receive(handle, receive_buffer.data(), receive_buffer_size, nullptr, nullptr);
        if (code != 0) {
            {
                std::lock_guard lock(mutex);
                receiving = false;
            }
            fail(map_winhttp_error(code));
        }
    }

    // Falls back to 1005, the protocol's code for a close without a status, when the system has
    // none to give.
    std::pair<std::uint16_t, std::string> query_close_status() {
        HINTERNET handle = nullptr;
        {
            std::lock_guard lock(mutex);
            handle = socket;
        }
        USHORT status = 0;
        char reason[close_reason_limit];
        DWORD length = 0;
        if (ws().query_close_status(handle, &status, reason, close_reason_limit, &length) != 0) return {1005, {}};
        // The reason is not null-terminated, so its length comes from `length`, held to the
        // buffer's size. The peer's bytes may not be valid UTF-8, hence the lossy decoding.
        return {status, decode_utf8_lossy(std::string_view(reason, std::min<std::size_t>(length, close_reason_limit)))};
    }

    // ---- The upgrade (kind 1) ----
    void on_headers_available() {
        auto head = read_response_head(api(), request);
        if (!head) {
            fail(std::move(head.error()));
            return;
        }
        // 101 is the one status that switches protocols; an ordinary 200 or a redirect fails the
        // connection.
        if (head->status != 101) {
            fail(http_error::Io{fmt::format("the server answered {} to the upgrade", head->status)});
            return;
        }
        // The server picks one of the protocols offered, or none: a protocol the
        // caller did not offer is one it cannot speak.
        std::optional<std::string> protocol;
        std::size_t protocol_headers = 0;
        for (const auto& [name, value] : head->headers) {
            if (header_name_equals(name, "sec-websocket-protocol")) {
                ++protocol_headers;
                // An empty header counts as no choice, but it is still counted, so a second header
                // fails the upgrade.
                if (!value.empty()) protocol = value;
            }
        }
        if (protocol_headers > 1 ||
            (protocol && std::find(offered_protocols.begin(), offered_protocols.end(), *protocol) ==
                             offered_protocols.end())) {
            fail(http_error::Io{"the server chose a WebSocket subprotocol that was not offered"});
            return;
        }
        // Made before the call because the new handle needs its context from the start. Kind 2
        // sends its notifications to the socket branch of the callback.
        auto* context = new WebSocketContext{{2}, shared_from_this()};
        HINTERNET handle = ws().complete_upgrade(request, reinterpret_cast<DWORD_PTR>(context));
        if (handle == nullptr) {
            delete context;
            fail(last_error(api()));
            return;
        }
        std::shared_ptr<WebSocketEventSink> s;
        {
            std::lock_guard lock(mutex);
            // The handle is published together with `open`, and before the request handle is
            // closed: `on_request_handle_closing` sees a non-null socket and leaves the connection
            // alone.
            socket = handle;
            open = true;
            s = sink;
        }
        close_request_handle();
        if (!s) {  // closed or failed meanwhile
            close_socket_handle();
            return;
        }
        // Opened goes out first; then this step sends what was queued during the upgrade and uses
        // credits granted meanwhile.
        s->report(websocket_event::Opened{std::move(protocol)});
        pump();
        start_receive();
    }

    void on_request_handle_closing() {
        {
            std::lock_guard lock(mutex);
            // The upgrade succeeded and the request handle was simply no longer needed; the
            // socket's own closing will release the connection handle.
            if (socket != nullptr) return;
        }
        Taken taken = take();
        // Reached with a sink only if the handle closed with nothing reported before. After a
        // failure or an abandoned upgrade the sink is already gone.
        if (taken.sink) taken.sink->report(websocket_event::Error{http_error::Io{"the WebSocket handshake ended"}});
        fail_completions(taken);
        api().WinHttpCloseHandle(connection);
    }

    // ---- The socket (kind 2) ----
    void on_read_complete(LPVOID information, DWORD information_length) {
        // The notification must carry a whole status structure; otherwise neither the byte count
        // nor the type can be trusted.
        if (information == nullptr || information_length < sizeof(WINHTTP_WEB_SOCKET_STATUS)) {
            fail(http_error::Io{"the WebSocket receive failed"});
            return;
        }
        WINHTTP_WEB_SOCKET_STATUS status{};
        std::memcpy(&status, information, sizeof status);
        const std::size_t n = std::min<std::size_t>(status.dwBytesTransferred, receive_buffer_size);
        std::optional<WebSocketMessage> message;
        std::shared_ptr<WebSocketEventSink> s;
        {
            std::unique_lock lock(mutex);
            receiving = false;
            // Checked before the bytes are added: 16777000 held plus 300 new makes 16777300, over
            // 16777216, and the connection fails.
            if (assembly.size() + n > message_size_limit) {
                // `fail` locks the same mutex through `take`, and it is not recursive, so it has
                // to be released here.
                lock.unlock();
                fail(http_error::Io{"the WebSocket message is too large"});
                return;
            }
            assembly.insert(assembly.end(), receive_buffer.begin(), receive_buffer.begin() + static_cast<std::ptrdiff_t>(n));
            switch (status.eBufferType) {
                case WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE: {
                    // Decoded only once the message is whole, since a character may be split
                    // between two pieces.
                    std::vector<std::uint8_t> bytes = std::move(assembly);
                    assembly.clear();
                    message = websocket_message::Text{
                        decode_utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))};
                    break;
                }
                case WINHTTP_WEB_SOCKET_BINARY_MESSAGE_BUFFER_TYPE:
                    message = websocket_message::Binary{std::move(assembly)};
                    // A moved-from vector has no guaranteed content; clearing it gives the next
                    // message an empty start.
                    assembly.clear();
                    break;
                case WINHTTP_WEB_SOCKET_CLOSE_BUFFER_TYPE: assembly.clear(); break;
                // A fragment type: the bytes stay in `assembly` and the next piece is requested.
                // No credit is used, as credits count whole messages.
                default:
                    lock.unlock();
                    start_receive();
                    return;
            }
            if (message) {
                if (credits > 0) --credits;
                s = sink;
            }
        }
        // Only a close frame gets here without a message, since fragments have already returned.
        if (!message) {
            on_close_received();
            return;
        }
        if (s) s->report(websocket_event::Message{std::move(*message)});
        // Starts again only if credits remain. With one credit granted, one message is delivered
        // and receiving pauses until the next grant.
        start_receive();
    }

    // The peer closed first. Its status and reason go to the sink, then the close is answered; the
    // handle must stay open between the two, hence the false.
    void on_close_received() {
        auto [status, reason] = query_close_status();
        closing(status, std::move(reason), false);
        // 1005, 1006 and 1015 are reserved for local use and must not appear in a close frame, so
        // they are answered with 1000. Other codes are echoed, 1001 with 1001.
        const std::uint16_t reply = status == 1005 || status == 1006 || status == 1015 ? 1000 : status;
        HINTERNET handle = nullptr;
        {
            std::lock_guard lock(mutex);
            handle = socket;
        }
        // If the reply starts, its completion notification closes the handle; if not, no such
        // notification will come, so it is closed here.
        if (ws().close(handle, reply, nullptr, 0) != 0) close_socket_handle();
    }

    void on_write_complete() {
        std::optional<SendCompletion> completion;
        {
            std::lock_guard lock(mutex);
            // Taken under the mutex, so a simultaneous `take` cannot hand out the same completion.
            completion = std::move(in_write);
            in_write.reset();
        }
        if (completion) (*completion)({});
        pump();
    }

    void on_socket_error(DWORD code) {
        {
            std::lock_guard lock(mutex);
            // Sending a close cancels the outstanding receive, which is not a failure. The
            // connection ends later, with the close's own completion.
            if (code == ERROR_WINHTTP_OPERATION_CANCELLED && close_sent) {
                receiving = false;
                return;
            }
        }
        fail(map_winhttp_error(code));
    }

    void on_socket_handle_closing() {
        Taken taken = take();
        // A sink still present means the handle went away without a closing handshake, which the
        // protocol expresses as 1006, a code that is not sent on the wire.
        if (taken.sink) taken.sink->report(websocket_event::Closed{1006, {}});
        fail_completions(taken);
        // Once the upgrade has produced a socket, the connection handle is released here.
        api().WinHttpCloseHandle(connection);
    }
};

// A notification without a complete result structure is treated as a general connection error. The
// structure is copied out instead of being read through a cast pointer.
DWORD error_code_of(LPVOID information, DWORD information_length) {
    if (information == nullptr || information_length < sizeof(WINHTTP_ASYNC_RESULT)) return ERROR_WINHTTP_CONNECTION_ERROR;
    WINHTTP_ASYNC_RESULT result{};
    std::memcpy(&result, information, sizeof result);
    return result.dwError;
}

}  // namespace

// The kind in the context tells which handle is speaking: 1 is the upgrade request, 2 the upgraded
// socket. For either, the closing notification is the last one, so that is where the context is
// deleted.
void websocket_status_callback(HandleContext* base, DWORD status, LPVOID information, DWORD information_length) {
    auto* context = static_cast<WebSocketContext*>(base);
    WinHttpWebSocket& socket = *context->socket;
    if (context->kind == 1) {
        switch (status) {
            case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
                // The request has gone out; this starts the wait for the answer, whose arrival
                // brings the headers notification.
                if (socket.api().WinHttpReceiveResponse(socket.request, nullptr) == 0) socket.fail(last_error(socket.api()));
                break;
            case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE: socket.on_headers_available(); break;
            case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
                socket.fail(map_winhttp_error(error_code_of(information, information_length)));
                break;
            case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
                socket.on_request_handle_closing();
                // Comes last because the context may hold the final reference to the connection,
                // and `socket` refers into it.
                delete context;
                break;
            default: break;
        }
        return;
    }
    switch (status) {
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE: socket.on_read_complete(information, information_length); break;
        case WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE: socket.on_write_complete(); break;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
            socket.on_socket_error(error_code_of(information, information_length));
            break;
        case WINHTTP_CALLBACK_STATUS_CLOSE_COMPLETE: {
            // The handshake is complete. Where the peer closed first the sink is already gone, so
            // this reports nothing and just closes the handle.
            auto [code, reason] = socket.query_close_status();
            socket.closing(code, std::move(reason), true);
            break;
        }
        case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
            socket.on_socket_handle_closing();
            delete context;
            break;
        default: break;
    }
}

// Opens the request, marks it as an upgrade, binds the context and sends it. Steps that fail
// before the context is bound close both handles here; afterwards the connection object cleans up
// through its notifications.
std::shared_ptr<WebSocket> open_winhttp_websocket(const std::shared_ptr<WinHttpSession>& session,
                                                  const std::shared_ptr<WinHttpClientIdentity>& identity,
                                                  TransportRequest request, std::shared_ptr<WebSocketEventSink> sink) {
    const WinHttpApi& api = *session->api;
    const auto refuse = [&](HttpError error) {
        sink->report(websocket_event::Error{std::move(error)});
        return detached_websocket();
    };
    if (!api.has_websockets) return refuse(http_error::Unsupported{});
    RequestHeaderList headers = request.headers;
    if (!request.websocket_protocols.empty()) {
        std::string joined;
        // The offers go into one header: "chat" and "log" become "chat, log".
        for (const std::string& protocol : request.websocket_protocols) {
            if (!joined.empty()) joined += ", ";
            joined += protocol;
        }
        headers.emplace_back("Sec-WebSocket-Protocol", std::move(joined));
    }
    auto opened = open_winhttp_request(*session, identity.get(), "GET", request.url, headers, request.timeout);
    if (!opened) return refuse(std::move(opened.error()));
    const auto close_both = [&] {
        api.WinHttpCloseHandle(opened->request);
        api.WinHttpCloseHandle(opened->connection);
    };
    // Must be set before sending, as it makes the service add the upgrade headers.
    if (api.WinHttpSetOption(opened->request, WINHTTP_OPTION_UPGRADE_TO_WEB_SOCKET, nullptr, 0) == 0) {
        HttpError error = last_error(api);
        close_both();
        return refuse(std::move(error));
    }
    auto socket = std::make_shared<WinHttpWebSocket>();
    socket->session = session;
    socket->identity = identity;
    socket->connection = opened->connection;
    socket->request = opened->request;
    // Kept to check the server's choice against when the answer arrives.
    socket->offered_protocols = request.websocket_protocols;
    socket->sink = sink;
    auto* context = new WebSocketContext{{1}, socket};
    DWORD_PTR value = reinterpret_cast<DWORD_PTR>(context);
    if (api.WinHttpSetOption(opened->request, WINHTTP_OPTION_CONTEXT_VALUE, &value, sizeof value) == 0) {
        HttpError error = last_error(api);
        // The option failed, so the closing notifications do not carry this context and it is
        // deleted by hand.
        close_both();
        delete context;
        return refuse(std::move(error));
    }
    if (api.WinHttpSendRequest(opened->request, nullptr, 0, nullptr, 0, 0, value) == 0)
        socket->fail(last_error(api));
    return socket;
}

}  // namespace yat::http
