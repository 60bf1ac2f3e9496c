/*
 * Wraps a transport so that each exchange and WebSocket leaves an entry with byte counts and an
 * outcome. `RecordingTransport` begins the entry, then wraps both the caller's sink and the
 * returned handle; the two share one `ActivityHandle`, because an exchange can end from either
 * side. `ActivityRecorder` applies each change to the entry, the environment's log and the
 * process-wide log. The first outcome settles an entry, and later outcomes and bytes are ignored.
 */
#include <algorithm>
#include <atomic>
#include <chrono>

#include "yat/async/network_clock.hpp"
#include "yat/base/log.hpp"
#include "yat/base/overloaded.hpp"
#include "yat/part_http/activity_log.hpp"
#include "yat/web/url.hpp"

namespace yat::http {
namespace {

Duration since_reference_instant() {
    return Duration::from_chrono(std::chrono::steady_clock::now() - yat::async::network_reference_instant());
}

// Shared by all logs, so an id is unique in the process; the first is 1. Relaxed ordering is
// enough because only the number matters.
std::atomic<std::uint64_t> last_activity_id{0};

}  // namespace

// The entry of one exchange or WebSocket with the two logs it is kept in.
struct ActivityHandle {
    // Held here as well as in the logs, so counting goes on after a log has dropped the entry.
    std::shared_ptr<ActivityEntry> entry;
    std::shared_ptr<ActivityLog> environment_log;
    std::shared_ptr<ActivityLog> process_log;
};

// Lock order: the entry's mutex first, then one log's mutex at a time. Code that took an entry's
// mutex while holding a log's could deadlock with `finish`.
class ActivityRecorder {
public:
    // Fills the record without locking, since no other thread can reach the entry until it is
    // pushed into a log.
    static std::shared_ptr<ActivityHandle> begin(std::shared_ptr<ActivityLog> log, const TransportRequest& request,
                                                 bool simulated) {
        auto entry = std::make_shared<ActivityEntry>();
        ActivityRecord& r = entry->record_;
        r.start = since_reference_instant();
        r.id = last_activity_id.fetch_add(1, std::memory_order_relaxed) + 1;
        r.method = request.method;
        // User name and password are cut from the URL before it is kept.
        r.url = yat::web::without_userinfo(request.url);
        r.counters.started = 1;
        r.counters.in_flight = 1;
        r.simulated = simulated;
        auto handle = std::make_shared<ActivityHandle>(
            ActivityHandle{std::move(entry), std::move(log), process_activity_log()});
        for (ActivityLog* l : {handle->environment_log.get(), handle->process_log.get()}) {
            std::shared_ptr<const ActivityEntry> dropped;  // freed after the log's lock
            std::lock_guard lock(l->mutex_);
            ++l->counters_.started;
            ++l->counters_.in_flight;
            l->entries_.push_back(handle->entry);
            // Over capacity the oldest entry leaves the list, even if it is still in flight; the
            // log's counters keep its share.
            if (l->entries_.size() > ActivityLog::capacity) {
                dropped = std::move(l->entries_.front());
                l->entries_.pop_front();
            }
        }
        return handle;
    }

    // No outcome means success, a text means failure. Only the first call has an effect, so
    // callers may report an end that another path has already reported.
    static void finish(const ActivityHandle& handle, std::optional<std::string> outcome) {
        const Duration now = since_reference_instant();
        std::lock_guard entry_lock(handle.entry->mutex_);
        ActivityRecord& r = handle.entry->record_;
        if (r.finished) return;
        r.finished = true;
        r.duration = saturating_sub(now, r.start);
        const bool success = !outcome;
        r.outcome = std::move(outcome);
        const auto settle = [success](ActivityCounters& c) {
            // The guard keeps the unsigned counter from wrapping below zero.
            if (c.in_flight > 0) --c.in_flight;
            ++(success ? c.succeeded : c.failed);
        };
        settle(r.counters);
        // Done while the entry's mutex is still held, so no bytes can be added between the end of
        // the entry and the totals in the logs.
        for (ActivityLog* l : {handle.environment_log.get(), handle.process_log.get()}) {
            std::lock_guard lock(l->mutex_);
            settle(l->counters_);
        }
    }

    static void add_bytes(const ActivityHandle& handle, std::uint64_t sent, std::uint64_t received) {
        std::lock_guard entry_lock(handle.entry->mutex_);
        add_bytes_locked(handle, sent, received);
    }

    // Counts what a report of `total` bytes written adds to the bytes already counted.
    static void raise_sent_to(const ActivityHandle& handle, std::uint64_t total) {
        // One lock covers both the comparison and the addition, or two reports could count the
        // same bytes twice. Reports of 200 and then 500 add 200 and 300; a repeated 500 adds
        // nothing.
        std::lock_guard entry_lock(handle.entry->mutex_);
        const std::uint64_t counted = handle.entry->record_.counters.bytes_sent;
        if (total > counted) add_bytes_locked(handle, total - counted, 0);
    }

private:
    // The caller must hold the entry's mutex.
    static void add_bytes_locked(const ActivityHandle& handle, std::uint64_t sent, std::uint64_t received) {
        ActivityRecord& r = handle.entry->record_;
        if (r.finished) return;
        const bool simulated = r.simulated;
        const auto add = [&](ActivityCounters& c) {
            c.bytes_sent += sent;
            c.bytes_received += received;
            // Simulated bytes are included in the general totals and also counted apart, so real
            // traffic is the difference between the two.
            if (simulated) {
                c.simulated_bytes_sent += sent;
                c.simulated_bytes_received += received;
            }
        };
        add(r.counters);
        for (ActivityLog* l : {handle.environment_log.get(), handle.process_log.get()}) {
            std::lock_guard lock(l->mutex_);
            add(l->counters_);
        }
    }
};

// Returns a copy, so the caller sees a consistent state that later events do not change.
ActivityRecord ActivityEntry::record() const {
    std::lock_guard lock(mutex_);
    return record_;
}

ActivityLog::ActivityLog() : created_(since_reference_instant()) {}

ActivityCounters ActivityLog::counters() const {
    std::lock_guard lock(mutex_);
    return counters_;
}

// Copies the pointers, not the records: an entry in the returned list still changes while its
// exchange runs.
std::vector<std::shared_ptr<const ActivityEntry>> ActivityLog::entries() const {
    std::lock_guard lock(mutex_);
    return {entries_.begin(), entries_.end()};
}

std::shared_ptr<ActivityLog> process_activity_log() {
    // Leaked: exchanges finishing on detached threads may reach it at exit.
    static auto* const log = new std::shared_ptr<ActivityLog>(std::make_shared<ActivityLog>());
    return *log;
}

namespace {

// Sees the events on their way from the transport to the caller and counts them before passing
// them on.
class RecordingEventSink final : public EventSink {
public:
    RecordingEventSink(std::shared_ptr<ActivityHandle> activity, std::shared_ptr<EventSink> inner,
                       std::uint64_t declared)
        : activity_(std::move(activity)), inner_(std::move(inner)), declared_(declared) {}

    void report(TransportEvent event) override {
        using namespace transport_event;
        std::visit(yat::Overloaded{
                       [&](const ResponseHead&) { ActivityRecorder::raise_sent_to(*activity_, declared_); },
                       [&](const BodyChunk& c) { ActivityRecorder::add_bytes(*activity_, 0, c.bytes.size()); },
                       [&](const UploadProgress& p) { ActivityRecorder::raise_sent_to(*activity_, p.sent); },
                       [&](const Finished&) { ActivityRecorder::finish(*activity_, std::nullopt); },
                       [&](const Failed& f) { ActivityRecorder::finish(*activity_, f.error.message()); },
                       [](const auto&) {},
                   },
                   event);
        // Must come last: the event is moved away here. It also means that a caller who reads the
        // log while handling the event finds it already counted.
        inner_->report(std::move(event));
    }

private:
    std::shared_ptr<ActivityHandle> activity_;
    std::shared_ptr<EventSink> inner_;
    std::uint64_t declared_;
};

class RecordingExchangeHandle final : public ExchangeHandle {
public:
    RecordingExchangeHandle(std::shared_ptr<ExchangeHandle> inner, std::shared_ptr<ActivityHandle> activity)
        : inner_(std::move(inner)), activity_(std::move(activity)) {}

    void grant_read_credits(std::uint32_t count) override { inner_->grant_read_credits(count); }
    void answer(std::uint64_t question, TransportAnswer answer) override { inner_->answer(question, std::move(answer)); }
    void cancel() override {
        // Settled before the inner cancel, which may itself report a Failed event. That later
        // `finish` is ignored and the outcome stays "cancelled".
        ActivityRecorder::finish(*activity_, "cancelled");
        inner_->cancel();
    }

private:
    std::shared_ptr<ExchangeHandle> inner_;
    std::shared_ptr<ActivityHandle> activity_;
};

// A Closed event settles the entry as a success and an Error as a failure; received bytes are the
// payload lengths of the messages.
class RecordingWebSocketSink final : public WebSocketEventSink {
public:
    RecordingWebSocketSink(std::shared_ptr<ActivityHandle> activity, std::shared_ptr<WebSocketEventSink> inner)
        : activity_(std::move(activity)), inner_(std::move(inner)) {}

    void report(WebSocketEvent event) override {
        using namespace websocket_event;
        std::visit(yat::Overloaded{
                       [](const Opened&) {},
                       [&](const Message& m) {
                           ActivityRecorder::add_bytes(*activity_, 0, websocket_payload_length(m.message));
                       },
                       [&](const Closed&) { ActivityRecorder::finish(*activity_, std::nullopt); },
                       [&](const Error& e) { ActivityRecorder::finish(*activity_, e.error.message()); },
                   },
                   event);
        inner_->report(std::move(event));
    }

private:
    std::shared_ptr<ActivityHandle> activity_;
    std::shared_ptr<WebSocketEventSink> inner_;
};

class RecordingWebSocket final : public WebSocket {
public:
    RecordingWebSocket(std::shared_ptr<WebSocket> inner, std::shared_ptr<ActivityHandle> activity)
        : inner_(std::move(inner)), activity_(std::move(activity)) {}

    void send(WebSocketMessage message, SendCompletion completion) override {
        // Measured before the message is moved into the inner socket.
        const std::uint64_t length = websocket_payload_length(message);
        inner_->send(std::move(message),
                     [activity = activity_, length, completion = std::move(completion)](SendResult result) mutable {
                         // Sent bytes are counted only when the transport confirms the message,
                         // and before the caller's completion runs.
                         if (result) ActivityRecorder::add_bytes(*activity, length, 0);
                         completion(std::move(result));
                     });
    }
    void ping(SendCompletion completion) override { inner_->ping(std::move(completion)); }
    void close(std::uint16_t status, std::string reason) override {
        // A close by the caller counts as success. Settling first means that an error reported
        // while closing cannot turn it into a failure.
        ActivityRecorder::finish(*activity_, std::nullopt);
        inner_->close(status, std::move(reason));
    }
    void grant_receive_credits(std::uint32_t count) override { inner_->grant_receive_credits(count); }

private:
    std::shared_ptr<WebSocket> inner_;
    std::shared_ptr<ActivityHandle> activity_;
};

// Holds no state per request: what belongs to one exchange lives in the `ActivityHandle` made by
// `begin`.
class RecordingTransport final : public Transport {
public:
    RecordingTransport(std::shared_ptr<Transport> inner, std::shared_ptr<ActivityLog> log, bool simulated)
        : inner_(std::move(inner)), log_(std::move(log)), simulated_(simulated) {}

    NetworkStatus network_status() const override { return inner_->network_status(); }
    TransportCapabilities capabilities() const override { return inner_->capabilities(); }

    std::shared_ptr<ExchangeHandle> send(TransportRequest request, std::shared_ptr<EventSink> sink) override {
        // Begun before the inner `send`, so events reported during that call already have an entry
        // to count in.
        auto activity = ActivityRecorder::begin(log_, request, simulated_);
        YAT_LOG(trace, "yat_part_http::activity", "#{} {}", activity->entry->record().id, request.debug());
        // A transport that reports upload progress counts the body itself.
        const std::uint64_t declared = inner_->capabilities().has(Capability::reports_upload_progress)
                                           ? 0
                                           : declared_length(request.body);
        auto wrapped = std::make_shared<RecordingEventSink>(activity, std::move(sink), declared);
        auto handle = inner_->send(std::move(request), std::move(wrapped));
        // The handle is wrapped as well as the sink, so that a cancel by the caller is recorded.
        return std::make_shared<RecordingExchangeHandle>(std::move(handle), std::move(activity));
    }

    std::shared_ptr<WebSocket> open_websocket(TransportRequest request,
                                              std::shared_ptr<WebSocketEventSink> sink) override {
        // Opening adds no bytes: the totals grow only with messages, received ones through the
        // sink and sent ones through the wrapped socket.
        auto activity = ActivityRecorder::begin(log_, request, simulated_);
        YAT_LOG(trace, "yat_part_http::activity", "#{} WebSocket {}", activity->entry->record().id, request.debug());
        auto wrapped = std::make_shared<RecordingWebSocketSink>(activity, std::move(sink));
        auto socket = inner_->open_websocket(std::move(request), std::move(wrapped));
        return std::make_shared<RecordingWebSocket>(std::move(socket), std::move(activity));
    }

private:
    std::shared_ptr<Transport> inner_;
    std::shared_ptr<ActivityLog> log_;
    bool simulated_;
};

}  // namespace

// `simulated` marks the entries made through this wrapper and decides whether their bytes also go
// into the simulated counters.
std::shared_ptr<Transport> make_recording_transport(std::shared_ptr<Transport> inner, std::shared_ptr<ActivityLog> log,
                                                    bool simulated) {
    return std::make_shared<RecordingTransport>(std::move(inner), std::move(log), simulated);
}

}  // namespace yat::http
