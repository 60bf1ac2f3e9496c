// What went over the network: `ActivityLog`s of HTTP exchanges and WebSockets,
// and the `RecordingTransport` that writes them.
//
// Every attempt and every WebSocket a client starts goes through a recording
// transport, which forwards it unchanged and keeps one `ActivityEntry` for it
// (method, URL, bytes out and in, the outcome, how long it took) in two logs:
// its network environment's and the process-wide one. At trace level it also
// logs each request's debug form (secret header values hidden). A log holds the last 256
// entries and running totals; ids come from one process-wide counter from 1.
//
// The one trap, lock order: an entry's lock may be held while a log's is taken,
// never the reverse, and the two logs are locked one after the other (the
// environment's first), never both at once.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "yat/base/duration.hpp"
#include "yat/part_http/transport.hpp"

namespace yat::http {

struct ActivityCounters {
    std::uint64_t started = 0;
    std::uint64_t in_flight = 0;
    std::uint64_t succeeded = 0;
    std::uint64_t failed = 0;
    std::uint64_t bytes_sent = 0;
    std::uint64_t bytes_received = 0;
    std::uint64_t simulated_bytes_sent = 0;
    std::uint64_t simulated_bytes_received = 0;
    friend bool operator==(const ActivityCounters&, const ActivityCounters&) = default;
};

// A copy of an entry as it stood when read.
struct ActivityRecord {
    std::string method;
    std::string url;
    std::optional<std::string> outcome;  // the failure's text; none while running and after success
    ActivityCounters counters;
    Duration duration;  // zero until finished
    std::uint64_t id = 0;
    bool simulated = false;
    Duration start;  // since the network reference instant
    bool finished = false;
};

class ActivityEntry {
public:
    ActivityRecord record() const;

private:
    friend class ActivityRecorder;
    mutable std::mutex mutex_;
    ActivityRecord record_;
};

class ActivityLog {
public:
    static constexpr std::size_t capacity = 256;

    ActivityLog();
    ActivityCounters counters() const;
    // Oldest first.
    std::vector<std::shared_ptr<const ActivityEntry>> entries() const;
    Duration created() const noexcept { return created_; }

private:
    friend class ActivityRecorder;
    mutable std::mutex mutex_;
    std::deque<std::shared_ptr<const ActivityEntry>> entries_;
    ActivityCounters counters_;
    const Duration created_;
};

// The log of every environment's activity together, made on first use.
std::shared_ptr<ActivityLog> process_activity_log();

// Wraps `inner` so that each `send` and `open_websocket` is recorded in `log` and
// the process-wide log; `simulated` marks the simulated network's bytes.
std::shared_ptr<Transport> make_recording_transport(std::shared_ptr<Transport> inner, std::shared_ptr<ActivityLog> log,
                                                    bool simulated);

}  // namespace yat::http
