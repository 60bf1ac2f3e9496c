// What the system transport's HTTP exchanges and WebSockets share: the session,
// the client identity, opening a request, reading a response head, and the
// context a handle carries to the status callback.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "windows/winhttp_api.hpp"
#include "yat/part_http/transport.hpp"

namespace yat::http {

struct WinHttpSession {
    const WinHttpApi* api = nullptr;
    HINTERNET handle = nullptr;
    ~WinHttpSession() { api->WinHttpCloseHandle(handle); }
};

// An imported client identity: the in-memory store and the certificate chosen from it.
struct WinHttpClientIdentity {
    const Crypt32Api* api = nullptr;
    HCERTSTORE store = nullptr;
    PCCERT_CONTEXT certificate = nullptr;
    ~WinHttpClientIdentity() {
        api->CertFreeCertificateContext(certificate);
        api->CertCloseStore(store, 0);
    }
};

// The context value of a handle: kind 0 an HTTP exchange, 1 a WebSocket's
// upgrade request, 2 its WebSocket handle. Freed when the handle reports closing.
struct HandleContext {
    int kind = 0;
};

HttpError last_error(const WinHttpApi& api);

// Protocol tokens compare without regard to case in the ASCII range only.
inline bool equals_ascii_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

inline bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equals_ascii_nocase(text.substr(0, prefix.size()), prefix);
}

inline std::string_view trim_space(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.front() == '\r' || v.front() == '\n'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r' || v.back() == '\n'))
        v.remove_suffix(1);
    return v;
}

struct OpenedRequest {
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;
};

// Connects and opens a request for an http, https, ws or wss URL, with the
// headers, the time-outs and the identity set. This is where a secret header
// value is read: the texts it is written into are wiped once the service took them.
std::expected<OpenedRequest, HttpError> open_winhttp_request(const WinHttpSession& session,
                                                             const WinHttpClientIdentity* identity,
                                                             const std::string& method, const std::string& url,
                                                             const RequestHeaderList& headers, Duration timeout);

struct ResponseHeadRead {
    std::uint16_t status = 0;
    HeaderList headers;
};
std::expected<ResponseHeadRead, HttpError> read_response_head(const WinHttpApi& api, HINTERNET request);

std::shared_ptr<WebSocket> open_winhttp_websocket(const std::shared_ptr<WinHttpSession>& session,
                                                  const std::shared_ptr<WinHttpClientIdentity>& identity,
                                                  TransportRequest request, std::shared_ptr<WebSocketEventSink> sink);

// The status callback's share for contexts of kind 1 and 2.
void websocket_status_callback(HandleContext* context, DWORD status, LPVOID information, DWORD information_length);

}  // namespace yat::http
