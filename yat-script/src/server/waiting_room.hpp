// `WaitingRoom`: the connections accepted but not yet authorised, in the order of
// their accept, read side by side, so that one that sends nothing cannot keep the
// driver waiting for its first-request limit.
//
// A connection keeps pace when what it sent earned it, at the minimum rate, the
// time since its first byte; it lags when it sent nothing yet or fell behind.
// A full room closes a lagging connection first, nearest its deadline first, and
// one whose line carries the right token last: a driver whose line is arriving
// keeps its place however many connections come after it and say nothing. The
// bytes of unfinished lines are held to `max_waiting_bytes`; each place is sure
// of its `waiting_share`, and a line that carries the right token does not count.
// A line carries it once its request's token, wherever the request holds it, has
// come whole (`TokenScan`); until then the line counts, so in a room that holds
// too much, one whose token comes after more than its share is closed first.
//
// The room reads nothing itself: the server's passes read the connections and
// tell it the time. The trap: it refers to the timings it was made with, which
// must outlive it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/line_reader.hpp"
#include "server/token_scan.hpp"
#include "yat/base/clock.hpp"
#include "yat/script/server/automation_timings.hpp"

namespace yat::script {

struct Waiting {
    LineReader reader;
    Instant accepted;
    std::optional<Instant> first_byte;
    TokenScan token_scan;

    // The time what it sent buys at the minimum rate.
    std::chrono::microseconds earned(const AutomationTimings& timings) const;
    // When it is closed unless its first line is complete.
    Instant deadline(const AutomationTimings& timings) const;
};

class WaitingRoom {
public:
    WaitingRoom(const AutomationTimings& timings, std::string_view token);

    std::vector<Waiting>& connections() { return connections_; }

    // Closes the connections past their deadline; the earliest deadline left (the
    // end of time in an empty room).
    Instant close_overdue(Instant now);
    // Takes a newcomer in, closing in a full room the one that ranks lowest.
    void admit(Waiting newcomer, Instant now);
    // Follows what a connection's unfinished line has grown by since it was last read.
    void heard(Waiting& waiting) const;
    // Closes the connections furthest past their share while the lines that count
    // hold more than the budget.
    void release_bytes(Instant now);
    // A connection closed after a line without the right token.
    void refused(Instant now);

private:
    enum class Standing { lagging, keeping_pace, carrying_token };  // the order a full room closes them in

    Standing standing(const Waiting& waiting, Instant now) const;
    bool carries_token(const Waiting& waiting) const;
    std::size_t counted(const Waiting& waiting) const;
    std::size_t counted_total() const;
    void closed(std::string_view why, Instant now);
    void warn_flood(Instant now);

    const AutomationTimings& timings_;
    std::string token_;
    std::vector<Waiting> connections_;
    std::uint64_t closed_ = 0;
    std::uint64_t refused_ = 0;
    std::uint64_t refused_since_warning_ = 0;
    bool flood_warned_ = false;  // until the room is less than half full, in places and bytes, again
    std::optional<Instant> last_warning_;
};

}  // namespace yat::script
