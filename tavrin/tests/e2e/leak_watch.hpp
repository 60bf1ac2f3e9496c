// `LeakWatch`: every place a secret must never reach while a planner runs, and
// the scan that looks for it there.
//
// From its construction on, the watch keeps every log line at trace level (it
// sets the level, and `YAT_LOG`, which a planner's start reads) and what the
// process writes to standard error. The test adds what the toolkit was told
// (`record_patches` on a turn's fake, `record` for its call log) and the folders
// whose files count (the planner's data folder with its preferences, the user's
// folders); the process's HTTP activity log is read when scanning.
//
// The one trap: `places_holding` ends the capture of standard error, so a watch
// scans once. One watch at a time per process: it owns the log sink.
//
//     LeakWatch watch;
//     watch.watch_folder(home.path());
//     run_turn(home, [&](Planner& p) { watch.record_patches(p.fake()); ... });
//     EXPECT_EQ(watch.places_holding({password}), std::vector<std::string>{});
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "yat/core/testing/fake_backend.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/log_capture.hpp"

namespace tavrin::e2e {

class LeakWatch {
public:
    LeakWatch();
    ~LeakWatch();
    LeakWatch(const LeakWatch&) = delete;
    LeakWatch& operator=(const LeakWatch&) = delete;

    // Files below `folder`, read whole when scanning.
    void watch_folder(std::filesystem::path folder);
    // A text the toolkit was shown (a call log).
    void record(std::string text);
    // Keeps every text the fake's native views are patched with from now on; the
    // fake must outlive the records it makes, the watch must outlive the fake's use.
    void record_patches(yat::core::testing::FakeBackend& fake);

    // How many log lines so far hold `text`: shows the trace was on.
    std::size_t logged(std::string_view text) const { return logs_.count(text); }

    // Each place holding one of the needles: "log: <line>", "standard error",
    // "activity: <method> <url>", "recording: <text>", "file: <path>".
    std::vector<std::string> places_holding(const std::vector<std::string>& needles);

private:
    yat::testing::EnvGuard level_;
    yat::testing::LogCapture logs_;
    std::vector<std::filesystem::path> folders_;
    std::shared_ptr<std::vector<std::string>> recording_ = std::make_shared<std::vector<std::string>>();
    bool capturing_errors_ = true;
};

}  // namespace tavrin::e2e
