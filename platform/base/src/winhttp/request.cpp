// The calls of a request: opening it, its time-outs and headers, sending it and
// reading its answer's head.
#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "yat/platform/wide_text.hpp"

#include "winhttp/engine.hpp"

namespace yat::platform::winhttp {

// Runs on the caller's thread: each call checks its handle and arguments, then changes the request
// or queues work for the session's engine thread. Opening builds the URL and host value from the
// connection; time-outs and headers are stored on the request, and headers are refused once it is
// sent. Sending and receiving return 1 as soon as their command is queued, so the outcome comes
// later through the status callback. The answer's head can be queried only after the engine has
// set head_ready, which is read under the request's mutex.
extern "C" HINTERNET WinHttpOpenRequest(HINTERNET connection, LPCWSTR verb, LPCWSTR object, LPCWSTR, LPCWSTR,
                                        LPCWSTR*, DWORD flags) {
    auto c = find_as<Connection>(connection, Kind::connection);
    if (!c) {
        fail(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto r = std::make_shared<Request>();
    r->session = c->session;
    r->redirect_policy = c->session->redirect_policy.load();
    if (verb != nullptr && *verb != 0) r->method = yat::platform::from_wide(verb);
    std::string path = object != nullptr ? yat::platform::from_wide(object) : std::string{};
    // An object of "a/b" becomes "/a/b", and a null or empty one becomes "/", so the path can
    // follow the port in the URL directly.
    if (path.empty() || path.front() != '/') path.insert(0, "/");
    for (const char ch : r->method + path) {
        // Control characters and spaces would let the caller write its own request line.
        if (static_cast<unsigned char>(ch) <= 0x20 || ch == 0x7F) {
            fail(ERROR_WINHTTP_INVALID_URL);
            return nullptr;
        }
    }
    const bool secure = (flags & WINHTTP_FLAG_SECURE) != 0;
    std::string host = c->host;
    // A colon marks an IPv6 literal: "::1" becomes "[::1]", so its colons are not taken for the
    // one before the port.
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    r->url = (secure ? "https://" : "http://") + host + ":" + std::to_string(c->port) + path;
    r->path = path;
    // The scheme's default port is left out here although the URL names it: https on 443 gives
    // "host", on 8443 "host:8443".
    r->host_header = c->port == (secure ? 443 : 80) ? host : host + ":" + std::to_string(c->port);
    return add_handle(r);
}

extern "C" BOOL WinHttpSetTimeouts(HINTERNET handle, int resolve_ms, int connect_ms, int send_ms, int receive_ms) {
    auto r = live_request(handle);
    if (!r) return fail(ERROR_INVALID_HANDLE);
    // All four values are checked before the first is stored, so a refused call changes nothing.
    if (resolve_ms < -1 || connect_ms < -1 || send_ms < -1 || receive_ms < -1) return fail(ERROR_INVALID_PARAMETER);
    auto value = [](int ms) { return ms <= 0 ? std::numeric_limits<int>::max() : ms; };  // 0 and -1: no limit
    // Resolving and connecting share one limit, the smaller: 5000 and 0 give 5000, because 0 has
    // become the largest int. start_transfer reads it once, so a change after that does not reach
    // the transfer.
    r->connect_ms = std::min(value(resolve_ms), value(connect_ms));
    r->send_ms = value(send_ms);
    r->receive_ms = value(receive_ms);
    return 1;
}

// Adds all the lines or none. A sent request is refused because start_transfer reads added_headers
// on the engine thread without a lock.
extern "C" BOOL WinHttpAddRequestHeaders(HINTERNET request, LPCWSTR headers, DWORD length, DWORD) {
    auto r = live_request(request);
    if (!r) return fail(ERROR_INVALID_HANDLE);
    if (r->sent) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    if (headers == nullptr) return fail(ERROR_INVALID_PARAMETER);
    // A length of -1 means the text ends at its null; any other length counts UTF-16 units, not
    // bytes.
    std::u16string_view wide = length == static_cast<DWORD>(-1) ? std::u16string_view(headers)
                                                                 : std::u16string_view(headers, length);
    std::string text = yat::platform::from_wide(wide);
    // The lines are read in place and copied once, where they stay: the text
    // may carry a credential, so no other copy of it is made.
    std::vector<std::string_view> lines;
    bool sound = true;
    for (std::size_t start = 0; start < text.size() && sound;) {
        auto end = text.find("\r\n", start);
        // A last line without CRLF runs to the end of the text; start then lies past the size and
        // the loop ends.
        if (end == std::string::npos) end = text.size();
        const std::string_view line = std::string_view(text).substr(start, end - start);
        start = end + 2;
        if (line.empty()) continue;
        // A bare CR or LF inside a line would start a header of its own.
        sound = line.find_first_of("\r\n") == std::string_view::npos && line.find(':') != std::string_view::npos &&
                line.front() != ':';
        lines.push_back(line);
    }
    if (sound)
        for (const std::string_view line : lines) r->added_headers.emplace_back(line);
    // The views in lines point into text, so it is wiped only after the copies are made, and on
    // the refused path too.
    wipe_text(text);
    return sound ? 1 : fail(ERROR_INVALID_PARAMETER);
}

extern "C" BOOL WinHttpSendRequest(HINTERNET request, LPCWSTR, DWORD, LPVOID, DWORD, DWORD total_length,
                                   DWORD_PTR context) {
    auto r = live_request(request);
    if (!r) return fail(ERROR_INVALID_HANDLE);
    if (r->sent) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    // Set here rather than on the engine, so a second send or a late header is refused as soon as
    // this call has passed.
    r->sent = true;
    if (context != 0) r->context = context;
    if (r->websocket) {
        std::lock_guard lock(r->mutex);
        r->ws_key = yat::platform::websocket::random_handshake_key();
    }
    Session& s = *r->session;
    // The command holds its own reference, which keeps the request alive until it has run.
    s.post([r, total_length] {
        Session& engine = *r->session;
        if (r->closed) return;
        if (r->websocket) {
            r->ws = std::make_unique<WebSocketLink>();
            if (!start_upgrade(engine, r)) {
                r->done = true;
                r->error = ERROR_WINHTTP_INTERNAL_ERROR;
                report_error(engine, r, API_SEND_REQUEST);
            }
            return;
        }
        if (!start_transfer(engine, r, total_length)) {
            // The error is stored before report_error, which copies it into the notification.
            r->done = true;
            r->error = ERROR_WINHTTP_INTERNAL_ERROR;
            report_error(engine, r, API_SEND_REQUEST);
        }
    });
    return 1;
}

extern "C" BOOL WinHttpReceiveResponse(HINTERNET request, LPVOID) {
    auto r = live_request(request);
    if (!r) return fail(ERROR_INVALID_HANDLE);
    r->session->post([r] {
        Session& s = *r->session;
        // A second call still returns 1 but has no effect on the engine.
        if (r->closed || r->receive_called) return;
        r->receive_called = true;
        // A transfer that failed while no operation was pending kept its error; this call is the
        // one to receive it.
        if (r->done && r->error != 0) {
            report_error(s, r, API_RECEIVE_RESPONSE);
            return;
        }
        // Announces a head that is already here; if none is, on_header calls offer_head when it
        // completes.
        offer_head(s, r);
    });
    return 1;
}

extern "C" BOOL WinHttpQueryHeaders(HINTERNET request, DWORD info_level, LPCWSTR, LPVOID buffer, DWORD* length,
                                    DWORD*) {
    auto r = live_request(request);
    if (!r) return fail(ERROR_INVALID_HANDLE);
    if (length == nullptr) return fail(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(r->mutex);
    if (!r->head_ready) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    if (info_level == (WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER)) {
        // With no buffer or a short one, length receives the size needed, so the caller can ask,
        // allocate and call again.
        if (buffer == nullptr || *length < sizeof(DWORD)) {
            *length = sizeof(DWORD);
            return fail(ERROR_INSUFFICIENT_BUFFER);
        }
        std::memcpy(buffer, &r->status, sizeof(DWORD));
        *length = sizeof(DWORD);
        return 1;
    }
    if (info_level == WINHTTP_QUERY_RAW_HEADERS_CRLF) {
        const std::u16string wide = yat::platform::to_wide(r->head_text);
        // The size needed includes the closing null but the length returned does not: 10 units
        // need 22 bytes and report 20.
        const DWORD needed = static_cast<DWORD>((wide.size() + 1) * sizeof(char16_t));
        if (buffer == nullptr || *length < needed) {
            *length = needed;
            return fail(ERROR_INSUFFICIENT_BUFFER);
        }
        std::memcpy(buffer, wide.c_str(), needed);
        *length = needed - sizeof(char16_t);
        return 1;
    }
    return fail(ERROR_WINHTTP_HEADER_NOT_FOUND);
}

}  // namespace yat::platform::winhttp
