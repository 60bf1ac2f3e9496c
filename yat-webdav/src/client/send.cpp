/*
 * Sends requests and gathers their replies within a size limit. `send` loops over the network
 * gate, one attempt and `backoff_delay`, and repeats only requests marked retryable, as long as
 * the attempts and the time budget last. It returns the last reply whatever its status; judging
 * that is left to the caller. `send_once` makes a single attempt inside `ProgressReporting`, which
 * carries upload counts from the transport's threads to the task that is polled.
 */
#include <algorithm>
#include <cmath>
#include <mutex>

#include "yat/base/convert.hpp"
#include "yat/core/task/completion_slot.hpp"
#include "yat/part_http/fetch_limited.hpp"
#include "yat/webdav/client.hpp"

namespace yat::webdav {

namespace {

using yat::http::HttpError;
namespace he = yat::http::http_error;

// A clock that stands still or steps back gives zero, not a wrapped value.
Duration elapsed_since(Duration start, Duration now) {
    if (now <= start) return {};
    if (now.nanoseconds >= start.nanoseconds)
        return {now.seconds - start.seconds, now.nanoseconds - start.nanoseconds};
    // Borrows one second: from 1.9 s to 3.2 s is 1 s and 300000000 ns.
    return {now.seconds - start.seconds - 1, now.nanoseconds + Duration::nanos_per_second - start.nanoseconds};
}

Duration remaining_of(Duration budget, Duration elapsed) {
    // The budget plays the part of "now": 60 s less 45 s spent leaves 15 s.
    return elapsed >= budget ? Duration{} : elapsed_since(elapsed, budget);
}

// `d` doubled `n` times, exactly; the largest duration when it does not fit.
Duration doubled(Duration d, unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
        d = saturating_add(d, d);
        if (d == Duration::max()) break;
    }
    return d;
}

// Tls and NetworkRestricted are left out, so they end the send at once.
bool retryable_error(const HttpError& e) {
    return e.is<he::Timeout>() || e.is<he::Dns>() || e.is<he::Connect>() || e.is<he::Io>();
}

bool retryable_status(std::uint16_t s) {
    return s == 408 || s == 423 || s == 425 || s == 429 || s == 500 || s == 502 || s == 503 || s == 504;
}

using AttemptResult = std::expected<DavResponse, HttpError>;

// One attempt: the reply head, then its body within `limit`.
yat::core::Task<AttemptResult> collect_reply(yat::http::ResponseFuture future, std::uint64_t limit) {
    // A reply with status 500 is still a result here; only a failed exchange or a failed read is
    // an error.
    yat::http::CollectedOutcome collected = co_await yat::http::collect_limited(std::move(future), limit);
    if (!collected) co_return std::unexpected(std::move(collected).error());
    DavResponse out;
    out.status = collected->status;
    out.headers = std::move(collected->headers);
    out.body = std::move(collected->body);
    out.info = std::move(collected->info);
    co_return out;
}

// Reports what the transport says was uploaded, on the polling thread and only
// when it grew. The transport's threads raise the count and wake the task, so a
// long upload is heard of while it runs, not only when its answer comes.
class ProgressReporting {
public:
    // Shared by the task and the upload observer, either of which may go first. `total` starts at
    // the largest value, so until the real one is known it does not cap `sent`.
    struct Counter {
        std::atomic<std::uint64_t> sent{0};
        std::atomic<std::uint64_t> total{UINT64_MAX};
        std::mutex mutex;
        std::optional<yat::core::Waker> waker;

        // Any thread: the count only ever grows; a growth wakes the task.
        void raise(std::uint64_t value) {
            // A failed exchange reloads `seen`, so the loop ends once the count is at least
            // `value`. A late report of 100 after 300 changes nothing and wakes nobody.
            std::uint64_t seen = sent.load();
            while (value > seen && !sent.compare_exchange_weak(seen, value)) {
            }
            if (value <= seen) return;
            std::optional<yat::core::Waker> to_wake;
            {
                std::lock_guard lock(mutex);
                // The waker is copied and called outside the lock, so a wake that polls at once
                // can take the same mutex without deadlock.
                to_wake = waker;
            }
            if (to_wake) to_wake->wake();
        }
    };
    ProgressReporting(yat::core::Task<AttemptResult> inner, std::shared_ptr<Counter> counter, UploadProgress progress)
        : inner_(std::move(inner)), counter_(std::move(counter)), progress_(std::move(progress)) {}
    ProgressReporting(ProgressReporting&&) = default;
    ~ProgressReporting() {
        // A moved-from object has no counter left.
        if (!counter_) return;
        std::lock_guard lock(counter_->mutex);
        // The observer can keep the counter alive longer than this object; a later growth then
        // finds no waker.
        counter_->waker.reset();
    }

    std::optional<AttemptResult> poll(yat::core::Context& cx) {
        {
            std::lock_guard lock(counter_->mutex);
            // Stored before the inner poll, so growth during that poll still wakes the task.
            counter_->waker = cx.waker();
        }
        auto result = inner_.poll(cx);
        // Read after the inner poll, so growth is reported even on the poll that brings the
        // answer.
        const std::uint64_t uploaded = std::min(counter_->sent.load(), counter_->total.load());
        if (uploaded > reported_ && progress_) {
            reported_ = uploaded;
            progress_(uploaded);
        }
        return result;
    }

private:
    yat::core::Task<AttemptResult> inner_;
    std::shared_ptr<Counter> counter_;
    UploadProgress progress_;
    std::uint64_t reported_ = 0;
};

yat::core::Task<std::expected<DavResponse, DavError>> send_task(std::shared_ptr<WebDavClient> client,
                                                                DavRequest request) {
    const WebDavOptions& options = client->options();
    if (request.body.size() > options.max_request_bytes) co_return std::unexpected(dav_error::Limit{});
    const auto& clock = client->clock();
    const Duration start = clock->now();
    // One number for the whole send, so sends running side by side get different jitter.
    const std::uint64_t sequence = client->next_sequence();
    std::uint8_t attempts = 0;
    yat::http::SharedBytes body;
    // Attempts share one buffer, so a retry does not copy the body.
    if (!request.body.empty()) body = std::make_shared<const std::vector<std::uint8_t>>(std::move(request.body));
    const RequestOutcome failure_outcome =
        request.retryable ? RequestOutcome::NotSent : RequestOutcome::MayHaveApplied;

    for (;;) {
        // Asked again on every round, since the condition may have changed during the wait.
        if (auto gate = client->check_network(); !gate) co_return std::unexpected(gate.error());
        // Stops at 255; wrapping to 0 would start the attempt count afresh.
        if (attempts < 255) ++attempts;
        const Duration remaining = remaining_of(options.retry_budget, elapsed_since(start, clock->now()));
        if (request.retryable && remaining.is_zero())
            co_return std::unexpected(dav_error::Transport{he::Timeout{}, RequestOutcome::NotSent});

        yat::http::RequestBuilder attempt = client->base_request(request.method, request.path);
        // A retryable attempt cannot outlast the budget: with 12 s left, a 30 s attempt timeout
        // becomes 12 s. Other requests get the full attempt timeout.
        attempt.total_timeout =
            request.retryable ? std::min(options.attempt_timeout, remaining) : options.attempt_timeout;
        if (body) attempt.body = yat::http::request_body::Bytes{body};
        for (const auto& [name, value] : request.headers) attempt.headers.emplace_back(name, value);

        AttemptResult result =
            co_await collect_reply(client->http().send(std::move(attempt)), options.max_response_bytes);

        const bool transient = result ? retryable_status(result->status) : retryable_error(result.error());
        std::optional<Duration> retry_after;
        if (result) retry_after = parse_retry_after(result->headers, std::chrono::system_clock::now());
        std::optional<Duration> delay;
        if (transient && request.retryable) delay = backoff_delay(options, attempts, retry_after, sequence);
        if (delay) {
            const Duration spent = elapsed_since(start, clock->now());
            // A wait that would use up the budget is not begun: with 50 s spent of 60, a delay of
            // 10 s ends the send now with the result at hand.
            if (saturating_add(spent, *delay) >= options.retry_budget) delay.reset();
        }
        if (!delay) {
            if (result) co_return std::move(*result);
            co_return std::unexpected(dav_error::Transport{std::move(result).error(), failure_outcome});
        }
        // The timer keeps a share of the slot; a send dropped meanwhile closed
        // its side, so the late completion wakes nothing.
        yat::core::CompletionSlot<bool> fired;
        clock->schedule(*delay, [fired] { fired.complete(true); });
        (void)co_await fired.wait();
    }
}

yat::core::Task<AttemptResult> send_once_task(std::shared_ptr<WebDavClient> client,
                                              yat::http::RequestBuilder request, UploadProgress progress) {
    auto counter = std::make_shared<ProgressReporting::Counter>();
    request.progress = std::make_shared<const yat::http::UploadObserver>(
        [counter](std::uint64_t sent, std::optional<std::uint64_t> total) {
            // Stored before the count is raised, so the woken task already sees the cap.
            if (total) counter->total.store(*total);
            counter->raise(sent);
        });
    yat::core::Task<AttemptResult> inner =
        collect_reply(client->http().send(std::move(request)), client->options().max_response_bytes);
    co_return co_await ProgressReporting(std::move(inner), counter, std::move(progress));
}

}  // namespace

// Half of the doubled and capped base delay is fixed, and up to as much again is jitter. With a
// base of 1 s, attempt 2 and a high cap, the backoff is 4 s and the delay lies between 2 s and 4
// s. No value means stop retrying.
std::optional<Duration> backoff_delay(const WebDavOptions& options, std::uint8_t attempts,
                                      std::optional<Duration> retry_after, std::uint64_t sequence) {
    // A setting of 0 still counts as one attempt.
    const std::uint8_t max_attempts = std::max<std::uint8_t>(options.max_attempts, 1);
    if (attempts >= max_attempts) return std::nullopt;
    const Duration backoff = doubled(options.base_delay, std::min<unsigned>(attempts, 16));
    const Duration capped = std::min(backoff, options.max_delay);
    Duration half{capped.seconds / 2, capped.nanoseconds / 2};
    // Gives back the half second that integer division drops: 5 s becomes 2.5 s.
    if (capped.seconds % 2 == 1) half = saturating_add(half, Duration{0, 500'000'000});

    // The jitter is computed, not random: the same seed, sequence and attempt give the same delay.
    // `r` runs from 0 to 1000, so the factor `r` / 2000 stays between 0 and 0.5.
    std::uint64_t h = sequence ^ (static_cast<std::uint64_t>(attempts) * 0x9E3779B97F4A7C15ULL) ^
                      options.jitter_seed.value_or(0);
    h ^= h >> 12;
    h ^= h << 25;
    h ^= h >> 27;
    const std::uint64_t r = h % 1001;
    const double capped_seconds =
        static_cast<double>(capped.seconds) + static_cast<double>(capped.nanoseconds) / 1e9;
    const auto jitter_ns = saturating_cast<std::uint64_t>(std::round(capped_seconds * (static_cast<double>(r) / 2000.0) * 1e9));
    const Duration jitter{jitter_ns / Duration::nanos_per_second,
                          static_cast<std::uint32_t>(jitter_ns % Duration::nanos_per_second)};
    Duration delay = saturating_add(half, jitter);
    if (retry_after && *retry_after > delay) delay = *retry_after;
    // Retry-After can lengthen the delay but not shorten it. If the server asks for more than
    // `max_delay`, the send gives up instead of coming back too early.
    if (delay > options.max_delay) return std::nullopt;
    return delay;
}

DavTask<DavResponse> WebDavClient::send(DavRequest request) { return send_task(shared_from_this(), std::move(request)); }

// Does not check the network, so the caller must do that first, as `put_file_task` does.
yat::core::Task<std::expected<DavResponse, yat::http::HttpError>> WebDavClient::send_once(
    yat::http::RequestBuilder request, UploadProgress progress) {
    return send_once_task(shared_from_this(), std::move(request), std::move(progress));
}

}  // namespace yat::webdav
