// The exchange's time limits: the total time-out, and the low-speed limit that
// watches exchanges without one.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "exchange_driver.hpp"
#include "yat/part_http/client.hpp"

namespace {

using namespace yat::http;
using namespace yat::http::exchange_testing;
namespace ev = yat::http::transport_event;

YAT_LOOP_TEST(ExchangeTest, TheTotalTimeOutEndsTheOutcomeOrTheBody) {
    for (const bool delivered : {false, true}) {
        auto transport = std::make_shared<ManualTransport>();
        auto fire = std::make_shared<std::function<void()>>();
        HttpClientConfig config;
        config.transport = transport;
        config.total_timeout = yat::Duration::from_seconds(5);
        config.timer_hook = std::make_shared<const TimerHook>(
            [fire](yat::Duration delay, std::function<void()> callback) {
                EXPECT_EQ(delay, yat::Duration::from_seconds(5));
                *fire = std::move(callback);
            });
        ResponseFuture future = build_client(std::move(config)).send(RequestBuilder("http://e.com/a"));
        ASSERT_TRUE(*fire);
        if (!delivered) {
            (*fire)();
            EXPECT_EQ(error_of(future), HttpError(http_error::Timeout{}));
            EXPECT_EQ(transport->attempts.at(0)->seen(), std::vector<std::string>{"cancel"});
        } else {
            transport->report(0, ev::ResponseHead{200, {}, {}, {}});
            HttpResponse response = response_of(future);
            (*fire)();
            EXPECT_EQ(read_available(response.body), "|error " + HttpError(http_error::Timeout{}).debug());
        }
        transport->release_sinks();
    }
}

// Without a total time-out a reply slower than the low-speed limit fails; a
// window in which the reader, not the network, held the exchange up is not held
// against it.
YAT_LOOP_TEST(ExchangeTest, TheLowSpeedLimitCountsOnlyWindowsSpentOnTheNetwork) {
    auto transport = std::make_shared<ManualTransport>();
    auto fire = std::make_shared<std::function<void()>>();
    HttpClientConfig config;
    config.transport = transport;
    config.low_speed_limit = LowSpeedLimit{10, yat::Duration::from_seconds(1)};  // 10 bytes a window
    config.timer_hook = std::make_shared<const TimerHook>([fire](yat::Duration delay, std::function<void()> callback) {
        EXPECT_EQ(delay, yat::Duration::from_seconds(1));
        *fire = std::move(callback);
    });
    ResponseFuture future = build_client(std::move(config)).send(RequestBuilder("http://e.com/a"));
    const auto window_ends = [&] {
        auto callback = std::exchange(*fire, nullptr);
        ASSERT_TRUE(callback) << "no window was being watched";
        callback();
    };
    transport->report(0, ev::ResponseHead{200, {{"Content-Type", "text/plain"}}, {}, {}});  // 26 bytes of head
    HttpResponse response = response_of(future);
    window_ends();
    // The exchange reads ahead of its reader until four chunks wait; then it is
    // the reader that holds things up, however many windows pass.
    for (int i = 0; i < 4; ++i) transport->report(0, ev::BodyChunk{std::vector<std::uint8_t>(10, 'a')});
    window_ends();
    window_ends();
    window_ends();
    EXPECT_EQ(read_available(response.body), std::string(40, 'a') + "|pending");
    transport->report(0, ev::BodyChunk{{'b'}});
    window_ends();  // 1 byte while the reader waited on the network
    EXPECT_EQ(read_available(response.body), "b|error " + HttpError(http_error::Timeout{}).debug());
    EXPECT_FALSE(*fire);  // the watch ends with the exchange
    transport->release_sinks();
}

}  // namespace
