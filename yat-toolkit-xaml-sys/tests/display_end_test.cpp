// The display's end, as another client's KillClient (xkill's way) gives it to
// a shim child on an Xvfb of the test's own: an application that closes when
// asked ends through its own path, its exit handlers run; one whose UI thread
// no longer answers is ended from the display's thread after its patience.
// Either way the run ends as failed, saying why once.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <optional>
#include <string>

#include "yat/platform/testing/x11_user.hpp"
#include "yat/testing/child_process.hpp"
#include "yat/testing/hang_guard.hpp"
#include "yat/testing/own_xvfb.hpp"
#include "yat/testing/temp_dir.hpp"

namespace {

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The lines the program logged at ERROR; a library's own lines (xkbcommon's,
// when the display ends while the keyboard map is read) are not the program's.
std::size_t errors_logged(const std::string& text) {
    return count_of("\n" + text, "\nERROR ");
}

TEST(DisplayEnd, EndsTheRunAsFailedThroughTheApplicationsCloseOrAtThePatiencesEnd) {
    struct Case {
        const char* scenario;
        const char* says;  // the one ERROR's words
        bool exit_handlers;
    };
    const Case cases[] = {
        {"until-the-display-ends", "the display went away: no window can show again", true},
        {"until-the-display-ends-unanswering", "the display went away and the application did not close within 5 s",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        yat::testing::OwnXvfb xvfb;
        yat::testing::TempDir folder;
        yat::testing::StartedChild child(yat::testing::test_binary_dir() + "/yat_xaml_shim_child", {c.scenario},
                                         {"DISPLAY=" + xvfb.display()}, (folder.path() / "child.log").string());
        yat::platform::testing::X11User user(xvfb.display());
        std::optional<xcb_window_t> window;
        yat::testing::wait_until("the child's window", [&] {
            if (auto ended = child.try_wait()) throw std::runtime_error("the child ended: " + ended->stderr_text);
            window = user.window_titled("Tavrin");
            return window && user.viewable(*window);
        });
        xcb_kill_client(user.connection(), *window);
        xcb_flush(user.connection());
        const yat::testing::ChildResult ended = child.wait();
        EXPECT_EQ(ended.exit_code, 1) << ended.stderr_text;
        EXPECT_EQ(errors_logged(ended.stderr_text), 1u) << ended.stderr_text;
        EXPECT_NE(ended.stderr_text.find(c.says), std::string::npos) << ended.stderr_text;
        EXPECT_EQ(count_of(ended.stderr_text, "exit handler"), c.exit_handlers ? 1u : 0u) << ended.stderr_text;
        EXPECT_EQ(ended.stderr_text.find("Clean exit"), std::string::npos) << ended.stderr_text;
    }
}

}  // namespace
