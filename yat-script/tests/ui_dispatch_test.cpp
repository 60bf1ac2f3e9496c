// Dispatching steps to the UI thread: a `ManualLoop` stands for the UI thread's
// queue, a scripted executor for the step executor, and a thread of the test plays
// the server.

#include <atomic>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "executor_fixture.hpp"
#include "scripted_seams.hpp"
#include "yat/core/element_id/element_id.hpp"
#include "yat/core/appearance/motion.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/script/dispatch/ui_dispatch.hpp"
#include "yat/script/executor/step_executor.hpp"
#include "yat/script_protocol/request/request.hpp"
#include "yat/testing/env_guard.hpp"

namespace yat::script {
namespace {

namespace sp = yat::script_protocol;
using reactive::testing::ManualLoop;

using testing::executed;
using testing::install_scripted_seams;
using testing::scripted_executor;
using testing::scripted_presence;

sp::Step step(std::string_view json) {
    auto decoded = sp::decode_request(std::string(R"({"token":"","step":)") + std::string(json) + "}");
    if (!decoded) throw std::runtime_error(decoded.error().text());
    return std::move(decoded->step);
}

AutomationTimings dispatch_timings() {
    AutomationTimings timings;
    timings.step_window_secs = 0.3;
    timings.main_timeout_secs = 600;
    timings.retry_pause = std::chrono::milliseconds(5);
    timings.fast_retry_pause = std::chrono::milliseconds(1);
    return timings;
}

class UiDispatchTest : public core::testing::TreeFixture {
protected:
    void SetUp() override {
        install_scripted_seams();
        scripted_executor = nullptr;
        scripted_presence = nullptr;
        executed = 0;
    }
    void TearDown() override {
        scripted_executor = nullptr;
        scripted_presence = nullptr;
    }
};

// Dispatches on a server thread while the loop runs on this one.
sp::Response dispatch_while_running(ManualLoop& loop, const sp::Step& s, const AutomationTimings& timings) {
    std::optional<sp::Response> reply;
    std::atomic<bool> finished{false};
    std::thread server([&] {
        reply = dispatch_to_ui_thread(s, timings);
        finished = true;
        loop.post([] {});  // wakes the loop to see it
    });
    loop.run_until([&] { return finished.load(); });
    server.join();
    return *reply;
}

YAT_LOOP_TEST(UiDispatchTest, RunsTheStepOnTheUiThreadWithItsSequenceNumber) {
    self.make_tree();
    const std::thread::id ui_thread = std::this_thread::get_id();
    std::vector<std::uint32_t> sequences;
    scripted_executor = [&](sp::Step, std::uint32_t sequence) {
        EXPECT_EQ(std::this_thread::get_id(), ui_thread);
        sequences.push_back(sequence);
        return sp::Response::success();
    };
    const std::uint32_t before = next_dispatch_sequence();
    EXPECT_TRUE(dispatch_while_running(loop, step(R"({"op":"wait_idle"})"), dispatch_timings()).ok);
    EXPECT_TRUE(dispatch_while_running(loop, step(R"({"op":"wait_idle"})"), dispatch_timings()).ok);
    // One shared counter: the runner's draw and the dispatcher's follow each other.
    EXPECT_EQ(sequences, (std::vector<std::uint32_t>{before + 1, before + 2}));
}

YAT_LOOP_TEST(UiDispatchTest, RetriesRetryableFailuresWithinTheWindow) {
    self.make_tree();
    int attempts = 0;
    scripted_executor = [&](sp::Step, std::uint32_t) {
        ++attempts;
        sp::Response reply = attempts < 3 ? sp::Response::failure("not there yet", true) : sp::Response::success();
        reply.fast_retry = attempts == 1;
        return reply;
    };
    EXPECT_TRUE(dispatch_while_running(loop, step(R"({"op":"tap","id":"test.button"})"), dispatch_timings()).ok);
    EXPECT_EQ(attempts, 3);

    // A failure that is not retryable comes back at once.
    attempts = 0;
    scripted_executor = [&](sp::Step, std::uint32_t) {
        ++attempts;
        return sp::Response::failure("no", false);
    };
    EXPECT_EQ(dispatch_while_running(loop, step(R"({"op":"wait_idle"})"), dispatch_timings()).error, "no");
    EXPECT_EQ(attempts, 1);

    // Retryable for ever: the last failure once the window has passed.
    scripted_executor = [&](sp::Step, std::uint32_t) { return sp::Response::failure("still not", true); };
    const sp::Response last = dispatch_while_running(loop, step(R"({"op":"wait_idle"})"), dispatch_timings());
    EXPECT_EQ(last.error, "still not");
    EXPECT_TRUE(last.retryable);
}

YAT_LOOP_TEST(UiDispatchTest, WithoutATreeTheAppIsStillStarting) {
    const sp::Response reply = dispatch_while_running(loop, step(R"({"op":"wait_idle"})"), dispatch_timings());
    EXPECT_EQ(reply.error, "the app is still starting");
    EXPECT_TRUE(reply.retryable);
    EXPECT_EQ(executed, 0);
}

YAT_LOOP_TEST(UiDispatchTest, ADroppedItemStallsAtOnce) {
    AutomationTimings timings = dispatch_timings();
    timings.main_timeout_secs = 1e9;  // clamped to seven days: only the drop can end the wait
    std::future<sp::Response> reply;
    {
        ManualLoop dropping;  // current until it goes, taking its queue unrun
        reply = std::async(std::launch::async, [&] { return dispatch_to_ui_thread(step(R"({"op":"wait_idle"})"), timings); });
        while (dropping.queued() == 0) std::this_thread::yield();
    }
    const sp::Response stalled = reply.get();
    EXPECT_TRUE(stalled.main_thread_stalled);
    EXPECT_FALSE(stalled.retryable);
    EXPECT_EQ(stalled.error,
              "main thread did not respond within 604800s — raise YAT_SCRIPT_MAIN_TIMEOUT_SECS if this machine is "
              "just slow");
}

YAT_LOOP_TEST(UiDispatchTest, AnAbandonedItemNeverRuns) {
    self.make_tree();
    AutomationTimings timings = dispatch_timings();
    timings.step_window_secs = 0.05;
    timings.main_timeout_secs = 0.025;
    // The loop is not run while the dispatcher waits: the UI thread is "stalled".
    const sp::Response stalled = dispatch_to_ui_thread(step(R"({"op":"wait_idle"})"), timings);
    EXPECT_TRUE(stalled.main_thread_stalled);
    EXPECT_EQ(stalled.error,
              "main thread did not respond within 0.05s — raise YAT_SCRIPT_MAIN_TIMEOUT_SECS if this machine is "
              "just slow");
    loop.run_pending();
    EXPECT_EQ(executed, 0);
}

TEST(MainThreadTimeout, TakesOnlyAFinitePositiveNumber) {
    struct Row {
        std::optional<std::string> value;
        double expected;
    };
    const Row rows[] = {
        {std::nullopt, 30}, {"2.5", 2.5},  {"+3", 3},     {"0", 30},   {"-1", 30},    {"inf", 30},
        {"NaN", 30},        {"abc", 30},   {"45 ", 30},   {" 45", 30}, {"", 30},      {"+", 30},
        {"1e9", 604800},    {"0.001", 0.001},
    };
    for (const Row& row : rows) {
        const yat::testing::EnvGuard env("YAT_SCRIPT_MAIN_TIMEOUT_SECS", row.value);
        EXPECT_EQ(main_thread_timeout_secs(30), row.expected) << row.value.value_or("(unset)");
    }
}

YAT_LOOP_TEST(UiDispatchTest, TheWaitIsTheLargerOfWindowAndTimeOut) {
    const yat::testing::EnvGuard env("YAT_SCRIPT_MAIN_TIMEOUT_SECS", "0.025");
    AutomationTimings timings = dispatch_timings();
    timings.step_window_secs = 0.05;
    EXPECT_NE(dispatch_to_ui_thread(step(R"({"op":"wait_idle"})"), timings).error->find("within 0.05s"), std::string::npos);
    // A step's own window counts; 0 and NaN fall back to the default.
    EXPECT_NE(dispatch_to_ui_thread(step(R"({"op":"wait_for","id":"a","timeout_secs":0.075})"), timings).error->find("within 0.075s"),
              std::string::npos);
    EXPECT_NE(dispatch_to_ui_thread(step(R"({"op":"wait_for","id":"a","timeout_secs":0})"), timings).error->find("within 0.05s"),
              std::string::npos);
    loop.run_pending();
}

YAT_LOOP_TEST(UiDispatchTest, EvidenceNamesTheDeclaredFamilyTouched) {
    struct Row {
        const char* step;
        bool ok;
        bool present;
        std::vector<sp::IdEvidence> expected;
    };
    using C = sp::EvidenceClass;
    const Row rows[] = {
        {R"({"op":"tap","id":"test.button"})", true, true, {{"test.button", C::Interaction}}},
        {R"({"op":"tap","id":"test.button"})", false, true, {}},
        {R"({"op":"tap","id":"test.button","if_present":true})", true, false, {}},
        {R"({"op":"tap","id":"test.button","if_present":true})", true, true, {{"test.button", C::Interaction}}},
        {R"({"op":"web_eval","id":"test.button","script":"x","contains":"y"})", true, true, {{"test.button", C::Assertion}}},
        {R"({"op":"web_eval","id":"test.button","script":"x"})", true, true, {{"test.button", C::Observed}}},
        {R"({"op":"assert_missing","id":"test.button"})", true, true, {{"test.button", C::Negative}}},
        {R"({"op":"tap","id":"undeclared.thing"})", true, true, {}},
        {R"({"op":"wait_idle"})", true, true, {}},
    };
    for (const Row& row : rows) {
        scripted_executor = [&](sp::Step, std::uint32_t) { return row.ok ? sp::Response::success() : sp::Response::failure("x", false); };
        scripted_presence = [&](std::string_view) { return row.present; };
        const sp::Response reply = run_step(step(row.step), 7);
        EXPECT_EQ(reply.id_evidence, row.expected) << row.step;
        EXPECT_EQ(reply.fast_animations, core::motion_reduced()) << row.step;
    }
}

}  // namespace
}  // namespace yat::script
