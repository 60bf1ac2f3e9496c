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

bool is_redirect_status(std::uint16_t status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool holds_response_decision(const HttpExchange::State& s) {
    for (const PendingDecision& d : s.decisions)
        if (d.kind == DecisionKind::Redirect || d.kind == DecisionKind::Authentication) return true;
    return false;
}

void arm_decision_timer(const std::weak_ptr<HttpExchange>& weak, std::uint64_t id, Duration timeout) {
    expect_no_exchange_lock("a timer");
    const yat::async::TimerId timer = yat::async::async_timer_register(timeout, [weak, id] {
        if (auto exchange = weak.lock()) answer_decision(*exchange, id, auth_answer::Default{});
    });
    bool kept = false;
    if (auto exchange = weak.lock()) {
        HttpExchange::Lock lock(*exchange);
        for (PendingDecision& d : exchange->state().decisions) {
            if (d.id == id) {
                d.timer = timer;
                kept = true;
            }
        }
    }
    if (!kept) yat::async::async_timer_cancel(timer);
}

// Registers a decision and adds the effect that asks `hook` about it.
template <class Hook, class Record>
void ask_hook(HttpExchange& exchange, PendingDecision decision, std::shared_ptr<Hook> hook, Record record,
              EffectList& effects) {
    HttpExchange::State& s = exchange.state();
    decision.id = s.next_decision_id++;
    const std::uint64_t id = decision.id;
    s.decisions.push_back(std::move(decision));
    effects.push_back([weak = exchange.weak_from_this(), id, hook = std::move(hook), record = std::move(record),
                       timeout = exchange.client.decision_timeout] {
        arm_decision_timer(weak, id, timeout);
        expect_no_exchange_lock("a hook");
        (*hook)(record, Responder(weak, id));
    });
}

std::uint16_t port_of(const yat::web::Url& url) {
    if (auto port = url.port()) return *port;
    const std::string& scheme = url.scheme();
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return 0;
}

// The last step for a head: the recorded answer goes to the cache unless the server
// refused it again, then the response is delivered.
void deliver_step(HttpExchange& exchange, ResponseHead head, EffectList& effects) {
    HttpExchange::State& s = exchange.state();
    if (auto recorded = std::exchange(s.recorded, std::nullopt)) {
        if (head.status != 401 && head.status != 407)
            exchange.client.credentials->store(std::move(recorded->origin), std::move(recorded->realm),
                                               std::move(recorded->answer));
    }
    deliver_response(exchange, std::move(head), effects);
}

std::optional<yat::web::Url> final_url_of(const ResponseHead& head, const RequestBuilder& request) {
    if (!head.url.empty()) {
        if (auto url = yat::web::Url::parse(head.url)) return url;
    }
    return yat::web::Url::parse(request.url);
}

// The steps of a response head: cookies, then a redirect, then delivery.
void on_head(HttpExchange& exchange, ResponseHead head, EffectList& effects) {
    HttpExchange::State& s = exchange.state();
    const ClientSnapshot& client = exchange.client;
    const std::optional<yat::web::Url> final_url = final_url_of(head, s.request);
    if (final_url && client.jar) client.jar->update(*final_url, head.headers);

    if (final_url && client.capabilities.has(Capability::client_follows_redirects) &&
        client.redirects_disabled == 0 && is_redirect_status(head.status)) {
        if (auto location = find_header(head.headers, "location")) {
            auto target = yat::web::Url::parse(*location, &*final_url);
            if (target && (target->scheme() == "https" || target->scheme() == "http")) {
                RequestBuilder next = redirect_request(s.request, head.status, *final_url, *target);
                // A body is never carried to another origin: the Location would
                // otherwise decide where a user's document goes.
                const bool carries_body = !std::holds_alternative<request_body::Empty>(next.body);
                if (!(carries_body && final_url->origin() != target->origin())) {
                    if (s.redirects >= client.max_redirects) {
                        finish_with_error(exchange, http_error::TooManyRedirects{}, effects);
                        return;
                    }
                    if (client.redirect_hook) {
                        RedirectInfo info{final_url->href(), target->href(), std::string(method_name(next.method)),
                                          head.status, s.redirects};
                        PendingDecision decision;
                        decision.kind = DecisionKind::Redirect;
                        decision.next = std::move(next);
                        decision.head = std::move(head);
                        ask_hook(exchange, std::move(decision), client.redirect_hook, std::move(info), effects);
                        return;
                    }
                    ++s.redirects;
                    resend_request(exchange, std::move(next), effects);
                    return;
                }
            }
        }
    }
    // A transport that does not know the final URL leaves it to the request's.
    if (head.url.empty() && final_url) head.url = final_url->href();

    if ((head.status == 401 || head.status == 407) && !s.credential_questions_refused &&
        s.authentication_attempts <= 2 && final_url) {
        const bool proxy = head.status == 407;
        std::vector<AuthChallenge> challenges;
        for (const auto& [name, value] : head.headers)
            if (header_name_equals(name, proxy ? "proxy-authenticate" : "www-authenticate"))
                parse_challenges(value, challenges);
        if (auto chosen = choose_challenge(std::move(challenges),
                                           client.capabilities.has(Capability::native_password_auth))) {
            std::optional<std::string> realm;
            if (auto r = chosen->param("realm")) realm = std::string(*r);
            if (s.authentication_attempts == 0) {
                if (auto cached = client.credentials->find(final_url->origin(), realm)) {
                    answer_challenge(exchange, *chosen, proxy, std::move(realm), std::move(head), std::move(*cached),
                                     effects);
                    return;
                }
            }
            if (client.credential_hook) {
                CredentialRequest request{final_url->href(),
                                          final_url->host() ? final_url->host()->serialize() : std::string(),
                                          port_of(*final_url),
                                          realm,
                                          chosen->scheme,
                                          proxy,
                                          s.authentication_attempts,
                                          std::nullopt};
                PendingDecision decision;
                decision.kind = DecisionKind::Authentication;
                decision.head = std::move(head);
                decision.challenge = std::move(chosen);
                decision.proxy = proxy;
                decision.realm = std::move(realm);
                ask_hook(exchange, std::move(decision), client.credential_hook, std::move(request), effects);
                return;
            }
        }
    }
    deliver_step(exchange, std::move(head), effects);
}

void on_question(HttpExchange& exchange, Question question, EffectList& effects) {
    HttpExchange::State& s = exchange.state();
    const ClientSnapshot& client = exchange.client;
    PendingDecision decision;
    decision.question = question.id;
    if (auto* credentials = std::get_if<CredentialQuestion>(&question.details)) {
        if (client.credential_hook && credentials->kind <= 2) {
            decision.kind = DecisionKind::TransportCredentials;
            CredentialRequest request{s.request.url, credentials->host.value_or(std::string()), credentials->port,
                                      credentials->realm, auth_scheme::Other{credentials->scheme}, false,
                                      credentials->attempts, *credentials};
            ask_hook(exchange, std::move(decision), client.credential_hook, std::move(request), effects);
            return;
        }
        s.credential_questions_refused = true;
        answer_transport(exchange, question.id, transport_answer::Default{}, effects);
        return;
    }
    auto& trust = std::get<TrustQuestion>(question.details);
    switch (pin_verdict(client.pin_rules, trust.host, trust.chain, trust.system_accepted)) {
        case PinVerdict::Reject: answer_transport(exchange, question.id, transport_answer::Reject{}, effects); return;
        case PinVerdict::Accept: answer_transport(exchange, question.id, transport_answer::Trust{}, effects); return;
        case PinVerdict::NoPins:
        case PinVerdict::Undecided: break;
    }
    if (client.trust_hook) {
        decision.kind = DecisionKind::ServerTrust;
        ask_hook(exchange, std::move(decision), client.trust_hook, std::move(trust), effects);
        return;
    }
    answer_transport(exchange, question.id, transport_answer::Default{}, effects);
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
        auto expire = [weak = std::weak_ptr<HttpExchange>(exchange)] {
            if (auto alive = weak.lock()) fail_exchange(*alive, http_error::Timeout{});
        };
        expect_no_exchange_lock("a timer");
        if (exchange->client.timer_hook) {
            (*exchange->client.timer_hook)(*total, std::move(expire));
        } else if (exchange->client.clock) {
            // A simulated network's clock, which cannot cancel: the callback finds
            // the exchange gone or finished.
            exchange->client.clock->schedule(*total, std::move(expire));
        } else {
            const yat::async::TimerId id = yat::async::async_timer_register(*total, std::move(expire));
            bool finished = false;
            {
                HttpExchange::Lock lock(*exchange);
                finished = exchange->state().phase == ExchangePhase::Finished;
                if (!finished) exchange->state().total_timer = id;
            }
            if (finished) yat::async::async_timer_cancel(id);
        }
    }
    begin_attempt(exchange);
    return exchange;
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
            on_head(*exchange, std::move(*head), effects);
        } else if (auto* chunk = std::get_if<BodyChunk>(&event)) {
            if (s.phase == ExchangePhase::Streaming || holds_response_decision(s)) {
                s.bytes_received += chunk->bytes.size();
                if (s.reads_outstanding > 0) --s.reads_outstanding;
                s.chunks.push_back(std::move(chunk->bytes));
                wake_stream(s, effects);
            }
        } else if (auto* progress = std::get_if<UploadProgress>(&event)) {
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
    if (s.total_timer) {
        effects.push_back([id = *s.total_timer] {
            expect_no_exchange_lock("a timer");
            yat::async::async_timer_cancel(id);
        });
        s.total_timer.reset();
    }
}

void answer_decision(HttpExchange& exchange, std::uint64_t id, AuthAnswer answer) {
    EffectList effects;
    {
        HttpExchange::Lock lock(exchange);
        HttpExchange::State& s = exchange.state();
        auto found = std::find_if(s.decisions.begin(), s.decisions.end(),
                                  [&](const PendingDecision& d) { return d.id == id; });
        if (found == s.decisions.end()) {
            effects.push_back([dropped = std::move(answer)] {});
        } else {
            PendingDecision decision = std::move(*found);
            s.decisions.erase(found);
            if (decision.timer) {
                effects.push_back([timer = *decision.timer] {
                    expect_no_exchange_lock("a timer");
                    yat::async::async_timer_cancel(timer);
                });
            }
            if (s.phase != ExchangePhase::Finished) {
                const bool cancel = std::holds_alternative<auth_answer::Cancel>(answer);
                switch (decision.kind) {
                    case DecisionKind::Redirect:
                        if (std::holds_alternative<auth_answer::Decline>(answer)) {
                            deliver_response(exchange, std::move(*decision.head), effects);
                        } else if (cancel) {
                            finish_with_error(exchange, http_error::Cancelled{}, effects);
                        } else {
                            ++s.redirects;
                            resend_request(exchange, std::move(*decision.next), effects);
                        }
                        break;
                    case DecisionKind::Authentication:
                        answer_challenge(exchange, *decision.challenge, decision.proxy, std::move(decision.realm),
                                         std::move(*decision.head), std::move(answer), effects);
                        break;
                    case DecisionKind::TransportCredentials:
                        if (auto* password = std::get_if<auth_answer::Password>(&answer)) {
                            answer_transport(exchange, decision.question,
                                             transport_answer::Credentials{password->user, std::move(password->password)},
                                             effects);
                        } else if (cancel) {
                            answer_transport(exchange, decision.question, transport_answer::Cancel{}, effects);
                        } else {
                            s.credential_questions_refused = true;
                            answer_transport(exchange, decision.question, transport_answer::Default{}, effects);
                        }
                        break;
                    case DecisionKind::ServerTrust:
                        if (std::holds_alternative<auth_answer::TrustServer>(answer)) {
                            answer_transport(exchange, decision.question, transport_answer::Trust{}, effects);
                        } else if (cancel || std::holds_alternative<auth_answer::DistrustServer>(answer)) {
                            answer_transport(exchange, decision.question, transport_answer::Reject{}, effects);
                        } else {
                            answer_transport(exchange, decision.question, transport_answer::Default{}, effects);
                        }
                        break;
                }
            }
        }
    }
    run_effects(std::move(effects));
}

void Responder::answer(AuthAnswer answer) const {
    if (auto exchange = exchange_.lock()) answer_decision(*exchange, decision_, std::move(answer));
}

void answer_challenge(HttpExchange& exchange, const AuthChallenge& challenge, bool proxy,
                      std::optional<std::string> realm, ResponseHead head, AuthAnswer answer, EffectList& effects) {
    HttpExchange::State& s = exchange.state();
    if (std::holds_alternative<auth_answer::Cancel>(answer)) {
        finish_with_error(exchange, http_error::Cancelled{}, effects);
        return;
    }
    const auto url = yat::web::Url::parse(s.request.url);
    std::optional<std::string> value;
    if (auto* bearer = std::get_if<auth_answer::Bearer>(&answer)) {
        value = "Bearer " + std::string(bearer->token.view());
    } else if (auto* password = std::get_if<auth_answer::Password>(&answer)) {
        if (std::holds_alternative<auth_scheme::Digest>(challenge.scheme)) {
            if (url) {
                std::string uri = url->path();
                if (url->query()) uri += "?" + *url->query();
                value = digest_authorization(challenge, password->user, password->password.view(),
                                             method_name(s.request.method), uri, next_client_nonce);
            }
        } else {
            value = basic_credentials(password->user, password->password.view());
        }
    }
    if (!value || !url) {
        deliver_step(exchange, std::move(head), effects);
        return;
    }
    const char* name = proxy ? "Proxy-Authorization" : "Authorization";
    RequestBuilder next = s.request;
    remove_headers_named(next.headers, name);
    next.headers.emplace_back(name, std::move(*value));
    ++s.authentication_attempts;
    s.recorded = RecordedAnswer{url->origin(), std::move(realm), std::move(answer)};
    resend_request(exchange, std::move(next), effects);
}

RequestBuilder redirect_request(const RequestBuilder& sent, std::uint16_t status, const yat::web::Url& old_url,
                                const yat::web::Url& new_url) {
    RequestBuilder next = sent;
    next.url = new_url.href();
    const bool post = sent.method == HttpMethod::Post;
    if (((status == 301 || status == 302) && post) || (status == 303 && sent.method != HttpMethod::Head)) {
        next.method = HttpMethod::Get;
        next.body = request_body::Empty{};
        remove_body_headers(next.headers);
    }
    if (old_url.origin() != new_url.origin() || old_url.origin() == "null") remove_credential_headers(next.headers);
    return next;
}

// ---- The client's entry, the future and the body stream ----------------------------------

ResponseFuture HttpClient::send(RequestBuilder request) const {
    ResponseSlot slot;
    std::shared_ptr<HttpExchange> exchange = start_exchange(*this, std::move(request), ResponseSink(slot));
    return ResponseFuture(std::move(exchange), std::move(slot));
}

ResponseFuture::~ResponseFuture() {
    if (!taken_ && exchange_) cancel_exchange(*exchange_);
}

std::optional<ResponseOutcome> ResponseFuture::poll(yat::core::Context& cx) {
    auto out = slot_.poll(cx);
    if (!out) return std::nullopt;
    taken_ = true;
    if (*out) return std::move(**out);
    return ResponseOutcome(std::unexpected(HttpError(http_error::Cancelled{})));
}

std::optional<ExchangeInfo> ResponseFuture::info_snapshot() const {
    return exchange_ ? exchange_->info_snapshot() : std::nullopt;
}

HttpBodyStream& HttpBodyStream::operator=(HttpBodyStream&& other) noexcept {
    if (this != &other) {
        release();
        exchange_ = std::move(other.exchange_);
    }
    return *this;
}

HttpBodyStream::~HttpBodyStream() { release(); }

void HttpBodyStream::release() noexcept {
    if (auto exchange = std::move(exchange_)) cancel_exchange(*exchange);
}

std::optional<BodyItem> HttpBodyStream::poll_next(yat::core::Context& cx) {
    if (!exchange_) return BodyItem(BodyEnd{});
    std::optional<BodyItem> item;
    EffectList effects;
    {
        HttpExchange::Lock lock(*exchange_);
        HttpExchange::State& s = exchange_->state();
        if (!s.chunks.empty()) {
            item.emplace(std::move(s.chunks.front()));
            s.chunks.pop_front();
        } else if (s.terminal) {
            auto terminal = std::move(*s.terminal);
            s.terminal.reset();
            s.body_ended = true;
            if (auto* error = std::get_if<HttpError>(&terminal))
                item.emplace(std::move(*error));
            else
                item.emplace(BodyEnd{});
        } else if (s.body_ended) {
            item.emplace(BodyEnd{});
        }
        top_up_reads(*exchange_, effects);
        if (!item) s.waker = cx.waker();
    }
    run_effects(std::move(effects));
    if (item && !std::holds_alternative<BodyChunkBytes>(*item)) finish_body(*exchange_);
    return item;
}

std::optional<ExchangeInfo> HttpBodyStream::info_snapshot() const {
    return exchange_ ? exchange_->info_snapshot() : std::nullopt;
}

}  // namespace yat::http
