// What an exchange decides about a response head and a transport's question:
// cookies, redirects and challenges, the hooks asked about them, and the answers
// that come back.
#include "exchange.hpp"

#include <algorithm>
#include <utility>

#include "yat/async/timers.hpp"
#include "yat/web/url.hpp"

namespace yat::http {
namespace {

using namespace transport_event;

// The 3xx codes that send a client on to a Location. Others, such as 300 and 304, are delivered as
// ordinary responses even when they carry that header.
bool is_redirect_status(std::uint16_t status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Runs as part of the effect from `ask_hook`, before the hook is entered, so a hook that answers
// at once already finds the timer id in its decision and gets it cancelled. On timeout the
// decision receives `Default`, the same path a responder takes.
void arm_decision_timer(const std::weak_ptr<HttpExchange>& weak, std::uint64_t id, Duration timeout) {
    expect_no_exchange_lock("a timer");
    const yat::async::TimerId timer = yat::async::async_timer_register(timeout, [weak, id] {
        if (auto exchange = weak.lock()) answer_decision(*exchange, id, auth_answer::Default{});
    });
    // The timer is registered without the lock, so it can fire, or the decision can go away,
    // before its id is stored. If the decision is no longer in the list, nobody else would ever
    // cancel this timer, so it is cancelled here.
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
    // The decision enters the list under the caller's lock, before the hook can know its id, so
    // even an immediate answer finds it. Until that answer or the timeout, the exchange waits with
    // nothing else queued for this head or question.
    HttpExchange::State& s = exchange.state();
    decision.id = s.next_decision_id++;
    const std::uint64_t id = decision.id;
    s.decisions.push_back(std::move(decision));
    // The effect holds the exchange weakly: a pending hook or an unused responder does not keep it
    // alive.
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
    // The exchange empties the slot, so a recorded answer is stored at most once. Any status but
    // 401 and 407 counts as accepted: after a re-send, a 404 stores the answer just as a 200 does,
    // while a second 401 drops it.
    if (auto recorded = std::exchange(s.recorded, std::nullopt)) {
        if (head.status != 401 && head.status != 407)
            exchange.client.credentials->store(std::move(recorded->origin), std::move(recorded->realm),
                                               std::move(recorded->answer));
    }
    deliver_response(exchange, std::move(head), effects);
}

// The URL the response came from, falling back to the request's when the transport reports none or
// one that doesn't parse. Empty when neither parses; `on_head` then skips cookies, redirects and
// challenges and goes straight to delivery.
std::optional<yat::web::Url> final_url_of(const ResponseHead& head, const RequestBuilder& request) {
    if (!head.url.empty()) {
        if (auto url = yat::web::Url::parse(head.url)) return url;
    }
    return yat::web::Url::parse(request.url);
}

}  // namespace

void on_head(HttpExchange& exchange, ResponseHead head, EffectList& effects) {
    HttpExchange::State& s = exchange.state();
    const ClientSnapshot& client = exchange.client;
    const std::optional<yat::web::Url> final_url = final_url_of(head, s.request);
    // Cookies are taken before any early return below, so those set by a redirect or a 401 are
    // already in the jar when the request is sent again.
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
                // The test looks at the rewritten request, not the one sent. A POST answered with
                // 302 has already lost its body and may cross origins; a POST with a body answered
                // with 307 keeps it, so across origins the 307 is delivered instead.
                if (!(carries_body && final_url->origin() != target->origin())) {
                    // Checked before the hook, which is therefore never asked about a redirect
                    // over the limit. With a limit of 5, counts 0 to 4 pass and the sixth redirect
                    // fails the exchange; a limit of 0 fails the first.
                    if (s.redirects >= client.max_redirects) {
                        finish_with_error(exchange, http_error::TooManyRedirects{}, effects);
                        return;
                    }
                    if (client.redirect_hook) {
                        // Built before `next` and `head` are moved into the decision. The count is
                        // the number of redirects already followed; this one is added only once
                        // the answer lets it through.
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

    // A transport whose credential question was refused has had its answer, so the same refusal
    // isn't put to the hook again as a challenge. Attempts 0, 1 and 2 may be answered; after the
    // third re-send a further 401 or 407 is delivered.
    if ((head.status == 401 || head.status == 407) && !s.credential_questions_refused &&
        s.authentication_attempts <= 2 && final_url) {
        const bool proxy = head.status == 407;
        // The header may occur more than once, and each occurrence can add to the list, so all are
        // parsed before one challenge is chosen.
        std::vector<AuthChallenge> challenges;
        for (const auto& [name, value] : head.headers)
            if (header_name_equals(name, proxy ? "proxy-authenticate" : "www-authenticate"))
                parse_challenges(value, challenges);
        if (auto chosen = choose_challenge(std::move(challenges),
                                           client.capabilities.has(Capability::native_password_auth))) {
            std::optional<std::string> realm;
            if (auto r = chosen->param("realm")) realm = std::string(*r);
            // The cache is consulted for the first challenge only. A cached answer the server
            // refuses has raised the count to 1, so the next challenge goes to the hook rather
            // than repeating the same answer.
            if (s.authentication_attempts == 0) {
                if (auto cached = client.credentials->find(final_url->origin(), realm)) {
                    answer_challenge(exchange, *chosen, proxy, std::move(realm), std::move(head), std::move(*cached),
                                     effects);
                    return;
                }
            }
            if (client.credential_hook) {
                // Copies the realm and scheme, since both are moved into the decision just below.
                // Without a hook the 401 or 407 goes on to the caller as a normal response.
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

// Each question ends in exactly one of two ways: an answer to the transport now, or a decision
// whose later answer carries the same question id back.
void on_question(HttpExchange& exchange, Question question, EffectList& effects) {
    HttpExchange::State& s = exchange.state();
    const ClientSnapshot& client = exchange.client;
    PendingDecision decision;
    decision.question = question.id;
    if (auto* credentials = std::get_if<CredentialQuestion>(&question.details)) {
        // Kinds above 2 are not put to the hook and take the refusal path below, as does every
        // credential question when there is no hook.
        if (client.credential_hook && credentials->kind <= 2) {
            decision.kind = DecisionKind::TransportCredentials;
            CredentialRequest request{s.request.url, credentials->host.value_or(std::string()), credentials->port,
                                      credentials->realm, auth_scheme::Other{credentials->scheme}, false,
                                      credentials->attempts, *credentials};
            ask_hook(exchange, std::move(decision), client.credential_hook, std::move(request), effects);
            return;
        }
        // Read by `on_head`, which then delivers the 401 or 407 that may follow without starting a
        // challenge of its own.
        s.credential_questions_refused = true;
        answer_transport(exchange, question.id, transport_answer::Default{}, effects);
        return;
    }
    auto& trust = std::get<TrustQuestion>(question.details);
    // Pins come before the hook: a Reject or Accept verdict is final and the hook isn't asked.
    // Only without pins, or with an undecided verdict, does the hook get its say, and without a
    // hook the transport gets `Default`.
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

// Where responders and decision timers meet. The decision is taken out of the list under the lock,
// so the first answer wins, from whichever thread it comes, and later ones find nothing.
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
            // Moved out before the erase, which invalidates `found`; the steps below work on this
            // copy and are free to change the list.
            PendingDecision decision = std::move(*found);
            s.decisions.erase(found);
            if (decision.timer) {
                effects.push_back([timer = *decision.timer] {
                    expect_no_exchange_lock("a timer");
                    yat::async::async_timer_cancel(timer);
                });
            }
            // Once the exchange has finished, the decision is still removed and its timer
            // cancelled, but the answer has no further effect.
            if (s.phase != ExchangePhase::Finished) {
                const bool cancel = std::holds_alternative<auth_answer::Cancel>(answer);
                switch (decision.kind) {
                    // Follows unless told otherwise: `Default`, and so a timeout, re-sends the
                    // request prepared in `on_head`. `Decline` hands the 3xx to the caller as the
                    // response.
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
                    // A timeout arrives here as `Default`, which yields no header value, so
                    // `answer_challenge` delivers the held 401 or 407.
                    case DecisionKind::Authentication:
                        answer_challenge(exchange, *decision.challenge, decision.proxy, std::move(decision.realm),
                                         std::move(*decision.head), std::move(answer), effects);
                        break;
                    // Only a password can be passed on to the transport. Any other answer but
                    // `Cancel`, a bearer token or a timeout included, counts as a refusal and
                    // stops `on_head` from asking again.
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
                    // Only an explicit `TrustServer` becomes `Trust`. `Cancel` rejects just like
                    // `DistrustServer`, and a timeout leaves the transport with `Default`.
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
    // Outside the block above, so the lock is already released when the transport, the sink or the
    // timer is entered.
    run_effects(std::move(effects));
}

// May be called from inside the hook itself, since hooks run without the lock. When the exchange
// is gone the answer is dropped.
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
    // The header is computed for the request as last sent, after any redirects, since `s.request`
    // is what gets copied and sent again.
    const auto url = yat::web::Url::parse(s.request.url);
    std::optional<SecretText> value;
    if (auto* bearer = std::get_if<auth_answer::Bearer>(&answer)) {
        value = SecretText::joined({"Bearer ", bearer->token.view()});
    } else if (auto* password = std::get_if<auth_answer::Password>(&answer)) {
        if (std::holds_alternative<auth_scheme::Digest>(challenge.scheme)) {
            if (url) {
                std::string uri = url->path();
                if (url->query()) uri += "?" + *url->query();
                // The body's bytes, for a challenge that wants them hashed.
                std::optional<std::string_view> body;
                // An empty body counts as known and hashes as the empty string. For a body not
                // held as bytes, `body` stays unset, which tells `digest_authorization` that its
                // content isn't available.
                if (std::holds_alternative<request_body::Empty>(s.request.body)) {
                    body = std::string_view();
                } else if (const auto* bytes = std::get_if<request_body::Bytes>(&s.request.body); bytes && bytes->bytes) {
                    body = std::string_view(reinterpret_cast<const char*>(bytes->bytes->data()), bytes->bytes->size());
                }
                value = digest_authorization(challenge, password->user, password->password.view(),
                                             method_name(s.request.method), uri, next_client_nonce, body);
            }
        } else {
            value = basic_credentials(password->user, password->password.view());
        }
    }
    // Reached by each answer that makes no header, such as `Default` or `Decline`: the refused
    // response becomes the result. It goes through `deliver_step`, which also clears an earlier
    // recorded answer.
    if (!value || !url) {
        deliver_step(exchange, std::move(head), effects);
        return;
    }
    const char* name = proxy ? "Proxy-Authorization" : "Authorization";
    RequestBuilder next = s.request;
    // The copied request may still hold the header of an earlier attempt; without this a second
    // try would send both the refused value and the new one.
    remove_headers_named(next.headers, name);
    next.headers.emplace_back(name, HeaderValue::secret(std::move(*value)));
    ++s.authentication_attempts;
    // Moved last, because `password` and `bearer` point into `answer`. It replaces the answer of a
    // refused earlier attempt, so only the latest can reach the cache.
    s.recorded = RecordedAnswer{url->origin(), std::move(realm), std::move(answer)};
    resend_request(exchange, std::move(next), effects);
}

RequestBuilder redirect_request(const RequestBuilder& sent, std::uint16_t status, const yat::web::Url& old_url,
                                const yat::web::Url& new_url) {
    RequestBuilder next = sent;
    next.url = new_url.href();
    const bool post = sent.method == HttpMethod::Post;
    // A 301 or 302 turns only POST into GET, while a 303 turns everything but HEAD into GET. So
    // POST with 302 and DELETE with 303 become GET without a body; PUT with 301 and POST with 307
    // or 308 keep method and body.
    if (((status == 301 || status == 302) && post) || (status == 303 && sent.method != HttpMethod::Head)) {
        next.method = HttpMethod::Get;
        next.body = request_body::Empty{};
        remove_body_headers(next.headers);
    }
    if (old_url.origin() != new_url.origin() || old_url.origin() == "null") remove_credential_headers(next.headers);
    return next;
}

}  // namespace yat::http
