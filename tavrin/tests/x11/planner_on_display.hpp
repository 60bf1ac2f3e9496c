// The built `tavrin` on an Xvfb of the test's own, in the hands of a person:
// it runs with folders of its own (HOME, XDG_*, YAT_DATA_DIR in a temporary
// folder, a unique app id), is acted on only by XTEST pointer and key events,
// and is judged only by the window's pixels and the database file.
//
// Nothing tells the test when the planner has taken an input; every verdict is
// a wait for what should show (pixels, a row of the file), bounded only as a
// hang guard. The window is the planner's main window, 1220 x 800 at start.
//
//     PlannerOnDisplay planner;
//     planner.user().click(planner.window(), {60, 100});
//     planner.wait_for_document("the new task", [](const std::string& json) { ... });
#pragma once

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "yat/platform/testing/x11_look.hpp"
#include "yat/platform/testing/x11_user.hpp"
#include "yat/platform/testing/x11_window_manager.hpp"
#include "yat/testing/child_process.hpp"
#include "yat/testing/own_xvfb.hpp"
#include "yat/testing/temp_dir.hpp"

namespace tavrin::x11_tests {

using yat::platform::testing::Band;
using yat::platform::testing::Point;
using yat::platform::testing::Rect;
using yat::platform::testing::Shot;
using yat::platform::testing::X11User;
namespace keys = yat::platform::testing::keys;

// The toolbar's New task button in the 1220 x 800 window of a fresh start.
inline constexpr Point kNewTask{800, 63};
// The capture field above the item list, and the title of the list's first row.
inline constexpr Point kCaptureField{395, 219};
inline constexpr Point kFirstRow{400, 312};
// The editor's column, right of the list.
inline constexpr Rect kEditor{630, 90, 580, 700};
// Where the toolbar's New note button and search field stand; blank on the
// pages without the toolbar, whose empty row keeps its height.
inline constexpr Rect kToolbarEnd{850, 42, 360, 30};
// The sidebar, below the menu bar. Its rows' titles stand right of their symbols,
// indented past the start of its section headers: in the part of the sidebar
// right of the symbols, a header's ink starts at once, a row's title a few
// pixels in.
inline constexpr Rect kSidebar{0, 90, 240, 600};
inline constexpr int kRowIndent = 40;
// Short of the pane's right edge, where its scroll bar's thumb shows when it overflows.
inline constexpr Rect kSidebarTitles{kRowIndent, kSidebar.y, kSidebar.width - kRowIndent - 16, kSidebar.height};

// The X server a planner shows on: its screen, and the X resources its root
// holds (RESOURCE_MANAGER, as xrdb sets them) before the planner starts.
struct DisplaySetup {
    int width = 1920;
    int height = 1080;
    std::string resources;
};

class PlannerOnDisplay {
public:
    using Bindings = yat::platform::testing::OwnWindowManager::Bindings;
    using WindowManager = yat::platform::testing::OwnWindowManager::Program;
    // Starts the planner with `environment` added to its own and waits for its
    // first frame; among a window manager's windows (`program`, openbox with
    // those bindings) with `window_manager`, else on a bare display.
    explicit PlannerOnDisplay(std::vector<std::string> environment = {},
                              std::optional<Bindings> window_manager = std::nullopt, DisplaySetup setup = {},
                              WindowManager program = WindowManager::openbox);
    ~PlannerOnDisplay();

    X11User& user() { return *user_; }
    xcb_window_t window() const { return window_; }
    // The display the planner shows on, for another program of the test's own.
    const std::string& display() const { return xvfb_.display(); }
    const std::filesystem::path& home() const { return home_.path(); }
    // The app id the planner runs under (YAT_APP_ID, unique to this start), and its process.
    const std::string& app_id() const { return app_id_; }
    int pid() const { return planner_->pid(); }

    // A person's gestures on the main window.
    void click(Point at) { user_->click(window_, at); }
    void type(std::string_view text) { user_->type(text); }
    void press(xcb_keysym_t key, std::initializer_list<xcb_keysym_t> modifiers = {}) { user_->press(key, modifiers); }

    Shot shot() { return user_->shot(window_); }
    Shot wait_for_pixels(std::string_view what, const std::function<bool(const Shot&)>& shows) {
        return yat::platform::testing::wait_for_pixels(*user_, window_, what, shows);
    }
    Shot wait_for_change(const Shot& before, Rect region, std::string_view what) {
        return yat::platform::testing::wait_for_change(*user_, window_, before, region, what);
    }
    // Once `shows` holds and the window (or `region` of it, clear of a blinking
    // caret) has settled: the same in `times` shots in a row; a relayout passes
    // through frames that are neither before nor after.
    Shot wait_for_still_pixels(std::string_view what, const std::function<bool(const Shot&)>& shows, int times = 5,
                               std::optional<Rect> region = std::nullopt);
    // Types each title into the capture field, Enter after each, and waits
    // until the database file keeps the last as a task.
    void capture(std::initializer_list<std::string_view> titles);
    // Resizes the main window as a window manager does, once the planner has
    // drawn the new size.
    void resize(int width, int height);
    // The sidebar's rows as the window shows them, top first: of a fresh start
    // Inbox, My Day, Scheduled, Important, All open items, Notes, Completed,
    // Trash, then the Tools rows Manage lists and groups and Sync servers.
    std::vector<Band> sidebar_rows();
    // The same rows in a shot taken before.
    static std::vector<Band> sidebar_rows(const Shot& shot);
    // All ten rows, once they show (as after the window grew tall enough again).
    std::vector<Band> wait_for_sidebar_rows();

    // Another top-level window of the planner by its title, once it shows.
    xcb_window_t wait_for_window(std::string_view title);

    // Every document of the database file as its stored JSON, read-only.
    std::vector<std::string> documents() const;
    // The first document for which `matches` holds, once the file has it.
    std::string wait_for_document(std::string_view what, const std::function<bool(const std::string&)>& matches);

    // Closes the main window as a window manager does; the planner ends with 0.
    void close();
    // Once the planner ended by itself (bounded only as a hang guard): how.
    yat::testing::ChildResult wait_for_end();
    // Starts the planner again, on the same display and folders, once the last
    // start ended; waits for its first frame, as the first start does.
    void restart();
    // Starts the planner a second time, as a person does while it runs; what
    // that start printed when it did not end with 0, else empty.
    std::string start_again();
    // What the planner wrote to standard error so far.
    std::string log() const;

private:
    void start();

    yat::testing::OwnXvfb xvfb_;
    std::unique_ptr<yat::platform::testing::OwnWindowManager> window_manager_;
    yat::testing::TempDir home_{"tavrin-x11"};
    std::vector<std::string> environment_;
    std::string app_id_;
    std::unique_ptr<yat::testing::StartedChild> planner_;
    std::unique_ptr<X11User> user_;
    xcb_window_t window_ = 0;
};

// The window managers a test of the window among others runs under, as a
// table's rows, each named after its program in the test's name.
inline const auto kEachWindowManager =
    ::testing::Values(PlannerOnDisplay::WindowManager::openbox, PlannerOnDisplay::WindowManager::icewm);
inline std::string window_manager_name(const ::testing::TestParamInfo<PlannerOnDisplay::WindowManager>& info) {
    return info.param == PlannerOnDisplay::WindowManager::icewm ? "icewm" : "openbox";
}

// The fixture of tests that borrow a planner that is already running: one start
// a test process for each theme, where most of a short scenario's time goes
// (their suites are dealt to one CTest entry together: TOGETHER in
// CMakeLists.txt). A test that borrows it finds it showing, pixel for pixel,
// what its start showed, and must leave it so (putting back what it changed: a
// window size, the view chosen, a focus ring), which the fixture
// checks when the test ends. A test that changes the database file or a setting,
// or needs a state of its own, starts its own planner.
class SharedPlanner : public ::testing::Test {
public:
    // Closes the borrowed planners after the last test.
    class End;

protected:
    // The planner forced to the light or the dark theme (YAT_THEME), started by
    // the first test that asks for it and closed, ending with 0, after the last.
    PlannerOnDisplay& light() { return borrow(light_); }
    PlannerOnDisplay& dark() { return borrow(dark_); }

    // Checks that each planner this test borrowed shows what it showed at rest.
    void TearDown() override;

private:
    struct Borrowed {
        const char* theme;
        std::unique_ptr<PlannerOnDisplay> planner;
        Shot at_rest;
    };
    PlannerOnDisplay& borrow(Borrowed& borrowed);

    static Borrowed light_, dark_;
    std::vector<Borrowed*> borrowed_;
};

// Where the pointer rests between a shared planner's tests: over the empty
// detail pane, where it shows no hover.
inline constexpr Point kPointerAtRest{1100, 700};

// A field's value in a stored document (its one device's tip); "" when it has none.
std::string field_of(const std::string& json, std::string_view name);
// Whether a stored document is a `kind` (task, note, list ...) titled `title`.
bool is_titled(const std::string& json, std::string_view kind, std::string_view title);
// The tasks the database file keeps, by title, in the file's order.
std::vector<std::string> task_titles(const PlannerOnDisplay& planner);

// Checks that a window of the planner names it as task bars and window switchers
// read it: WM_CLASS with the app id as instance and class, and the process by
// _NET_WM_PID on this host (WM_CLIENT_MACHINE).
void expect_names_the_planner(PlannerOnDisplay& planner, xcb_window_t window);

// Whether a shot of the Settings window shows its first page as it settles: the
// two rows of its card (Appearance, Language). The card is one band across the
// window; its rows are bands only inside it.
bool shows_settings_page(const Shot& shot);

}  // namespace tavrin::x11_tests
