// A WebSocket connection as a transport returns it: `WebSocket`, the events it
// reports and the messages it moves.
//
// Everything is asynchronous: `Transport::open_websocket` returns the socket at
// once, its commands return at once, and outcomes arrive as `WebSocketEvent`s
// on the caller's sink and as calls of per-send completions, from whatever
// thread finished the work (the caller's own included). `Opened` comes before
// every `Message`; at most one of `Closed` and `Error` is delivered, and nothing
// after it. Messages are received only against receive credits, one credit per
// whole message, so a consumer that grants none stops the reading.
//
// The one trap: every send completion is called exactly once, also when the
// socket goes before the message was written ("the WebSocket is closed").
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "yat/part_http/http_error.hpp"

namespace yat::http {

namespace websocket_message {
struct Text {
    std::string text;  // UTF-8
    friend bool operator==(const Text&, const Text&) = default;
};
struct Binary {
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const Binary&, const Binary&) = default;
};
// Only sent, never received: a received close arrives as `websocket_event::Closed`.
struct Close {
    std::uint16_t status = 1000;
    std::string reason;
    friend bool operator==(const Close&, const Close&) = default;
};
}  // namespace websocket_message
using WebSocketMessage = std::variant<websocket_message::Text, websocket_message::Binary, websocket_message::Close>;

// The payload length a message counts for: the text's bytes, the binary length, 0 for a close.
std::uint64_t websocket_payload_length(const WebSocketMessage& message) noexcept;

namespace websocket_event {
struct Opened {
    std::optional<std::string> protocol;  // the subprotocol the server chose
    friend bool operator==(const Opened&, const Opened&) = default;
};
struct Message {
    WebSocketMessage message;  // Text or Binary
    friend bool operator==(const Message&, const Message&) = default;
};
struct Closed {
    std::uint16_t status = 0;
    std::string reason;
    friend bool operator==(const Closed&, const Closed&) = default;
};
struct Error {
    HttpError error;
    friend bool operator==(const Error&, const Error&) = default;
};
}  // namespace websocket_event
using WebSocketEvent =
    std::variant<websocket_event::Opened, websocket_event::Message, websocket_event::Closed, websocket_event::Error>;

class WebSocketEventSink {
public:
    virtual ~WebSocketEventSink() = default;
    // Any thread; calls from different threads are not serialised.
    virtual void report(WebSocketEvent event) = 0;
};

using SendResult = std::expected<void, HttpError>;
// Owned by the socket until it is called, exactly once.
using SendCompletion = std::move_only_function<void(SendResult)>;

class WebSocket {
public:
    virtual ~WebSocket() = default;
    // A `Close` message closes the socket with its status and reason.
    virtual void send(WebSocketMessage message, SendCompletion completion) = 0;
    virtual void ping(SendCompletion completion) = 0;
    // The outcome is the `Closed` (or `Error`) event.
    virtual void close(std::uint16_t status, std::string reason) = 0;
    // Adds whole messages the caller will take, saturating at 4,294,967,295.
    virtual void grant_receive_credits(std::uint32_t count) = 0;
};

// The socket of an opening that failed before a connection existed: sends and
// pings complete at once with `Unsupported`; close and credits do nothing.
std::shared_ptr<WebSocket> detached_websocket();

}  // namespace yat::http
