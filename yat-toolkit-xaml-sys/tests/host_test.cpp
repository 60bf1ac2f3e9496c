// Start-up, the main window, the message loop and the theme, each in a child
// process of its own (they are once per process).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "child_test_support.hpp"

namespace shim_tests {
namespace {

TEST(Host, ScenariosInAChildProcess) {
    const ScenarioCase cases[] = {
        // Posts made before the window run first, in their order, before later ones.
        {"post-order", {}, "ran 1\nran 2\nran 3\nran after\nrun returned 0\n"},
        {"poster-threads", {}, "calls 1000 in order 1\n"},
        // A delayed call never runs before its time; a 0 ms one after the posts already queued.
        {"delayed", {}, "ran C\nran B\nran A\nrun returned 0\n"},
        // Nothing is lost: what cannot run reaches its drop function.
        {"drops", {},
         "dropped without a function\ndropped behind quit\ndropped timed\nrun returned 0\ndropped after destroy\n"
         "dropped delayed after destroy\n"},
        // Ctrl+Shift+N runs the accelerator and XAML never sees it; Ctrl+N alone does not match.
        {"accelerator", {}, "accelerator\nxaml saw N\n"},
        // A failed bootstrap reports once, then stays silent.
        {"bootstrap-failure", {}, "windows 0 0\n",
         "yat-toolkit-winui: the Windows App SDK runtime 2.5 is not installed (hr=0x80004005)\n"},
        {"bootstrap-missing", {}, "window 0\n", "yat-toolkit-winui: Microsoft.WindowsAppRuntime.Bootstrap.dll not found\n"},
        // Case matters in YAT_THEME; a forced theme paints the root, following the system leaves it to the backdrop.
        {"theme", {"YAT_THEME=dark"}, "dark 1\nbackground FF202020\nroot theme 2\n"},
        {"theme", {"YAT_THEME=Dark"}, "dark 0\nbackground none\nroot theme 0\n"},
        {"theme", {"YAT_THEME=light"}, "dark 0\nbackground FFF3F3F3\nroot theme 1\n"},
        // 5 counts as "follow the system", as 0 does.
        {"appearance", {},
         "choice 2 dark 1\nbackground FF202020\nroot theme 2\nchoice 5 dark 0\nbackground FFF3F3F3\nroot theme 0\n"
         "choice 0 dark 0\nbackground FFF3F3F3\nroot theme 0\nchoice 1 dark 0\nbackground FFF3F3F3\nroot theme 1\n"},
        // The forced theme wins over the application's choice.
        {"appearance", {"YAT_THEME=light"},
         "choice 2 dark 0\nbackground FFF3F3F3\nroot theme 1\nchoice 5 dark 0\nbackground FFF3F3F3\nroot theme 1\n"
         "choice 0 dark 0\nbackground FFF3F3F3\nroot theme 1\nchoice 1 dark 0\nbackground FFF3F3F3\nroot theme 1\n"},
        {"popups", {}, "none 0\ntoast 0\nshown 1\npopover 1\nclosed 0\n"},
        // Sizes are of the client area, unless the capture tools ask for outer sizes.
        {"frame-sizes", {}, "outer 416 339 client 400 300\n"},
        {"frame-sizes", {"YAT_CAPTURE_SCALE=1"}, "outer 400 300 client 384 261\n"},
        // WM_CLOSE only asks the backend; without a handler the window stays.
        {"close", {}, "open after close 1\nquit handler\nopen after close 1\n"},
        {"minimum-size", {}, "min track 516 439\n"},
        {"backing-scale", {}, "scale -1 1.5\n"},
        // The resize handler hears the content size at once, then after every change.
        {"resize", {}, "resized 400 300\nresized 500 400\ncontent 500 400\n"},
        // Settings changes reach the callback then in its slot, once, on the UI thread.
        {"settings-watch", {}, "text scale 1.25\nreduce motion 1\nrun returned 0\n"},
        // Only "ImmersiveColorSet" re-applies the appearance and tells the backend.
        {"theme-change", {}, "after a policy change\nappearance handler dark 1\nrun returned 0\n"},
        // The build is read once per process: each row is a process of its own.
        {"os-build-default", {}, "at least 22621 1\n"},
        {"os-build-22000", {}, "at least 22621 0\n"},
        {"os-build-22621", {}, "at least 22621 1\n"},
        {"os-build-hidden", {}, "at least 22621 0\n"},
    };
    expect_scenarios(cases);
}

// An exception that leaves a window procedure ends the process, whichever loop
// dispatched it, the main loop or one inside an entry point: logged at ERROR
// with its text, a failure status, and nothing behind it run, neither the entry's
// answer, the posted work nor the exit handlers, where the framework reports an
// exit as clean.
TEST(Host, AnExceptionOutOfAWindowProcedureEndsTheProcessAsFailed) {
    const struct {
        const char* scenario;
        const char* text;
        const char* first_line = "";  // what stands before the log line
    } cases[] = {
        {"throwing-window-procedure-bad-alloc", "std::bad_alloc"},
        {"throwing-window-procedure-runtime-error", "the edit could not be laid out"},
        // One no XAML handler took is reported first, as the platform reports it.
        {"xaml-unhandled", "hr=0x80004005 boom \xC3\xA9", "YATDBG xaml unhandled: hr=0x80004005 msg=boom \xC3\xA9\n"},
        {"throwing-in-main-window", "the edit could not be laid out"},
        {"throwing-in-secondary-window", "the edit could not be laid out"},
        {"throwing-in-snapshot", "the edit could not be laid out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        const yat::testing::ChildResult result = run_scenario(c.scenario);
        EXPECT_EQ(result.exit_code, EXIT_FAILURE) << result.stderr_text;
        EXPECT_EQ(result.stdout_text, "");
        EXPECT_TRUE(result.stderr_text.starts_with(c.first_line)) << result.stderr_text;
        EXPECT_NE(result.stderr_text.find("ERROR"), std::string::npos) << result.stderr_text;
        EXPECT_NE(result.stderr_text.find(std::string("a window procedure: ") + c.text), std::string::npos)
            << result.stderr_text;
    }
}

}  // namespace
}  // namespace shim_tests
