// The seam between the HTTP client and whatever moves bytes: `Transport`.
//
// For each attempt of an exchange the client hands `Transport::send` a
// `TransportRequest` and an `EventSink`, and gets an `ExchangeHandle` back at
// once. Everything else arrives as `TransportEvent`s, from any thread, possibly
// before `send` returns: zero or more `UploadProgress` with growing counts, one
// `ResponseHead`, `BodyChunk`s each against a read credit, an `Info`, then
// `Finished`; or one `Failed` at any point instead of the rest. After the last
// event nothing more comes and the transport lets go of the sink.
//
// The one trap: a sink may be called on the thread that is still inside `send`,
// and a transport never calls it while holding a lock of its own, so the sink
// may call straight back into the handle.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "yat/base/duration.hpp"
#include "yat/base/secret_text.hpp"
#include "yat/part_http/headers.hpp"
#include "yat/part_http/http_error.hpp"
#include "yat/part_http/websocket.hpp"

namespace yat::http {

// ---- What a transport reports about itself ------------------------------------------------

enum class TriState : std::uint8_t { No = 0, Yes = 1, Undetermined = 2 };

struct NetworkStatus {
    TriState expensive = TriState::Undetermined;
    TriState constrained = TriState::Undetermined;
    friend bool operator==(const NetworkStatus&, const NetworkStatus&) = default;
};

// Indices of the fifteen capability flags; the unnamed ones carry no meaning the
// client reads.
enum class Capability : std::uint8_t {
    reports_upload_progress = 2,
    client_follows_redirects = 3,  // 3xx responses are reported, not followed
    native_password_auth = 4,      // Basic, Digest, NTLM, Negotiate answered by the transport
    client_evaluates_trust = 6,    // server-trust questions are put to the client
    supports_identity = 7,         // a client certificate can be presented
    keeps_cookies = 8,             // the transport has a cookie store of its own
    websockets = 11,
};

struct TransportCapabilities {
    std::array<std::uint8_t, 15> flags{};

    bool has(Capability c) const noexcept { return flags[static_cast<std::size_t>(c)] != 0; }
    friend bool operator==(const TransportCapabilities&, const TransportCapabilities&) = default;
};

// ---- The request of one attempt -----------------------------------------------------------

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// A readable byte source. `read` fills the front of `into` and answers how many
// bytes it wrote; 0 means the end.
class BodyReader {
public:
    virtual ~BodyReader() = default;
    virtual std::expected<std::size_t, std::error_code> read(std::span<std::uint8_t> into) = 0;
};

// A lock-guarded slot holding a reader: the first transport to send takes it, so
// a stream body is sent once only.
class SharedReader {
public:
    explicit SharedReader(std::unique_ptr<BodyReader> reader) : reader_(std::move(reader)) {}
    std::unique_ptr<BodyReader> take() {
        std::lock_guard lock(mutex_);
        return std::move(reader_);
    }

private:
    std::mutex mutex_;
    std::unique_ptr<BodyReader> reader_;
};

namespace transport_body {
struct Empty {};
struct Bytes {
    SharedBytes bytes;
};
struct File {
    std::string path;
    std::uint64_t length = 0;  // measured by the client
    std::uint8_t flag = 0;     // handed over from the request
};
struct Stream {
    std::optional<std::uint64_t> length;
    std::shared_ptr<SharedReader> reader;
};
}  // namespace transport_body
using TransportBody =
    std::variant<transport_body::Empty, transport_body::Bytes, transport_body::File, transport_body::Stream>;

// The length a body declares: 0 when empty, the buffer's or the file's length,
// a stream's declared length (0 without one).
std::uint64_t declared_length(const TransportBody& body) noexcept;

struct TransportRequest {
    std::string method;  // "GET", "PROPFIND", ...
    std::string url;     // absolute, normalized; http, https, ws or wss
    RequestHeaderList headers;  // a secret's bytes are read only to write them
    std::vector<std::string> websocket_protocols;
    TransportBody body;
    std::uint32_t hint_code = 0;
    float hint_value = 0;
    Duration timeout;  // bounds each network step of the attempt
    bool allow_expensive = true;
    bool allow_constrained = true;
    bool allow_cellular = false;

    // "GET https://e.com/a [Accept: */*, Authorization: <hidden>]".
    std::string debug() const;
};

// ---- Events of one attempt ----------------------------------------------------------------

struct ExchangeInfo {
    std::optional<std::uint64_t> bytes_sent;
    std::optional<std::uint64_t> bytes_received;  // body bytes
    std::optional<std::string> protocol;          // "h3", "h2", "http/1.1"
    std::optional<std::string> text_1;
    std::optional<std::string> text_2;
    std::optional<Duration> duration_1;
    std::optional<Duration> duration_2;
    std::optional<Duration> duration_3;
    std::optional<Duration> time_to_head;
    std::optional<Duration> total_time;
    std::uint32_t value = 0;
    std::uint8_t flag = 0;
    TriState flag_2 = TriState::Undetermined;
    TriState flag_3 = TriState::Undetermined;
    friend bool operator==(const ExchangeInfo&, const ExchangeInfo&) = default;
};

// A transport asking for credentials (kind 0, 1 or 2) ...
struct CredentialQuestion {
    std::uint8_t kind = 0;
    std::string scheme;
    std::optional<std::string> realm;
    std::optional<std::string> host;
    std::uint16_t port = 0;
    std::uint32_t attempts = 0;
    friend bool operator==(const CredentialQuestion&, const CredentialQuestion&) = default;
};
// ... or whether to trust a server's certificate chain.
struct TrustQuestion {
    std::string host;
    std::vector<std::vector<std::uint8_t>> chain;  // DER, leaf first
    bool system_accepted = false;
    friend bool operator==(const TrustQuestion&, const TrustQuestion&) = default;
};

namespace transport_event {
struct ResponseHead {
    std::uint16_t status = 0;
    HeaderList headers;
    std::string url;
    std::optional<std::uint64_t> declared_length;
};
struct BodyChunk {
    std::vector<std::uint8_t> bytes;
};
struct UploadProgress {
    std::optional<std::uint64_t> total;
    std::uint64_t sent = 0;
};
struct Question {
    std::uint64_t id = 0;
    std::variant<CredentialQuestion, TrustQuestion> details;
};
struct Info {
    ExchangeInfo info;
};
struct Finished {};
struct Failed {
    HttpError error;
};
}  // namespace transport_event
using TransportEvent =
    std::variant<transport_event::ResponseHead, transport_event::BodyChunk, transport_event::UploadProgress,
                 transport_event::Question, transport_event::Info, transport_event::Finished, transport_event::Failed>;

class EventSink {
public:
    virtual ~EventSink() = default;
    // Callable from any thread, any number of times.
    virtual void report(TransportEvent event) = 0;
};

// ---- Steering an attempt ------------------------------------------------------------------

namespace transport_answer {
struct Default {};
struct Cancel {};
struct Trust {};
struct Reject {};
struct Credentials {
    std::string user;
    SecretText password;
};
}  // namespace transport_answer
using TransportAnswer = std::variant<transport_answer::Default, transport_answer::Cancel, transport_answer::Trust,
                                     transport_answer::Reject, transport_answer::Credentials>;

class ExchangeHandle {
public:
    virtual ~ExchangeHandle() = default;
    // Credits add up, saturating at 4,294,967,295; each delivered chunk uses one.
    virtual void grant_read_credits(std::uint32_t count) = 0;
    virtual void answer(std::uint64_t question, TransportAnswer answer) = 0;
    // Any thread, any time, any number of times: only the first counts, and an
    // attempt that has not ended reports one `Failed` with `Cancelled`.
    virtual void cancel() = 0;
};

// The handle of an attempt that never started: every operation does nothing.
std::shared_ptr<ExchangeHandle> inert_exchange_handle();

class Transport {
public:
    virtual ~Transport() = default;
    virtual NetworkStatus network_status() const = 0;
    // The same value on every call.
    virtual TransportCapabilities capabilities() const = 0;
    // Never blocks on the network and never fails synchronously.
    virtual std::shared_ptr<ExchangeHandle> send(TransportRequest request, std::shared_ptr<EventSink> sink) = 0;
    // Never fails synchronously: a failure known before any network activity is
    // reported on `sink` before this returns. The default has no WebSockets: it
    // reports `Unsupported` and returns a detached socket.
    virtual std::shared_ptr<WebSocket> open_websocket(TransportRequest request,
                                                      std::shared_ptr<WebSocketEventSink> sink);
};

// ---- What a transport is made from --------------------------------------------------------

struct ClientIdentity {
    SharedBytes pkcs12;
    // The archive's password, shared by the configuration's copies; none is the
    // empty one.
    std::shared_ptr<const SecretText> password;
};

struct TransportSettings {
    bool first_setting_inverted = true;
    std::uint64_t second_setting = 8388608;
    std::uint64_t third_setting = 67108864;
    std::optional<ClientIdentity> identity;
    std::uint32_t redirects_disabled = 0;
    std::uint32_t max_redirects = 10;
    std::optional<std::uint32_t> connection_limit;  // 0 counts as 1
    Duration request_timeout = Duration::from_seconds(30);
    std::optional<Duration> total_timeout;
    bool transport_keeps_cookies = false;
    bool has_credential_hook = false;
    bool wants_trust_questions = false;
    std::uint8_t last_flag = 0;
};

// The transport over the system HTTP service, and the flags it reports. Without
// that service it has no capabilities and every request fails with `Unsupported`
// before `send` returns.
std::shared_ptr<Transport> make_system_transport(const TransportSettings& settings);
TransportCapabilities system_capabilities();

}  // namespace yat::http
