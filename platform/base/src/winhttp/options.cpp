// The options of sessions and requests, set and queried.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

#include "yat/platform/crypt32.hpp"

#include "winhttp/handles.hpp"

namespace yat::platform::winhttp {

// Checks come before changes, so a refused call leaves the setting as it was. The shared pointer
// from find_handle keeps the record alive even if another thread closes the handle meanwhile.
extern "C" BOOL WinHttpSetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length) {
    auto h = find_handle(handle);
    if (!h) return fail(ERROR_INVALID_HANDLE);
    // Copied with memcpy because the caller's buffer need not be aligned. A longer buffer is
    // accepted and its first bytes are used.
    auto dword = [&]() -> std::optional<DWORD> {
        if (buffer == nullptr || length < sizeof(DWORD)) return std::nullopt;
        DWORD v = 0;
        std::memcpy(&v, buffer, sizeof v);
        return v;
    };
    switch (option) {
        case WINHTTP_OPTION_CONTEXT_VALUE: {
            // The context is pointer-sized, so a DWORD's four bytes are too few on a 64-bit build.
            // Handles of every kind take one.
            if (buffer == nullptr || length < sizeof(DWORD_PTR)) return fail(ERROR_INSUFFICIENT_BUFFER);
            DWORD_PTR v = 0;
            std::memcpy(&v, buffer, sizeof v);
            h->context = v;
            return 1;
        }
        case WINHTTP_OPTION_ENABLE_HTTP_PROTOCOL: {
            if (h->kind != Kind::session) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
            const auto v = dword();
            if (!v) return fail(ERROR_INSUFFICIENT_BUFFER);
            // Only the HTTP/2 bit is looked at: a value without it turns HTTP/2 off, and other
            // bits are ignored without an error.
            std::static_pointer_cast<Session>(h)->http2 = (*v & WINHTTP_PROTOCOL_FLAG_HTTP2) != 0;
            return 1;
        }
        // Both options set the same libcurl limit, so the one set last holds for all HTTP
        // versions.
        case WINHTTP_OPTION_MAX_CONNS_PER_SERVER:
        case WINHTTP_OPTION_MAX_CONNS_PER_1_0_SERVER: {
            if (h->kind != Kind::session) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
            const auto v = dword();
            // Zero is refused because libcurl would take it as no limit at all.
            if (!v || *v == 0) return fail(ERROR_INVALID_PARAMETER);
            auto s = std::static_pointer_cast<Session>(h);
            // Capped at 1048576 so the value fits a 32-bit long, where 0xFFFFFFFF would turn into
            // -1.
            const long limit = static_cast<long>(std::min<DWORD>(*v, 1u << 20));
            // The multi handle is used on the engine thread, so the change is queued there; the
            // call returns before it takes effect. The captured pointer keeps the session alive
            // until then.
            s->post([s, limit] { curl_multi_setopt(s->multi, CURLMOPT_MAX_HOST_CONNECTIONS, limit); });
            return 1;
        }
        case WINHTTP_OPTION_UPGRADE_TO_WEB_SOCKET: {
            if (h->kind != Kind::request) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
            auto r = std::static_pointer_cast<Request>(h);
            // The fields set here have no lock and belong to the caller's thread only until the
            // request is sent, so later changes are refused.
            if (r->sent) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
            r->websocket = true;
            return 1;
        }
        case WINHTTP_OPTION_REDIRECT_POLICY: {
            const auto v = dword();
            if (!v) return fail(ERROR_INSUFFICIENT_BUFFER);
            // The range is checked before the handle's kind, so a bad value on a connection handle
            // gives ERROR_INVALID_PARAMETER, not the state error.
            if (*v > WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS) return fail(ERROR_INVALID_PARAMETER);
            if (h->kind == Kind::session) {
                // This becomes the starting value for the session's requests; a request can still
                // set its own below.
                std::static_pointer_cast<Session>(h)->redirect_policy = *v;
                return 1;
            }
            if (h->kind != Kind::request) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
            auto r = std::static_pointer_cast<Request>(h);
            if (r->sent) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
            r->redirect_policy = *v;
            return 1;
        }
        case WINHTTP_OPTION_DISABLE_FEATURE:
            // This layer never keeps cookies.
            return h->kind == Kind::request ? 1 : fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
        case WINHTTP_OPTION_CLIENT_CERT_CONTEXT: {
            if (h->kind != Kind::request) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
            auto r = std::static_pointer_cast<Request>(h);
            if (r->sent) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
            if (buffer == nullptr) {  // no certificate
                r->client_certificate.reset();
                return 1;
            }
            if (length < sizeof(CERT_CONTEXT)) return fail(ERROR_INVALID_PARAMETER);
            // The request stores the converted certificate, not the caller's context pointer. If
            // the conversion fails, a certificate set earlier stays in place.
            auto pem = yat::platform::certificate_pem(static_cast<PCCERT_CONTEXT>(buffer));
            if (!pem) return fail(ERROR_INVALID_PARAMETER);
            r->client_certificate = std::move(pem);
            return 1;
        }
        default: return fail(ERROR_WINHTTP_INVALID_OPTION);
    }
}

// `length` carries the buffer's size in and the value's size out, also when the buffer is too
// small.
extern "C" BOOL WinHttpQueryOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD* length) {
    auto h = find_handle(handle);
    if (!h) return fail(ERROR_INVALID_HANDLE);
    if (length == nullptr) return fail(ERROR_INVALID_PARAMETER);
    // Passing a null buffer is the way to learn the size needed. The size follows the type of the
    // value: a DWORD_PTR for the context, a DWORD for the protocol flags.
    auto answer = [&](auto value) -> BOOL {
        if (buffer == nullptr || *length < sizeof value) {
            *length = sizeof value;
            return fail(ERROR_INSUFFICIENT_BUFFER);
        }
        std::memcpy(buffer, &value, sizeof value);
        *length = sizeof value;
        return 1;
    };
    switch (option) {
        case WINHTTP_OPTION_CONTEXT_VALUE: return answer(h->context.load());
        case WINHTTP_OPTION_HTTP_PROTOCOL_USED: {
            if (h->kind != Kind::request) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
            auto r = std::static_pointer_cast<Request>(h);
            // The lock covers both fields, so the version is read together with the flag that says
            // the answer's head was delivered.
            std::lock_guard lock(r->mutex);
            if (!r->head_ready) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
            // Stays 0 for HTTP/1.x, which has no flag here.
            DWORD flags = 0;
            if (r->http_version == CURL_HTTP_VERSION_2_0) flags = WINHTTP_PROTOCOL_FLAG_HTTP2;
            if (r->http_version == CURL_HTTP_VERSION_3) flags = WINHTTP_PROTOCOL_FLAG_HTTP3;
            return answer(flags);
        }
        default: return fail(ERROR_WINHTTP_INVALID_OPTION);
    }
}

}  // namespace yat::platform::winhttp
