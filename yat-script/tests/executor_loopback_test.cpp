// The real automation server over a loopback socket, driving the executor on the
// test's UI thread: a wait that ends when its element is mounted, and a tap that
// reaches its handler once.

#include <atomic>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "yat/script/testing/automation_client.hpp"
#include "executor_fixture.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/script/server/automation_server.hpp"

namespace yat::script::testing {
namespace {

YAT_LOOP_TEST(ExecutorTest, AClientWaitsForAnElementAndTapsIt) {
    self.start();
    const NodeId button = self.element("yat.button", "button");
    int taps = 0;
    core::attach_event_handler(button, [&](NodeId, core::NativeEvent event) {
        if (std::holds_alternative<core::ev::Tap>(event)) ++taps;
    });

    std::promise<std::uint16_t> bound;
    std::future<std::uint16_t> port = bound.get_future();
    AutomationTimings timings;
    timings.start_delay = std::chrono::milliseconds(0);
    std::jthread server([&bound, timings](std::stop_token stop) {
        serve_automation(ServerConfig{.port = 0,
                                      .token = "t0ken",
                                      .timings = timings,
                                      .on_bound = [&bound](std::uint16_t p) { bound.set_value(p); },
                                      .stop = std::move(stop)});
    });

    std::string waited;
    std::string tapped;
    std::atomic<bool> finished{false};
    std::thread client([&, port = port.get()] {
        AutomationClient connection(port);
        connection.send(request("t0ken", R"({"op":"wait_for","id":"late"})"));
        waited = connection.read_reply();
        connection.send(request("t0ken", R"({"op":"tap","id":"button"})"));
        tapped = connection.read_reply();
        finished = true;
        loop.post([] {});  // wakes the loop to see it
    });
    // "late" is mounted once three attempts (some 300 ms of retries) missed it.
    bool mounted = false;
    loop.run_until([&] {
        if (!mounted && self.recording->count(core::TreeOp::find_by_element_id) >= 3) {
            self.element("yat.label", "late");
            mounted = true;
        }
        return finished.load();
    });
    client.join();
    server.request_stop();
    EXPECT_TRUE(mounted);
    // The motion setting run_step adds depends on the machine: only the head is fixed.
    EXPECT_TRUE(waited.starts_with(R"({"ok":true,"retryable":false,)")) << waited;
    EXPECT_TRUE(tapped.starts_with(R"({"ok":true,"retryable":false,)")) << tapped;
    EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace yat::script::testing
