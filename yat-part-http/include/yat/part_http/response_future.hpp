// `ResponseFuture`: what `HttpClient::send` returns at once, resolving to the
// exchange's one outcome, an `HttpResponse` (whose body is then streamed) or an
// `HttpError`.
//
//     std::expected<HttpResponse, HttpError> r = co_await client.send(request);
//
// The exchange runs on the transport's threads meanwhile; the outcome reaches the
// future through a one-shot `ResponseSlot`. A slot closed without an outcome
// (the exchange was cancelled) reads as `Cancelled`, and so does every poll
// after the outcome was taken.
//
// The one trap: destroying the future before it returned cancels the exchange.
// The destructor may run on any thread and needs no core runtime.
#pragma once

#include <expected>
#include <memory>
#include <optional>

#include "yat/core/task/completion_slot.hpp"
#include "yat/part_http/response.hpp"

namespace yat::http {

using ResponseOutcome = std::expected<HttpResponse, HttpError>;
using ResponseSlot = yat::core::CompletionSlot<ResponseOutcome>;
using ResponseSink = yat::core::CompletionSink<ResponseOutcome>;

class ResponseFuture {
public:
    ResponseFuture(std::shared_ptr<HttpExchange> exchange, ResponseSlot slot) noexcept
        : exchange_(std::move(exchange)), slot_(std::move(slot)) {}
    ResponseFuture(ResponseFuture&& other) noexcept
        : exchange_(std::move(other.exchange_)), slot_(other.slot_), taken_(std::exchange(other.taken_, true)) {}
    ResponseFuture& operator=(ResponseFuture&&) = delete;
    ~ResponseFuture();

    std::optional<ResponseOutcome> poll(yat::core::Context& cx);

    // The transport's latest metrics record for this exchange, when it sent one.
    std::optional<ExchangeInfo> info_snapshot() const;

private:
    std::shared_ptr<HttpExchange> exchange_;
    ResponseSlot slot_;
    bool taken_ = false;
};

// Exchanges alive in the process: a finished exchange must not outlive its
// future, response and attempts (tests check that none leaks).
std::size_t live_http_exchanges() noexcept;

}  // namespace yat::http
