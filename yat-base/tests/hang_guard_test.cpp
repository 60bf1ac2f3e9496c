// The test support's hang guards: a wait that never ends fails with what it
// waited for instead of running into the runner's time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "yat/testing/child_process.hpp"
#include "yat/testing/hang_guard.hpp"
#include "yat/testing/temp_dir.hpp"

namespace {

using namespace std::chrono_literals;

TEST(HangGuard, PollingStopsAtTheBoundOrWhenTheConditionHolds) {
    EXPECT_FALSE(yat::testing::poll_until([] { return false; }, 10ms));
    int calls = 0;
    EXPECT_TRUE(yat::testing::poll_until([&] { return ++calls == 3; }, yat::testing::kHangBound));
    EXPECT_EQ(calls, 3);
}

// Kept disabled: run with --gtest_also_run_disabled_tests, each fails after the
// hang bound with a message that says what it waited for.
TEST(HangGuard, DISABLED_AConditionThatNeverHoldsFailsWithWhatItWaitedFor) {
    yat::testing::wait_until("a condition nobody sets", [] { return false; });
}

TEST(HangGuard, DISABLED_AChildThatNeverEndsIsKilledAndFailsWithItsCommandLine) {
    (void)yat::testing::run_child("/bin/sleep", {"100000"}, {});
}

// A test process that dies leaves no started child behind: the child goes with the
// thread that started it.
TEST(StartedChild, EndsWithTheThreadThatStartedIt) {
    const yat::testing::TempDir dir("yat-started-child");
    std::optional<yat::testing::StartedChild> child;
    std::thread([&] { child.emplace("/bin/sleep", std::vector<std::string>{"100000"}, std::vector<std::string>{},
                                    (dir.path() / "stderr").string()); })
        .join();
    EXPECT_EQ(child->wait().exit_code, -1) << "killed, not ended of itself";
}

}  // namespace
