// The calls of a WebSocket: completing the upgrade, sending, receiving, closing
// and reading the peer's close status.
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "yat/platform/ascii.hpp"
#include "winhttp/engine.hpp"

namespace yat::platform::winhttp {

namespace {

std::shared_ptr<Socket> live_socket(HINTERNET id) { return find_as<Socket>(id, Kind::socket); }

// Walks the header lines of a head, giving each trimmed name and value to `visit`
// until it answers true; true when one did.
template <class Visit>
bool any_header(std::string_view head, Visit&& visit) {
    // Lines without a colon, such as "HTTP/1.1 101 Switching Protocols", are skipped. A last line
    // without CRLF runs to the end of the head; `at` then lands past the size and ends the loop.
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
    return any_header(head, [&](std::string_view key, std::string_view values) {
        // Answering false moves the walk on to the next header, so a list spread over several
        // headers of the same name is searched whole.
        if (lower_ascii(key) != name) return false;
        while (!values.empty()) {
            const auto comma = values.find(',');
            // For "keep-alive, Upgrade" and the token "upgrade", the first turn compares
            // "keep-alive" and the second the trimmed, lowered "upgrade". Without a comma, substr
            // takes all that is left.
            if (lower_ascii(trim(values.substr(0, comma))) == token) return true;
            if (comma == std::string_view::npos) break;
            values.remove_prefix(comma + 1);
        }
        return false;
    });
}

std::optional<std::string> head_value(std::string_view head, std::string_view name) {
    // The first header of that name wins. The value is copied out of the view, so it may outlive
    // `head`; nullopt means the header is absent, which differs from an empty value.
    std::optional<std::string> found;
    any_header(head, [&](std::string_view key, std::string_view value) {
        if (lower_ascii(key) != name) return false;
        found.emplace(value);
        return true;
    });
    return found;
}

bool close_status_allowed(USHORT status) {
    // Lets through 1000 to 1003, 1007 to 1014 and 3000 to 4999. So 1005, which deliver_close_frame
    // uses for a close without a status, can never be sent.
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
        // Check and claim happen under one lock, so two threads completing the same request cannot
        // both get a socket. A refused answer leaves the claim unset.
        std::lock_guard lock(r->mutex);
        if (!r->websocket || !r->head_ready || r->upgrade_claimed) {
            fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
            return nullptr;
        }
        // A missing header gives nullopt, which compares unequal to any expected string and so
        // refuses the upgrade.
        const auto accept = head_value(r->head_text, "sec-websocket-accept");
        const bool accepted = r->status == 101 && head_has_token(r->head_text, "upgrade", "websocket") &&
                              head_has_token(r->head_text, "connection", "upgrade") &&
                              accept == yat::platform::websocket::expected_accept(r->ws_key);
        if (!accepted) {
            fail(ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
            return nullptr;
        }
        r->upgrade_claimed = true;
    }
    auto socket = std::make_shared<Socket>();
    socket->session = r->session;
    socket->request = r;
    socket->context = context;
    const HINTERNET id = add_handle(socket);
    // The link is touched only on the engine thread, so it learns of the socket by a posted task.
    // Until that has run, pump_socket leaves early frames unread in `in`. The weak pointer keeps
    // the link from holding alive the socket that itself holds the request.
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
    // The comparison relies on the order of the enum: the close type comes after the UTF-8
    // fragment type and is refused, since a close goes through WinHttpWebSocketClose.
    if (type > WINHTTP_WEB_SOCKET_UTF8_FRAGMENT_BUFFER_TYPE || (buffer == nullptr && length > 0))
        return ERROR_INVALID_PARAMETER;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    // Copied before the call returns, because the frame is built later on the engine thread. A
    // return of 0 means queued; the outcome comes as a notification.
    std::vector<std::uint8_t> payload(bytes, bytes + length);
    sock->session->post([sock, type, length, payload = std::move(payload)] {
        Session& s = *sock->session;
        Request& r = *sock->request;
        WebSocketLink& w = *r.ws;
        // Nothing may follow a close frame. A failure kept by fail_socket explains more than the
        // general state error, so it is preferred.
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
        // Two binary fragments and then a binary message go out as binary, continuation,
        // continuation, with FIN on the third only. Inside a message the caller's text or binary
        // choice no longer matters.
        const Opcode opcode = w.sending_fragments ? Opcode::continuation : text ? Opcode::text : Opcode::binary;
        w.sending_fragments = !fin;
        w.out += yat::platform::websocket::client_frame(opcode, fin, payload);
        // The end mark counts bytes over the whole connection. With 500 bytes sent in all and 30
        // still unsent in `out`, this frame included, the mark is 530; pump_socket reports the
        // write once out_done reaches it.
        w.writes.push_back({w.out_done + (w.out.size() - w.out_pos), length, type});
    });
    return 0;
}

extern "C" DWORD WinHttpWebSocketReceive(HINTERNET socket, PVOID buffer, DWORD length, DWORD* read,
                                         WINHTTP_WEB_SOCKET_BUFFER_TYPE* type) {
    auto sock = live_socket(socket);
    if (!sock) return ERROR_INVALID_HANDLE;
    // The call is asynchronous only, so the out parameters must be null; count and type arrive
    // with the notification. A zero length is refused because read_frames could never make
    // progress with it.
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
        // Only the pointer is kept. The caller's buffer must stay valid until the receive
        // completes or fails, as read_frames writes straight into it.
        w.receive = PendingBuffer{buffer, length};
    });
    return 0;
}

extern "C" DWORD WinHttpWebSocketClose(HINTERNET socket, USHORT status, PVOID reason, DWORD reason_length) {
    auto sock = live_socket(socket);
    if (!sock) return ERROR_INVALID_HANDLE;
    // 123 bytes of reason and the two status bytes fill the 125 a control frame may carry.
    if (!close_status_allowed(status) || reason_length > 123 || (reason == nullptr && reason_length > 0))
        return ERROR_INVALID_PARAMETER;
    // High byte first: 1000 becomes 0x03 0xE8.
    std::vector<std::uint8_t> payload{static_cast<std::uint8_t>(status >> 8), static_cast<std::uint8_t>(status & 0xFF)};
    const auto* bytes = static_cast<const std::uint8_t*>(reason);
    payload.insert(payload.end(), bytes, bytes + reason_length);
    sock->session->post([sock, payload = std::move(payload)] {
        Session& s = *sock->session;
        Request& r = *sock->request;
        WebSocketLink& w = *r.ws;
        // A second close, or one after a failure, is dropped without a notification.
        if (w.shut || w.close_sent) return;
        w.out += yat::platform::websocket::client_frame(yat::platform::websocket::Opcode::close, true, payload);
        w.close_sent = true;
        // Data arriving after our close is thrown away by read_frames, so a waiting receive could
        // never be filled and is cancelled here.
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
    // The engine thread writes these fields in deliver_close_frame under the same mutex. Status
    // and needed size are stored before the size check, so a caller told its buffer is too small
    // knows how much to bring.
    std::lock_guard lock(r.mutex);
    if (!r.close_received) return ERROR_INVALID_OPERATION;
    *status = r.close_status;
    *consumed = static_cast<DWORD>(r.close_reason.size());
    if (r.close_reason.size() > reason_length || (reason == nullptr && !r.close_reason.empty()))
        return ERROR_INSUFFICIENT_BUFFER;
    if (!r.close_reason.empty()) std::memcpy(reason, r.close_reason.data(), r.close_reason.size());
    return 0;
}

}  // namespace yat::platform::winhttp
