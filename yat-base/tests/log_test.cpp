/*
 * Checks logging mostly from outside: a helper program runs in a fresh process for each case, and
 * its stderr is compared byte for byte. The helper carries out its arguments in order, so a case
 * chooses when logging is initialised relative to environment changes and records. The last test
 * stays in this process and reads the lines from a capture.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "yat/base/log.hpp"
#include "yat/testing/child_process.hpp"
#include "yat/testing/log_capture.hpp"

namespace {

using yat::testing::run_child;

std::string child() { return yat::testing::test_binary_dir() + "/yat_base_log_child"; }

// CI's terminal settings are unknown: every child gets an explicit environment.
std::vector<std::string> env(std::vector<std::string> extra = {}) {
    std::vector<std::string> out{"TERM=xterm", "PATH=/usr/bin:/bin"};
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

TEST(LogLine, ExactBytesOnATerminalAndOnAPipe) {
    struct Case {
        const char* level;
        const char* colour;
        const char* name;
    } cases[] = {
        {"error", "31", "ERROR"}, {"warn", "33", "WARN "}, {"info", "32", "INFO "},
        {"debug", "34", "DEBUG"}, {"trace", "36", "TRACE"},
    };
    for (auto& c : cases) {
        std::string record = std::string(c.level) + "|yat_core::tree|x";
        // The last argument picks a terminal or a pipe for the child. YAT_LOG=trace is needed for
        // the debug and trace rows, which would otherwise be dropped.
        auto tty = run_child(child(), {"init", record}, env({"YAT_LOG=trace"}), true);
        // A pty turns "\n" into "\r\n" on output.
        EXPECT_EQ(tty.stderr_text, std::string("\x1b[") + c.colour + "m" + c.name + "\x1b[0m yat_core::tree: x\r\n")
            << c.level;
        auto pipe = run_child(child(), {"init", record}, env({"YAT_LOG=trace"}), false);
        EXPECT_EQ(pipe.stderr_text, std::string(c.name) + " yat_core::tree: x\n") << c.level;
    }
}

TEST(LogLine, NoColourWhenTheEnvironmentSaysNo) {
    for (auto* setting : {"NO_COLOR=1", "TERM=dumb"}) {
        // The setting is passed without env(), so that TERM=dumb does not end up beside a
        // TERM=xterm entry.
        auto out = run_child(child(), {"init", "warn|yat_core::nav|m"}, {setting}, true);
        EXPECT_EQ(out.stderr_text, "WARN  yat_core::nav: m\r\n") << setting;
    }
}

// With YAT_LOG unset a warning passes and a debug record does not. Names match in any case, and an
// unknown or undecodable value still lets info through. The level is fixed by the first init:
// after trace, unsetting the variable and calling init again still logs trace.
TEST(LogLevel, ChosenFromTheEnvironment) {
    struct Case {
        std::vector<std::string> environment;
        std::vector<std::string> steps;
        std::string expected;
    } cases[] = {
        {{}, {"init", "warn|t|w", "debug|t|d"}, "WARN  t: w\n"},
        {{"YAT_LOG=DEBUG"}, {"init", "debug|t|d", "trace|t|t"}, "DEBUG t: d\n"},
        {{"YAT_LOG=Debug"}, {"init", "debug|t|d", "trace|t|t"}, "DEBUG t: d\n"},
        {{"YAT_LOG=verbose"}, {"init", "info|t|i", "debug|t|d"}, "INFO  t: i\n"},
        {{"YAT_LOG=off"}, {"init", "error|t|e"}, ""},
        {{"YAT_LOG=trace"}, {"init", "unset:YAT_LOG", "init", "trace|t|t"}, "TRACE t: t\n"},
        {{"YAT_LOG=\xff"}, {"init", "info|t|i", "debug|t|d"}, "INFO  t: i\n"},
        {{}, {"error|t|before init"}, ""},
    };
    for (auto& c : cases) {
        auto out = run_child(child(), c.steps, env(c.environment));
        EXPECT_EQ(out.stderr_text, c.expected) << testing::PrintToString(c.steps);
        EXPECT_EQ(out.exit_code, 0);
    }
}

TEST(LogCapture, SeesUncolouredLinesAndSkipsFormattingBelowTheLevel) {
    yat::testing::LogCapture capture(yat::LogLevel::info);
    int formatted = 0;
    auto counted = [&] { return ++formatted; };
    YAT_LOG(warn, "yat_core::tree", "x {}", 1);
    // The macro must test the level before it evaluates its arguments: counted() would raise
    // formatted to 1 if this dropped record were formatted.
    YAT_LOG(debug, "yat_core::tree", "{}", counted());
    int error = 4;  // a local named like a level is still the local
    YAT_LOG(error, "t", "{}", error);
    EXPECT_EQ(formatted, 0);
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"WARN  yat_core::tree: x 1", "ERROR t: 4"}));
    EXPECT_FALSE(yat::log_enabled(yat::LogLevel::debug));
    EXPECT_FALSE(yat::log_enabled(yat::LogLevel::off));
}

}  // namespace
