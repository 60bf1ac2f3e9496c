/*
 * Supplies the fallback for transports that do not override open_websocket: the sink hears an
 * Unsupported error and the caller gets a socket that refuses to send.
 */
#include "yat/part_http/websocket.hpp"

#include "yat/base/overloaded.hpp"
#include "yat/part_http/transport.hpp"

namespace yat::http {
namespace {

class DetachedWebSocket final : public WebSocket {
public:
    void send(WebSocketMessage, SendCompletion completion) override {
        // The completion runs inside send, before it returns, so a caller must not hold a lock
        // that its completion also takes.
        completion(std::unexpected(HttpError(http_error::Unsupported{})));
    }
    void ping(SendCompletion completion) override { completion(std::unexpected(HttpError(http_error::Unsupported{}))); }
    void close(std::uint16_t, std::string) override {}
    void grant_receive_credits(std::uint32_t) override {}
};

}  // namespace

std::uint64_t websocket_payload_length(const WebSocketMessage& message) noexcept {
    return std::visit(yat::Overloaded{
                          [](const websocket_message::Text& m) -> std::uint64_t { return m.text.size(); },
                          [](const websocket_message::Binary& m) -> std::uint64_t { return m.bytes.size(); },
                          [](const websocket_message::Close&) -> std::uint64_t { return 0; },
                      },
                      message);
}

std::shared_ptr<WebSocket> detached_websocket() { return std::make_shared<DetachedWebSocket>(); }

std::shared_ptr<WebSocket> Transport::open_websocket(TransportRequest, std::shared_ptr<WebSocketEventSink> sink) {
    // The error is reported before the caller has the returned socket, so a sink must cope without
    // it. The sink must not be null.
    sink->report(websocket_event::Error{http_error::Unsupported{}});
    return detached_websocket();
}

}  // namespace yat::http
