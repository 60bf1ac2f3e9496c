/*
 * Drives one HTTP exchange as a chain of asynchronous WinHTTP calls, where each completion
 * reported to status_callback starts the next step. The body goes out piece by piece, then the
 * response head is read, then body chunks are read as long as the consumer has granted credits.
 * The sink doubles as the "still live" mark: whoever moves it out under the mutex reports the
 * final event, and later steps find it empty. The callback context keeps the exchange alive until
 * the request handle reports closing.
 */
#include "windows/winhttp_exchange.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <expected>
#include <limits>
#include <span>
#include <system_error>

#include <fmt/format.h>

#include "windows/winhttp_transport.hpp"

namespace yat::http {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

void WinHttpExchange::emit(TransportEvent event) {
    std::shared_ptr<EventSink> s;
    {
        std::lock_guard lock(mutex);
        // The sink is copied and called after unlocking because it may call cancel or
        // grant_read_credits, which take this same non-recursive mutex.
        s = sink;
    }
    if (s) s->report(std::move(event));
}

void WinHttpExchange::fail(HttpError error) {
    std::shared_ptr<EventSink> s;
    {
        std::lock_guard lock(mutex);
        // Moving the pointer leaves it empty, so of several failures, or a failure racing a
        // cancel, just the first is reported. The close below still runs each time and is harmless
        // when repeated.
        s = std::move(sink);
    }
    if (s) s->report(transport_event::Failed{std::move(error)});
    close_request();
}

void WinHttpExchange::close_request() {
    {
        std::lock_guard lock(mutex);
        if (request_closed) return;
        request_closed = true;
    }
    // The flag lets one caller through, so the handle is closed once. The call is made unlocked
    // because closing leads to the HANDLE_CLOSING notice, whose handler takes the same mutex.
    api().WinHttpCloseHandle(request);
}

void WinHttpExchange::cancel() {
    std::shared_ptr<EventSink> s;
    {
        std::lock_guard lock(mutex);
        s = std::move(sink);
    }
    if (s) s->report(transport_event::Failed{http_error::Cancelled{}});
    close_request();
}

void WinHttpExchange::grant_read_credits(std::uint32_t count) {
    {
        std::lock_guard lock(mutex);
        // The sum is formed in 64 bits and capped, not wrapped: 4294967290 credits plus 10 become
        // 4294967295 and not 4.
        const std::uint64_t sum = std::uint64_t{credits} + count;
        credits = static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, std::numeric_limits<std::uint32_t>::max()));
    }
    start_read_if_allowed();
}

void WinHttpExchange::start_read_if_allowed() {
    {
        std::lock_guard lock(mutex);
        // At most one read is in flight, since all reads share read_buffer. The flag is set under
        // the lock, so two threads arriving together cannot both start one. The credit is spent in
        // on_read_complete, not here.
        if (!sink || !head_received || read_under_way || credits == 0) return;
        read_under_way = true;
    }
    // The byte count pointer is null because the session works asynchronously; the count arrives
    // with the read completion.
    if (api().WinHttpReadData(request, read_buffer.data(), static_cast<DWORD>(read_buffer.size()), nullptr) == 0)
        fail(last_error(api()));
}

namespace {

// Reads up to `into.size()` bytes of the body source; an interrupted read is repeated.
std::expected<std::size_t, std::string> read_source(BodySource& source, std::span<std::uint8_t> into) {
    if (auto* buffer = std::get_if<BufferSource>(&source)) {
        const auto& bytes = *buffer->bytes;
        // A 100000-byte buffer read with 65536-byte spans yields 65536, then 34464, then 0. Zero
        // is the end mark for every kind of source, and a request without a body gives it at once.
        const std::size_t n = std::min(into.size(), bytes.size() - buffer->position);
        if (n > 0) std::memcpy(into.data(), bytes.data() + buffer->position, n);
        buffer->position += n;
        return n;
    }
    if (auto* file = std::get_if<FileSource>(&source)) {
        for (;;) {
            const ssize_t n = ::read(file->fd, into.data(), into.size());
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR) return std::unexpected(std::system_category().message(errno));
        }
    }
    if (auto* reader = std::get_if<std::unique_ptr<BodyReader>>(&source)) {
        for (;;) {
            auto n = (*reader)->read(into);
            if (n) return *n;
            if (n.error() != std::errc::interrupted) return std::unexpected(n.error().message());
        }
    }
    return 0;
}

}  // namespace

// Sends one piece, or moves on to the response when the body is done. It runs after the send
// completes and again after each write, so pieces never overlap.
void WinHttpExchange::write_next_piece() {
    {
        std::lock_guard lock(mutex);
        if (!sink) return;
    }
    std::unique_lock body(body_mutex);
    // Reached in chunked mode, once the write of the terminating chunk has completed.
    if (body_finished) {
        body.unlock();
        if (api().WinHttpReceiveResponse(request, nullptr) == 0) fail(last_error(api()));
        return;
    }
    // A declared body is never read past its length. With 70000 declared, the pieces are 65536 and
    // 4464; the next call asks for 0 bytes, gets an empty piece with nothing remaining, and ends
    // the body.
    const std::size_t want =
        declared ? static_cast<std::size_t>(std::min<std::uint64_t>(remaining, piece_size)) : piece_size;
    std::vector<std::uint8_t> piece(want);
    auto got = read_source(source, piece);
    if (!got) {
        // Released before fail, because fail calls the sink, which must not run with body_mutex
        // held.
        body.unlock();
        fail(http_error::Io{got.error()});
        return;
    }
    piece.resize(*got);
    if (declared) {
        if (piece.empty() && remaining > 0) {
            body.unlock();
            fail(http_error::Io{"the request body ended before its declared length"});
            return;
        }
        remaining -= piece.size();
    }
    last_piece = piece.size();
    if (!piece.empty()) {
        if (chunked) {
            // The chunk size is hexadecimal: a full piece of 65536 bytes is sent as 10000, CRLF,
            // the data and CRLF, 65545 bytes in all.
            const std::string size = fmt::format("{:X}\r\n", piece.size());
            write_buffer.assign(size.begin(), size.end());
            write_buffer.insert(write_buffer.end(), piece.begin(), piece.end());
            write_buffer.push_back('\r');
            write_buffer.push_back('\n');
        } else {
            write_buffer = std::move(piece);
        }
    } else {
        // An empty piece means the body has ended. Without chunking there is nothing more to
        // write, so the response is requested directly; with chunking the zero-size chunk must go
        // out first.
        body_finished = true;
        if (!chunked) {
            body.unlock();
            if (api().WinHttpReceiveResponse(request, nullptr) == 0) fail(last_error(api()));
            return;
        }
        static constexpr std::string_view last_chunk = "0\r\n\r\n";
        write_buffer.assign(last_chunk.begin(), last_chunk.end());
    }
    // The service reads this memory until the write completes, which is why the data sits in a
    // member and not in the local piece. Nothing changes write_buffer before that completion.
    const void* data = write_buffer.data();
    const auto length = static_cast<DWORD>(write_buffer.size());
    body.unlock();
    if (api().WinHttpWriteData(request, data, length, nullptr) == 0) fail(last_error(api()));
}

void WinHttpExchange::on_write_complete() {
    std::uint64_t piece = 0;
    std::uint64_t sent = 0;
    std::optional<std::uint64_t> total;
    {
        std::lock_guard body(body_mutex);
        // Counts body bytes without chunk framing. The terminating chunk has a last_piece of 0 and
        // so produces no progress event.
        bytes_sent += last_piece;
        piece = last_piece;
        sent = bytes_sent;
        total = declared_total;
    }
    if (piece > 0) emit(transport_event::UploadProgress{total, sent});
    write_next_piece();
}

namespace {

std::optional<std::uint64_t> parse_declared_length(std::string_view value) {
    value = trim_space(value);
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    if (value.empty()) return std::nullopt;
    std::uint64_t n = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests for overflow before multiplying: 18446744073709551615 is accepted, while a final
        // digit of 6 gives no value. One leading plus sign is allowed; an empty text or any other
        // character also gives no value.
        if (n > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        n = n * 10 + digit;
    }
    return n;
}

}  // namespace

void WinHttpExchange::on_headers_available() {
    auto read = read_response_head(api(), request);
    if (!read) {
        fail(std::move(read.error()));
        return;
    }
    HeaderList headers = std::move(read->headers);
    const std::uint16_t code = read->status;


    std::optional<std::uint64_t> length;
    bool identity = true;
    for (const auto& [name, value] : headers) {
        if (equals_ascii_nocase(name, "content-encoding")) {
            identity = equals_ascii_nocase(value, "identity");
            break;
        }
    }
    // Content-Length counts encoded bytes, which need not match the bytes read if the body is
    // decoded on the way, so it is used for identity bodies only.
    if (identity) {
        for (const auto& [name, value] : headers) {
            if (equals_ascii_nocase(name, "content-length")) {
                length = parse_declared_length(value);
                break;
            }
        }
    }
    {
        std::lock_guard lock(mutex);
        head_received = true;
        time_to_head = Duration::from_chrono(Clock::now() - start);
        // These responses have no body even when they state a length, so comparing the two would
        // report a false truncation. The length is still passed on in the head event.
        length_check = length.has_value() && !head && !(code >= 100 && code < 200) && code != 204 && code != 304;
        expected_length = length.value_or(0);
    }
    emit(transport_event::ResponseHead{code, std::move(headers), url, length});
    // Credits granted before the head arrived could not start a read, so this call puts them to
    // use.
    start_read_if_allowed();
}

void WinHttpExchange::on_read_complete(DWORD n) {
    if (n > 0) {
        const std::size_t take = std::min<std::size_t>(n, read_buffer.size());
        // The bytes are copied out before read_under_way is cleared, because from then on another
        // read may overwrite read_buffer.
        std::vector<std::uint8_t> chunk(read_buffer.begin(), read_buffer.begin() + static_cast<std::ptrdiff_t>(take));
        {
            std::lock_guard lock(mutex);
            read_under_way = false;
            // A credit pays for one chunk, whatever its size. The read that finds the end of the
            // body needs a credit to start but does not spend it: with one credit, a 10-byte body
            // delivers its chunk, and Finished waits for another grant.
            if (credits > 0) --credits;
            bytes_received += n;
        }
        emit(transport_event::BodyChunk{std::move(chunk)});
        start_read_if_allowed();
        return;
    }
    std::shared_ptr<EventSink> s;
    std::optional<Duration> head_time;
    std::uint64_t received = 0;
    {
        std::unique_lock lock(mutex);
        read_under_way = false;
        // Zero bytes mark the end of the response, so a shorter total than declared is a broken
        // transfer. A longer one is not rejected here.
        if (length_check && bytes_received < expected_length) {
            const std::string text =
                fmt::format("the connection closed after {} of {} body bytes", bytes_received, expected_length);
            lock.unlock();
            fail(http_error::Io{text});
            return;
        }
        // Taken before the last events, so a cancel or closing notice arriving now cannot add a
        // Failed after Finished.
        s = std::move(sink);
        head_time = time_to_head;
        received = bytes_received;
    }
    if (!s) return;
    std::uint64_t sent = 0;
    {
        // Taken only after the other mutex is released; the two are never held together, so their
        // order cannot deadlock.
        std::lock_guard body(body_mutex);
        sent = bytes_sent;
    }
    ExchangeInfo info;
    info.bytes_sent = sent;
    info.bytes_received = received;
    DWORD flags = 0;
    DWORD size = sizeof flags;
    // The query needs an open request handle, so it must come before close_request. If it fails,
    // protocol keeps its initial value.
    if (api().WinHttpQueryOption(request, WINHTTP_OPTION_HTTP_PROTOCOL_USED, &flags, &size) != 0) {
        info.protocol = (flags & WINHTTP_PROTOCOL_FLAG_HTTP3) != 0   ? "h3"
                        : (flags & WINHTTP_PROTOCOL_FLAG_HTTP2) != 0 ? "h2"
                                                                       : "http/1.1";
    }
    info.time_to_head = head_time;
    info.total_time = Duration::from_chrono(Clock::now() - start);
    s->report(transport_event::Info{std::move(info)});
    s->report(transport_event::Finished{});
    close_request();
}

void status_callback(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information, DWORD information_length) {
    if (context == 0) return;
    auto* base = reinterpret_cast<HandleContext*>(context);
    if (base->kind != 0) {
        websocket_status_callback(base, status, information, information_length);
        return;
    }
    auto* ctx = static_cast<CallbackContext*>(base);
    const auto& exchange = ctx->exchange;
    // The request handle's last notice, and the place where its context is freed. The sink is
    // still present only if no final event was reported, and then the consumer gets a Failed.
    if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
        std::shared_ptr<EventSink> s;
        {
            std::lock_guard lock(exchange->mutex);
            s = std::move(exchange->sink);
        }
        if (s) s->report(transport_event::Failed{http_error::Io{"the request closed"}});
        exchange->api().WinHttpCloseHandle(exchange->connection);
        // Must come last: exchange is a reference into ctx, and deleting ctx may destroy the
        // exchange too. The delete goes through the derived type because HandleContext has no
        // virtual destructor.
        delete ctx;
        return;
    }
    // Skips values with more than one bit set: 6 & 5 leaves 4 and is dropped, while 4 & 3 is 0 and
    // goes on.
    if ((status & (status - 1)) != 0) return;
    switch (status) {
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE: exchange->on_headers_available(); break;
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE: exchange->on_read_complete(information_length); break;
        case WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE: exchange->on_write_complete(); break;
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE: exchange->write_next_piece(); break;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: {
            DWORD code = ERROR_WINHTTP_CONNECTION_ERROR;
            // The general connection error stands in when the notice carries no result or one too
            // short to copy.
            if (information != nullptr && information_length >= sizeof(WINHTTP_ASYNC_RESULT)) {
                WINHTTP_ASYNC_RESULT result{};
                std::memcpy(&result, information, sizeof result);
                code = result.dwError;
            }
            exchange->fail(map_winhttp_error(code));
            break;
        }
        default: break;
    }
}

}  // namespace yat::http
