// The test support's hang guards: a wait that never ends fails with what it
// waited for instead of running into the runner's time-out.
#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

// Run only by the test below: it starts a process, then blocks where no wait
// of its own can see it.
TEST(HangWatch, DISABLED_ABlockedTest) {
    pid_t started = 0;
    char sleep[] = "sleep", forever[] = "100000";
    char* argv[] = {sleep, forever, nullptr};
    ASSERT_EQ(::posix_spawnp(&started, "sleep", nullptr, nullptr, argv, environ), 0);
    std::fprintf(stderr, "started %d\n", started);
    int never_written[2];
    ASSERT_EQ(::pipe(never_written), 0);
    char byte = 0;
    (void)!::read(never_written[0], &byte, 1);
}

// The runner's end near (YAT_TEST_TIMEOUT 21 s leaves a second): the blocked
// test is reported with its main thread's stack and the process it started,
// which is ended, and the run fails.
TEST(HangWatch, ABlockedTestIsReportedBeforeTheRunnersEndAndItsProcessesEnded) {
    std::vector<std::string> environment{"YAT_TEST_TIMEOUT=21"};
    for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
    const yat::testing::ChildResult run = yat::testing::run_child(
        std::filesystem::read_symlink("/proc/self/exe"),
        {"--gtest_filter=HangWatch.DISABLED_ABlockedTest", "--gtest_also_run_disabled_tests"}, environment);
    const std::string& text = run.stderr_text;
    EXPECT_EQ(run.exit_code, 1) << text;
    const std::size_t hang = text.find("[  HANG  ] HangWatch.DISABLED_ABlockedTest has run for ");
    const std::size_t sleeps = text.find("the main thread sleeps in the kernel at ");
    ASSERT_NE(hang, std::string::npos) << text;
    ASSERT_NE(sleeps, std::string::npos) << text;
    EXPECT_GT(std::count(text.begin() + hang, text.begin() + sleeps, '\n'), 2) << "a stack between: " << text;
    EXPECT_NE(text.find("[  FAILED  ] HangWatch.DISABLED_ABlockedTest (hung)"), std::string::npos) << text;

    int started = 0;
    ASSERT_EQ(std::sscanf(text.c_str(), "started %d", &started), 1) << text;
    EXPECT_NE(text.find("started process " + std::to_string(started) + " (sleep): state S"), std::string::npos) << text;
    // Ended: gone, or a zombie its new parent has yet to reap.
    yat::testing::wait_until("the started process to end", [&] {
        std::ifstream stat("/proc/" + std::to_string(started) + "/stat");
        std::string line;
        return !std::getline(stat, line) || line.find(") Z ") != std::string::npos;
    });
}

}  // namespace
