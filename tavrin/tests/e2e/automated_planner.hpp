// `AutomatedPlanner`: the `tavrin` program run as a child of the test and driven
// over the automation protocol, as an outside client drives it.
//
// The child gets an environment of its own and nothing else: the user's folders
// (HOME, XDG_*) in a per-run temporary folder, a unique application id (so no
// second start hands over to another run), the automation port from a bind-0 probe
// and a token of 32 random hex digits, no DISPLAY, fast animations, scripted
// dialogs, the light theme and a 1220 x 800 window. Its standard error goes to a
// file of the run. A child whose server found the port taken ("still busy") is
// replaced by one on a new port.
//
// One request line goes out, one reply line comes back; memory samples that a
// watch streams in between are set aside. Nothing waits against the clock: a
// connection is retried until the child listens and a reply is awaited until it
// comes, and both fail at once when the child has exited.
//
// The one trap: the child is killed when the thread that started it ends, so
// make and keep the object on one thread (the test's).
//
//     AutomatedPlanner planner({"TAVRIN_WALKTHROUGH=1"});
//     planner.act(R"({"op":"wait_idle"})");
//     EXPECT_EQ(planner.close().exit_code, 0);
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "yat/testing/child_process.hpp"
#include "yat/testing/temp_dir.hpp"

namespace yat::script::testing {
class AutomationClient;
}

namespace tavrin::e2e {

// The sidebar's rows by position: the eight smart views, then (with no lists or
// tags) the Tools pages.
inline constexpr int inbox_row = 0;
inline constexpr int completed_row = 6;
inline constexpr int trash_row = 7;
inline constexpr int servers_row = 9;
// The step that chooses the sidebar row at `row`, as a click on it does.
std::string sidebar_row_step(int row);

class AutomatedPlanner {
public:
    // `extra` entries ("NAME=value") are added to the fixed environment.
    explicit AutomatedPlanner(std::vector<std::string> extra = {});
    AutomatedPlanner(const AutomatedPlanner&) = delete;
    AutomatedPlanner& operator=(const AutomatedPlanner&) = delete;
    // A run not closed (a failed test) gets SIGTERM, then SIGKILL: its pid only.
    ~AutomatedPlanner();

    // ---- Requests ---------------------------------------------------------------------------
    // Sends `step` (a JSON object text) with the run's token; the parsed reply.
    nlohmann::json step(std::string_view step);
    // `step`, failing the test unless the reply is ok.
    nlohmann::json act(std::string_view step);
    // Sends a whole request line as given (its line feed added); the reply line as
    // the server wrote it, without its line feed.
    std::string exchange(std::string_view line);
    const std::string& token() const { return token_; }

    // ---- Memory samples ---------------------------------------------------------------------
    // Waits for the next memory sample line and returns it parsed.
    nlohmann::json next_memory_sample();
    // How many samples were set aside since the last call.
    std::size_t take_memory_samples();

    // ---- The end ------------------------------------------------------------------------------
    // Ends the run as a user does (`close_window`) and waits for the child's exit.
    yat::testing::ChildResult close();
    // What the child wrote to standard error so far.
    std::string stderr_text() const;
    // The folder of the run's own files (the user's folders are below it).
    const std::filesystem::path& folder() const { return folder_.path(); }

private:
    void start(const std::vector<std::string>& extra);
    std::string read_reply_line();

    yat::testing::TempDir folder_{"tavrin-automated"};
    std::string token_;
    std::uint16_t port_ = 0;
    std::optional<yat::testing::StartedChild> child_;
    std::unique_ptr<yat::script::testing::AutomationClient> client_;
    std::size_t samples_ = 0;
    bool closed_ = false;
};

}  // namespace tavrin::e2e
