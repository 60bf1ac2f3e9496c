/*
 * Sets up one asynchronous WinHTTP session and turns each transport request into an exchange that
 * the status callback then drives. Opening stores the session and the client identity as either a
 * value or an error, and both `send` and `open_websocket` check the two before doing anything
 * else. `send` fixes the body's source and length, opens the request, binds a heap context to its
 * handle and starts it. Failures go to the caller's event sink, not through a return value. The
 * session, identity and handles are copied into the exchange, so it does not reach back into the
 * transport for them.
 */
#include "windows/winhttp_transport.hpp"

#include "windows/winhttp_exchange.hpp"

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

// Turns a PKCS#12 archive and its password into an open store and a certificate picked from it.
// Both stay open in the returned identity; on the failure paths nothing is left open.
std::expected<std::shared_ptr<WinHttpClientIdentity>, HttpError> import_identity(const ClientIdentity& configured,
                                                                                 const Crypt32Api* api) {
    if (api == nullptr) return std::unexpected(http_error::Unsupported{});
    const std::size_t size = configured.pkcs12 ? configured.pkcs12->size() : 0;
    // The blob's length field is a 32-bit DWORD, so 4 GiB or more would be cut to a wrong size.
    if (size >= 4294967296ULL) return std::unexpected(http_error::Tls{"the client identity is too large"});
    std::u16string password = platform::to_wide(configured.password ? configured.password->view() : "");
    CRYPT_DATA_BLOB blob{static_cast<DWORD>(size),
                         size > 0 ? const_cast<std::uint8_t*>(configured.pkcs12->data()) : nullptr};
    // The flag keeps the imported private key out of the system's persistent key storage, so it
    // lasts no longer than the handles that refer to it.
    HCERTSTORE store = api->PFXImportCertStore(&blob, password.c_str(), PKCS12_NO_PERSIST_KEY);
    // An archive sealed with no password at all rather than the empty one.
    if (store == nullptr && password.empty()) store = api->PFXImportCertStore(&blob, nullptr, PKCS12_NO_PERSIST_KEY);
    // Taken right after the import, before other calls can replace it; it is used only if the
    // store is null.
    const DWORD code = api->GetLastError();
    volatile char16_t* wipe = password.data();  // volatile: the wipe of a dying text is not optimised away
    for (std::size_t i = 0; i < password.size(); ++i) wipe[i] = u'\0';
    if (store == nullptr)
        return std::unexpected(http_error::Tls{fmt::format("the client identity could not be read ({})", code)});
    constexpr DWORD encoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
    // An archive may also hold issuer certificates, so one with a private key is preferred. If
    // none is found, the first certificate of whatever kind is taken.
    PCCERT_CONTEXT certificate =
        api->CertFindCertificateInStore(store, encoding, 0, CERT_FIND_HAS_PRIVATE_KEY, nullptr, nullptr);
    if (certificate == nullptr)
        certificate = api->CertFindCertificateInStore(store, encoding, 0, CERT_FIND_ANY, nullptr, nullptr);
    if (certificate == nullptr) {
        // No identity exists yet to hold the store, so it is closed here.
        api->CertCloseStore(store, 0);
        return std::unexpected(http_error::Tls{"the client identity holds no certificate"});
    }
    auto identity = std::make_shared<WinHttpClientIdentity>();
    identity->api = api;
    identity->store = store;
    identity->certificate = certificate;
    return identity;
}

// ---- The transport ------------------------------------------------------------------------

class WinHttpTransport final : public Transport {
public:
    // Starts as Unsupported and keeps that value when the service is absent, so a transport with
    // no service needs no separate check.
    std::expected<std::shared_ptr<WinHttpSession>, HttpError> session = std::unexpected(http_error::Unsupported{});
    // Null when no identity is configured.
    std::expected<std::shared_ptr<WinHttpClientIdentity>, HttpError> identity;
    const WinHttpApi* api = nullptr;

    NetworkStatus network_status() const override { return {TriState::Undetermined, TriState::Undetermined}; }
    TransportCapabilities capabilities() const override { return winhttp_capabilities(api); }
    std::shared_ptr<ExchangeHandle> send(TransportRequest request, std::shared_ptr<EventSink> sink) override;
    std::shared_ptr<WebSocket> open_websocket(TransportRequest request,
                                              std::shared_ptr<WebSocketEventSink> sink) override {
        // The sink gets its error before this returns, and the caller still receives a socket
        // object instead of null.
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

// Reports the failure at once, so the sink hears of it before `send` returns, and hands back a
// handle that drives nothing.
std::shared_ptr<ExchangeHandle> failed(const std::shared_ptr<EventSink>& sink, HttpError error) {
    sink->report(transport_event::Failed{std::move(error)});
    return inert_exchange_handle();
}

// Prepares everything that can fail locally before the request handle is opened, so those early
// failures have no handles to clean up.
std::shared_ptr<ExchangeHandle> WinHttpTransport::send(TransportRequest request, std::shared_ptr<EventSink> sink) {
    if (!session) return failed(sink, session.error());
    if (!identity) return failed(sink, identity.error());
    const std::shared_ptr<WinHttpSession>& s = *session;

    RequestHeaderList headers;
    // The body's framing is decided below from its real kind and length; a caller's own framing
    // headers could contradict it.
    for (auto& h : request.headers)
        if (!equals_ascii_nocase(h.first, "transfer-encoding") && !equals_ascii_nocase(h.first, "content-length"))
            headers.push_back(std::move(h));

    BodySource source;
    std::optional<std::uint64_t> declared;
    if (auto* bytes = std::get_if<transport_body::Bytes>(&request.body)) {
        // A missing buffer counts as an empty body with a declared length of 0.
        const std::size_t size = bytes->bytes ? bytes->bytes->size() : 0;
        if (bytes->bytes) source = BufferSource{bytes->bytes, 0};
        declared = size;
    } else if (auto* file = std::get_if<transport_body::File>(&request.body)) {
        const int fd = ::open(file->path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return failed(sink, http_error::Io{std::system_category().message(errno)});
        source = FileSource(fd);
        // The length comes from the request, not from the opened file.
        declared = file->length;
    } else if (auto* stream = std::get_if<transport_body::Stream>(&request.body)) {
        // The reader can be taken once. A second send of the same body finds null and fails
        // instead of sending an empty body.
        auto reader = stream->reader ? stream->reader->take() : nullptr;
        if (!reader) return failed(sink, http_error::Io{"the request body stream was already sent"});
        source = std::move(reader);
        declared = stream->length;
        // Without a length the end of the body has to be marked in the stream itself, hence
        // chunked encoding.
        if (!declared) headers.emplace_back("Transfer-Encoding", "chunked");
    } else {
        declared = 0;
    }
    DWORD total = 0;
    if (declared) {
        // The total passed to the service is 32 bits wide. A 5 GiB body, 5368709120 bytes, leaves
        // `total` at 0 and states its size in a Content-Length header instead.
        if (*declared < 4294967296ULL)
            total = static_cast<DWORD>(*declared);
        else
            headers.emplace_back("Content-Length", std::to_string(*declared));
    }

    auto opened = open_winhttp_request(*s, identity->get(), request.method, request.url, headers, request.timeout);
    if (!opened) return failed(sink, opened.error());

    // Everything the callback will need is filled in before the send, because notifications may
    // arrive on another thread before WinHttpSendRequest returns.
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

    // The service keeps only a raw number, so this heap object holds the shared pointer that keeps
    // the exchange alive while the handle can still notify.
    auto* context = new CallbackContext{{0}, exchange};
    DWORD_PTR value = reinterpret_cast<DWORD_PTR>(context);
    if (api->WinHttpSetOption(opened->request, WINHTTP_OPTION_CONTEXT_VALUE, &value, sizeof value) == 0) {
        HttpError error = last_error(*api);
        api->WinHttpCloseHandle(opened->request);
        api->WinHttpCloseHandle(opened->connection);
        // The option was refused, so the service does not hold this pointer and it is freed here.
        delete context;
        return failed(sink, std::move(error));
    }
    // The same context value is passed again with the send. If the send fails at once, the
    // exchange reports it and is still returned; the context is not deleted here because it is
    // already bound to the handle.
    if (api->WinHttpSendRequest(opened->request, nullptr, 0, nullptr, 0, total, value) == 0)
        exchange->fail(last_error(*api));
    return exchange;
}

}  // namespace

// The first group needs nothing but the service itself. Flag 7 also depends on the certificate
// library, and 11 and 13 on the WebSocket functions. A null `api` leaves the defaults.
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
    // The asynchronous flag makes calls on derived handles return early and finish through the
    // status callback.
    HINTERNET handle = api->WinHttpOpen(u"yat-part-http", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, nullptr, nullptr,
                                        WINHTTP_FLAG_ASYNC);
    if (handle == nullptr) {
        transport->session = std::unexpected(last_error(*api));
        return transport;
    }
    auto session = std::make_shared<WinHttpSession>();
    session->api = api;
    session->handle = handle;
    // Set on the session before a request exists, because handles created from it inherit the
    // callback.
    if (api->WinHttpSetStatusCallback(handle, &status_callback, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0) ==
        WINHTTP_INVALID_STATUS_CALLBACK) {
        transport->session = std::unexpected(last_error(*api));
        return transport;
    }
    DWORD http2 = WINHTTP_PROTOCOL_FLAG_HTTP2;
    // The result is not checked: where the option is refused, the session carries on without
    // HTTP/2.
    api->WinHttpSetOption(handle, WINHTTP_OPTION_ENABLE_HTTP_PROTOCOL, &http2, sizeof http2);
    if (settings.connection_limit) {
        // A configured limit of 0 is raised to 1, so at least one connection can be made.
        DWORD limit = std::max<std::uint32_t>(*settings.connection_limit, 1);
        api->WinHttpSetOption(handle, WINHTTP_OPTION_MAX_CONNS_PER_SERVER, &limit, sizeof limit);
        api->WinHttpSetOption(handle, WINHTTP_OPTION_MAX_CONNS_PER_1_0_SERVER, &limit, sizeof limit);
    }
    // An import error is kept beside a working session, and later sends report it instead of going
    // out without the certificate.
    if (settings.identity) transport->identity = import_identity(*settings.identity, crypt32_api());
    transport->session = std::move(session);
    return transport;
}

}  // namespace yat::http
