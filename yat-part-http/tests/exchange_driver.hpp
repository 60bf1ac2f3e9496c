// What the exchange's tests drive it with: a transport whose attempts the test
// plays by hand, the polls of a response and its body, and a fixture that checks
// no exchange outlives its test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "yat/core/task/future.hpp"
#include "yat/part_http/client.hpp"
#include "yat/part_http/response.hpp"
#include "yat/reactive/testing/loop_test.hpp"

namespace yat::http::exchange_testing {

using yat::core::Context;
using yat::core::Waker;

inline TransportCapabilities following() {
    TransportCapabilities c;
    c.flags[static_cast<std::size_t>(Capability::client_follows_redirects)] = 1;
    return c;
}

// A transport whose attempts the test drives by hand: it keeps each sink and
// records the calls on each handle.
class ManualTransport final : public Transport {
public:
    struct Attempt final : ExchangeHandle {
        std::mutex mutex;
        std::vector<std::string> calls;
        void grant_read_credits(std::uint32_t count) override { note("grant " + std::to_string(count)); }
        void answer(std::uint64_t question, TransportAnswer answer) override {
            static constexpr const char* kinds[] = {"default", "cancel", "trust", "reject", "credentials"};
            note("answer " + std::to_string(question) + " " + kinds[answer.index()]);
        }
        void cancel() override { note("cancel"); }
        void note(std::string call) {
            std::lock_guard lock(mutex);
            calls.push_back(std::move(call));
        }
        std::vector<std::string> seen() {
            std::lock_guard lock(mutex);
            return calls;
        }
    };

    TransportCapabilities caps = following();
    std::vector<TransportRequest> requests;
    std::vector<std::shared_ptr<EventSink>> sinks;
    std::vector<std::shared_ptr<Attempt>> attempts;
    // Reported inside `send`, before the handle is returned.
    std::vector<TransportEvent> inside_send;

    NetworkStatus network_status() const override { return {}; }
    TransportCapabilities capabilities() const override { return caps; }
    std::shared_ptr<ExchangeHandle> send(TransportRequest request, std::shared_ptr<EventSink> sink) override {
        requests.push_back(std::move(request));
        sinks.push_back(sink);
        attempts.push_back(std::make_shared<Attempt>());
        for (TransportEvent& event : std::exchange(inside_send, {})) sink->report(std::move(event));
        return attempts.back();
    }
    void report(std::size_t attempt, TransportEvent event) { sinks.at(attempt)->report(std::move(event)); }
    void release_sinks() { sinks.clear(); }
};

inline HttpClient client_over(std::shared_ptr<Transport> transport, std::uint32_t max_redirects = 10) {
    HttpClientConfig config;
    config.transport = std::move(transport);
    config.max_redirects = max_redirects;
    return build_client(std::move(config));
}

inline Context& test_context() {
    static const Waker waker(0);  // wakes no task
    static Context cx(waker);
    return cx;
}

// The outcome, when the future is ready without waiting.
inline std::optional<ResponseOutcome> poll_once(ResponseFuture& future) { return future.poll(test_context()); }

inline HttpResponse response_of(ResponseFuture& future) {
    auto out = poll_once(future);
    if (!out) {
        ADD_FAILURE() << "the response is not there yet";
        return {};
    }
    if (!*out) {
        ADD_FAILURE() << "the exchange failed: " << out->error().debug();
        return {};
    }
    return std::move(**out);
}

inline HttpError error_of(ResponseFuture& future) {
    auto out = poll_once(future);
    if (!out || *out) {
        ADD_FAILURE() << "no error";
        return http_error::Io{"none"};
    }
    return out->error();
}

inline std::string text(const BodyChunkBytes& bytes) { return {bytes.begin(), bytes.end()}; }

// Reads what is there: chunks joined, then "|end", "|error <debug>" or "|pending".
inline std::string read_available(HttpBodyStream& body) {
    std::string out;
    for (;;) {
        auto item = body.poll_next(test_context());
        if (!item) return out + "|pending";
        if (auto* chunk = std::get_if<BodyChunkBytes>(&*item)) {
            out += text(*chunk);
            continue;
        }
        if (auto* error = std::get_if<HttpError>(&*item)) return out + "|error " + error->debug();
        return out + "|end";
    }
}

class ExchangeTest : public yat::reactive::testing::LoopTest {
protected:
    void SetUp() override { before_ = live_http_exchanges(); }
    void TearDown() override { EXPECT_EQ(live_http_exchanges(), before_) << "an exchange outlived its holders"; }

private:
    std::size_t before_ = 0;
};

}  // namespace yat::http::exchange_testing
