// `HttpExchange`: the shared, lock-guarded state of one exchange, from
// `HttpClient::send` to the end of its body, and the steps that drive it.
//
// Every step takes the exchange's lock once, collects `ExchangeEffect`s (calls
// into the transport, the completion sink, wakers, timers, hooks), releases the
// lock and runs them with `run_effects`. Nothing outside the exchange is ever
// entered with the lock held, so each of them may call straight back in; a
// check panics when one is. Effects produced while this thread already runs an
// effect list join its end, so a transport that reports inside `send` (redirect
// after redirect) keeps the order and never deepens the stack.
//
// Ownership: the future, the body stream and each attempt's event sink hold the
// exchange; timers and responders hold it weakly. The exchange holds the attempt's
// handle, whose sink holds the exchange back: that cycle ends with the attempt.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "yat/async/timers.hpp"
#include "yat/core/task/future.hpp"
#include "yat/part_http/client.hpp"

namespace yat::http {

enum class ExchangePhase : std::uint8_t { AwaitingResponse, Streaming, Finished };

using ExchangeEffect = std::move_only_function<void()>;
using EffectList = std::vector<ExchangeEffect>;

namespace hand_over {
struct Grant {
    std::uint32_t count = 0;
};
struct Answer {
    std::uint64_t question = 0;
    TransportAnswer answer;
};
}  // namespace hand_over
using HandOver = std::variant<hand_over::Grant, hand_over::Answer>;

enum class DecisionKind : std::uint8_t { Redirect, Authentication, TransportCredentials, ServerTrust };

struct PendingDecision {
    std::uint64_t id = 0;
    DecisionKind kind = DecisionKind::Redirect;
    std::optional<RequestBuilder> next;                  // Redirect
    std::optional<transport_event::ResponseHead> head;   // Redirect, Authentication
    std::optional<AuthChallenge> challenge;              // Authentication
    bool proxy = false;                                  // Authentication: a 407
    std::optional<std::string> realm;                    // Authentication
    std::uint64_t question = 0;                          // transport questions
    std::optional<yat::async::TimerId> timer;
};

// The answer of the last challenge, kept for the cache until the next response
// shows whether it worked.
struct RecordedAnswer {
    std::string origin;
    std::optional<std::string> realm;
    AuthAnswer answer;
};

class HttpExchange : public std::enable_shared_from_this<HttpExchange> {
public:
    HttpExchange(ClientSnapshot snapshot, RequestBuilder request, ResponseSink sink);
    ~HttpExchange();

    std::optional<ExchangeInfo> info_snapshot() const;

    // Alive exchanges of the process, for tests that check none is leaked.
    static std::size_t alive() noexcept;

    const ClientSnapshot client;

    struct State {
        explicit State(RequestBuilder first) : request(std::move(first)) {}
        RequestBuilder request;
        std::uint64_t generation = 0;
        ExchangePhase phase = ExchangePhase::AwaitingResponse;
        bool transport_done = false;
        bool credential_questions_refused = false;
        std::uint32_t redirects = 0;
        std::uint32_t authentication_attempts = 0;
        std::shared_ptr<ExchangeHandle> handle;
        std::vector<HandOver> hand_over;
        std::deque<BodyChunkBytes> chunks;
        std::uint64_t bytes_received = 0;
        std::uint32_t reads_outstanding = 0;
        std::optional<std::variant<BodyEnd, HttpError>> terminal;
        bool body_ended = false;
        std::optional<yat::core::Waker> waker;
        std::optional<ResponseSink> sink;
        std::optional<yat::async::TimerId> total_timer;
        // Bytes that came or went for the low-speed watch, over every attempt.
        std::uint64_t progress_bytes = 0;
        std::uint64_t progress_at_last_check = 0;
        std::uint64_t upload_seen = 0;  // of this attempt
        std::optional<yat::async::TimerId> low_speed_timer;
        std::optional<ExchangeInfo> info;
        std::uint32_t info_redirects = 0;
        std::vector<PendingDecision> decisions;
        std::uint64_t next_decision_id = 0;
        std::optional<RecordedAnswer> recorded;
    };

    // Holds the exchange's lock and marks this thread as holding one.
    class Lock {
    public:
        explicit Lock(const HttpExchange& exchange);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        std::unique_lock<std::mutex> lock_;
    };

    State& state() noexcept { return state_; }  // with the lock held

private:
    mutable std::mutex mutex_;
    State state_;
};

// Panics when this thread holds an exchange's lock: called before entering a
// transport, sink, waker, timer or hook.
void expect_no_exchange_lock(const char* what);

void run_effects(EffectList effects);

std::shared_ptr<HttpExchange> start_exchange(const HttpClient& client, RequestBuilder request, ResponseSink sink);
void begin_attempt(const std::shared_ptr<HttpExchange>& exchange);
// Runs `fire` after `delay` on the client's timer, keeping a cancellable timer's id in `slot`.
void start_exchange_timer(const std::shared_ptr<HttpExchange>& exchange, Duration delay,
                          std::optional<yat::async::TimerId> HttpExchange::State::*slot,
                          std::move_only_function<void()> fire);
// Checks the exchange's progress once a low-speed window, until it ends.
void watch_low_speed(const std::shared_ptr<HttpExchange>& exchange);
void on_transport_event(const std::shared_ptr<HttpExchange>& exchange, std::uint64_t generation,
                        TransportEvent event);
void cancel_exchange(HttpExchange& exchange);
void finish_body(HttpExchange& exchange);
void fail_exchange(HttpExchange& exchange, HttpError error);

// State steps: the lock held, effects collected.
// The steps of a response head: cookies, then a redirect, then delivery.
void on_head(HttpExchange& exchange, transport_event::ResponseHead head, EffectList& effects);
// A transport's question, put to a hook or answered at once.
void on_question(HttpExchange& exchange, transport_event::Question question, EffectList& effects);
void deliver_response(HttpExchange& exchange, transport_event::ResponseHead head, EffectList& effects);
void resend_request(HttpExchange& exchange, RequestBuilder next, EffectList& effects);
void finish_with_error(HttpExchange& exchange, HttpError error, EffectList& effects);
void teardown_attempt(HttpExchange& exchange, EffectList& effects);
void top_up_reads(HttpExchange& exchange, EffectList& effects);
void answer_decision(HttpExchange& exchange, std::uint64_t decision, AuthAnswer answer);
// Answers a challenge: re-sends with the new header, hands the response on, or
// ends the exchange.
void answer_challenge(HttpExchange& exchange, const AuthChallenge& challenge, bool proxy,
                      std::optional<std::string> realm, transport_event::ResponseHead head, AuthAnswer answer,
                      EffectList& effects);
void answer_transport(HttpExchange& exchange, std::uint64_t question, TransportAnswer answer, EffectList& effects);

// The request that follows a redirect from `old_url` to `new_url`.
RequestBuilder redirect_request(const RequestBuilder& sent, std::uint16_t status, const yat::web::Url& old_url,
                                const yat::web::Url& new_url);

}  // namespace yat::http
