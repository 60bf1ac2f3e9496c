// The automation server: a line protocol on 127.0.0.1 through which an outside
// driver controls the running application.
//
// One connection served at a time. Each line is one request ({"token","step"});
// each gets exactly one reply line. The server answers malformed requests, wrong
// tokens and `memory_watch` itself and carries every other step to the UI thread
// (`dispatch_to_ui_thread`), blocking until it answers; a line longer than
// `max_request_line` is refused and its connection closed.
//
// Until a connection sends a request with the right token it waits in a room of
// `max_waiting_connections` places, all read at once: the first to send the right
// token is served. What a waiting connection sends buys it time only as its first
// line progresses: it is closed when it sends no byte within `first_byte`, falls
// behind the minimum rate from then on, or reaches `first_request`; a complete line
// without the right token is answered and the connection closed at once. A full
// room makes place for a newcomer by closing a connection that lags (it sent
// nothing yet, or less than the minimum rate asks since its first byte), nearest
// its deadline first; one that keeps pace goes only when none lags, one whose
// line already carries the right token last, and the newcomer itself when it
// ranks lowest. When the unfinished lines hold more than `max_waiting_bytes`, the
// one furthest past its `waiting_share` is closed; a line that carries the right
// token does not count.
// So neither silent nor trickling nor guessing local processes, however often
// they come back, keep the driver out or hold the memory of their lines; their
// flood is warned of at most once a minute.
//
// Trap: in a running application the server thread is detached and outlives the
// statics at exit; it touches only process-wide leaked objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

#include "yat/script/server/automation_timings.hpp"

namespace yat::script {

inline constexpr std::size_t max_request_line = 1'048'576;
// A silent connection holds a handle and no buffer: a flood of a hundred kept open
// leaves the room places to spare.
inline constexpr std::size_t max_waiting_connections = 256;
// The bytes all waiting connections may hold together: a driver's longest line
// and a few more.
inline constexpr std::size_t max_waiting_bytes = 4 * max_request_line;
// What each place may hold whatever the others hold: the budget shared out.
inline constexpr std::size_t waiting_share = max_waiting_bytes / max_waiting_connections;

struct ServerConfig {
    std::uint16_t port = 0;  // 0 lets the system choose; `on_bound` tells which
    std::string token;
    AutomationTimings timings;
    std::function<void(std::uint16_t bound_port)> on_bound;
    std::stop_token stop;  // tests end their servers; the application's never stops
};

// The server thread's body: binds (retrying while the port is busy), then serves
// until `stop` is requested. Returns early only when binding failed for good.
void serve_automation(ServerConfig config);

// Equal when both have the same length and bytes; the time taken does not depend
// on where they differ.
bool tokens_equal(std::string_view given, std::string_view expected) noexcept;

}  // namespace yat::script
