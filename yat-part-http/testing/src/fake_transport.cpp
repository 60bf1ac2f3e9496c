/*
 * Plays scripted events into a sink and records what callers do, so client code can be tested
 * without a network. `send` copies the URL's script into an `Attempt`, whose `pump` moves events
 * to the sink until the queue is empty, a chunk lacks a credit or a question is open. Grants,
 * answers and cancels change that state and pump again. The transport's mutex guards scripts and
 * records, each attempt's own mutex its queue, and neither is held while a sink runs. The
 * recording sinks and the completion log at the end store what arrives and wake waiting tests.
 */
#include "yat/part_http_testing/fake_transport.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <limits>
#include <set>

namespace yat::http::testing {
namespace {

using namespace transport_event;

// The names are picked by variant index, so they must stay in the order of the alternatives of
// `TransportEvent`.
std::string kind_of(const TransportEvent& event) {
    static constexpr const char* names[] = {"head", "chunk", "progress", "question", "info", "finished", "failed"};
    return names[event.index()];
}

bool is_last(const TransportEvent& event) {
    return std::holds_alternative<Finished>(event) || std::holds_alternative<Failed>(event);
}

// A script must read like a transport's report: progress, one head, chunks, info,
// then the end; or a failure at any point. Questions may come anywhere before the end.
void check_script(const std::string& url, const Script& script) {
    bool head = false;
    bool ended = false;
    // `ADD_FAILURE` marks the test as failed and carries on, so one script can yield several
    // messages: chunk, head, finished, info reports the chunk before the head and the info after
    // the end. A script without an end passes; its attempt then stays open until it is cancelled.
    for (const TransportEvent& event : script.events) {
        const std::string kind = kind_of(event);
        if (ended) ADD_FAILURE() << "the script of " << url << " has a " << kind << " after its end";
        if (kind == "head" && head) ADD_FAILURE() << "the script of " << url << " has two heads";
        if ((kind == "chunk" || kind == "info" || kind == "finished") && !head) {
            ADD_FAILURE() << "the script of " << url << " has a " << kind << " before its head";
        }
        if (kind == "progress" && head) ADD_FAILURE() << "the script of " << url << " reports upload after its head";
        // Updated after the checks, so each event is judged only by those before it and the first
        // head is not taken for a second.
        head = head || kind == "head";
        ended = ended || is_last(event);
    }
}

}  // namespace

// Shared by the transport and its attempts, so a handle that outlives the transport can still
// record.
struct FakeTransport::CallLog {
    std::mutex mutex;
    std::vector<std::string> calls;
};

struct FakeTransport::Attempt final : ExchangeHandle {
    std::shared_ptr<CallLog> log;
    std::size_t number = 0;
    std::mutex mutex;
    std::deque<TransportEvent> pending;
    std::shared_ptr<EventSink> sink;
    // Chunks that may still go out. It starts at zero, so a scripted chunk waits for the first
    // grant.
    std::uint32_t credits = 0;
    bool started = false;
    bool ended = false;
    bool cancelled = false;
    // True while some call is inside the loop of `pump`.
    bool delivering = false;
    std::optional<std::uint64_t> open_question;
    // Ids stay here after their answer, so answering twice is not reported, only answering an
    // unknown id.
    std::set<std::uint64_t> asked;

    void record(std::string call) {
        std::lock_guard lock(log->mutex);
        log->calls.push_back(std::to_string(number) + ": " + std::move(call));
    }

    // Delivers what may go out now. One thread delivers at a time, so events keep
    // their order; the sink is never called with the lock held.
    void pump() {
        std::unique_lock lock(mutex);
        // The caller may be a sink inside `report` or another thread. It changed the state under
        // the lock beforehand, and the running loop checks its conditions again after each event,
        // so the change is picked up there.
        if (delivering) return;
        delivering = true;
        // With head, two chunks and `Finished` queued and one credit granted, the head and the
        // first chunk go out; the second chunk stays at the front and holds `Finished` back until
        // the next grant.
        while (started && !ended && !pending.empty() && !open_question) {
            TransportEvent& front = pending.front();
            if (std::holds_alternative<BodyChunk>(front)) {
                if (credits == 0) break;
                --credits;
            }
            if (auto* question = std::get_if<Question>(&front)) {
                // Noted before the event is reported, so a sink that answers from inside `report`
                // finds the question open and the loop goes on.
                open_question = question->id;
                asked.insert(question->id);
            }
            TransportEvent event = std::move(front);
            pending.pop_front();
            // This copy keeps the sink alive through the call below, even when `sink` is reset for
            // the last event.
            std::shared_ptr<EventSink> target = sink;
            if (is_last(event)) {
                // Set before the lock is released, so a `cancel` during the last report adds no
                // second end.
                ended = true;
                sink.reset();  // nothing more goes out for this attempt
            }
            lock.unlock();
            target->report(std::move(event));
            lock.lock();
        }
        delivering = false;
    }

    void grant_read_credits(std::uint32_t count) override {
        record("grant " + std::to_string(count));
        {
            std::lock_guard lock(mutex);
            // Compares with the room left, so the sum cannot wrap: with 5 credits the room is
            // 4294967290, and any larger grant gives the maximum.
            credits = count > std::numeric_limits<std::uint32_t>::max() - credits
                          ? std::numeric_limits<std::uint32_t>::max()
                          : credits + count;
        }
        pump();
    }

    void answer(std::uint64_t question, TransportAnswer) override {
        record("answer " + std::to_string(question));
        {
            std::lock_guard lock(mutex);
            if (!asked.contains(question)) ADD_FAILURE() << "an answer to question " << question << ", never asked";
            // An answer to an earlier question leaves the one now open in place.
            if (open_question == question) open_question.reset();
        }
        pump();
    }

    void cancel() override {
        record("cancel");
        {
            std::lock_guard lock(mutex);
            // The call is already in the log, so repeated cancels show up in `handle_calls`
            // without a further event.
            if (ended || cancelled) return;
            cancelled = true;
            // An attempt with `Delivery::Never` was not started; without this its `Failed` would
            // stay in the queue.
            started = true;
            // An open question or a waiting chunk would block the loop, so both are dropped before
            // `Failed` is queued, which needs no credit.
            open_question.reset();
            pending.clear();
            pending.push_back(Failed{http_error::Cancelled{}});
        }
        pump();
    }

};

std::optional<HeaderValue> header_value(const RequestHeaderList& headers, std::string_view name) {
    if (const HeaderValue* value = find_header(headers, name)) return *value;
    return std::nullopt;
}

Script simple_response(std::uint16_t status, HeaderList headers, std::vector<std::string> chunks) {
    Script script;
    script.events.push_back(ResponseHead{status, std::move(headers), {}, {}});
    // One event per string, so each costs one credit: {"ab", "c"} needs two grants of 1 before
    // `Info` and `Finished` follow.
    for (std::string& chunk : chunks) script.events.push_back(BodyChunk{{chunk.begin(), chunk.end()}});
    script.events.push_back(Info{});
    script.events.push_back(Finished{});
    return script;
}

FakeTransport::~FakeTransport() { wait_for_deliveries(); }

void FakeTransport::wait_for_deliveries() {
    std::vector<std::thread> threads;
    {
        // The threads are taken out under the lock but joined without it, since a sink on a
        // delivery thread may call the transport and need this mutex.
        std::lock_guard lock(mutex_);
        threads.swap(threads_);
    }
    // The last owner may be an exchange that lets go on a delivery thread; that
    // thread cannot wait for itself, and it ends as soon as its delivery returns.
    for (std::thread& t : threads) {
        if (t.get_id() == std::this_thread::get_id()) {
            t.detach();
        } else {
            t.join();
        }
    }
}

void FakeTransport::script(std::string url, Script script) {
    check_script(url, script);
    std::lock_guard lock(mutex_);
    // A new script serves later sends only; attempts under way keep their own copy.
    scripts_.insert_or_assign(std::move(url), std::move(script));
}

void FakeTransport::set_network_status(NetworkStatus status) {
    std::lock_guard lock(mutex_);
    status_ = status;
}

void FakeTransport::set_capabilities(TransportCapabilities capabilities) {
    std::lock_guard lock(mutex_);
    capabilities_ = capabilities;
}

NetworkStatus FakeTransport::network_status() const {
    std::lock_guard lock(mutex_);
    ++status_calls_;
    return status_;
}

TransportCapabilities FakeTransport::capabilities() const {
    std::lock_guard lock(mutex_);
    return capabilities_;
}

std::shared_ptr<ExchangeHandle> FakeTransport::send(TransportRequest request, std::shared_ptr<EventSink> sink) {
    auto attempt = std::make_shared<Attempt>();
    attempt->sink = std::move(sink);
    Delivery delivery = Delivery::InsideSend;
    {
        std::lock_guard lock(mutex_);
        if (!log_) log_ = std::make_shared<CallLog>();
        attempt->log = log_;
        // Taken before the request is stored and under the same lock, so attempt n is also
        // `requests()[n]`.
        attempt->number = requests_.size();
        auto found = scripts_.find(request.url);
        if (found == scripts_.end()) {
            attempt->pending.push_back(Failed{http_error::Connect{}});
        } else {
            // Copied, not moved: every send to this URL plays the script from its start.
            attempt->pending.assign(found->second.events.begin(), found->second.events.end());
            delivery = found->second.delivery;
        }
        // Moved last, because the lookup above still reads the URL.
        requests_.push_back(std::move(request));
    }
    if (delivery == Delivery::Never) return attempt;
    attempt->started = true;
    if (delivery == Delivery::InsideSend) {
        // Runs without the transport's lock, so the sink may send again. Events can reach it
        // before the caller has the handle.
        attempt->pump();
    } else {
        std::lock_guard lock(mutex_);
        // The lambda owns the attempt, so delivery goes on if the caller drops the handle.
        threads_.emplace_back([attempt] { attempt->pump(); });
    }
    return attempt;
}

std::vector<TransportRequest> FakeTransport::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> FakeTransport::handle_calls() const {
    std::shared_ptr<CallLog> log;
    {
        std::lock_guard lock(mutex_);
        log = log_;
    }
    if (!log) return {};
    std::lock_guard lock(log->mutex);
    return log->calls;
}

std::size_t FakeTransport::network_status_calls() const {
    std::lock_guard lock(mutex_);
    return status_calls_;
}

void RecordingSink::report(TransportEvent event) {
    std::lock_guard lock(mutex_);
    // Counted before the event is moved into the list.
    if (const auto* chunk = std::get_if<transport_event::BodyChunk>(&event)) body_bytes_ += chunk->bytes.size();
    events_.push_back(std::move(event));
    changed_.notify_all();
}

std::uint64_t RecordingSink::body_bytes() const {
    std::lock_guard lock(mutex_);
    return body_bytes_;
}

std::vector<TransportEvent> RecordingSink::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<std::string> RecordingSink::kinds() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const TransportEvent& event : events_) out.push_back(kind_of(event));
    return out;
}

void RecordingSink::wait_for(std::size_t n) const {
    std::unique_lock lock(mutex_);
    // The condition is checked before sleeping, so events that came earlier count. There is no
    // timeout: too large an `n` blocks for good.
    changed_.wait(lock, [&] { return events_.size() >= n; });
}

void RecordingWebSocketSink::report(WebSocketEvent event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    changed_.notify_all();
}

std::vector<WebSocketEvent> RecordingWebSocketSink::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<std::string> RecordingWebSocketSink::descriptions() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const WebSocketEvent& event : events_) {
        if (std::holds_alternative<websocket_event::Opened>(event)) {
            out.push_back("opened");
        } else if (const auto* m = std::get_if<websocket_event::Message>(&event)) {
            if (const auto* text = std::get_if<websocket_message::Text>(&m->message))
                out.push_back("text " + text->text);
            else
                out.push_back("binary " + std::to_string(websocket_payload_length(m->message)));
        } else if (const auto* closed = std::get_if<websocket_event::Closed>(&event)) {
            out.push_back("closed " + std::to_string(closed->status) + " " + closed->reason);
        } else {
            out.push_back("error " + std::get<websocket_event::Error>(event).error.message());
        }
    }
    return out;
}

void RecordingWebSocketSink::wait_for(std::size_t n) const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return events_.size() >= n; });
}

SendCompletion CompletionLog::completion() {
    // Captures the shared state, not `this`, so a completion may run after the log is destroyed.
    return [state = state_](SendResult result) {
        std::lock_guard lock(state->mutex);
        state->results.push_back(result ? std::string("ok") : result.error().message());
        state->changed.notify_all();
    };
}

std::vector<std::string> CompletionLog::results() const {
    std::lock_guard lock(state_->mutex);
    return state_->results;
}

void CompletionLog::wait_for(std::size_t n) const {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return state_->results.size() >= n; });
}

}  // namespace yat::http::testing
