/*
 * Checks how lifecycle handlers are registered, delivered and reported, and how the line for a
 * clean exit is put together. The handler tests register through on_lifecycle, deliver a phase,
 * and then look at shared counters, the captured log or the window frame builds. Support warnings
 * depend on order: handlers registered before a host is installed are examined at launch, later
 * ones on registration. The exit line is tested twice, first as a pure function of its pieces and
 * then through child processes whose output is compared with digits masked.
 */
#include "yat/core/lifecycle/lifecycle.hpp"

#include <gtest/gtest.h>


#include "shell_fixture.hpp"
#include "yat/base/panic.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/reactive.hpp"
#include "yat/testing/child_process.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::core {
namespace {

using testing::ShellFixture;

class Lifecycle : public ShellFixture {};
// Clears install_host in the constructor, which gtest runs before SetUp, so that a test can
// register handlers first and install a tree host of its own later.
class LifecycleBeforeLaunch : public ShellFixture {
public:
    LifecycleBeforeLaunch() { install_host = false; }
};

YAT_CORE_TEST(Lifecycle, HandlersRunInOrderAndLaterRegistrationsWait) {
    std::vector<std::string> ran;
    on_lifecycle(LifecyclePhase::DidLaunch, [&] {
        ran.push_back("first");
        // Delivery must not run handlers added while it is under way. Each run of the first
        // handler adds one more, which waits for the next delivery.
        on_lifecycle(LifecyclePhase::DidLaunch, [&] { ran.push_back("added"); });
    });
    on_lifecycle(LifecyclePhase::DidLaunch, [&] { ran.push_back("second"); });
    deliver_lifecycle(LifecyclePhase::DidLaunch);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    deliver_lifecycle(LifecyclePhase::DidLaunch);
    // Two entries from the first delivery plus three from the second: "first", "second" and the
    // one "added" handler registered the first time. The one registered during the second delivery
    // has not run.
    EXPECT_EQ(ran.size(), 5u);
    EXPECT_EQ(ran.back(), "added");
    EXPECT_TRUE(lifecycle_handlers_for(LifecyclePhase::WillLaunch).empty());
}

YAT_CORE_TEST(Lifecycle, HandlersWriteInOneBatchAndFailuresAreContained) {
    yat::testing::LogCapture log;
    auto count = reactive::create_signal(0);
    int effect_runs = 0;
    // Reading the signal subscribes the effect, and creation runs it once, so the count starts at
    // 1.
    reactive::create_effect([&] { count.get(), ++effect_runs; });
    int later = 0;
    // The writes of 1 and 2 stand on either side of a panicking handler. The effect must still run
    // just once for both, and the last handler must still be reached.
    on_lifecycle(LifecyclePhase::WillResignActive, [&] { count.set(1); });
    on_lifecycle(LifecyclePhase::WillResignActive, [] { yat::panic("broken handler"); });
    on_lifecycle(LifecyclePhase::WillResignActive, [&] {
        count.set(2);
        ++later;
    });
    deliver_lifecycle(LifecyclePhase::WillResignActive);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(log.count("an on_lifecycle(WillResignActive) handler panicked and was contained — the app continues."),
              1u);
    EXPECT_EQ(effect_runs, 2);  // once at creation, once for the batch
    // The runtime was reset and still works.
    count.set(3);
    // Drains the loop before counting, so that an effect run queued by this write is included.
    loop.run_pending();
    EXPECT_EQ(effect_runs, 3);
}

YAT_CORE_TEST(Lifecycle, BackgroundPhasesRebuildWindowFrames) {
    int builds = 0;
    std::vector<bool> seen;
    set_window_frame_builder(self.native(), std::make_shared<const std::function<std::function<void()>(NodeId)>>(
                                                [&](NodeId) -> std::function<void()> {
                                                    ++builds;
                                                    seen.push_back(frames_background());
                                                    return [&] { seen.push_back(false); };
                                                }));
    deliver_lifecycle(LifecyclePhase::DidBecomeActive);  // already in front: nothing
    // The single build comes from installing the builder.
    EXPECT_EQ(builds, 1);
    run_lifecycle_handlers(LifecyclePhase::DidEnterBackground);
    // Entering the background a second time changes nothing, so the two calls add one build
    // between them.
    run_lifecycle_handlers(LifecyclePhase::DidEnterBackground);
    EXPECT_EQ(builds, 2);
    deliver_lifecycle(LifecyclePhase::DidBecomeActive);
    EXPECT_EQ(builds, 3);
}

YAT_CORE_TEST(LifecycleBeforeLaunch, UnsupportedPhasesWarnOnceAtLaunch) {
    yat::testing::LogCapture log;
    const std::string warning = "an `on_lifecycle(DidEnterBackground)` handler was registered";
    on_lifecycle(LifecyclePhase::DidEnterBackground, [] {});
    on_lifecycle(LifecyclePhase::DidReceiveMemoryWarning, [] {});
    on_lifecycle(LifecyclePhase::DidLaunch, [] {});
    // No host has been asked yet which phases it supports, so registration stays silent for now.
    EXPECT_EQ(log.count("handler was registered"), 0u);
    EXPECT_TRUE(lifecycle_supported(LifecyclePhase::WillTerminate));
    EXPECT_FALSE(lifecycle_supported(LifecyclePhase::DidReceiveMemoryWarning));
    // The list is in phase order and not in registration order: DidLaunch was registered last but
    // comes first.
    EXPECT_EQ(phases_with_handlers(), (std::vector<LifecyclePhase>{LifecyclePhase::DidLaunch,
                                                                   LifecyclePhase::DidEnterBackground,
                                                                   LifecyclePhase::DidReceiveMemoryWarning}));
    auto host = std::make_unique<testing::RecordingTreeHost>();
    // Three phases are refused, but WillEnterForeground has no handler at launch, so the check
    // below warns about two.
    host->answers.lifecycle_phase_supported = [](LifecyclePhase phase) {
        return phase != LifecyclePhase::DidEnterBackground && phase != LifecyclePhase::DidReceiveMemoryWarning &&
               phase != LifecyclePhase::WillEnterForeground;
    };
    install_tree(std::move(host));
    check_registered_lifecycle_phases();
    const auto lines = log.lines();
    // Asserted, not merely expected, because the next checks index into the captured lines.
    ASSERT_EQ(log.count("handler was registered"), 2u);
    EXPECT_NE(lines[0].find(warning), std::string::npos);  // ascending phase order
    EXPECT_NE(lines[0].find("so it will not run. Guard it with `yat::lifecycle_supported(..)`"), std::string::npos);
    // This phase has already been warned about, so a second handler for it adds no line.
    on_lifecycle(LifecyclePhase::DidEnterBackground, [] {});
    EXPECT_EQ(log.count("handler was registered"), 2u);
    on_lifecycle(LifecyclePhase::WillEnterForeground, [] {});  // after launch: at once
    EXPECT_EQ(log.count("an `on_lifecycle(WillEnterForeground)` handler"), 1u);
    EXPECT_TRUE(lifecycle_supported(LifecyclePhase::WillTerminate));
    EXPECT_FALSE(lifecycle_supported(LifecyclePhase::DidReceiveMemoryWarning));
}

TEST(ExitLine, PiecesOfTheCleanExitLine) {
    struct Case {
        std::string name;
        std::optional<std::string> version;
        std::optional<std::uint64_t> seconds, bytes;
        std::string line;
    };
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, and the hours may grow past two digits, as
    // 360'000 seconds show. Memory is in units of a million bytes with two decimals, so 5'000
    // bytes round up to 0.01. A missing version drops out of the line, while a missing time or
    // size is spelled out as unknown.
    const Case cases[] = {
        {"Tavrin", "1.0.2", 3725, 123'456'789, "Clean exit for Tavrin v1.0.2 (release) after 01:02:05. Memory usage: 123.46 MB"},
        {"the app", std::nullopt, 360'000, 0, "Clean exit for the app (release) after 100:00:00. Memory usage: 0.00 MB"},
        {"X", "2.0", std::nullopt, std::nullopt, "Clean exit for X v2.0 (release) after an unknown time. Memory usage: unknown"},
        {"X", std::nullopt, 59, 5'000, "Clean exit for X (release) after 00:00:59. Memory usage: 0.01 MB"},
    };
    for (const Case& c : cases) EXPECT_EQ(clean_exit_line(c.name, c.version, c.seconds, c.bytes), c.line);
}

// Each run of digits becomes one "#", so the line can be compared whatever the
// run time and memory figures were.
std::string mask_digits(const std::string& text) {
    std::string masked;
    for (char c : text) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit) masked += c;
        else if (masked.empty() || masked.back() != '#') masked += '#';
    }
    return masked;
}

TEST(ExitLine, DidExitWritesOneLinePerProcess) {
    struct Case {
        std::vector<std::string> steps;
        std::vector<std::string> environment;
        std::string line;  // a pattern; empty: no exit line
        bool handler;
    };
    const std::string memory = "Memory usage: #.# MB";
    // Having both "hook" and "run" must still give one line, and "hook" alone gives the line
    // without running the handler. An empty recorded version wins over YAT_APP_VERSION and leaves
    // the version out, whereas "-" lets the variable's value through. With YAT_LOG=warn the line
    // is gone but the handler still runs.
    const Case cases[] = {
        {{"record", "1.0.2", "hook", "run"}, {}, "Clean exit for Tavrin v#.#.# (release) after #:#:#. " + memory, true},
        {{"record", "1.0.2", "hook"}, {}, "Clean exit for Tavrin v#.#.# (release) after #:#:#. " + memory, false},
        {{"run"}, {"YAT_APP_VERSION=2.0"}, "Clean exit for the app v#.# (release) after an unknown time. " + memory, true},
        {{"record", "", "run"}, {"YAT_APP_VERSION=2.0"}, "Clean exit for Tavrin (release) after #:#:#. " + memory, true},
        {{"record", "-", "run"}, {"YAT_APP_VERSION=2.0"}, "Clean exit for Tavrin v#.# (release) after #:#:#. " + memory, true},
        {{"record", "1.0.2", "hook", "run"}, {"YAT_LOG=warn"}, "", true},
    };
    const std::string child = yat::testing::test_binary_dir() + "/yat_core_exit_child";
    for (const Case& c : cases) {
        // Each row gets a process of its own, since the rule under test is one line per process.
        const auto result = yat::testing::run_child(child, c.steps, c.environment);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.stdout_text, c.handler ? "handler\n" : "");
        std::size_t lines = 0;
        for (std::size_t at = result.stderr_text.find("Clean exit"); at != std::string::npos;
             at = result.stderr_text.find("Clean exit", at + 1))
            ++lines;
        EXPECT_EQ(lines, c.line.empty() ? 0u : 1u) << result.stderr_text;
        if (!c.line.empty()) {
            EXPECT_NE(mask_digits(result.stderr_text).find("INFO  yat_core::lifecycle: " + c.line + "\n"),
                      std::string::npos)
                << result.stderr_text;
            if (c.line.find("#:#:#") != std::string::npos) {
                // Masking hides the actual run time, so the raw text is checked as well: the child
                // has to report less than ten seconds.
                EXPECT_NE(result.stderr_text.find(" after 00:00:0"), std::string::npos) << result.stderr_text;
            }
        }
    }
}

}  // namespace
}  // namespace yat::core
