/*
 * Checks the memory figures collected by a background sampler, with scripted readings in place of
 * real ones and time stepped by hand. A test hands MemoryStatistics a read function and the
 * sleeper of a ManualTicks, calls start() and compares the text that summary() returns. Each
 * tick() ends one sleep, so the test decides when the next reading happens. The last test instead
 * runs a child program under several environments and compares its printed output.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "yat/core/memory_profile/memory_profile.hpp"
#include "yat/testing/child_process.hpp"
#include "yat/testing/hang_guard.hpp"

namespace {

using yat::core::MemoryStatistics;

// A sampler clock the test steps by hand: each `tick()` lets one sleep return.
// The sampler thread is detached and may still be waking after the test ends, so
// it shares the clock's state instead of pointing into the test's frame.
struct ManualTicks {
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        // Ticks are counted, so one given before the sampler reaches its wait is not lost.
        int allowed = 0;
        bool released = false;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    MemoryStatistics::SleepFn sleeper() {
        return [state = state] {
            std::unique_lock lock(state->mutex);
            state->cv.wait(lock, [&] { return state->allowed > 0 || state->released; });
            // After release() a sleep can return with no tick left, so the count is lowered only
            // while positive and cannot go below zero.
            if (state->allowed > 0) --state->allowed;
        };
    }
    void tick() {
        { std::lock_guard lock(state->mutex); ++state->allowed; }
        state->cv.notify_all();
    }
    void release() {
        { std::lock_guard lock(state->mutex); state->released = true; }
        state->cv.notify_all();
    }
    // Also runs when an ASSERT leaves the test early, so a sampler blocked in its sleep is still
    // woken.
    ~ManualTicks() { release(); }
};

TEST(MemoryProfile, SummaryAfterSamples) {
    ManualTicks ticks;
    std::vector<std::optional<std::uint64_t>> samples{3'000'000, 1'000'000, std::nullopt, 2'000'000};
    std::atomic<std::size_t> next{0};
    // min() repeats the last scripted reading once the four are used up, which keeps the index in
    // range however often the sampler reads.
    MemoryStatistics stats([&] { return samples[std::min(next++, samples.size() - 1)]; }, ticks.sleeper());
    ASSERT_TRUE(stats.start());
    EXPECT_FALSE(stats.start());
    // One reading comes with the start, before any tick, so tick 1 brings the counter to 2 and
    // tick 3 brings it to 4.
    for (int i = 1; i <= 3; ++i) {
        ticks.tick();
        yat::testing::wait_until(fmt::format("the sampler's sample {}", i + 1),
                                 [&] { return next.load() == static_cast<std::size_t>(i + 1); });
    }
    // A failed final read leaves the figures and makes "end" unknown.
    EXPECT_EQ(stats.summary(std::nullopt),
              "Memory profile: min 1.00 MB, max 3.00 MB, avg 2.00 MB, end unknown MB (3 samples; 1s interval)");
    // The sampler ends at its next wake-up; the record keeps its final values.
    ticks.tick();
    yat::testing::wait_until("the sampler to end", [&] { return !stats.sampler_running(); });
    EXPECT_EQ(stats.summary(5'000'000),
              "Memory profile: min 1.00 MB, max 3.00 MB, avg 2.00 MB, end unknown MB (3 samples; 1s interval)");
    ticks.release();
}

TEST(MemoryProfile, RightAfterStartTheFinalSampleIsTheSecond) {
    ManualTicks ticks;
    MemoryStatistics stats([] { return std::optional<std::uint64_t>(12'345'678); }, ticks.sleeper());
    ASSERT_TRUE(stats.start());
    // The value passed to summary() counts as a sample too, hence 2; 12,345,678 bytes rounds to
    // 12.35 MB.
    EXPECT_EQ(stats.summary(12'345'678),
              "Memory profile: min 12.35 MB, max 12.35 MB, avg 12.35 MB, end 12.35 MB (2 samples; 1s interval)");
    ticks.release();
}

TEST(MemoryProfile, NoSuccessfulSampleIsUnknown) {
    ManualTicks ticks;
    MemoryStatistics stats([] { return std::optional<std::uint64_t>(); }, ticks.sleeper());
    EXPECT_EQ(stats.summary(1), std::nullopt);  // never started
    ASSERT_TRUE(stats.start());
    EXPECT_EQ(stats.summary(std::nullopt),
              "Memory profile: min unknown MB, max unknown MB, avg unknown MB, end unknown MB (0 samples; 1s "
              "interval)");
    ticks.release();
}

TEST(ProcessSwitches, DecidedFromTheEnvironment) {
    struct Case {
        std::vector<std::string> environment;
        std::string expected;
    } cases[] = {
        {{}, "reduce=0 profile=none\n"},
        {{"YAT_MEMORY_PROFILE=1"}, "reduce=0 profile=started\n"},
        {{"YAT_MEMORY_PROFILE=true"}, "reduce=0 profile=none\n"},
        {{"YAT_MEMORY_PROFILE=01"}, "reduce=0 profile=none\n"},
        {{"YAT_REDUCE_MOTION=1"}, "reduce=1 profile=none\n"},
        {{"YAT_TEST_FAST=1", "YAT_REDUCE_MOTION=0"}, "reduce=1 profile=none\n"},
        {{"YAT_TEST_FAST=yes", "YAT_REDUCE_MOTION=0"}, "reduce=0 profile=none\n"},
    };
    auto child = yat::testing::test_binary_dir() + "/yat_core_switches_child";
    // The switches need the exact text 1: neither true nor 01 starts the profile. YAT_TEST_FAST=1
    // gives reduce=1 even beside YAT_REDUCE_MOTION=0, while yes has no effect.
    for (auto& c : cases) {
        auto out = yat::testing::run_child(child, {}, c.environment);
        EXPECT_EQ(out.stdout_text, c.expected) << testing::PrintToString(c.environment);
    }
}

}  // namespace
