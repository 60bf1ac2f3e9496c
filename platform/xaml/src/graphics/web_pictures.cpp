// Pictures from web addresses: one GET through the system HTTP service, read
// to its end under the cap, decoded, and handed back to the asking thread.
#include "graphics/web_pictures.hpp"

#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "yat/platform/ascii.hpp"
#include "hosting/thread_poster.hpp"
#include "yat/base/white_space.hpp"
#include "yat/platform/gfx/image_codec.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/winhttp.hpp"
#include "yat/web/url.hpp"

namespace xaml::impl {

namespace {

// One fetch, owned by its request handle: freed at the handle's last notification.
struct Download {
    std::function<void(WebPicture)> done;
    // Taken on the thread that asks; `done` is run through it rather than called on the service's
    // thread.
    ThreadPoster post;
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;
    // Never longer than web_picture_limit, which the subtraction in on_read depends on.
    std::vector<std::uint8_t> body;
    // WinHTTP writes here after WinHttpReadData has returned, so the buffer must stay in place
    // while a read is under way. That is why it is part of the fetch and not a local.
    std::array<std::uint8_t, 65536> buffer{};
    // Set by finish; from then on on_status acts only on the handle's closing.
    bool finished = false;
};

// The text travels as the error of a WebPicture and ends up as the message of the bitmap's
// ImageFailed event.
std::string failure_text(DWORD code) {
    switch (code) {
        case ERROR_WINHTTP_TIMEOUT: return "the server did not answer in time";
        case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "the server's name was not found";
        case ERROR_WINHTTP_CANNOT_CONNECT: return "the server could not be reached";
        case ERROR_WINHTTP_CONNECTION_ERROR: return "the connection failed";
        case ERROR_WINHTTP_REDIRECT_FAILED: return "more than 10 redirects";
        case ERROR_WINHTTP_SECURE_INVALID_CA:
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR: return "the server's certificate was refused";
        default: return "the request failed (error " + std::to_string(code) + ")";
    }
}

// Hands the outcome to the asking thread and lets the handles go. On the
// service's thread, but for a fetch that could not start.
void finish(Download& d, WebPicture outcome) {
    // The first outcome wins. `done` is moved away below, so a second pass would post an empty
    // function.
    if (d.finished) return;
    d.finished = true;
    d.post([done = std::move(d.done), outcome = std::move(outcome)]() mutable { done(std::move(outcome)); });
    d.body = {};
    if (d.request != nullptr) WinHttpCloseHandle(d.request);
    if (d.connection != nullptr) WinHttpCloseHandle(d.connection);
}

// The answer's declared length, when it gave one that reads as a number.
std::optional<std::uint64_t> declared_length(HINTERNET request) {
    DWORD size = 0;
    // This call has no buffer and serves only to learn the size needed, in bytes; the second one
    // fetches the text. A size of 200 bytes makes a string of 101 units, the last one spare.
    WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, nullptr, &size, nullptr);
    if (size == 0) return std::nullopt;
    std::u16string wide(size / sizeof(char16_t) + 1, u'\0');
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, wide.data(), &size, nullptr))
        return std::nullopt;
    // Cuts the string down to the bytes the second call reported as written.
    wide.resize(size / sizeof(char16_t));
    const std::string head = yat::platform::from_wide(wide);
    // Walks the headers line by line and stops at the first length it can use; a line without a
    // colon, such as the status line, is passed over.
    for (std::size_t start = 0; start < head.size();) {
        std::size_t end = head.find('\n', start);
        if (end == std::string::npos) end = head.size();
        const std::string_view line = std::string_view(head).substr(start, end - start);
        start = end + 1;
        const auto colon = line.find(':');
        // Header names do not depend on case, so the name is lowered before it is compared.
        if (colon == std::string_view::npos || yat::platform::lower_ascii(line.substr(0, colon)) != "content-length")
            continue;
        const std::string_view value = yat::trim_white_space(line.substr(colon + 1));
        std::uint64_t n = 0;
        const auto [end_of_number, error] = std::from_chars(value.data(), value.data() + value.size(), n);
        // The whole value has to be digits: "123abc" stops early, does not count, and the search
        // goes on.
        if (error == std::errc{} && end_of_number == value.data() + value.size()) return n;
        // A length too large to read is over the cap all the same.
        if (error == std::errc::result_out_of_range) return web_picture_limit + 1;
    }
    return std::nullopt;
}

std::string too_large() { return "the picture is larger than 64 MiB"; }

// Asks for at most 65536 bytes. The count argument is null because the read is asynchronous: the
// count arrives with READ_COMPLETE, and on_read then calls back here for the next piece.
void read_more(Download& d) {
    if (!WinHttpReadData(d.request, d.buffer.data(), static_cast<DWORD>(d.buffer.size()), nullptr))
        finish(d, std::unexpected(failure_text(GetLastError())));
}

void on_headers(Download& d) {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(d.request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &status, &size,
                             nullptr)) {
        finish(d, std::unexpected(failure_text(GetLastError())));
        return;
    }
    // A redirect left unfollowed (https to http) ends here too.
    if (status < 200 || status > 299) {
        finish(d, std::unexpected("the server answered " + std::to_string(status)));
        return;
    }
    // Only an early way out: an answer with no declared length, or too small a one, goes on, and
    // on_read counts the bytes that really come.
    if (const auto length = declared_length(d.request); length && *length > web_picture_limit) {
        finish(d, std::unexpected(too_large()));
        return;
    }
    read_more(d);
}

void on_read(Download& d, const void* bytes, DWORD n) {
    // A read of zero bytes marks the end of the body. The decoding runs on the service's thread,
    // so the asking thread does not wait for it.
    if (n == 0) {
        auto picture = yat::platform::gfx::decode_image(d.body);
        if (!picture) {
            finish(d, std::unexpected("the picture could not be read: " + picture.error().message));
            return;
        }
        finish(d, std::make_shared<const yat::platform::gfx::Surface>(std::move(*picture)));
        return;
    }
    // Compares with the room left instead of adding up, so the sum cannot overflow. With 10 bytes
    // of room, a read of 10 is taken and one of 11 ends the fetch.
    if (n > web_picture_limit - d.body.size()) {
        finish(d, std::unexpected(too_large()));
        return;
    }
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    // Must come before read_more, which hands the same buffer out to be overwritten.
    d.body.insert(d.body.end(), first, first + n);
    read_more(d);
}

// Drives the fetch one step per notification: sent, headers, then reads until one is empty. Each
// step starts the next, so the fetch has no two reads under way at once.
void on_status(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID information, DWORD length) {
    auto* d = reinterpret_cast<Download*>(context);
    if (d == nullptr || handle != d->request) return;  // the connection's own notifications
    // Tested before `finished`, because finish is what closes the handle and this last
    // notification must still free the fetch.
    if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
        delete d;
        return;
    }
    if (d->finished) return;  // what was under way when the outcome went
    switch (status) {
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
            if (!WinHttpReceiveResponse(d->request, nullptr)) finish(*d, std::unexpected(failure_text(GetLastError())));
            break;
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE: on_headers(*d); break;
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE: on_read(*d, information, length); break;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: {
            WINHTTP_ASYNC_RESULT result{};
            // When the details are missing or too short, the result stays zeroed and the failure
            // reads as error 0.
            if (information != nullptr && length >= sizeof result) std::memcpy(&result, information, sizeof result);
            finish(*d, std::unexpected(failure_text(result.dwError)));
            break;
        }
        default: break;
    }
}

// The process's one session for pictures, made at the first fetch and kept
// for the process's life, so its thread serves every later fetch.
HINTERNET picture_session() {
    // A local static is initialised once, even when several threads make their first fetch
    // together.
    static HINTERNET const session = [] {
        HINTERNET s = WinHttpOpen(u"yat-xaml-pictures", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, nullptr, nullptr,
                                  WINHTTP_FLAG_ASYNC);
        // Handles opened from the session take over its callback, so setting it here, before any
        // connection is made, covers each request.
        if (s != nullptr) WinHttpSetStatusCallback(s, &on_status, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
        return s;
    }();
    return session;
}

// An address taken apart into the pieces that the WinHTTP connect and request calls ask for.
struct Target {
    std::u16string host;
    INTERNET_PORT port;
    std::u16string path;
    bool secure;
};

// Gives nothing for text that does not parse, for a scheme other than http or https, and for an
// address without a host or a port.
std::optional<Target> target_of(const std::string& text) {
    const auto url = yat::web::Url::parse(text);
    if (!url || (url->scheme() != "http" && url->scheme() != "https") || !url->host() || !url->port_or_default())
        return std::nullopt;
    std::string host = url->host()->serialize();
    // An IPv6 host is serialised in square brackets; dropping the first and last character leaves
    // the bare address.
    if (host.size() > 2 && host.front() == '[') host = host.substr(1, host.size() - 2);  // the service adds them
    std::string path = url->path();
    // The query belongs to the requested path. A fragment is left out, as it is not part of an
    // HTTP request.
    if (url->query()) path += "?" + *url->query();
    return Target{yat::platform::to_wide(host), *url->port_or_default(), yat::platform::to_wide(path),
                  url->scheme() == "https"};
}

}  // namespace

void download_web_picture(const std::string& url, std::function<void(WebPicture)> done) {
    auto d = std::make_unique<Download>();
    d->done = std::move(done);
    // The caller's thread is the one that gets the outcome, including a failure found before
    // anything was sent.
    d->post = current_thread_poster();
    const auto target = target_of(url);
    // Up to the release below, the unique_ptr frees the fetch on each early return, after finish
    // has posted the failure.
    if (!target) return finish(*d, std::unexpected(std::string("not a web address")));
    HINTERNET session = picture_session();
    if (session == nullptr) return finish(*d, std::unexpected(failure_text(GetLastError())));
    d->connection = WinHttpConnect(session, target->host.c_str(), target->port, 0);
    if (d->connection == nullptr) return finish(*d, std::unexpected(failure_text(GetLastError())));
    d->request = WinHttpOpenRequest(d->connection, u"GET", target->path.c_str(), nullptr, nullptr, nullptr,
                                    target->secure ? WINHTTP_FLAG_SECURE : 0);
    if (d->request == nullptr) return finish(*d, std::unexpected(failure_text(GetLastError())));
    // From here the request's last notification frees the fetch.
    Download* owned = d.release();
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(owned);
    // Set before sending, so that the closing notification carries the fetch even when the send
    // fails. Without it on_status would see a null context and the fetch would never be freed.
    WinHttpSetOption(owned->request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context);
    WinHttpAddRequestHeaders(owned->request, u"Accept: image/*", static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_ADD);
    // Once the send has succeeded, `owned` must not be touched here: the service's thread may
    // already have finished and freed it.
    if (!WinHttpSendRequest(owned->request, nullptr, 0, nullptr, 0, 0, context))
        finish(*owned, std::unexpected(failure_text(GetLastError())));
}

}  // namespace xaml::impl
