// A WebSocket on the engine thread: the upgrade's handshake over a raw libcurl
// connection, then the socket's frames in and out, its close and its failures.
#include <sys/select.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "yat/platform/ascii.hpp"
#include "winhttp/engine.hpp"

namespace yat::platform::winhttp {

namespace {

namespace frames = yat::platform::websocket;

// The handshake's head and one frame's header fit; a head that does not is refused.
constexpr std::size_t handshake_head_limit = 65536;
// pump_socket stops reading at this size until bytes are consumed. It must not drop below the head
// limit, or an endless head would stall the reading before read_handshake_head could refuse it.
constexpr std::size_t socket_input_limit = handshake_head_limit + 16;
// Past this much output the peer is not reading: the socket stops reading too
// (nothing more to answer), and fails when the peer takes nothing of it for the
// send time-out.
constexpr std::size_t socket_output_limit = 65536;

}  // namespace

// Ends the link without telling anyone; callers record the code and notify. Calling it twice does
// no harm, as `added` guards the removal. output_deadline stays set, so whoever tests it must test
// `shut` too.
void ws_shut(Request& r) {
    WebSocketLink& w = *r.ws;
    // Removing a connect-only transfer from its multi closes its connection.
    if (w.added) {
        curl_multi_remove_handle(w.multi, r.easy);
        w.added = false;
    }
    w.shut = true;
    w.deadline.reset();
}

namespace {

template <class T>
void notify_socket(Session& s, Request& r, DWORD status, const T& info) {
    // The link holds the socket weakly: once the handle is gone the notification is dropped, and
    // while one is being given the lock keeps the handle alive.
    if (auto h = r.ws->socket.lock()) s.notify(h, status, info);
}

void notify_socket(Session& s, Request& r, DWORD status) {
    if (auto h = r.ws->socket.lock()) s.notify(h, status);
}

}  // namespace

void report_socket_error(Session& s, Request& r, WINHTTP_WEB_SOCKET_OPERATION operation, DWORD code) {
    notify_socket(s, r, WINHTTP_CALLBACK_STATUS_REQUEST_ERROR,
                  WINHTTP_WEB_SOCKET_ASYNC_RESULT{{operation, code}, operation});
}

namespace {

void fail_handshake(Session& s, const std::shared_ptr<Request>& r, DWORD code) {
    // Before the head there is no socket handle, so the failure belongs to the request. With no
    // operation pending nothing is reported and the code stays in `error`.
    ws_shut(*r);
    r->done = true;
    r->error = code;
    if (const auto api = pending_operation(*r)) report_error(s, r, *api);
}

// The socket fails: the operation the caller waits for hears it, else the next one.
void fail_socket(Session& s, Request& r, DWORD code) {
    WebSocketLink& w = *r.ws;
    // The first failure wins; a later one can neither replace its code nor notify again.
    if (w.shut) return;
    ws_shut(r);
    // Kept for sends and receives posted afterwards, which answer with this code.
    w.failure = code;
    if (w.receive) {
        w.receive.reset();
        report_socket_error(s, r, WINHTTP_WEB_SOCKET_RECEIVE_OPERATION, code);
    } else if (!w.writes.empty()) {
        w.writes.clear();
        report_socket_error(s, r, WINHTTP_WEB_SOCKET_SEND_OPERATION, code);
    }
}

void complete_close(Session& s, Request& r) {
    WebSocketLink& w = *r.ws;
    // The peer's close frame, a lost connection and the deadline can each lead here; the flag lets
    // the caller hear of it once.
    if (w.close_completed) return;
    w.close_completed = true;
    ws_shut(r);
    notify_socket(s, r, WINHTTP_CALLBACK_STATUS_CLOSE_COMPLETE);
}

void connection_lost(Session& s, const std::shared_ptr<Request>& r) {
    WebSocketLink& w = *r->ws;
    // What a lost connection means depends on the phase: before the head the upgrade failed, after
    // our close frame it simply completes the close, and otherwise it is an error.
    if (!w.head_done)
        fail_handshake(s, r, ERROR_WINHTTP_CONNECTION_ERROR);
    else if (w.close_sent)
        complete_close(s, *r);
    else
        fail_socket(s, *r, ERROR_WINHTTP_CONNECTION_ERROR);
}

// Built in one text sized once: the caller's lines may carry a credential, and a
// text that grew would leave copies of them behind.
std::string handshake_text(const Session& s, Request& r) {
    // The parts are views, so the strings behind them must stay unchanged until the text is joined
    // below.
    std::vector<std::string_view> parts{"GET ", r.path, " HTTP/1.1\r\nHost: ", r.host_header,
                                        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: ",
                                        r.ws_key, "\r\nSec-WebSocket-Version: 13\r\n"};
    bool has_agent = false;
    // The reference matters: `parts` keeps views of the stored lines, and views of a loop copy
    // would dangle.
    for (const auto& line : r.added_headers) {
        const std::string name = lower_ascii(trim(std::string_view(line).substr(0, line.find(':'))));
        // The handshake's own headers are not the caller's to change.
        if (name == "host" || name == "upgrade" || name == "connection" || name == "sec-websocket-key" ||
            name == "sec-websocket-version" || name == "content-length" || name == "transfer-encoding")
            continue;
        if (name == "user-agent") has_agent = true;
        parts.insert(parts.end(), {line, "\r\n"});
    }
    // A User-Agent among the caller's headers takes the place of the session's.
    if (!has_agent && !s.agent.empty()) parts.insert(parts.end(), {"User-Agent: ", s.agent, "\r\n"});
    parts.push_back("\r\n");
    // The first pass adds up the lengths and the second appends, so the reserve leaves no reason
    // to reallocate.
    std::size_t size = 0;
    for (const std::string_view part : parts) size += part.size();
    std::string text;
    text.reserve(size);
    for (const std::string_view part : parts) text.append(part);
    return text;
}

}  // namespace

// Prepares the connection and queues the handshake without sending a byte; pump_socket connects
// and sends on later turns. On false the request has not joined s.sockets, so it will not be
// pumped.
bool start_upgrade(Session& s, const std::shared_ptr<Request>& r) {
    WebSocketLink& w = *r->ws;
    r->easy = curl_easy_init();
    w.multi = curl_multi_init();
    if (r->easy == nullptr || w.multi == nullptr) return false;
    CURL* e = r->easy;
    bool ok = true;
    // With CONNECT_ONLY libcurl stops once the connection, TLS included, stands, and raw bytes
    // then go through curl_easy_send and curl_easy_recv. The tunnel makes an HTTP proxy pass those
    // bytes on untouched, and HTTP/1.1 keeps TLS from settling on HTTP/2, where this Upgrade text
    // has no meaning.
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(e, option, value) == CURLE_OK; };
    set(CURLOPT_URL, r->url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECT_ONLY, 1L);
    set(CURLOPT_HTTPPROXYTUNNEL, 1L);
    set(CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1});
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(r->connect_ms, 1)));
    ok = ok && set_trust(e, *r);
    if (!ok || curl_multi_add_handle(w.multi, e) != CURLM_OK) return false;
    w.added = true;
    w.out = handshake_text(s, *r);
    // Sent bytes are counted from zero, so out_done reaching this mark means the whole handshake
    // went out.
    w.handshake_end = w.out.size();
    s.sockets.push_back(r);
    return true;
}

namespace {

void read_handshake_head(Session& s, const std::shared_ptr<Request>& r) {
    WebSocketLink& w = *r->ws;
    // The end is looked for before the size and eof tests, so a complete head still counts when
    // the peer closed right after it.
    const auto end = w.in.find("\r\n\r\n");
    if (end == std::string::npos) {
        if (w.in.size() >= handshake_head_limit)
            fail_handshake(s, r, ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
        else if (w.eof)
            fail_handshake(s, r, ERROR_WINHTTP_CONNECTION_ERROR);
        return;
    }
    std::string head = w.in.substr(0, end + 4);
    // Only the head is taken. Bytes behind the blank line are already the peer's first frames and
    // stay for read_frames.
    w.in.erase(0, end + 4);
    DWORD status = 0;
    const auto space = head.find(' ');
    if (!head.starts_with("HTTP/") || space == std::string::npos) {
        fail_handshake(s, r, ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
        return;
    }
    // "HTTP/1.1 101 ..." builds 1, 10, 101. The bound stops at six digits, well before a DWORD
    // could overflow; no digits give 0. A status other than 101 is no failure here:
    // WinHttpWebSocketCompleteUpgrade refuses it.
    for (std::size_t i = space + 1; i < head.size() && head[i] >= '0' && head[i] <= '9' && status < 100000; ++i)
        status = status * 10 + static_cast<DWORD>(head[i] - '0');
    {
        // Caller threads read these fields under the same mutex when they complete the upgrade.
        std::lock_guard lock(r->mutex);
        r->status = status;
        r->head_text = std::move(head);
        r->http_version = CURL_HTTP_VERSION_1_1;
    }
    w.head_done = true;
    // The wait for the answer is over. From here the deadline stays unset until the caller closes.
    w.deadline.reset();
    r->head_complete = true;
    offer_head(s, r);
}

void deliver_close_frame(Request& r, std::string_view payload) {
    // 1005 stands for a close frame without a status. A payload of 0x03 0xE8 and "bye" gives 1000
    // and "bye"; read_frames has already refused a payload of a single byte.
    USHORT status = 1005;
    std::string reason;
    if (payload.size() >= 2) {
        status = static_cast<USHORT>((static_cast<std::uint8_t>(payload[0]) << 8) | static_cast<std::uint8_t>(payload[1]));
        reason.assign(payload.substr(2));
    }
    std::lock_guard lock(r.mutex);
    r.close_received = true;
    r.close_status = status;
    r.close_reason = std::move(reason);
}

// Received bytes are consumed from the front of `in`, erased once when the frames
// that fitted were read: a flood of small frames costs one move, not one each.
struct Consumed {
    std::string& in;
    std::size_t count = 0;
    // Runs on every way out of read_frames, the failures included.
    ~Consumed() { in.erase(0, count); }
    // The view points into `in`, so the string must not be changed while one is in use.
    std::string_view rest() const { return std::string_view(in).substr(count); }
};

// Moves received frames on: control frames at once, data into the waiting receive.
void read_frames(Session& s, Request& r) {
    WebSocketLink& w = *r.ws;
    using frames::Opcode;
    Consumed consumed{w.in};
    // Nothing after the peer's close frame is parsed.
    while (!w.shut && !w.close_frame_seen) {
        // A frame's payload may be spread over many calls and receives; in_frame and frame_left
        // remember where it stands, so its header is read once.
        if (!w.in_frame) {
            frames::FrameHeader h;
            const std::string_view rest = consumed.rest();
            const auto status = frames::read_server_header(rest, h);
            if (status == frames::HeaderStatus::incomplete) break;
            if (status == frames::HeaderStatus::breach) {
                fail_socket(s, r, ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
                return;
            }
            if (static_cast<std::uint8_t>(h.opcode) >= 8) {
                // A control frame is taken whole or left for the next call. Its length is at most
                // 125 here, so the sum cannot overflow.
                if (rest.size() < h.size + h.length) break;
                const std::string_view payload = rest.substr(h.size, static_cast<std::size_t>(h.length));
                consumed.count += h.size + static_cast<std::size_t>(h.length);
                if (h.opcode == Opcode::ping && !w.close_sent) {
                    // Only the latest ping needs its pong: a peer that pings
                    // faster than it reads must not make the answers pile up.
                    w.pong_payload.assign(payload);
                    w.pong_wanted = true;
                } else if (h.opcode == Opcode::close) {
                    // A close payload is either empty or starts with a two-byte status.
                    if (payload.size() == 1) {
                        fail_socket(s, r, ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
                        return;
                    }
                    deliver_close_frame(r, payload);
                    w.close_frame_seen = true;
                }
                continue;
            }
            const bool continuation = h.opcode == Opcode::continuation;
            // One test catches both errors: a continuation with no message open, and a new text or
            // binary frame while one is unfinished. Control frames never get here, so they may
            // come between fragments.
            if (continuation != w.in_message) {  // a fragment out of place
                fail_socket(s, r, ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
                return;
            }
            // Continuations carry no type of their own, so the first frame's is kept for the whole
            // message.
            if (!continuation) w.message_text = h.opcode == Opcode::text;
            w.in_message = !h.fin;
            w.in_frame = true;
            w.frame = h;
            w.frame_left = h.length;
            consumed.count += h.size;
        }
        const std::string_view rest = consumed.rest();
        // Compared in 64 bits before narrowing, because a frame may announce more than size_t
        // holds.
        const std::size_t available = static_cast<std::size_t>(std::min<std::uint64_t>(w.frame_left, rest.size()));
        if (w.close_sent) {  // closing: data no longer has a reader
            consumed.count += available;
            w.frame_left -= available;
            if (w.frame_left > 0) break;
            w.in_frame = false;
            continue;
        }
        // Without a waiting receive the data stays in `in`. Once that is full pump_socket stops
        // reading, which slows the peer down.
        if (!w.receive) break;
        const std::size_t n = std::min<std::size_t>(available, w.receive->length);
        // The payload has not arrived yet, so the receive goes on waiting.
        if (n == 0 && w.frame_left > 0) break;
        std::memcpy(w.receive->buffer, rest.data(), n);
        consumed.count += n;
        w.frame_left -= n;
        // A final 10-byte frame read through a 4-byte buffer arrives as 4 and 4 bytes of fragment
        // type, then 2 of message type. An empty final frame is still reported, as it ends the
        // message.
        const bool last = w.frame_left == 0 && w.frame.fin;
        if (w.frame_left == 0) w.in_frame = false;
        if (n == 0 && !last) continue;  // an empty fragment says nothing
        // One receive gets one completion; further data waits for the next.
        w.receive.reset();
        const auto type = w.message_text ? (last ? WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE
                                                : WINHTTP_WEB_SOCKET_UTF8_FRAGMENT_BUFFER_TYPE)
                                         : (last ? WINHTTP_WEB_SOCKET_BINARY_MESSAGE_BUFFER_TYPE
                                                 : WINHTTP_WEB_SOCKET_BINARY_FRAGMENT_BUFFER_TYPE);
        notify_socket(s, r, WINHTTP_CALLBACK_STATUS_READ_COMPLETE,
                      WINHTTP_WEB_SOCKET_STATUS{static_cast<DWORD>(n), type});
    }
    if (w.shut) return;
    if (w.close_frame_seen && !w.close_delivered) {
        // With our close already sent, the peer's frame completes the exchange. Otherwise a
        // waiting receive learns of it as zero bytes of close type; if none waits, the news is
        // held until one does.
        if (w.close_sent) {
            w.close_delivered = true;
            complete_close(s, r);
            return;
        }
        if (w.receive) {
            w.receive.reset();
            w.close_delivered = true;
            notify_socket(s, r, WINHTTP_CALLBACK_STATUS_READ_COMPLETE,
                          WINHTTP_WEB_SOCKET_STATUS{0, WINHTTP_WEB_SOCKET_CLOSE_BUFFER_TYPE});
        }
    }
}

std::size_t unsent(const WebSocketLink& w) noexcept { return w.out.size() - w.out_pos; }

void note_socket_held(const WebSocketLink& w) noexcept {
    // Capacities rather than sizes, since a cleared string keeps its memory.
    note_held_bytes(w.in.capacity() + w.out.capacity() + w.pong_payload.capacity());
}

// The latest ping's pong joins the output once the one before it went out, so
// at most one pong waits there; one closing the socket answers none.
bool queue_pong(WebSocketLink& w) {
    // pong_end is a mark in sent bytes, like the end of a write. Above out_done it means the
    // previous pong is still in the output, and the request stays noted for a later try.
    if (!w.pong_wanted || w.pong_end > w.out_done) return false;
    w.pong_wanted = false;
    if (w.close_sent) return false;
    w.out += frames::client_frame(frames::Opcode::pong, true,
                                  {reinterpret_cast<const std::uint8_t*>(w.pong_payload.data()), w.pong_payload.size()});
    w.pong_end = w.out_done + unsent(w);
    return true;
}

}  // namespace

// One turn of a link on the engine thread: finish connecting, then rounds of sending, reporting,
// receiving and parsing, and last the end of input and the time-outs. All deadlines of a turn are
// measured from the same `now`.
void pump_socket(Session& s, const std::shared_ptr<Request>& r, Clock::time_point now) {
    WebSocketLink& w = *r->ws;
    if (w.shut) return;
    if (!w.connected) {
        int running = 0;
        curl_multi_perform(w.multi, &running);
        int left = 0;
        // For a connect-only transfer, done means the connection stands. Any other result ends the
        // handshake with the mapped error.
        while (CURLMsg* message = curl_multi_info_read(w.multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            if (message->data.result != CURLE_OK) {
                fail_handshake(s, r, map_curl_error(message->data.result, r->easy));
                return;
            }
            w.connected = true;
        }
        if (!w.connected) return;
    }
    // The bound keeps one busy peer from holding the engine thread; what is left waits for the
    // next turn.
    for (int round = 0; round < 64 && !w.shut; ++round) {
        queue_pong(w);
        const std::uint64_t done_before = w.out_done;
        while (w.out_pos < w.out.size()) {
            std::size_t sent = 0;
            const CURLcode rc = curl_easy_send(r->easy, w.out.data() + w.out_pos, w.out.size() - w.out_pos, &sent);
            // The socket takes no more for now; out_pos remembers where to go on.
            if (rc == CURLE_AGAIN) break;
            if (rc != CURLE_OK) {
                connection_lost(s, r);
                return;
            }
            w.out_pos += sent;
            w.out_done += sent;
        }
        // Sent bytes leave `out` only when all of it is gone. Marks count from out_done and not
        // from the string's start, so clearing does not shift them.
        if (w.out_pos == w.out.size()) {
            if (w.out_done == w.handshake_end) wipe_text(w.out);  // the handshake's text, sent whole
            w.out.clear();
            w.out_pos = 0;
        }
        // Reached once. The time allowed for the server's head starts here, not when the
        // connection began.
        if (!w.handshake_sent && w.out_done >= w.handshake_end) {
            w.handshake_sent = true;
            r->send_notified = true;
            w.deadline = now + std::chrono::milliseconds(std::max(r->receive_ms, 1));
            s.notify(r, WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE);
        }
        // Marks rise in the order of the sends. With out_done at 560, a write ending at 530 is
        // reported and one ending at 600 waits.
        while (!w.writes.empty() && w.writes.front().end <= w.out_done) {
            const auto write = w.writes.front();
            w.writes.pop_front();
            notify_socket(s, *r, WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE,
                          WINHTTP_WEB_SOCKET_STATUS{write.length, write.type});
        }
        // Covers a close answering the peer's: its frame was seen earlier, so the last byte of
        // ours going out completes it.
        if (w.close_sent && w.close_frame_seen && w.out.empty()) {
            complete_close(s, *r);
            return;
        }
        // A peer that takes its bytes, however slowly, keeps the socket: the
        // send time-out counts from the last byte it took.
        if (unsent(w) <= socket_output_limit) {
            w.output_deadline.reset();
        } else if (!w.output_deadline || w.out_done != done_before) {
            w.output_deadline = now + std::chrono::milliseconds(std::max(r->send_ms, 1));
        }
        while (!w.eof && w.in.size() < socket_input_limit && !w.output_deadline) {
            char buffer[16384];
            std::size_t got = 0;
            const CURLcode rc =
                curl_easy_recv(r->easy, buffer, std::min(sizeof buffer, socket_input_limit - w.in.size()), &got);
            if (rc == CURLE_AGAIN) break;
            if (rc != CURLE_OK) {
                connection_lost(s, r);
                return;
            }
            // Zero bytes with CURLE_OK is the peer's orderly end. Frames already buffered are
            // still delivered, so the link does not fail yet.
            if (got == 0) {
                w.eof = true;
                break;
            }
            w.in.append(buffer, got);
        }
        const std::size_t before = w.in.size();
        const std::size_t out_before = w.out.size();
        // While the head is in but the posted task of WinHttpWebSocketCompleteUpgrade has not run,
        // neither branch applies and the bytes wait.
        if (!w.head_done) {
            if (w.handshake_sent) read_handshake_head(s, r);
        } else if (w.upgraded) {
            read_frames(s, *r);
        }
        if (w.shut) return;
        // Answers a ping read in this very round; queuing it forces another round, which sends it.
        const bool pong_queued = queue_pong(w);
        note_socket_held(w);
        // Another round while this one freed room or queued a pong: TLS may hold
        // decrypted bytes the socket's readiness no longer shows.
        if (w.in.size() == before && w.out.size() == out_before && !pong_queued) break;
    }
    if (w.eof && w.head_done && w.upgraded && !w.shut) {
        // False while a close frame still waits for a receive to report it: the link must then
        // live on. Otherwise it fails when the input is used up, or when a receive still waits, as
        // the rest of its frame can no longer come. Unread data without a receive is kept for the
        // caller.
        const bool stuck = !w.close_frame_seen || w.close_delivered;
        if (w.close_sent)
            complete_close(s, *r);
        else if (stuck && (w.receive || w.in.empty()))
            fail_socket(s, *r, ERROR_WINHTTP_CONNECTION_ERROR);
    }
    // Only two waits set this deadline: for the server's head, and for the peer after our close,
    // where silence still completes the close.
    if (w.deadline && *w.deadline <= now) {
        if (!w.head_done)
            fail_handshake(s, r, ERROR_WINHTTP_TIMEOUT);
        else if (w.close_sent)
            complete_close(s, *r);
    }
    // `shut` is tested because a link that ended above may still have this deadline set.
    if (w.output_deadline && *w.output_deadline <= now && !w.shut) {
        if (w.head_done)
            fail_socket(s, *r, ERROR_WINHTTP_TIMEOUT);
        else
            fail_handshake(s, r, ERROR_WINHTTP_TIMEOUT);
    }
}

// Tells the engine's wait what each live link needs: descriptors to watch and the longest sleep
// that misses no deadline. It only ever lowers wait_ms.
void socket_waits(const Session& s, std::vector<curl_waitfd>& fds, long& wait_ms, Clock::time_point now) {
    for (const auto& r : s.sockets) {
        const WebSocketLink& w = *r->ws;
        if (w.shut) continue;
        for (const auto& deadline : {w.deadline, w.output_deadline}) {
            if (!deadline) continue;
            // Rounded up, so 0.4 ms left waits 1 ms; rounding down to 0 would wake the loop again
            // and again before the deadline. One already past gives 0.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
            wait_ms = std::min<long>(wait_ms, std::max<long>(left, 0));
        }
        // While connecting, libcurl chooses the descriptors, and there may be several or none.
        if (!w.connected) {
            fd_set read_set;
            fd_set write_set;
            fd_set error_set;
            FD_ZERO(&read_set);
            FD_ZERO(&write_set);
            FD_ZERO(&error_set);
            int max_fd = -1;
            curl_multi_fdset(w.multi, &read_set, &write_set, &error_set, &max_fd);
            for (int fd = 0; fd <= max_fd; ++fd) {
                short events = 0;
                if (FD_ISSET(fd, &read_set)) events |= CURL_WAIT_POLLIN;
                if (FD_ISSET(fd, &write_set)) events |= CURL_WAIT_POLLOUT;
                if (events != 0) fds.push_back({fd, events, 0});
            }
            long curl_ms = -1;
            curl_multi_timeout(w.multi, &curl_ms);
            // With no descriptor to watch, for instance during a name lookup, or no timer from
            // libcurl, the link is looked at again within 50 ms.
            wait_ms = std::min(wait_ms, curl_ms < 0 || max_fd < 0 ? 50L : curl_ms);
            continue;
        }
        curl_socket_t fd = CURL_SOCKET_BAD;
        curl_easy_getinfo(r->easy, CURLINFO_ACTIVESOCKET, &fd);
        if (fd == CURL_SOCKET_BAD) continue;
        short events = 0;
        // The same conditions as the receive loop in pump_socket. Watching for input that loop
        // would not take would make each wait return at once.
        if (!w.eof && w.in.size() < socket_input_limit && !w.output_deadline) events |= CURL_WAIT_POLLIN;
        // An idle socket is nearly always writable, so this is asked for only while output is
        // left.
        if (w.out_pos < w.out.size()) events |= CURL_WAIT_POLLOUT;
        if (events != 0) fds.push_back({fd, events, 0});
    }
}

}  // namespace yat::platform::winhttp
