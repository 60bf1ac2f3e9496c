#include "server/waiting_room.hpp"

#include <algorithm>
#include <utility>

#include "yat/base/log.hpp"
#include "yat/script/server/automation_server.hpp"

namespace yat::script {

namespace {

// A flood that goes on is warned of once a minute, with its counts so far; each
// connection it closes has its debug line.
constexpr std::chrono::minutes flood_warning_interval{1};

}  // namespace

std::chrono::microseconds Waiting::earned(const AutomationTimings& timings) const {
    const double per_byte_us = static_cast<double>(timings.first_line_per_kib.count()) * 1000 / 1024;
    return std::chrono::microseconds(
        static_cast<long long>(std::min(static_cast<double>(reader.received()) * per_byte_us, 1e15)));
}

// What it sent buys it time only at the minimum rate, and never past `first_request`.
Instant Waiting::deadline(const AutomationTimings& timings) const {
    const Instant last = accepted + timings.first_request;
    if (!first_byte) return std::min(last, accepted + timings.first_byte);
    return std::min(last, *first_byte + timings.first_line_slack + earned(timings));
}

WaitingRoom::WaitingRoom(const AutomationTimings& timings, std::string_view token)
    : timings_(timings), token_(token) {}

Instant WaitingRoom::close_overdue(Instant now) {
    std::erase_if(connections_, [&](const Waiting& w) { return w.deadline(timings_) <= now; });
    Instant earliest = Instant::max();
    for (const Waiting& w : connections_) earliest = std::min(earliest, w.deadline(timings_));
    return earliest;
}

// The newcomer, read not yet, lags: it goes itself only when it ranks below every
// other, so a room of connections that keep pace keeps them.
void WaitingRoom::admit(Waiting newcomer, Instant now) {
    if (connections_.size() < max_waiting_connections) {
        if (connections_.size() < max_waiting_connections / 2 && counted_total() < max_waiting_bytes / 2)
            flood_warned_ = false;
        connections_.push_back(std::move(newcomer));
        return;
    }
    const auto rank = [&](const Waiting& w) { return std::pair(standing(w, now), w.deadline(timings_)); };
    // Of equals, the one accepted first.
    const auto lowest = std::ranges::min_element(connections_, {}, rank);
    if (rank(newcomer) < rank(*lowest)) {
        closed("the room is full: closed the newcomer", now);
        return;
    }
    const bool lagging = standing(*lowest, now) == Standing::lagging;
    connections_.erase(lowest);
    connections_.push_back(std::move(newcomer));
    closed(lagging ? "the room is full: closed the lagging connection nearest its deadline"
                   : "the room is full: closed the connection nearest its deadline, none lagging",
           now);
}

// The one holding most is past its share: the budget is the shares of all places.
void WaitingRoom::release_bytes(Instant now) {
    while (counted_total() > max_waiting_bytes) {
        connections_.erase(std::ranges::max_element(connections_, {}, [&](const Waiting& w) { return counted(w); }));
        closed("unfinished lines held too much: closed the connection furthest past its share", now);
    }
}

void WaitingRoom::refused(Instant now) {
    ++refused_;
    if (++refused_since_warning_ >= max_waiting_connections) warn_flood(now);
}

WaitingRoom::Standing WaitingRoom::standing(const Waiting& waiting, Instant now) const {
    if (carries_token(waiting)) return Standing::carrying_token;
    if (waiting.first_byte && waiting.earned(timings_) >= now - *waiting.first_byte) return Standing::keeping_pace;
    return Standing::lagging;
}

void WaitingRoom::heard(Waiting& waiting) const { waiting.token_scan.follow(waiting.reader.unfinished(), token_); }

// Only the driver knows the token, and the whole of it is compared: a line that
// carries it is the driver's, whatever it still has to send.
bool WaitingRoom::carries_token(const Waiting& waiting) const { return waiting.token_scan.carries_token(); }

std::size_t WaitingRoom::counted(const Waiting& waiting) const {
    return carries_token(waiting) ? 0 : waiting.reader.held();
}

std::size_t WaitingRoom::counted_total() const {
    std::size_t bytes = 0;
    for (const Waiting& w : connections_) bytes += counted(w);
    return bytes;
}

void WaitingRoom::closed(std::string_view why, Instant now) {
    ++closed_;
    YAT_LOG(debug, "yat_script", "yat-script: automation waiting room: {} ({} closed so far)", why, closed_);
    if (!flood_warned_) warn_flood(now);
}

// A warning held back by the interval is given by a later close or refusal.
void WaitingRoom::warn_flood(Instant now) {
    if (last_warning_ && now - *last_warning_ < flood_warning_interval) return;
    last_warning_ = now;
    flood_warned_ = true;
    refused_since_warning_ = 0;
    YAT_LOG(warn, "yat_script",
            "yat-script: a flood of connections without the automation token: {} closed to make room, {} "
            "refused for a wrong line so far",
            closed_, refused_);
}

}  // namespace yat::script
