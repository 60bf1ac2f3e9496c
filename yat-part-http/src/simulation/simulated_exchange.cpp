// One `Transport::send` of the simulated network: the handler's answer delivered
// step by step on the network's clock, each body chunk against a read credit and
// paced by the bandwidth, with a time-out between steps.
#include <deque>

#include "yat/part_http/simulated_network.hpp"

namespace yat::http {
namespace {

// `set_paused` only stores a flag and signals nobody, so a paused exchange looks again after this
// delay.
constexpr Duration paused_retry = Duration::from_millis(10);

HttpError simulated_failure() { return http_error::Io{"simulated connection failure"}; }

// Runs as a chain of scheduled steps: `pump` reports an event and has the next step armed.
// Whichever of `pump` and `fail` first sets `finished_` under the mutex ends the exchange, and the
// other then returns early, so the sink gets a single Finished or Failed. Events are reported with
// the mutex released, because a sink may call back into `grant_read_credits` or `cancel`, which
// lock it.
class SimulatedExchange final : public ExchangeHandle, public std::enable_shared_from_this<SimulatedExchange> {
public:
    using Outcome = std::expected<SimulatedResponse, HttpError>;

    SimulatedExchange(std::shared_ptr<SimulatedNetwork> network, std::string url, Duration timeout,
                      std::shared_ptr<EventSink> sink, Outcome outcome, std::uint64_t body_length, Duration now)
        : url_(std::move(url)),
          timeout_(timeout),
          network_(std::move(network)),
          sink_(std::move(sink)),
          outcome_(std::move(outcome)),
          last_activity_(now),
          body_length_(body_length) {}

    void grant_read_credits(std::uint32_t count) override {
        {
            std::lock_guard lock(mutex_);
            // Added in 64 bits and capped, so a large grant on top of existing credits cannot wrap
            // round to a small number.
            const std::uint64_t sum = std::uint64_t{credits_} + count;
            credits_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, UINT32_MAX));
        }
        schedule_next();
    }
    void answer(std::uint64_t, TransportAnswer) override {}
    // Goes through `fail`, so the sink still gets a Failed event unless the exchange has already
    // ended.
    void cancel() override { fail(http_error::Cancelled{}); }

    void schedule(Duration delay, void (SimulatedExchange::*step)()) {
        // The clock gets only a weak reference: once the last owner drops the exchange, pending
        // steps do nothing. `weak_from_this` is empty until a shared_ptr owns the object, so the
        // first steps are scheduled by `SimulatedNetwork::send`, not by the constructor.
        network_->clock()->schedule(delay, [weak = weak_from_this(), step] {
            if (auto self = weak.lock()) ((*self).*step)();
        });
    }

    void pump() {
        {
            std::lock_guard lock(mutex_);
            if (finished_) return;
        }
        // Read afresh at each step, so going offline in mid-body fails the exchange at its next
        // step.
        const SimulatedNetwork::Conditions conditions = network_->conditions();
        if (conditions.offline) {
            fail(simulated_failure());
            return;
        }
        if (conditions.paused) {
            // `armed_` stays set here, so a grant during the pause cannot start a second chain of
            // steps.
            schedule(paused_retry, &SimulatedExchange::pump);
            return;
        }
        std::optional<TransportEvent> event;
        std::shared_ptr<EventSink> sink;
        std::optional<Outcome> taken;  // released after the lock
        bool head = false;
        {
            std::lock_guard lock(mutex_);
            if (finished_) return;
            armed_ = false;
            // Tests whether the answer is still to be delivered, not whether it succeeded; an
            // error answer is the `!*taken` case.
            if (outcome_) {
                taken = std::move(outcome_);
                // A moved-from optional still holds a value; without the reset the next step would
                // take the answer again.
                outcome_.reset();
                if (!*taken) {
                    finished_ = true;
                    event = transport_event::Failed{taken->error()};
                } else if ((*taken)->fail_after_chunks == std::uint64_t{0}) {
                    // A failure point of zero breaks the connection before the response head.
                    finished_ = true;
                    event = transport_event::Failed{simulated_failure()};
                } else {
                    SimulatedResponse& response = **taken;
                    failure_point_ = response.fail_after_chunks;
                    std::uint64_t declared = 0;
                    for (auto& chunk : response.chunks) {
                        declared += chunk.size();
                        queue_.push_back(std::move(chunk));
                    }
                    streaming_ = true;
                    head = true;
                    event = transport_event::ResponseHead{response.status, std::move(response.headers), url_, declared};
                }
            } else if (failure_point_ && delivered_ == *failure_point_) {
                // With a failure point of 2 and three chunks the sink sees the head, two chunks,
                // then Failed. This is tested before the queue, so a point equal to the number of
                // chunks gives Failed instead of Finished; a larger one is never reached.
                finished_ = true;
                queue_.clear();
                event = transport_event::Failed{simulated_failure()};
            } else if (!queue_.empty()) {
                if (credits_ == 0) return;  // the next grant resumes
                --credits_;
                ++delivered_;
                event = transport_event::BodyChunk{std::move(queue_.front())};
                queue_.pop_front();
            } else {
                finished_ = true;
                event = transport_event::Finished{};
            }
            sink = finished_ ? std::move(sink_) : sink_;
        }
        // The upload is reported as complete in one event, just ahead of the head.
        if (head && body_length_ > 0) sink->report(transport_event::UploadProgress{body_length_, body_length_});
        const Duration now = network_->clock()->now();
        {
            std::lock_guard lock(mutex_);
            last_activity_ = now;
        }
        sink->report(std::move(*event));
        // Comes after the report, so credits granted by the sink while it handles the event are
        // seen; if that grant already armed a step, this call returns.
        schedule_next();
    }

    // Arms one step if none is pending, the head has been taken, and there is a credit for the
    // next chunk or no chunk left. It is called after a delivered event and after a grant, so
    // whichever comes last keeps the chain going. A next chunk of 500 bytes at 1000 bytes a second
    // puts the step half a second away.
    void schedule_next() {
        const std::optional<std::uint64_t> bandwidth = network_->conditions().bandwidth;
        Duration delay;
        {
            std::lock_guard lock(mutex_);
            if (finished_ || armed_ || !streaming_) return;
            if (!queue_.empty() && credits_ == 0) return;
            armed_ = true;
            // The end needs no credit and takes no time.
            if (!queue_.empty()) delay = simulated_transfer_time(queue_.front().size(), bandwidth);
        }
        schedule(delay, &SimulatedExchange::pump);
    }

    // The time-out bounds the wait for the next step, not the whole exchange.
    void check_timeout() {
        // With a time-out of 30 s and the last event at 10 s, the check at 30 s finds 20 s idle
        // and comes back at 40 s. Waiting for a credit or for a pause to end counts as idle, since
        // only a delivering `pump` moves `last_activity_`.
        const Duration now = network_->clock()->now();
        Duration idle;
        {
            std::lock_guard lock(mutex_);
            if (finished_) return;
            idle = saturating_sub(now, last_activity_);
        }
        if (idle >= timeout_) {
            fail(http_error::Timeout{});
            return;
        }
        schedule(saturating_sub(timeout_, idle), &SimulatedExchange::check_timeout);
    }

    // The queue, the answer and the sink are moved into locals declared outside the locked block,
    // so their destructors run with the mutex released.
    void fail(HttpError error) {
        std::shared_ptr<EventSink> sink;
        std::optional<Outcome> dropped;
        std::deque<std::vector<std::uint8_t>> chunks;
        {
            std::lock_guard lock(mutex_);
            if (finished_) return;
            finished_ = true;
            chunks.swap(queue_);
            dropped = std::move(outcome_);
            outcome_.reset();
            sink = std::move(sink_);
        }
        if (sink) sink->report(transport_event::Failed{std::move(error)});
    }

private:
    const std::string url_;
    const Duration timeout_;
    const std::shared_ptr<SimulatedNetwork> network_;

    std::mutex mutex_;
    std::shared_ptr<EventSink> sink_;  // dropped with the last event
    std::optional<Outcome> outcome_;   // until the first delivery step takes it
    std::optional<std::uint64_t> failure_point_;
    std::deque<std::vector<std::uint8_t>> queue_;
    Duration last_activity_;
    std::uint64_t delivered_ = 0;
    std::uint32_t credits_ = 0;
    const std::uint64_t body_length_;
    bool streaming_ = false;
    bool finished_ = false;
    // Starts true because `send` schedules the first step itself; an early grant must not add
    // another.
    bool armed_ = true;
};

}  // namespace

// The handler runs inside this call; only the delivery of its answer waits for the simulated
// delay. An injected failure skips the handler but is still counted and journalled.
std::shared_ptr<ExchangeHandle> SimulatedNetwork::send(TransportRequest request, std::shared_ptr<EventSink> sink) {
    const bool injected = note_request(request.method, request.url);
    // These values are copied out first because the handler takes the request by move.
    std::string url = request.url;
    const bool head_method = request.method == "HEAD";
    const Duration timeout = request.timeout;
    const std::uint64_t body_length = declared_length(request.body);

    SimulatedExchange::Outcome outcome = std::unexpected(simulated_failure());
    if (!injected) {
        outcome = std::unexpected(HttpError(http_error::Io{"unexpected HTTP request: " + url}));
        for (const SimulatedRoute& route : routes()) {
            if ((*route.matcher)(request.method, url)) {
                outcome = (*route.handler)(std::move(request));
                break;
            }
        }
    }
    // Such answers carry no body whatever the handler returned, so the head then declares a length
    // of 0.
    if (outcome && (head_method || outcome->status == 204 || outcome->status == 304)) outcome->chunks.clear();

    const Conditions now_conditions = conditions();
    // Latency, upload time and the handler's own delay add up: 50 ms, 1000 bytes at 10000 bytes a
    // second and 20 ms give 170 ms. The sums saturate because a transfer time can be
    // `Duration::max()`.
    Duration delay = saturating_add(now_conditions.latency, simulated_transfer_time(body_length, now_conditions.bandwidth));
    if (outcome) delay = saturating_add(delay, outcome->delay);

    auto exchange = std::make_shared<SimulatedExchange>(shared_from_this(), std::move(url), timeout, std::move(sink),
                                                        std::move(outcome), body_length, clock_->now());
    exchange->schedule(delay, &SimulatedExchange::pump);
    exchange->schedule(timeout, &SimulatedExchange::check_timeout);
    return exchange;
}

}  // namespace yat::http
