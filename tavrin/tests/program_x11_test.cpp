// The planner on a display: its window shows on an Xvfb of the test's own, as
// an X client sees it, closing it the way a window manager does ends the
// program with 0, and the display's end ends it as failed.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "x11/planner_on_display.hpp"
#include "yat/testing/child_process.hpp"
#include "yat/testing/hang_guard.hpp"
#include "yat/testing/own_xvfb.hpp"
#include "yat/testing/temp_dir.hpp"

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t atom_named(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::string window_name(xcb_connection_t* c, xcb_window_t window) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256), nullptr));
    if (!reply) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// The lines the planner logged at ERROR.
std::size_t errors_logged(const std::string& log) {
    std::size_t errors = 0;
    for (std::size_t at = log.find("ERROR"); at != std::string::npos; at = log.find("ERROR", at + 1)) ++errors;
    return errors;
}

std::optional<xcb_window_t> window_titled(xcb_connection_t* c, xcb_window_t root, const std::string& title) {
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree) return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        if (window_name(c, children[i]) == title) return children[i];
    return std::nullopt;
}

// The planner started as a program on a display of the test's own, with
// `environment` beside what it needs; `window` is its window once it shows.
struct PlannerProgram {
    yat::testing::OwnXvfb xvfb;
    yat::testing::TempDir data;
    yat::testing::StartedChild planner;
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection;
    xcb_window_t window = XCB_WINDOW_NONE;

    explicit PlannerProgram(std::vector<std::string> environment = {})
        : planner(yat::testing::test_binary_dir() + "/../tavrin", {},
                  with_own(std::move(environment), xvfb.display(), data.path().string()),
                  (data.path() / "planner.log").string()),
          connection(xcb_connect(xvfb.display().c_str(), nullptr), &xcb_disconnect) {
        xcb_connection_t* c = connection.get();
        if (xcb_connection_has_error(c) != 0) throw std::runtime_error("no connection to the test's display");
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        // The window appears once the planner has started; nothing else tells when.
        std::optional<xcb_window_t> shown;
        yat::testing::wait_until("the planner's window",
                                 [&] { return (shown = window_titled(c, root, "Tavrin")).has_value(); });
        window = *shown;
    }

    static std::vector<std::string> with_own(std::vector<std::string> environment, const std::string& display,
                                             const std::string& folder) {
        environment.insert(environment.end(),
                           {"DISPLAY=" + display, "YAT_DATA_DIR=" + folder, "HOME=" + folder,
                            "YAT_APP_ID=test.tavrin.display." + std::to_string(::getpid())});
        return environment;
    }

    // Closes the window as a window manager does, and the planner's result.
    yat::testing::ChildResult close();
};

yat::testing::ChildResult PlannerProgram::close() {
    xcb_connection_t* c = connection.get();
    xcb_client_message_event_t close{};
    close.response_type = XCB_CLIENT_MESSAGE;
    close.format = 32;
    close.window = window;
    close.type = atom_named(c, "WM_PROTOCOLS");
    close.data.data32[0] = atom_named(c, "WM_DELETE_WINDOW");
    close.data.data32[1] = XCB_CURRENT_TIME;
    // The window shows before the planner listens for its close, as a user could
    // click before the content is there: ask again until the program has ended.
    std::optional<yat::testing::ChildResult> result;
    yat::testing::wait_until("the planner to end when asked to close", [&] {
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close));
        xcb_flush(c);
        return (result = planner.try_wait()).has_value();
    });
    return *result;
}

TEST(TavrinOnDisplay, OpensItsWindowAndEndsWhenTheWindowManagerClosesIt) {
    PlannerProgram program;
    xcb_connection_t* c = program.connection.get();
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, program.window), nullptr));
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->width, 1220);
    EXPECT_EQ(geometry->height, 800);

    const yat::testing::ChildResult result = program.close();
    EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
    EXPECT_EQ(result.stderr_text.find("running headless"), std::string::npos) << result.stderr_text;
}

// An automation port without its token starts no server and says so, once
// logging is set up; the planner runs as usual.
TEST(TavrinOnDisplay, AnEmptyAutomationTokenIsSaidAndThePlannerRunsWithoutTheServer) {
    PlannerProgram program({"YATSCRIPT_PORT=0", "YATSCRIPT_TOKEN="});
    const yat::testing::ChildResult result = program.close();
    EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
    EXPECT_NE(result.stderr_text.find("ERROR yat_script: yat-script: YATSCRIPT_TOKEN is empty"), std::string::npos)
        << result.stderr_text;
}

// A start whose display does not answer yet (an autostart before the X server
// takes connections) ends as failed, naming the display once, rather than run
// on unseen: its single-instance claim goes with it, so the next start, on a
// display that answers, shows a window of its own rather than hand over.
TEST(TavrinOnDisplay, AStartWhoseDisplayDoesNotAnswerEndsAsFailedAndTheNextStartShowsAWindow) {
    yat::testing::TempDir data;
    const std::string unreachable = "unix:/nonexistent/tavrin/x11-socket";
    const yat::testing::ChildResult ended =
        yat::testing::run_child(yat::testing::test_binary_dir() + "/../tavrin", {},
                                PlannerProgram::with_own({}, unreachable, data.path().string()));
    EXPECT_EQ(ended.exit_code, 1) << ended.stderr_text;
    EXPECT_EQ(errors_logged(ended.stderr_text), 1u) << ended.stderr_text;
    EXPECT_NE(ended.stderr_text.find("cannot reach the display " + unreachable), std::string::npos)
        << ended.stderr_text;
    EXPECT_EQ(ended.stderr_text.find("Clean exit"), std::string::npos) << ended.stderr_text;

    PlannerProgram program;  // the same application id, its window on a display that answers
    const yat::testing::ChildResult result = program.close();
    EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
}

// Another client's KillClient (xkill, the usual way to end a window that no
// longer answers) ends the planner's connection to its display. The planner
// ends with it, as failed, saying so once; its database keeps what it had, and
// its single-instance claim is gone: the next start shows a window of its own
// rather than handing over to a planner no one can see.
TEST(TavrinOnDisplay, EndsAsFailedWithItsDisplayAndTheNextStartShowsAWindow) {
    tavrin::x11_tests::PlannerOnDisplay planner;
    planner.capture({"kept through the display's end"});
    xcb_kill_client(planner.user().connection(), planner.window());
    xcb_flush(planner.user().connection());
    const yat::testing::ChildResult ended = planner.wait_for_end();
    EXPECT_NE(ended.exit_code, 0) << ended.stderr_text;
    EXPECT_EQ(errors_logged(ended.stderr_text), 1u) << ended.stderr_text;
    // The application's own close ended it, not the display thread's patience.
    EXPECT_NE(ended.stderr_text.find("the display went away: no window can show again"), std::string::npos)
        << ended.stderr_text;
    EXPECT_EQ(ended.stderr_text.find("Clean exit"), std::string::npos) << ended.stderr_text;

    planner.restart();
    const auto kept = [](const std::string& json) {
        return tavrin::x11_tests::is_titled(json, "task", "kept through the display's end");
    };
    EXPECT_TRUE(std::ranges::any_of(planner.documents(), kept));
    planner.close();
}

}  // namespace
