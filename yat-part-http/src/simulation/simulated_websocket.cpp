// One `Transport::open_websocket` of the simulated network: opened after the
// latency, every sent message answered by the route's handler, the answers
// queued (64 at most) and delivered against receive credits, paced by the bandwidth.
#include <deque>

#include "yat/part_http/simulated_network.hpp"

namespace yat::http {
namespace {

// Used both for opening and for delivery, which poll the pause flag at this interval.
constexpr Duration websocket_paused_retry = Duration::from_millis(10);
constexpr std::size_t answer_queue_limit = 64;

HttpError simulated_websocket_failure() { return http_error::Io{"simulated connection failure"}; }

// `closed_` is the final state: `close` and `fail` both set it under the mutex and return early if
// it is set, so the sink gets one Closed or one Error. The handler, the completions and the sink
// are called with the mutex released, because they may call back into the socket.
class SimulatedWebSocket final : public WebSocket, public std::enable_shared_from_this<SimulatedWebSocket> {
public:
    SimulatedWebSocket(std::shared_ptr<SimulatedNetwork> network, std::string url,
                       std::shared_ptr<WebSocketEventSink> sink, std::shared_ptr<const WebSocketRouteHandler> handler)
        : url_(std::move(url)), network_(std::move(network)), sink_(std::move(sink)), handler_(std::move(handler)) {}

    // The handler runs inside this call, and each path calls the completion once. An injected
    // failure, a missing handler or a handler error also ends the whole socket, with the sink told
    // before the completion; a full answer queue fails just this message.
    void send(WebSocketMessage message, SendCompletion completion) override {
        bool closed = false;
        {
            std::lock_guard lock(mutex_);
            closed = closed_;
        }
        if (closed) {
            completion(std::unexpected(HttpError(http_error::Cancelled{})));
            return;
        }
        // Sends are counted under their own method name, so they have their own sequence of
        // failure draws, apart from the opening request.
        if (network_->note_request("WS-SEND", url_)) {
            fail(simulated_websocket_failure());
            completion(std::unexpected(simulated_websocket_failure()));
            return;
        }
        if (!handler_) {
            fail(http_error::Unsupported{});
            completion(std::unexpected(HttpError(http_error::Unsupported{})));
            return;
        }
        auto answer = (*handler_)(std::move(message));
        if (!answer) {
            // Copies the error, since the completion below takes it by move.
            fail(answer.error());
            completion(std::unexpected(std::move(answer.error())));
            return;
        }
        // A Close answer is not queued: it needs no credit, overtakes answers still waiting and
        // discards them.
        if (auto* close_answer = std::get_if<websocket_message::Close>(&*answer)) {
            close(close_answer->status, std::move(close_answer->reason));
            completion({});
            return;
        }
        {
            std::unique_lock lock(mutex_);
            if (answers_.size() >= answer_queue_limit) {
                // Unlocked by hand because the completion may call back into the socket, and the
                // mutex is not recursive.
                lock.unlock();
                completion(std::unexpected(HttpError(http_error::Io{"simulated WebSocket queue full"})));
                return;
            }
            answers_.push_back(std::move(*answer));
        }
        completion({});
        schedule_delivery();
    }

    void ping(SendCompletion completion) override {
        bool closed = false;
        {
            std::lock_guard lock(mutex_);
            closed = closed_;
        }
        if (closed)
            completion(std::unexpected(HttpError(http_error::Cancelled{})));
        else
            completion({});
    }

    void close(std::uint16_t status, std::string reason) override {
        std::deque<WebSocketMessage> dropped;
        {
            std::lock_guard lock(mutex_);
            if (closed_) return;
            closed_ = true;
            // Answers not yet delivered are dropped without an event, and destroyed after the
            // mutex is released.
            dropped.swap(answers_);
        }
        sink_->report(websocket_event::Closed{status, std::move(reason)});
    }

    void grant_receive_credits(std::uint32_t count) override {
        {
            std::lock_guard lock(mutex_);
            // The sum is formed in 64 bits and capped at the 32-bit maximum. One credit pays for
            // one message, whatever its size.
            const std::uint64_t sum = std::uint64_t{credits_} + count;
            credits_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, UINT32_MAX));
        }
        schedule_delivery();
    }

    // First runs after the latency and repeats itself while the network is paused. `injected` was
    // drawn once in `open_websocket` and is passed along, so a pause does not cause a new draw.
    void open_step(std::optional<std::string> protocol, Duration deadline, bool injected) {
        {
            std::lock_guard lock(mutex_);
            if (closed_) return;
        }
        const SimulatedNetwork::Conditions conditions = network_->conditions();
        // Tested before the other conditions, so a late opening reports Timeout even when offline,
        // and a long pause ends here. No separate timer exists: with a latency of 50 ms and a
        // time-out of 30 ms, the Timeout comes with the step at 50 ms.
        if (network_->clock()->now() >= deadline) {
            fail(http_error::Timeout{});
            return;
        }
        if (conditions.offline || injected || !handler_) {
            fail(simulated_websocket_failure());
            return;
        }
        if (conditions.paused) {
            network_->clock()->schedule(websocket_paused_retry, [weak = weak_from_this(), protocol, deadline, injected] {
                if (auto self = weak.lock()) self->open_step(protocol, deadline, injected);
            });
            return;
        }
        sink_->report(websocket_event::Opened{std::move(protocol)});
    }

private:
    void schedule_step(Duration delay) {
        network_->clock()->schedule(delay, [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->deliver();
        });
    }

    // Arms one delivery when there is both a credit and an answer; a send and a grant both call
    // it, so either may come last. `armed_` keeps deliveries one after another: three answers of
    // 1000 bytes at 1000 bytes a second, with three credits, arrive after 1, 2 and 3 seconds.
    void schedule_delivery() {
        std::uint64_t length = 0;
        {
            std::lock_guard lock(mutex_);
            if (closed_ || armed_ || credits_ == 0 || answers_.empty()) return;
            armed_ = true;
            length = websocket_payload_length(answers_.front());
        }
        // The length was read under the lock, but the clock is called after it is released.
        schedule_step(network_->transfer_time(length));
    }

    void deliver() {
        const SimulatedNetwork::Conditions conditions = network_->conditions();
        if (conditions.offline) {
            fail(simulated_websocket_failure());
            return;
        }
        if (conditions.paused) {
            // `armed_` remains set, so sends and grants during the pause do not schedule a second
            // delivery. The transfer time is not charged again afterwards.
            schedule_step(websocket_paused_retry);
            return;
        }
        std::optional<WebSocketMessage> message;
        {
            std::lock_guard lock(mutex_);
            // Cleared before the early return, so that a later grant or send can arm a new
            // delivery.
            armed_ = false;
            if (closed_ || credits_ == 0 || answers_.empty()) return;
            --credits_;
            message = std::move(answers_.front());
            answers_.pop_front();
        }
        sink_->report(websocket_event::Message{std::move(*message)});
        schedule_delivery();
    }

    void fail(HttpError error) {
        std::deque<WebSocketMessage> dropped;
        {
            std::lock_guard lock(mutex_);
            if (closed_) return;
            closed_ = true;
            dropped.swap(answers_);
        }
        // Reported after the unlock, like the Closed event; only the call that set `closed_` gets
        // this far.
        sink_->report(websocket_event::Error{std::move(error)});
    }

    const std::string url_;
    const std::shared_ptr<SimulatedNetwork> network_;
    const std::shared_ptr<WebSocketEventSink> sink_;
    const std::shared_ptr<const WebSocketRouteHandler> handler_;  // none: no route matched

    std::mutex mutex_;
    std::deque<WebSocketMessage> answers_;
    std::uint32_t credits_ = 0;
    bool closed_ = false;
    bool armed_ = false;
};

}  // namespace

std::shared_ptr<WebSocket> SimulatedNetwork::open_websocket(TransportRequest request,
                                                            std::shared_ptr<WebSocketEventSink> sink) {
    // Stays null when no route matches. The socket is still created, and the failure reaches the
    // sink from `open_step` after the latency.
    std::shared_ptr<const WebSocketRouteHandler> handler;
    for (const SimulatedWebSocketRoute& route : websocket_routes()) {
        if ((*route.matcher)(request.method, request.url)) {
            handler = route.handler;
            break;
        }
    }
    const bool injected = note_request(request.method, request.url);
    auto socket = std::make_shared<SimulatedWebSocket>(shared_from_this(), request.url, std::move(sink), std::move(handler));
    const Duration latency = conditions().latency;
    std::optional<std::string> protocol;
    // The first protocol offered is the one reported as accepted.
    if (!request.websocket_protocols.empty()) protocol = request.websocket_protocols.front();
    // An absolute time, so retries during a pause do not extend it; the sum saturates for very
    // long time-outs.
    const Duration deadline = saturating_add(clock_->now(), request.timeout);
    // A weak reference again: if the caller drops the socket before the latency has passed, the
    // opening is abandoned.
    clock_->schedule(latency, [weak = std::weak_ptr<SimulatedWebSocket>(socket), protocol, deadline, injected] {
        if (auto self = weak.lock()) self->open_step(protocol, deadline, injected);
    });
    return socket;
}

}  // namespace yat::http
