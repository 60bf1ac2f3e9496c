// The system HTTP service, in the shape the HTTP client expects of it: the
// asynchronous WinHTTP calls, over libcurl.
//
// Every call returns at once; its outcome arrives later through the status
// callback registered on the session, on the session's own thread
// "yat-winhttp" (one libcurl multi handle per session). Calls from any thread,
// the callback included, only queue work for that thread. The callback runs with
// no layer lock held, one notification at a time, and HANDLE_CLOSING is the last
// notification of a handle. A failing call answers FALSE (or a null handle) and
// leaves its code in the calling thread's last error (`GetLastError`).
//
// Differences from the system service worth knowing: no proxy discovery, no
// cookie engine, no authentication and no content decoding; certificates are
// checked against `SSL_CERT_FILE` / `SSL_CERT_DIR` when set, else libcurl's
// bundle, and never skipped.
//
// Redirects (301, 302, 303, 307, 308 with a Location) are followed as the system
// service does by default: at most 10 of them (the 11th fails the request with
// ERROR_WINHTTP_REDIRECT_FAILED), never from https to http (that answer is
// handed over as it came), a 303 going on as GET. Option 88 on a session or a
// request sets the policy (0 never, 1 the default, 2 always). Unlike the system
// service, a request that sends a body is never redirected: its 3xx is handed
// over, since its body cannot be sent again.
//
// WebSockets: a request with option 114 (UPGRADE_TO_WEB_SOCKET) sends the RFC
// 6455 handshake over a raw connection libcurl opened (TCP, proxy, TLS), and the
// WebSocket handle frames messages itself: its frames are masked, FIN frames; a
// received message streams through receives of at most the caller's buffer, and
// a server frame that breaks the protocol fails the socket with 12152.
#pragma once

#include <cstddef>
#include <cstdint>

#include "yat/platform/win32_types.hpp"

using INTERNET_PORT = std::uint16_t;
using HINTERNET = void*;
using WINHTTP_STATUS_CALLBACK = void (*)(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID information,
                                         DWORD information_length);

// The record carried by REQUEST_ERROR: which call failed and its error code.
struct WINHTTP_ASYNC_RESULT {
    DWORD_PTR dwResult;
    DWORD dwError;
};

inline constexpr DWORD WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY = 4;
inline constexpr DWORD WINHTTP_FLAG_ASYNC = 0x10000000;
inline constexpr DWORD WINHTTP_FLAG_SECURE = 0x00800000;
inline constexpr DWORD WINHTTP_ADDREQ_FLAG_ADD = 0x20000000;
inline constexpr DWORD WINHTTP_IGNORE_REQUEST_TOTAL_LENGTH = 0;
inline constexpr DWORD WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS = 0xFFFFFFFF;
inline const WINHTTP_STATUS_CALLBACK WINHTTP_INVALID_STATUS_CALLBACK =
    reinterpret_cast<WINHTTP_STATUS_CALLBACK>(static_cast<std::intptr_t>(-1));

inline constexpr DWORD WINHTTP_QUERY_STATUS_CODE = 19;
inline constexpr DWORD WINHTTP_QUERY_RAW_HEADERS_CRLF = 22;
inline constexpr DWORD WINHTTP_QUERY_FLAG_NUMBER = 0x20000000;

inline constexpr DWORD WINHTTP_OPTION_CONTEXT_VALUE = 45;
inline constexpr DWORD WINHTTP_OPTION_CLIENT_CERT_CONTEXT = 47;
inline constexpr DWORD WINHTTP_OPTION_DISABLE_FEATURE = 63;
inline constexpr DWORD WINHTTP_OPTION_MAX_CONNS_PER_SERVER = 73;
inline constexpr DWORD WINHTTP_OPTION_MAX_CONNS_PER_1_0_SERVER = 74;
inline constexpr DWORD WINHTTP_OPTION_REDIRECT_POLICY = 88;
inline constexpr DWORD WINHTTP_OPTION_REDIRECT_POLICY_NEVER = 0;
inline constexpr DWORD WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP = 1;
inline constexpr DWORD WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS = 2;
inline constexpr DWORD WINHTTP_OPTION_UPGRADE_TO_WEB_SOCKET = 114;
inline constexpr DWORD WINHTTP_OPTION_ENABLE_HTTP_PROTOCOL = 133;
inline constexpr DWORD WINHTTP_OPTION_HTTP_PROTOCOL_USED = 134;
inline constexpr DWORD WINHTTP_PROTOCOL_FLAG_HTTP2 = 1;
inline constexpr DWORD WINHTTP_PROTOCOL_FLAG_HTTP3 = 2;

inline constexpr DWORD WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING = 0x800;
inline constexpr DWORD WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE = 0x20000;
inline constexpr DWORD WINHTTP_CALLBACK_STATUS_READ_COMPLETE = 0x80000;
inline constexpr DWORD WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE = 0x100000;
inline constexpr DWORD WINHTTP_CALLBACK_STATUS_REQUEST_ERROR = 0x200000;
inline constexpr DWORD WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE = 0x400000;
inline constexpr DWORD WINHTTP_CALLBACK_STATUS_CLOSE_COMPLETE = 0x2000000;

enum WINHTTP_WEB_SOCKET_BUFFER_TYPE : std::uint32_t {
    WINHTTP_WEB_SOCKET_BINARY_MESSAGE_BUFFER_TYPE = 0,
    WINHTTP_WEB_SOCKET_BINARY_FRAGMENT_BUFFER_TYPE = 1,
    WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE = 2,
    WINHTTP_WEB_SOCKET_UTF8_FRAGMENT_BUFFER_TYPE = 3,
    WINHTTP_WEB_SOCKET_CLOSE_BUFFER_TYPE = 4,
};

// Carried by READ_COMPLETE and WRITE_COMPLETE of a WebSocket handle.
struct WINHTTP_WEB_SOCKET_STATUS {
    DWORD dwBytesTransferred;
    WINHTTP_WEB_SOCKET_BUFFER_TYPE eBufferType;
};

enum WINHTTP_WEB_SOCKET_OPERATION : std::uint32_t {
    WINHTTP_WEB_SOCKET_SEND_OPERATION = 0,
    WINHTTP_WEB_SOCKET_RECEIVE_OPERATION = 1,
    WINHTTP_WEB_SOCKET_CLOSE_OPERATION = 2,
    WINHTTP_WEB_SOCKET_SHUTDOWN_OPERATION = 3,
};

// Carried by REQUEST_ERROR of a WebSocket handle.
struct WINHTTP_WEB_SOCKET_ASYNC_RESULT {
    WINHTTP_ASYNC_RESULT AsyncResult;
    WINHTTP_WEB_SOCKET_OPERATION Operation;
};

// Which call a REQUEST_ERROR is about (`WINHTTP_ASYNC_RESULT::dwResult`).
inline constexpr DWORD_PTR API_RECEIVE_RESPONSE = 1;
inline constexpr DWORD_PTR API_READ_DATA = 3;
inline constexpr DWORD_PTR API_WRITE_DATA = 4;
inline constexpr DWORD_PTR API_SEND_REQUEST = 5;

inline constexpr DWORD ERROR_WINHTTP_TIMEOUT = 12002;
inline constexpr DWORD ERROR_WINHTTP_INTERNAL_ERROR = 12004;
inline constexpr DWORD ERROR_WINHTTP_INVALID_URL = 12005;
inline constexpr DWORD ERROR_WINHTTP_UNRECOGNIZED_SCHEME = 12006;
inline constexpr DWORD ERROR_WINHTTP_NAME_NOT_RESOLVED = 12007;
inline constexpr DWORD ERROR_WINHTTP_INVALID_OPTION = 12009;
inline constexpr DWORD ERROR_WINHTTP_OPERATION_CANCELLED = 12017;
inline constexpr DWORD ERROR_WINHTTP_INCORRECT_HANDLE_STATE = 12019;
inline constexpr DWORD ERROR_WINHTTP_CANNOT_CONNECT = 12029;
inline constexpr DWORD ERROR_WINHTTP_CONNECTION_ERROR = 12030;
inline constexpr DWORD ERROR_WINHTTP_SECURE_CERT_DATE_INVALID = 12037;
inline constexpr DWORD ERROR_WINHTTP_SECURE_CERT_CN_INVALID = 12038;
inline constexpr DWORD ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED = 12044;
inline constexpr DWORD ERROR_WINHTTP_SECURE_INVALID_CA = 12045;
inline constexpr DWORD ERROR_WINHTTP_HEADER_NOT_FOUND = 12150;
inline constexpr DWORD ERROR_WINHTTP_INVALID_SERVER_RESPONSE = 12152;
inline constexpr DWORD ERROR_WINHTTP_REDIRECT_FAILED = 12156;
inline constexpr DWORD ERROR_WINHTTP_SECURE_CHANNEL_ERROR = 12157;

extern "C" {
HINTERNET WinHttpOpen(LPCWSTR agent, DWORD access_type, LPCWSTR proxy, LPCWSTR bypass, DWORD flags);
HINTERNET WinHttpConnect(HINTERNET session, LPCWSTR server, INTERNET_PORT port, DWORD reserved);
HINTERNET WinHttpOpenRequest(HINTERNET connection, LPCWSTR verb, LPCWSTR object, LPCWSTR version, LPCWSTR referrer,
                             LPCWSTR* accept_types, DWORD flags);
BOOL WinHttpSetTimeouts(HINTERNET handle, int resolve_ms, int connect_ms, int send_ms, int receive_ms);
BOOL WinHttpSetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length);
BOOL WinHttpQueryOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD* length);
BOOL WinHttpAddRequestHeaders(HINTERNET request, LPCWSTR headers, DWORD length, DWORD modifiers);
BOOL WinHttpSendRequest(HINTERNET request, LPCWSTR headers, DWORD headers_length, LPVOID optional,
                        DWORD optional_length, DWORD total_length, DWORD_PTR context);
BOOL WinHttpWriteData(HINTERNET request, LPCVOID buffer, DWORD length, DWORD* written);
BOOL WinHttpReceiveResponse(HINTERNET request, LPVOID reserved);
BOOL WinHttpQueryHeaders(HINTERNET request, DWORD info_level, LPCWSTR name, LPVOID buffer, DWORD* length,
                         DWORD* index);
BOOL WinHttpReadData(HINTERNET request, LPVOID buffer, DWORD length, DWORD* read);
BOOL WinHttpCloseHandle(HINTERNET handle);
WINHTTP_STATUS_CALLBACK WinHttpSetStatusCallback(HINTERNET handle, WINHTTP_STATUS_CALLBACK callback, DWORD flags,
                                                 DWORD_PTR reserved);

// The WebSocket group answers error codes (0 for success) instead of the last error.
// Null unless the request's head was a 101 that accepts this handshake.
HINTERNET WinHttpWebSocketCompleteUpgrade(HINTERNET request, DWORD_PTR context);
DWORD WinHttpWebSocketSend(HINTERNET socket, WINHTTP_WEB_SOCKET_BUFFER_TYPE type, PVOID buffer, DWORD length);
// `read` and `type` must be null: the outcome is READ_COMPLETE.
DWORD WinHttpWebSocketReceive(HINTERNET socket, PVOID buffer, DWORD length, DWORD* read,
                              WINHTTP_WEB_SOCKET_BUFFER_TYPE* type);
// 87 for a status no close frame may carry or a reason over 123 bytes; CLOSE_COMPLETE
// follows the peer's close, the end of the connection or the receive time-out.
DWORD WinHttpWebSocketClose(HINTERNET socket, USHORT status, PVOID reason, DWORD reason_length);
// ERROR_INVALID_OPERATION until a close frame arrived.
DWORD WinHttpWebSocketQueryCloseStatus(HINTERNET socket, USHORT* status, PVOID reason, DWORD reason_length,
                                       DWORD* consumed);
}

namespace yat::platform {

// For tests of the stand-in's bounds: the most bytes one response body or one
// WebSocket held in its buffers at once, over every session, since the last reset.
std::size_t winhttp_peak_held_bytes() noexcept;
void reset_winhttp_peak_held_bytes() noexcept;

}  // namespace yat::platform
