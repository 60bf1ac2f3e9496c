// `HttpBodyStream`: the body of a response, read chunk by chunk.
//
// The exchange does not gather a body: the stream hands out the chunks exactly
// as the transport delivered them and asks the transport for more while it is
// read, keeping at most four chunks queued or asked for. Each item is a chunk,
// the end, or an error; an error comes once and the end follows it for good.
//
//     HttpBodyStream body = std::move(response).into_body();
//     for (;;) {
//         BodyItem item = co_await body.next();
//         if (auto* chunk = std::get_if<BodyChunkBytes>(&item)) { ... continue; }
//         break;  // BodyEnd or HttpError
//     }
//
// The one trap: destroying the stream before it returned the end or an error
// cancels the exchange (its transport attempt is closed, queued chunks dropped).
// The destructor may run on any thread and needs no core runtime; polling is for
// one task at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "yat/core/task/future.hpp"
#include "yat/part_http/http_error.hpp"
#include "yat/part_http/transport.hpp"

namespace yat::http {

class HttpExchange;

using BodyChunkBytes = std::vector<std::uint8_t>;
struct BodyEnd {
    friend bool operator==(const BodyEnd&, const BodyEnd&) = default;
};
using BodyItem = std::variant<BodyChunkBytes, BodyEnd, HttpError>;

class HttpBodyStream {
public:
    // A stream of no exchange: it is at its end at once.
    HttpBodyStream() = default;
    explicit HttpBodyStream(std::shared_ptr<HttpExchange> exchange) noexcept : exchange_(std::move(exchange)) {}
    HttpBodyStream(HttpBodyStream&& other) noexcept = default;
    HttpBodyStream& operator=(HttpBodyStream&& other) noexcept;
    ~HttpBodyStream();

    // Ready with the next item, or pending with the task's waker stored.
    std::optional<BodyItem> poll_next(yat::core::Context& cx);

    class Next {
    public:
        explicit Next(HttpBodyStream& stream) noexcept : stream_(&stream) {}
        std::optional<BodyItem> poll(yat::core::Context& cx) { return stream_->poll_next(cx); }

    private:
        HttpBodyStream* stream_;
    };
    // The future of one item.
    Next next() noexcept { return Next(*this); }

    // The transport's latest metrics record for this exchange, when it sent one.
    std::optional<ExchangeInfo> info_snapshot() const;

private:
    void release() noexcept;
    std::shared_ptr<HttpExchange> exchange_;
};

}  // namespace yat::http
