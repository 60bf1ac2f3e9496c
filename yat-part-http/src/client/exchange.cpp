#include "exchange.hpp"

#include <algorithm>
#include <atomic>

#include "yat/async/network_clock.hpp"
#include "yat/base/panic.hpp"
#include "yat/base/white_space.hpp"
#include "yat/part_http/prepare.hpp"
#include "yat/web/url.hpp"

namespace yat::http {
namespace {

thread_local int exchange_locks_held = 0;
thread_local std::deque<ExchangeEffect>* running_effects = nullptr;
std::atomic<std::size_t> alive_exchanges{0};

using namespace transport_event;

// One attempt's sink: events go to the exchange with the attempt's generation.
class AttemptSink final : public EventSink {
public:
    AttemptSink(std::shared_ptr<HttpExchange> exchange, std::uint64_t generation)
        : exchange_(std::move(exchange)), generation_(generation) {}
    void report(TransportEvent event) override { on_transport_event(exchange_, generation_, std::move(event)); }

private:
    std::shared_ptr<HttpExchange> exchange_;
    std::uint64_t generation_;
};

void close_handle(HttpExchange::State& s, EffectList& effects) {
    if (!s.handle) return;
    effects.push_back([handle = std::move(s.handle)] {
        expect_no_exchange_lock("a transport");
        handle->cancel();
    });
    s.handle.reset();
}

// Forgets the handle of an attempt that ended; it is released outside the lock.
void forget_handle(HttpExchange::State& s, EffectList& effects) {
    if (s.handle) effects.push_back([handle = std::move(s.handle)] {});
    s.handle.reset();
}

void wake_stream(HttpExchange::State& s, EffectList& effects) {
    if (!s.waker) return;
    effects.push_back([waker = *s.waker] {
        expect_no_exchange_lock("a waker");
        waker.wake();
    });
    s.waker.reset();
}

bool holds_response_decision(const HttpExchange::State& s) {
    for (const PendingDecision& d : s.decisions)
        if (d.kind == DecisionKind::Redirect || d.kind == DecisionKind::Authentication) return true;
    return false;
}

}  // namespace

// ---- The exchange record ------------------------------------------------------------------

HttpExchange::HttpExchange(ClientSnapshot snapshot, RequestBuilder request, ResponseSink sink)
    : client(std::move(snapshot)), state_(std::move(request)) {
    state_.sink.emplace(std::move(sink));
    alive_exchanges.fetch_add(1, std::memory_order_relaxed);
}

HttpExchange::~HttpExchange() { alive_exchanges.fetch_sub(1, std::memory_order_relaxed); }

std::size_t HttpExchange::alive() noexcept { return alive_exchanges.load(std::memory_order_relaxed); }
std::size_t live_http_exchanges() noexcept { return HttpExchange::alive(); }

std::optional<ExchangeInfo> HttpExchange::info_snapshot() const {
    std::lock_guard lock(mutex_);
    return state_.info;
}

HttpExchange::Lock::Lock(const HttpExchange& exchange) : lock_(exchange.mutex_) { ++exchange_locks_held; }
HttpExchange::Lock::~Lock() { --exchange_locks_held; }

void expect_no_exchange_lock(const char* what) {
    if (exchange_locks_held != 0) panic(std::string(what) + " entered under an exchange's lock");
}

void run_effects(EffectList effects) {
    if (effects.empty()) return;
    if (running_effects) {
        for (ExchangeEffect& effect : effects) running_effects->push_back(std::move(effect));
        return;
    }
    std::deque<ExchangeEffect> queue(std::make_move_iterator(effects.begin()), std::make_move_iterator(effects.end()));
    effects.clear();
    running_effects = &queue;
    struct Reset {
        ~Reset() { running_effects = nullptr; }
    } reset;
    while (!queue.empty()) {
        ExchangeEffect effect = std::move(queue.front());
        queue.pop_front();
        effect();
    }
}

// ---- Starting and attempts ----------------------------------------------------------------

std::shared_ptr<HttpExchange> start_exchange(const HttpClient& client, RequestBuilder request, ResponseSink sink) {
    ClientSnapshot snapshot = client.snapshot(request.url, method_name(request.method));
    const std::optional<Duration> total = request.total_timeout ? request.total_timeout : snapshot.total_timeout;
    const TransportCapabilities& caps = snapshot.capabilities;
    const bool unsupported =
        (snapshot.redirect_hook && snapshot.redirects_disabled == 0 && !caps.has(Capability::client_follows_redirects)) ||
        ((!snapshot.pin_rules.empty() || snapshot.trust_hook) && !caps.has(Capability::client_evaluates_trust)) ||
        (snapshot.has_identity && !caps.has(Capability::supports_identity));
    auto exchange = std::make_shared<HttpExchange>(std::move(snapshot), std::move(request), std::move(sink));
    if (unsupported) {
        fail_exchange(*exchange, http_error::Unsupported{});
        return exchange;
    }
    if (total) {
        start_exchange_timer(exchange, *total, &HttpExchange::State::total_timer,
                             [weak = std::weak_ptr<HttpExchange>(exchange)] {
                                 if (auto alive = weak.lock()) fail_exchange(*alive, http_error::Timeout{});
                             });
    } else if (exchange->client.low_speed_limit) {
        watch_low_speed(exchange);
    }
    begin_attempt(exchange);
    return exchange;
}

namespace {

// Whether the exchange waits on the network, not on its reader or on a decision:
// only then does a slow reply count against the low-speed limit.
bool waits_on_network(const HttpExchange::State& s) {
    if (!s.decisions.empty() || s.transport_done) return false;
    return s.phase == ExchangePhase::AwaitingResponse || (s.phase == ExchangePhase::Streaming && s.reads_outstanding > 0);
}

}  // namespace

void watch_low_speed(const std::shared_ptr<HttpExchange>& exchange) {
    const LowSpeedLimit limit = *exchange->client.low_speed_limit;
    start_exchange_timer(exchange, limit.window, &HttpExchange::State::low_speed_timer,
                         [weak = std::weak_ptr<HttpExchange>(exchange), limit] {
                             auto alive = weak.lock();
                             if (!alive) return;
                             const auto window_ms =
                                 static_cast<std::uint64_t>(limit.window.to_nanoseconds().count() / 1'000'000);
                             const std::uint64_t wanted =
                                 limit.bytes_per_second > UINT64_MAX / std::max<std::uint64_t>(window_ms, 1)
                                     ? UINT64_MAX
                                     : std::max<std::uint64_t>(1, limit.bytes_per_second * window_ms / 1000);
                             bool too_slow = false;
                             {
                                 HttpExchange::Lock lock(*alive);
                                 HttpExchange::State& s = alive->state();
                                 if (s.phase == ExchangePhase::Finished) return;
                                 s.low_speed_timer.reset();
                                 too_slow = waits_on_network(s) && s.progress_bytes - s.progress_at_last_check < wanted;
                                 s.progress_at_last_check = s.progress_bytes;
                             }
                             if (too_slow)
                                 fail_exchange(*alive, http_error::Timeout{});
                             else
                                 watch_low_speed(alive);
                         });
}

void start_exchange_timer(const std::shared_ptr<HttpExchange>& exchange, Duration delay,
                          std::optional<yat::async::TimerId> HttpExchange::State::*slot,
                          std::move_only_function<void()> fire) {
    expect_no_exchange_lock("a timer");
    if (exchange->client.timer_hook) {
        (*exchange->client.timer_hook)(delay, [fire = std::make_shared<decltype(fire)>(std::move(fire))] { (*fire)(); });
    } else if (exchange->client.clock) {
        // A simulated network's clock, which cannot cancel: the callback finds
        // the exchange gone or finished.
        exchange->client.clock->schedule(delay, std::move(fire));
    } else {
        const yat::async::TimerId id = yat::async::async_timer_register(delay, std::move(fire));
        bool finished = false;
        {
            HttpExchange::Lock lock(*exchange);
            finished = exchange->state().phase == ExchangePhase::Finished;
            if (!finished) exchange->state().*slot = id;
        }
        if (finished) yat::async::async_timer_cancel(id);
    }
}

void begin_attempt(const std::shared_ptr<HttpExchange>& exchange) {
    std::optional<RequestBuilder> request;
    std::uint64_t generation = 0;
    {
        HttpExchange::Lock lock(*exchange);
        HttpExchange::State& s = exchange->state();
        if (s.phase == ExchangePhase::Finished) return;
        request = s.request;
        generation = s.generation;
    }
    auto prepared = prepare_request(exchange->client, *request, false);
    request.reset();
    if (!prepared) {
        fail_exchange(*exchange, std::move(prepared.error()));
        return;
    }
    expect_no_exchange_lock("a transport");
    std::shared_ptr<ExchangeHandle> handle = exchange->client.transport->send(
        std::move(*prepared), std::make_shared<AttemptSink>(exchange, generation));

    EffectList effects;
    {
        HttpExchange::Lock lock(*exchange);
        HttpExchange::State& s = exchange->state();
        if (s.generation != generation || s.transport_done || s.phase == ExchangePhase::Finished) {
            effects.push_back([handle = std::move(handle)] {
                expect_no_exchange_lock("a transport");
                handle->cancel();
            });
        } else {
            for (HandOver& entry : s.hand_over) {
                if (auto* grant = std::get_if<hand_over::Grant>(&entry)) {
                    effects.push_back([handle, count = grant->count] {
                        expect_no_exchange_lock("a transport");
                        handle->grant_read_credits(count);
                    });
                } else {
                    auto& answer = std::get<hand_over::Answer>(entry);
                    effects.push_back([handle, question = answer.question, a = std::move(answer.answer)]() mutable {
                        expect_no_exchange_lock("a transport");
                        handle->answer(question, std::move(a));
                    });
                }
            }
            s.hand_over.clear();
            s.handle = std::move(handle);
        }
    }
    run_effects(std::move(effects));
}

void on_transport_event(const std::shared_ptr<HttpExchange>& exchange, std::uint64_t generation,
                        TransportEvent event) {
    EffectList effects;
    {
        HttpExchange::Lock lock(*exchange);
        HttpExchange::State& s = exchange->state();
        if (generation != s.generation || s.phase == ExchangePhase::Finished) {
            // Dropped outside the lock, with whatever it owns.
            effects.push_back([dropped = std::move(event)] {});
        } else if (auto* head = std::get_if<ResponseHead>(&event)) {
            for (const auto& [name, value] : head->headers) s.progress_bytes += name.size() + value.size() + 4;
            on_head(*exchange, std::move(*head), effects);
        } else if (auto* chunk = std::get_if<BodyChunk>(&event)) {
            s.progress_bytes += chunk->bytes.size();
            if (s.phase == ExchangePhase::Streaming || holds_response_decision(s)) {
                s.bytes_received += chunk->bytes.size();
                if (s.reads_outstanding > 0) --s.reads_outstanding;
                s.chunks.push_back(std::move(chunk->bytes));
                wake_stream(s, effects);
            }
        } else if (auto* progress = std::get_if<UploadProgress>(&event)) {
            if (progress->sent > s.upload_seen) {
                s.progress_bytes += progress->sent - s.upload_seen;
                s.upload_seen = progress->sent;
            }
            if (s.request.progress) {
                effects.push_back([observer = s.request.progress, sent = progress->sent, total = progress->total] {
                    expect_no_exchange_lock("a progress observer");
                    (*observer)(sent, total);
                });
            }
        } else if (auto* info = std::get_if<Info>(&event)) {
            s.info = std::move(info->info);
            s.info_redirects = s.redirects;
        } else if (std::holds_alternative<Finished>(event)) {
            s.transport_done = true;
            forget_handle(s, effects);
            if (s.phase == ExchangePhase::Streaming) {
                if (!s.terminal && !s.body_ended) s.terminal = BodyEnd{};
                wake_stream(s, effects);
            } else if (!holds_response_decision(s)) {
                finish_with_error(*exchange, http_error::Io{"the exchange ended without a response"}, effects);
            }
        } else if (auto* failed = std::get_if<Failed>(&event)) {
            s.transport_done = true;
            forget_handle(s, effects);
            finish_with_error(*exchange, std::move(failed->error), effects);
        } else if (auto* question = std::get_if<Question>(&event)) {
            on_question(*exchange, std::move(*question), effects);
        }
    }
    run_effects(std::move(effects));
}

// ---- Ending -------------------------------------------------------------------------------

void cancel_exchange(HttpExchange& exchange) {
    std::optional<ResponseSink> sink;
    EffectList effects;
    std::deque<BodyChunkBytes> chunks;
    std::optional<std::variant<BodyEnd, HttpError>> terminal;
    {
        HttpExchange::Lock lock(exchange);
        HttpExchange::State& s = exchange.state();
        if (s.phase == ExchangePhase::Finished) return;
        s.phase = ExchangePhase::Finished;
        s.body_ended = true;
        terminal = std::exchange(s.terminal, std::nullopt);
        chunks.swap(s.chunks);
        s.waker.reset();
        teardown_attempt(exchange, effects);
        if (s.sink) {
            sink.emplace(std::move(*s.sink));
            s.sink.reset();
        }
    }
    expect_no_exchange_lock("a completion sink");
    sink.reset();  // the future then reads Cancelled
    run_effects(std::move(effects));
}

void finish_body(HttpExchange& exchange) {
    EffectList effects;
    {
        HttpExchange::Lock lock(exchange);
        HttpExchange::State& s = exchange.state();
        if (s.phase != ExchangePhase::Finished) {
            s.phase = ExchangePhase::Finished;
            teardown_attempt(exchange, effects);
        }
    }
    run_effects(std::move(effects));
}

void fail_exchange(HttpExchange& exchange, HttpError error) {
    EffectList effects;
    {
        HttpExchange::Lock lock(exchange);
        finish_with_error(exchange, std::move(error), effects);
    }
    run_effects(std::move(effects));
}

// ---- State steps --------------------------------------------------------------------------

void deliver_response(HttpExchange& exchange, ResponseHead head, EffectList& effects) {
    HttpExchange::State& s = exchange.state();
    s.phase = ExchangePhase::Streaming;
    if (s.sink) {
        effects.push_back([sink = std::move(*s.sink), head = std::move(head),
                           owner = exchange.shared_from_this()]() mutable {
            expect_no_exchange_lock("a completion sink");
            sink.complete(HttpResponse{head.status, std::move(head.headers), std::move(head.url),
                                       head.declared_length, HttpBodyStream(std::move(owner))});
        });
        s.sink.reset();
    }
    top_up_reads(exchange, effects);
    if (s.transport_done) {
        if (!s.terminal && !s.body_ended) s.terminal = BodyEnd{};
        wake_stream(s, effects);
    }
}

void top_up_reads(HttpExchange& exchange, EffectList& effects) {
    HttpExchange::State& s = exchange.state();
    if (s.terminal || s.body_ended) return;
    const std::size_t queued = s.chunks.size();
    const std::size_t outstanding = s.reads_outstanding;
    if (queued + outstanding > 2) return;
    const auto count = static_cast<std::uint32_t>(4 - (queued + outstanding));
    s.reads_outstanding = static_cast<std::uint32_t>(4 - queued);
    if (s.handle) {
        effects.push_back([handle = s.handle, count] {
            expect_no_exchange_lock("a transport");
            handle->grant_read_credits(count);
        });
    } else if (!s.transport_done) {
        s.hand_over.push_back(hand_over::Grant{count});
    }
}

void answer_transport(HttpExchange& exchange, std::uint64_t question, TransportAnswer answer, EffectList& effects) {
    HttpExchange::State& s = exchange.state();
    if (s.handle) {
        effects.push_back([handle = s.handle, question, answer = std::move(answer)]() mutable {
            expect_no_exchange_lock("a transport");
            handle->answer(question, std::move(answer));
        });
    } else if (!s.transport_done) {
        s.hand_over.push_back(hand_over::Answer{question, std::move(answer)});
    }
}

void resend_request(HttpExchange& exchange, RequestBuilder next, EffectList& effects) {
    HttpExchange::State& s = exchange.state();
    close_handle(s, effects);
    ++s.generation;
    s.transport_done = false;
    s.hand_over.clear();
    s.chunks.clear();
    s.reads_outstanding = 0;
    s.bytes_received = 0;
    s.upload_seen = 0;
    s.terminal.reset();
    s.request = std::move(next);
    s.phase = ExchangePhase::AwaitingResponse;
    effects.push_back([owner = exchange.shared_from_this()] { begin_attempt(owner); });
}

void finish_with_error(HttpExchange& exchange, HttpError error, EffectList& effects) {
    HttpExchange::State& s = exchange.state();
    switch (s.phase) {
        case ExchangePhase::AwaitingResponse:
            s.phase = ExchangePhase::Finished;
            teardown_attempt(exchange, effects);
            if (s.sink) {
                effects.push_back([sink = std::move(*s.sink), error = std::move(error)]() mutable {
                    expect_no_exchange_lock("a completion sink");
                    sink.complete(std::unexpected(std::move(error)));
                });
                s.sink.reset();
            }
            break;
        case ExchangePhase::Streaming:
            close_handle(s, effects);
            if (!s.terminal && !s.body_ended) s.terminal = std::move(error);
            wake_stream(s, effects);
            break;
        case ExchangePhase::Finished: break;
    }
}

void teardown_attempt(HttpExchange& exchange, EffectList& effects) {
    HttpExchange::State& s = exchange.state();
    close_handle(s, effects);
    s.hand_over.clear();
    for (PendingDecision& decision : s.decisions) {
        if (decision.timer) {
            effects.push_back([id = *decision.timer] {
                expect_no_exchange_lock("a timer");
                yat::async::async_timer_cancel(id);
            });
        }
    }
    if (!s.decisions.empty()) effects.push_back([dropped = std::move(s.decisions)] {});
    s.decisions.clear();
    for (auto* timer : {&s.total_timer, &s.low_speed_timer}) {
        if (!*timer) continue;
        effects.push_back([id = **timer] {
            expect_no_exchange_lock("a timer");
            yat::async::async_timer_cancel(id);
        });
        timer->reset();
    }
}

}  // namespace yat::http
