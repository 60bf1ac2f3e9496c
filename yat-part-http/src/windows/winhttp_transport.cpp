#include "windows/winhttp_transport.hpp"

#include "windows/winhttp_internal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <cstring>
#include <expected>
#include <span>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "yat/platform/wide_text.hpp"

namespace yat::http {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t piece_size = 65536;


std::expected<std::shared_ptr<WinHttpClientIdentity>, HttpError> import_identity(const ClientIdentity& configured,
                                                                                 const Crypt32Api* api) {
    if (api == nullptr) return std::unexpected(http_error::Unsupported{});
    const std::size_t size = configured.pkcs12 ? configured.pkcs12->size() : 0;
    if (size >= 4294967296ULL) return std::unexpected(http_error::Tls{"the client identity is too large"});
    std::u16string password = platform::to_wide(configured.password);
    CRYPT_DATA_BLOB blob{static_cast<DWORD>(size),
                         size > 0 ? const_cast<std::uint8_t*>(configured.pkcs12->data()) : nullptr};
    HCERTSTORE store = api->PFXImportCertStore(&blob, password.c_str(), PKCS12_NO_PERSIST_KEY);
    // An archive sealed with no password at all rather than the empty one.
    if (store == nullptr && password.empty()) store = api->PFXImportCertStore(&blob, nullptr, PKCS12_NO_PERSIST_KEY);
    const DWORD code = api->GetLastError();
    volatile char16_t* wipe = password.data();  // volatile: the wipe of a dying text is not optimised away
    for (std::size_t i = 0; i < password.size(); ++i) wipe[i] = u'\0';
    if (store == nullptr)
        return std::unexpected(http_error::Tls{fmt::format("the client identity could not be read ({})", code)});
    constexpr DWORD encoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
    PCCERT_CONTEXT certificate =
        api->CertFindCertificateInStore(store, encoding, 0, CERT_FIND_HAS_PRIVATE_KEY, nullptr, nullptr);
    if (certificate == nullptr)
        certificate = api->CertFindCertificateInStore(store, encoding, 0, CERT_FIND_ANY, nullptr, nullptr);
    if (certificate == nullptr) {
        api->CertCloseStore(store, 0);
        return std::unexpected(http_error::Tls{"the client identity holds no certificate"});
    }
    auto identity = std::make_shared<WinHttpClientIdentity>();
    identity->api = api;
    identity->store = store;
    identity->certificate = certificate;
    return identity;
}

bool equals_ascii_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equals_ascii_nocase(text.substr(0, prefix.size()), prefix);
}

std::string_view trim_space(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.front() == '\r' || v.front() == '\n'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r' || v.back() == '\n'))
        v.remove_suffix(1);
    return v;
}

// An open file read from the start; closed with the source.
struct FileSource {
    int fd = -1;
    FileSource() = default;
    explicit FileSource(int f) : fd(f) {}
    FileSource(FileSource&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
    FileSource& operator=(FileSource&& o) noexcept {
        std::swap(fd, o.fd);
        return *this;
    }
    ~FileSource() {
        if (fd >= 0) ::close(fd);
    }
};
struct BufferSource {
    SharedBytes bytes;
    std::size_t position = 0;
};
using BodySource = std::variant<std::monostate, BufferSource, FileSource, std::unique_ptr<BodyReader>>;

class WinHttpExchange;

struct CallbackContext : HandleContext {
    std::shared_ptr<WinHttpExchange> exchange;
};

class WinHttpExchange final : public ExchangeHandle, public std::enable_shared_from_this<WinHttpExchange> {
public:
    std::string url;
    Clock::time_point start = Clock::now();
    std::shared_ptr<WinHttpSession> session;
    std::shared_ptr<WinHttpClientIdentity> identity;
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;
    std::vector<std::uint8_t> read_buffer = std::vector<std::uint8_t>(piece_size);

    std::mutex mutex;
    bool length_check = false;
    std::uint64_t expected_length = 0;
    std::optional<Duration> time_to_head;
    std::shared_ptr<EventSink> sink;
    std::uint64_t bytes_received = 0;
    std::uint32_t credits = 0;
    bool head_received = false;
    bool read_under_way = false;
    bool request_closed = false;

    std::mutex body_mutex;
    bool declared = true;
    std::uint64_t remaining = 0;
    std::optional<std::uint64_t> declared_total;
    BodySource source;
    std::vector<std::uint8_t> write_buffer;
    std::uint64_t bytes_sent = 0;
    std::uint64_t last_piece = 0;
    bool chunked = false;
    bool body_finished = false;

    bool head = false;

    const WinHttpApi& api() const { return *session->api; }

    void grant_read_credits(std::uint32_t count) override;
    void answer(std::uint64_t, TransportAnswer) override {}
    void cancel() override;

    void emit(TransportEvent event);
    void fail(HttpError error);
    void close_request();
    void start_read_if_allowed();
    void write_next_piece();
    void on_write_complete();
    void on_headers_available();
    void on_read_complete(DWORD n);
};

void WinHttpExchange::emit(TransportEvent event) {
    std::shared_ptr<EventSink> s;
    {
        std::lock_guard lock(mutex);
        s = sink;
    }
    if (s) s->report(std::move(event));
}

void WinHttpExchange::fail(HttpError error) {
    std::shared_ptr<EventSink> s;
    {
        std::lock_guard lock(mutex);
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
        const std::uint64_t sum = std::uint64_t{credits} + count;
        credits = static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, std::numeric_limits<std::uint32_t>::max()));
    }
    start_read_if_allowed();
}

void WinHttpExchange::start_read_if_allowed() {
    {
        std::lock_guard lock(mutex);
        if (!sink || !head_received || read_under_way || credits == 0) return;
        read_under_way = true;
    }
    if (api().WinHttpReadData(request, read_buffer.data(), static_cast<DWORD>(read_buffer.size()), nullptr) == 0)
        fail(last_error(api()));
}

// Reads up to `into.size()` bytes of the body source; an interrupted read is repeated.
std::expected<std::size_t, std::string> read_source(BodySource& source, std::span<std::uint8_t> into) {
    if (auto* buffer = std::get_if<BufferSource>(&source)) {
        const auto& bytes = *buffer->bytes;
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

void WinHttpExchange::write_next_piece() {
    {
        std::lock_guard lock(mutex);
        if (!sink) return;
    }
    std::unique_lock body(body_mutex);
    if (body_finished) {
        body.unlock();
        if (api().WinHttpReceiveResponse(request, nullptr) == 0) fail(last_error(api()));
        return;
    }
    const std::size_t want =
        declared ? static_cast<std::size_t>(std::min<std::uint64_t>(remaining, piece_size)) : piece_size;
    std::vector<std::uint8_t> piece(want);
    auto got = read_source(source, piece);
    if (!got) {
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
            const std::string size = fmt::format("{:X}\r\n", piece.size());
            write_buffer.assign(size.begin(), size.end());
            write_buffer.insert(write_buffer.end(), piece.begin(), piece.end());
            write_buffer.push_back('\r');
            write_buffer.push_back('\n');
        } else {
            write_buffer = std::move(piece);
        }
    } else {
        body_finished = true;
        if (!chunked) {
            body.unlock();
            if (api().WinHttpReceiveResponse(request, nullptr) == 0) fail(last_error(api()));
            return;
        }
        static constexpr std::string_view last_chunk = "0\r\n\r\n";
        write_buffer.assign(last_chunk.begin(), last_chunk.end());
    }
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
        bytes_sent += last_piece;
        piece = last_piece;
        sent = bytes_sent;
        total = declared_total;
    }
    if (piece > 0) emit(transport_event::UploadProgress{total, sent});
    write_next_piece();
}

}  // namespace

std::expected<ResponseHeadRead, HttpError> read_response_head(const WinHttpApi& api, HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (api.WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &status,
                                &size, nullptr) == 0)
        return std::unexpected(last_error(api));
    HeaderList headers;
    DWORD bytes = 0;
    api.WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, nullptr, &bytes, nullptr);
    if (bytes > 0) {
        std::u16string wide((bytes + 1) / 2, u'\0');
        DWORD length = static_cast<DWORD>(wide.size() * 2);
        if (api.WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, wide.data(), &length,
                                      nullptr) != 0) {
            wide.resize(std::min<std::size_t>(wide.size(), length / 2));
            const std::string text = platform::from_wide(wide);
            std::size_t at = 0;
            while (at < text.size()) {
                auto end = text.find('\n', at);
                if (end == std::string::npos) end = text.size();
                std::string_view line(text.data() + at, end - at);
                at = end + 1;
                if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
                const auto colon = line.find(':');
                if (colon == std::string_view::npos) continue;
                headers.emplace_back(std::string(trim_space(line.substr(0, colon))),
                                     std::string(trim_space(line.substr(colon + 1))));
            }
        }
    }
    return ResponseHeadRead{static_cast<std::uint16_t>(status < 65536 ? status : 0), std::move(headers)};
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
        if (n > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        n = n * 10 + digit;
    }
    return n;
}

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
        length_check = length.has_value() && !head && !(code >= 100 && code < 200) && code != 204 && code != 304;
        expected_length = length.value_or(0);
    }
    emit(transport_event::ResponseHead{code, std::move(headers), url, length});
    start_read_if_allowed();
}

void WinHttpExchange::on_read_complete(DWORD n) {
    if (n > 0) {
        const std::size_t take = std::min<std::size_t>(n, read_buffer.size());
        std::vector<std::uint8_t> chunk(read_buffer.begin(), read_buffer.begin() + static_cast<std::ptrdiff_t>(take));
        {
            std::lock_guard lock(mutex);
            read_under_way = false;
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
        if (length_check && bytes_received < expected_length) {
            const std::string text =
                fmt::format("the connection closed after {} of {} body bytes", bytes_received, expected_length);
            lock.unlock();
            fail(http_error::Io{text});
            return;
        }
        s = std::move(sink);
        head_time = time_to_head;
        received = bytes_received;
    }
    if (!s) return;
    std::uint64_t sent = 0;
    {
        std::lock_guard body(body_mutex);
        sent = bytes_sent;
    }
    ExchangeInfo info;
    info.bytes_sent = sent;
    info.bytes_received = received;
    DWORD flags = 0;
    DWORD size = sizeof flags;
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
    if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
        std::shared_ptr<EventSink> s;
        {
            std::lock_guard lock(exchange->mutex);
            s = std::move(exchange->sink);
        }
        if (s) s->report(transport_event::Failed{http_error::Io{"the request closed"}});
        exchange->api().WinHttpCloseHandle(exchange->connection);
        delete ctx;
        return;
    }
    if ((status & (status - 1)) != 0) return;
    switch (status) {
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE: exchange->on_headers_available(); break;
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE: exchange->on_read_complete(information_length); break;
        case WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE: exchange->on_write_complete(); break;
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE: exchange->write_next_piece(); break;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: {
            DWORD code = ERROR_WINHTTP_CONNECTION_ERROR;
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

}  // namespace

HttpError last_error(const WinHttpApi& api) { return map_winhttp_error(api.GetLastError()); }

// ---- Opening a request --------------------------------------------------------------------

std::expected<OpenedRequest, HttpError> open_winhttp_request(const WinHttpSession& session,
                                                             const WinHttpClientIdentity* identity,
                                                             const std::string& method, const std::string& url,
                                                             const HeaderList& headers, Duration timeout) {
    const WinHttpApi& api = *session.api;
    auto bad = [&] { return std::unexpected(HttpError(http_error::BadUrl{url})); };
    struct Scheme {
        std::string_view prefix;
        bool secure;
        INTERNET_PORT port;
    };
    static constexpr Scheme schemes[] = {
        {"https://", true, 443}, {"wss://", true, 443}, {"http://", false, 80}, {"ws://", false, 80}};
    const Scheme* scheme = nullptr;
    for (const auto& s : schemes)
        if (starts_with_nocase(url, s.prefix)) scheme = &s;
    if (scheme == nullptr) return bad();
    const std::string_view rest = std::string_view(url).substr(scheme->prefix.size());
    const auto delimiter = rest.find_first_of("/?");
    const std::string_view authority = rest.substr(0, delimiter);
    std::string path = "/";
    if (delimiter != std::string_view::npos)
        path = rest[delimiter] == '/' ? std::string(rest.substr(delimiter)) : "/" + std::string(rest.substr(delimiter));
    if (const auto hash = path.find('#'); hash != std::string::npos) path.resize(hash);
    if (authority.empty() || authority.find_first_of("@[") != std::string_view::npos) return bad();
    std::string_view host = authority;
    INTERNET_PORT port = scheme->port;
    if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        std::string_view digits = authority.substr(colon + 1);
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        if (digits.empty()) return bad();
        std::uint32_t value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') return bad();
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
            if (value > 65535) return bad();
        }
        port = static_cast<INTERNET_PORT>(value);
    }

    const std::u16string wide_host = platform::to_wide(host);
    HINTERNET connection = api.WinHttpConnect(session.handle, wide_host.c_str(), port, 0);
    if (connection == nullptr) return std::unexpected(last_error(api));
    const std::u16string wide_method = platform::to_wide(method);
    const std::u16string wide_path = platform::to_wide(path);
    HINTERNET request = api.WinHttpOpenRequest(connection, wide_method.c_str(), wide_path.c_str(), nullptr, nullptr,
                                               nullptr, scheme->secure ? WINHTTP_FLAG_SECURE : 0);
    if (request == nullptr) {
        HttpError error = last_error(api);
        api.WinHttpCloseHandle(connection);
        return std::unexpected(std::move(error));
    }
    const std::uint64_t whole_ms = timeout.seconds > std::numeric_limits<std::uint64_t>::max() / 1000
                                       ? std::numeric_limits<std::uint64_t>::max()
                                       : timeout.seconds * 1000 + timeout.nanoseconds / 1'000'000;
    const int ms = whole_ms <= 2147483647 ? static_cast<int>(std::max<std::uint64_t>(whole_ms, 1)) : 2147483647;
    api.WinHttpSetTimeouts(request, ms, ms, ms, ms);
    DWORD never = 0;
    api.WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);
    DWORD no_cookies = 1;
    api.WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &no_cookies, sizeof no_cookies);
    if (identity != nullptr)
        api.WinHttpSetOption(request, WINHTTP_OPTION_CLIENT_CERT_CONTEXT,
                             const_cast<CERT_CONTEXT*>(identity->certificate), sizeof(CERT_CONTEXT));
    else
        api.WinHttpSetOption(request, WINHTTP_OPTION_CLIENT_CERT_CONTEXT, nullptr, 0);
    if (!headers.empty()) {
        std::string text;
        for (const auto& [name, value] : headers) text += fmt::format("{}: {}\r\n", name, value);
        const std::u16string wide = platform::to_wide(text);
        if (api.WinHttpAddRequestHeaders(request, wide.c_str(), static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_ADD) ==
            0) {
            HttpError error = last_error(api);
            api.WinHttpCloseHandle(request);
            api.WinHttpCloseHandle(connection);
            return std::unexpected(std::move(error));
        }
    }
    return OpenedRequest{connection, request};
}

namespace {

// ---- The transport ------------------------------------------------------------------------

class WinHttpTransport final : public Transport {
public:
    std::expected<std::shared_ptr<WinHttpSession>, HttpError> session = std::unexpected(http_error::Unsupported{});
    // Null when no identity is configured.
    std::expected<std::shared_ptr<WinHttpClientIdentity>, HttpError> identity;
    const WinHttpApi* api = nullptr;

    NetworkStatus network_status() const override { return {TriState::Undetermined, TriState::Undetermined}; }
    TransportCapabilities capabilities() const override { return winhttp_capabilities(api); }
    std::shared_ptr<ExchangeHandle> send(TransportRequest request, std::shared_ptr<EventSink> sink) override;
    std::shared_ptr<WebSocket> open_websocket(TransportRequest request,
                                              std::shared_ptr<WebSocketEventSink> sink) override {
        if (!session) {
            sink->report(websocket_event::Error{session.error()});
            return detached_websocket();
        }
        if (!identity) {
            sink->report(websocket_event::Error{identity.error()});
            return detached_websocket();
        }
        return open_winhttp_websocket(*session, *identity, std::move(request), std::move(sink));
    }
};

std::shared_ptr<ExchangeHandle> failed(const std::shared_ptr<EventSink>& sink, HttpError error) {
    sink->report(transport_event::Failed{std::move(error)});
    return inert_exchange_handle();
}

std::shared_ptr<ExchangeHandle> WinHttpTransport::send(TransportRequest request, std::shared_ptr<EventSink> sink) {
    if (!session) return failed(sink, session.error());
    if (!identity) return failed(sink, identity.error());
    const std::shared_ptr<WinHttpSession>& s = *session;

    HeaderList headers;
    for (auto& h : request.headers)
        if (!equals_ascii_nocase(h.first, "transfer-encoding") && !equals_ascii_nocase(h.first, "content-length"))
            headers.push_back(std::move(h));

    BodySource source;
    std::optional<std::uint64_t> declared;
    if (auto* bytes = std::get_if<transport_body::Bytes>(&request.body)) {
        const std::size_t size = bytes->bytes ? bytes->bytes->size() : 0;
        if (bytes->bytes) source = BufferSource{bytes->bytes, 0};
        declared = size;
    } else if (auto* file = std::get_if<transport_body::File>(&request.body)) {
        const int fd = ::open(file->path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return failed(sink, http_error::Io{std::system_category().message(errno)});
        source = FileSource(fd);
        declared = file->length;
    } else if (auto* stream = std::get_if<transport_body::Stream>(&request.body)) {
        auto reader = stream->reader ? stream->reader->take() : nullptr;
        if (!reader) return failed(sink, http_error::Io{"the request body stream was already sent"});
        source = std::move(reader);
        declared = stream->length;
        if (!declared) headers.emplace_back("Transfer-Encoding", "chunked");
    } else {
        declared = 0;
    }
    DWORD total = 0;
    if (declared) {
        if (*declared < 4294967296ULL)
            total = static_cast<DWORD>(*declared);
        else
            headers.emplace_back("Content-Length", std::to_string(*declared));
    }

    auto opened = open_winhttp_request(*s, identity->get(), request.method, request.url, headers, request.timeout);
    if (!opened) return failed(sink, opened.error());

    auto exchange = std::make_shared<WinHttpExchange>();
    exchange->url = request.url;
    exchange->session = s;
    exchange->identity = *identity;
    exchange->connection = opened->connection;
    exchange->request = opened->request;
    exchange->sink = sink;
    exchange->declared = declared.has_value();
    exchange->remaining = declared.value_or(0);
    exchange->declared_total = declared;
    exchange->source = std::move(source);
    exchange->chunked = !declared.has_value();
    exchange->head = equals_ascii_nocase(request.method, "HEAD");

    auto* context = new CallbackContext{{0}, exchange};
    DWORD_PTR value = reinterpret_cast<DWORD_PTR>(context);
    if (api->WinHttpSetOption(opened->request, WINHTTP_OPTION_CONTEXT_VALUE, &value, sizeof value) == 0) {
        HttpError error = last_error(*api);
        api->WinHttpCloseHandle(opened->request);
        api->WinHttpCloseHandle(opened->connection);
        delete context;
        return failed(sink, std::move(error));
    }
    if (api->WinHttpSendRequest(opened->request, nullptr, 0, nullptr, 0, total, value) == 0)
        exchange->fail(last_error(*api));
    return exchange;
}

}  // namespace

HttpError map_winhttp_error(std::uint32_t code) {
    switch (code) {
        case 12002: return http_error::Timeout{};
        case 12005:
        case 12006: return http_error::BadUrl{fmt::format("winhttp {}", code)};
        case 12007: return http_error::Dns{};
        case 12017: return http_error::Cancelled{};
        case 12029:
        case 12030: return http_error::Connect{};
        case 12037:
        case 12038:
        case 12044:
        case 12045:
        case 12057:
        case 12157:
        case 12175: return http_error::Tls{fmt::format("winhttp secure failure {}", code)};
        default: return http_error::Io{fmt::format("winhttp error {}", code)};
    }
}

TransportCapabilities winhttp_capabilities(const WinHttpApi* api) {
    TransportCapabilities caps;
    if (api == nullptr) return caps;
    for (const std::size_t i : {0, 1, 2, 3, 10}) caps.flags[i] = 1;
    caps.flags[7] = crypt32_api() != nullptr ? 1 : 0;
    caps.flags[11] = caps.flags[13] = api->has_websockets ? 1 : 0;
    return caps;
}

std::shared_ptr<Transport> open_winhttp_transport(const TransportSettings& settings, const WinHttpApi* api) {
    auto transport = std::make_shared<WinHttpTransport>();
    transport->api = api;
    if (api == nullptr) return transport;
    HINTERNET handle = api->WinHttpOpen(u"yat-part-http", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, nullptr, nullptr,
                                        WINHTTP_FLAG_ASYNC);
    if (handle == nullptr) {
        transport->session = std::unexpected(last_error(*api));
        return transport;
    }
    auto session = std::make_shared<WinHttpSession>();
    session->api = api;
    session->handle = handle;
    if (api->WinHttpSetStatusCallback(handle, &status_callback, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0) ==
        WINHTTP_INVALID_STATUS_CALLBACK) {
        transport->session = std::unexpected(last_error(*api));
        return transport;
    }
    DWORD http2 = WINHTTP_PROTOCOL_FLAG_HTTP2;
    api->WinHttpSetOption(handle, WINHTTP_OPTION_ENABLE_HTTP_PROTOCOL, &http2, sizeof http2);
    if (settings.connection_limit) {
        DWORD limit = std::max<std::uint32_t>(*settings.connection_limit, 1);
        api->WinHttpSetOption(handle, WINHTTP_OPTION_MAX_CONNS_PER_SERVER, &limit, sizeof limit);
        api->WinHttpSetOption(handle, WINHTTP_OPTION_MAX_CONNS_PER_1_0_SERVER, &limit, sizeof limit);
    }
    if (settings.identity) transport->identity = import_identity(*settings.identity, crypt32_api());
    transport->session = std::move(session);
    return transport;
}

}  // namespace yat::http
