// `WaitingRoom`: the connections accepted but not yet authorised, in the order of
// their accept, read side by side, so that one that sends nothing cannot keep the
// driver waiting for its first-request limit.
//
// A full room closes the connection nearest its deadline, and the bytes of
// unfinished lines are held to `max_waiting_bytes`.
//
// The room reads nothing itself: the server's passes read the connections and
// tell it the time. The trap: it refers to the timings it was made with, which
// must outlive it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "server/line_reader.hpp"
#include "yat/base/clock.hpp"
#include "yat/script/server/automation_timings.hpp"

namespace yat::script {

struct Waiting {
    LineReader reader;
    Instant accepted;
    std::optional<Instant> first_byte;

    // The time what it sent buys at the minimum rate.
    std::chrono::microseconds earned(const AutomationTimings& timings) const;
    // When it is closed unless its first line is complete.
    Instant deadline(const AutomationTimings& timings) const;
};

class WaitingRoom {
public:
    explicit WaitingRoom(const AutomationTimings& timings) : timings_(timings) {}

    std::vector<Waiting>& connections() { return connections_; }

    // Closes the connections past their deadline; the earliest deadline left (the
    // end of time in an empty room).
    Instant close_overdue(Instant now);
    // Takes a newcomer in. In a full room the connection nearest its deadline
    // goes, the newcomer itself when its deadline is the nearest: the one that
    // earned least by what it sent, whatever it sent. The newest connection's
    // deadline is the latest among those that sent nothing, so a driver that has
    // not yet written its line is the last of them to go.
    void admit(Waiting newcomer);
    // Closes the connections holding the most until all hold no more than
    // `max_waiting_bytes`.
    void release_bytes();
    // A connection closed after a line without the right token.
    void refused();

private:
    std::size_t held() const;
    void closed(std::string_view why);
    void warn_flood();

    const AutomationTimings& timings_;
    std::vector<Waiting> connections_;
    std::uint64_t closed_ = 0;
    std::uint64_t refused_ = 0;
    std::uint64_t refused_since_warning_ = 0;
    bool flood_warned_ = false;  // until the room is less than half full, in places and bytes, again
};

}  // namespace yat::script
