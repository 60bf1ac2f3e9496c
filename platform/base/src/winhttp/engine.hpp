// The steps the engine thread takes for requests and WebSockets, shared by the
// files that drive them: the engine's loop, the C entry points and the bodies.
// Everything here runs on a session's engine thread, but for the text helpers.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "winhttp/handles.hpp"

namespace yat::platform::winhttp {

// ---- Text -------------------------------------------------------------------------------

inline std::string_view trim(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r' || v.back() == '\n'))
        v.remove_suffix(1);
    return v;
}

// ---- Errors and trust -------------------------------------------------------------------

DWORD map_curl_error(CURLcode code, CURL* easy);
// Peer verification, the trusted certificates and the client certificate: the
// same for a request's transfer and a WebSocket's connection. False when libcurl
// refused a setting.
bool set_trust(CURL* e, const Request& r);

// ---- Requests ---------------------------------------------------------------------------

// libcurl 7 drops an HTTP/2 answer that arrives, with the stream's reset, before
// the request body has left (a 412 to If-Match, sent on the headers alone), and
// reports a stream error instead: where this is false, a request with a body goes
// over HTTP/1.1, and the session multiplexes nothing (see WinHttpOpen).
bool h2_keeps_early_answers();

void report_error(Session& s, const std::shared_ptr<Request>& r, DWORD_PTR api);
void stop_transfer(Session& s, Request& r);
// The operation the caller waits for, if any: the one a failure is reported on.
std::optional<DWORD_PTR> pending_operation(const Request& r);
void fail_transfer(Session& s, const std::shared_ptr<Request>& r, DWORD code);
void offer_head(Session& s, const std::shared_ptr<Request>& r);
// Builds the transfer of a request; false when libcurl refused a setting.
bool start_transfer(Session& s, const std::shared_ptr<Request>& r, DWORD total_length);
void finish_transfer(Session& s, const std::shared_ptr<Request>& r, CURLcode result);
// Send and receive time-outs count only while the caller waits on the network.
void arm_deadline(const std::shared_ptr<Request>& r, Clock::time_point now);

// The request a libcurl callback's user pointer names.
inline std::shared_ptr<Request> self(void* p) {
    return std::static_pointer_cast<Request>(static_cast<Request*>(p)->shared_from_this());
}

// ---- Bodies -----------------------------------------------------------------------------

void serve_read(Session& s, const std::shared_ptr<Request>& r);
void complete_writes(Session& s, const std::shared_ptr<Request>& r);
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user);
std::size_t on_upload(char* buffer, std::size_t size, std::size_t count, void* user);

// ---- WebSockets -------------------------------------------------------------------------

void ws_shut(Request& r);
void report_socket_error(Session& s, Request& r, WINHTTP_WEB_SOCKET_OPERATION operation, DWORD code);
bool start_upgrade(Session& s, const std::shared_ptr<Request>& r);
// One round of a WebSocket's work on the engine thread.
void pump_socket(Session& s, const std::shared_ptr<Request>& r, Clock::time_point now);
// What the engine waits on for its sockets, and how long at most.
void socket_waits(const Session& s, std::vector<curl_waitfd>& fds, long& wait_ms, Clock::time_point now);

}  // namespace yat::platform::winhttp
