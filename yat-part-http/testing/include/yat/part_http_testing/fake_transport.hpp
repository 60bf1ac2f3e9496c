// `FakeTransport`: a scripted, recording `Transport` for tests of the HTTP client.
//
// Each URL gets a script of events (head, chunks, questions, info, the end or a
// failure), delivered inside `send`, from a thread of the fake's own, or never.
// The fake keeps the transport's promises itself: chunks go out only against read
// credits, a question holds the rest back until it is answered, `cancel` ends an
// attempt with one `Failed(Cancelled)` unless it already ended, and nothing
// follows the last event. It records every request and every handle call, and
// fails the running test when a script or a caller breaks those promises (a chunk
// before the head, events after the end, an answer to a question never asked).
// An unscripted URL fails its attempt with `Connect`.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "yat/part_http/transport.hpp"

namespace yat::http::testing {

enum class Delivery : std::uint8_t { InsideSend, OwnThread, Never };

struct Script {
    std::vector<TransportEvent> events;
    Delivery delivery = Delivery::InsideSend;
};

// A head with these headers, the body in chunks, `Info`, `Finished`.
Script simple_response(std::uint16_t status, HeaderList headers, std::vector<std::string> chunks = {});

// The value of the first header named `name` that a request carried, or none.
std::optional<HeaderValue> header_value(const RequestHeaderList& headers, std::string_view name);

class FakeTransport final : public Transport {
public:
    FakeTransport() = default;
    ~FakeTransport() override;  // joins its delivery threads

    void script(std::string url, Script script);
    void set_network_status(NetworkStatus status);
    void set_capabilities(TransportCapabilities capabilities);

    NetworkStatus network_status() const override;
    TransportCapabilities capabilities() const override;
    std::shared_ptr<ExchangeHandle> send(TransportRequest request, std::shared_ptr<EventSink> sink) override;

    // What was sent, in order; bodies are shared, not read.
    std::vector<TransportRequest> requests() const;
    // "grant <n>", "answer <id>", "cancel", per attempt in call order; attempts
    // numbered from 0 in send order: "0: grant 4".
    std::vector<std::string> handle_calls() const;
    std::size_t network_status_calls() const;
    // Waits until the delivery threads started so far have returned, and with them
    // let go of their sinks: a test that checks what outlived it calls this first.
    void wait_for_deliveries();

    struct Attempt;  // one send's state

private:

    mutable std::mutex mutex_;
    std::unordered_map<std::string, Script> scripts_;
    NetworkStatus status_;
    TransportCapabilities capabilities_;
    std::vector<TransportRequest> requests_;
    std::vector<std::string> calls_;
    mutable std::size_t status_calls_ = 0;
    std::vector<std::thread> threads_;
    struct CallLog;
    std::shared_ptr<CallLog> log_;
};

// A sink that keeps every event, for tests that drive a transport directly.
class RecordingSink final : public EventSink {
public:
    void report(TransportEvent event) override;
    std::vector<TransportEvent> events() const;
    // The kinds so far: "head", "chunk", "progress", "question", "info", "finished", "failed".
    std::vector<std::string> kinds() const;
    // Blocks until at least `n` events arrived.
    void wait_for(std::size_t n) const;
    // The bytes of every body chunk so far.
    std::uint64_t body_bytes() const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<TransportEvent> events_;
    std::uint64_t body_bytes_ = 0;
};

// A WebSocket sink that keeps every event, for tests of the transports' sockets.
class RecordingWebSocketSink final : public WebSocketEventSink {
public:
    void report(WebSocketEvent event) override;
    std::vector<WebSocketEvent> events() const;
    // "opened", "text <text>", "binary <length>", "closed <status> <reason>",
    // "error <display text>".
    std::vector<std::string> descriptions() const;
    // Blocks until at least `n` events arrived.
    void wait_for(std::size_t n) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<WebSocketEvent> events_;
};

// The results of send completions, in call order: "ok" or the error's display text.
class CompletionLog {
public:
    SendCompletion completion();
    std::vector<std::string> results() const;
    void wait_for(std::size_t n) const;

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::string> results;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace yat::http::testing
