// The client's entry: `HttpClient::send`, the future of its response and the
// stream of the response's body.
#include "exchange.hpp"

#include <expected>
#include <utility>

namespace yat::http {

// The exchange starts here, not at the first poll of the future.
ResponseFuture HttpClient::send(RequestBuilder request) const {
    ResponseSlot slot;
    std::shared_ptr<HttpExchange> exchange = start_exchange(*this, std::move(request), ResponseSink(slot));
    return ResponseFuture(std::move(exchange), std::move(slot));
}

ResponseFuture::~ResponseFuture() {
    // Once the response has been taken, the exchange must go on to deliver the body, so only an
    // untaken future cancels it.
    if (!taken_ && exchange_) cancel_exchange(*exchange_);
}

std::optional<ResponseOutcome> ResponseFuture::poll(yat::core::Context& cx) {
    auto out = slot_.poll(cx);
    if (!out) return std::nullopt;
    taken_ = true;
    if (*out) return std::move(**out);
    // The slot is finished but holds no outcome, which is reported to the caller as a
    // cancellation.
    return ResponseOutcome(std::unexpected(HttpError(http_error::Cancelled{})));
}

std::optional<ExchangeInfo> ResponseFuture::info_snapshot() const {
    return exchange_ ? exchange_->info_snapshot() : std::nullopt;
}

HttpBodyStream& HttpBodyStream::operator=(HttpBodyStream&& other) noexcept {
    if (this != &other) {
        // The stream's own exchange is cancelled before it is overwritten; otherwise its unread
        // body would be left running.
        release();
        exchange_ = std::move(other.exchange_);
    }
    return *this;
}

HttpBodyStream::~HttpBodyStream() { release(); }

void HttpBodyStream::release() noexcept {
    // Moving the pointer out first makes a second release do nothing. This also runs after a body
    // that was read to its end, so cancel_exchange has to accept a finished exchange.
    if (auto exchange = std::move(exchange_)) cancel_exchange(*exchange);
}

std::optional<BodyItem> HttpBodyStream::poll_next(yat::core::Context& cx) {
    if (!exchange_) return BodyItem(BodyEnd{});
    std::optional<BodyItem> item;
    EffectList effects;
    {
        HttpExchange::Lock lock(*exchange_);
        HttpExchange::State& s = exchange_->state();
        // Buffered chunks go out before the terminal item, so an error that follows data is seen
        // only after that data. The terminal item is handed over once; later polls get BodyEnd.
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
        // Stored under the same lock as the checks above, so nothing can arrive unnoticed between
        // finding no item and leaving the waker.
        if (!item) s.waker = cx.waker();
    }
    // The effects are collected under the lock but run after it is released.
    run_effects(std::move(effects));
    if (item && !std::holds_alternative<BodyChunkBytes>(*item)) finish_body(*exchange_);
    return item;
}

std::optional<ExchangeInfo> HttpBodyStream::info_snapshot() const {
    return exchange_ ? exchange_->info_snapshot() : std::nullopt;
}

}  // namespace yat::http
