/*
 * Drives the window registry against a scripted host: windows are opened, brought forward,
 * resized, closed and remembered, and the tests check both the records kept and the calls the host
 * received. A record can stand for a native window, a pending one that holds its builder, or a
 * cover inside the main window. Closing a native window takes two steps, a request to the host and
 * the teardown after its event; close handlers run during the teardown, and the decision to quit
 * follows them. Commands and teardowns often wait for a loop turn, so loop.run_pending() stands
 * before the checks that depend on them.
 */
#include "yat/core/windows/windows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core_state.hpp"
#include "shell_fixture.hpp"
#include "shell_support.hpp"
#include "yat/core/ambient/ambient.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/windows/remembered_frames.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::core {
namespace {

using testing::ShellFixture;

class Windows : public ShellFixture {};

// Compared before and after an operation to see how often the registry announced a change.
std::uint64_t revision() { return windows_revision().get_untracked(); }

// True as long as the window is registered, even while it is closing, when find_window_record() no
// longer gives it by its id.
bool has_record(NodeId window) {
    for (NodeId root : window_roots())
        if (root == window) return true;
    return false;
}

// ---- Registry ---------------------------------------------------------------------------

YAT_CORE_TEST(Windows, ClosingANativeWindowTwiceSendsOneClose) {
    const NodeId first = self.native("a");
    const NodeId second = self.native("b");
    const auto before = revision();
    self.host->answers.close_window = [](NodeId) {};  // the close event comes later
    close_window(first);
    close_window(first);
    EXPECT_EQ(self.host->count(TreeOp::close_window), 1u);
    EXPECT_EQ(revision(), before + 2);
    EXPECT_EQ(find_window_record("a"), std::nullopt);  // closing: not found by id
    EXPECT_TRUE(has_record(first));
    EXPECT_EQ(frontmost_window(), second);
    // The native window's event is what completes the close; the record goes in the loop turn
    // after it.
    post_event(first, ev::CloseRequested{});
    loop.run_pending();
    EXPECT_FALSE(has_record(first));
    EXPECT_EQ(self.host->count(TreeOp::quit), 0u);  // another primary window is open
}

YAT_CORE_TEST(Windows, ClosingAPendingWindowRemovesItAtOnce) {
    bool built = false;
    const NodeId window{1, 50};
    // Registered directly with a pending host: a title and a builder, but no native window.
    // Closing it therefore needs no call to the host and no event to wait for.
    register_window(window, "p", true, self.window_scope(),
                    window_host::Pending{"Title", self.builder([&](NodeId) { built = true; })});
    close_window(window);
    EXPECT_EQ(find_window_record("p"), std::nullopt);
    EXPECT_FALSE(has_record(window));
    EXPECT_FALSE(built);
    EXPECT_EQ(self.host->count(TreeOp::close_window), 0u);
    close_window(window);  // gone: nothing more happens
}

YAT_CORE_TEST(Windows, BringToFrontRaisesOnlyOpenNativeWindows) {
    const NodeId a = self.native(), b = self.native(), c = self.native();
    bring_to_front(b);
    EXPECT_EQ(frontmost_window_if_any(), b);
    EXPECT_EQ(self.host->count(TreeOp::activate_window), 1u);
    // With no event coming back, c stays in its closing state, where it must be neither raised nor
    // counted as a change.
    self.host->answers.close_window = [](NodeId) {};
    close_window(c);
    const auto before = revision();
    bring_to_front(c);
    EXPECT_EQ(frontmost_window_if_any(), b);
    EXPECT_EQ(self.host->count(TreeOp::activate_window), 1u);
    EXPECT_EQ(revision(), before);
    (void)a;
}

YAT_CORE_TEST(Windows, StateFollowsTheNativeWindowWithoutEchoes) {
    std::vector<WindowCommand> commands;
    self.host->answers.window_command = [&](NodeId, WindowCommand command) { commands.push_back(command); };
    const NodeId window = self.native();
    loop.run_pending();
    EXPECT_TRUE(commands.empty());  // binding sends nothing
    set_window_state(window, WindowState::Maximized);
    loop.run_pending();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], set_state_command(WindowState::Maximized));
    // The native window reports back the state it was just sent, which must not lead to a second
    // command.
    post_event(window, ev::WindowState{2});
    loop.run_pending();
    // Now it changes on its own. The stored state follows, so asking for Minimized below asks for
    // nothing new, and Normal is the next request that sends a command.
    post_event(window, ev::WindowState{1});
    loop.run_pending();
    set_window_state(window, WindowState::Minimized);
    loop.run_pending();
    EXPECT_EQ(commands.size(), 1u);
    set_window_state(window, WindowState::Normal);
    loop.run_pending();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1], set_state_command(WindowState::Normal));
}

YAT_CORE_TEST(Windows, WindowEventsResizeActivateAndClose) {
    const NodeId a = self.native(), b = self.native();
    post_event(a, ev::WindowResized{1300, 700});
    EXPECT_EQ(self.host->count(TreeOp::set_window_size), 1u);
    EXPECT_EQ(size_class_untracked(a), (SizeClass{3, 1}));
    post_event(a, ev::WindowActivated{true});
    EXPECT_EQ(frontmost_window_if_any(), a);
    post_event(b, ev::WindowActivated{false});  // not the frontmost: nothing changes
    EXPECT_EQ(frontmost_window_if_any(), a);
    post_event(a, ev::WindowActivated{false});
    // With no window active, this lookup gives nothing while frontmost_window() falls back to the
    // main root.
    EXPECT_EQ(frontmost_window_if_any(), std::nullopt);
    EXPECT_EQ(frontmost_window(), self.host->main_root_id);
    post_event(b, ev::CloseRequested{});
    EXPECT_TRUE(has_record(b));  // the teardown is a turn of its own
    loop.run_pending();
    EXPECT_FALSE(has_record(b));
}

YAT_CORE_TEST(Windows, AboutRunsTheRegisteredHandlerOrWarns) {
    yat::testing::LogCapture log;
    EXPECT_FALSE(open_about());
    EXPECT_FALSE(open_about());
    EXPECT_EQ(log.count("open_about without register_about — ignored"), 2u);
    int opened = 0;
    // The handler replaces itself while it runs: the first call adds 1, the second adds 10 through
    // the new handler, which makes 11.
    register_about(std::make_shared<const std::function<void()>>([&] {
        ++opened;
        register_about(std::make_shared<const std::function<void()>>([&] { opened += 10; }));
    }));
    EXPECT_TRUE(open_about());
    EXPECT_TRUE(open_about());
    EXPECT_EQ(opened, 11);
    // A plain handler brings no menu command; the overload taking a description does, as the About
    // window's test shows.
    EXPECT_EQ(about_action_id(), 0u);
    EXPECT_EQ(check_for_updates_action_id(), 0u);
}

// ---- Opening ------------------------------------------------------------------------------

YAT_CORE_TEST(Windows, OpenedWindowsAreBuiltLaidOutAndFittedToTheirContent) {
    struct Case {
        double default_height;
        std::optional<double> bottom;  // none: no child
        std::optional<Size> fitted;
        // The child is a scroller filling the window, over a wrapper filling it,
        // over content of this height (taller ones fill the view).
        std::optional<double> scrolled = std::nullopt;
    };
    // Fitting only shrinks. Content ending at 420 in a window 640 high gives 480 x 420, while
    // content that is as tall as the window or taller, empty or missing leaves the size alone. In
    // the last two, a scroller fills the 480: what it scrolls is 145 high and fits, or 600 high
    // and does not.
    const Case cases[] = {
        {640, 420, Size{480, 420}},   {560, 300, Size{480, 300}},       {640, 700, std::nullopt},
        {560, 560, std::nullopt},     {560, std::nullopt, std::nullopt}, {560, 0, std::nullopt},
        {480, 480, Size{480, 145}, 145}, {480, 480, std::nullopt, 600},
    };
    // Four ids are taken per case and never reused, so records and scrollers of earlier cases
    // cannot match later ones.
    std::uint32_t next = 200;
    std::vector<NodeId> scrollers;
    self.host->answers.kind = [&](NodeId node) -> std::optional<std::string> {
        if (std::ranges::find(scrollers, node) != scrollers.end()) return "yat.scroll";
        return std::nullopt;
    };
    for (const Case& c : cases) {
        const NodeId window{1, next++}, child{1, next++}, wrapper{1, next++}, content{1, next++};
        // The host must receive the description's height unfitted, since the fit can only be
        // worked out after the content is built and laid out.
        self.host->answers.open_window = [&](WindowOptions options, std::uint8_t kind) {
            EXPECT_EQ(options.height, c.default_height);
            EXPECT_EQ(kind, 1);
            return OpenWindowOutcome{OpenWindowOutcome::Kind::Opened, window};
        };
        std::optional<Size> fitted;
        self.host->answers.set_window_size_alt = [&](NodeId, double w, double h) { fitted = Size{w, h}; };
        // The native window takes the fitted size too, not the layout alone.
        std::vector<WindowCommand> commands;
        self.host->answers.window_command = [&](NodeId, WindowCommand command) { commands.push_back(command); };
        if (c.bottom) {
            self.first_children[window] = child;
            // The child starts halfway down, so only its top plus its height gives the right
            // bottom: 210 + 210 for the first case.
            self.laid_out[child] = Rect{0, *c.bottom / 2, 480, *c.bottom / 2};
        }
        if (c.scrolled) {
            scrollers.push_back(child);
            self.laid_out[child] = Rect{0, 0, 480, *c.bottom};
            self.first_children[child] = wrapper;
            // The wrapper is never lower than the view, so with content of 145 it is still 480
            // high; the fit has to look one level further down.
            self.laid_out[wrapper] = Rect{0, 0, 480, std::max(*c.bottom, *c.scrolled)};
            self.first_children[wrapper] = content;
            self.laid_out[content] = Rect{0, 0, 480, *c.scrolled};
        }
        spec::AppSpec description;
        description.default_size = {480, c.default_height};
        description.fit_to_content = true;
        description.window_kind = 1;
        std::optional<NodeId> built_into, building;
        const auto before = revision();
        // The builder runs inside open_window(), with the new window as the current one.
        // Afterwards the main root is current again.
        const NodeId opened = open_window(description, self.builder([&](NodeId node) {
            built_into = node;
            building = current_window();
        }));
        EXPECT_EQ(opened, window);
        EXPECT_EQ(built_into, window);
        EXPECT_EQ(building, window);
        EXPECT_EQ(fitted, c.fitted) << c.default_height;
        ASSERT_EQ(commands.size(), c.fitted ? 1u : 0u) << c.default_height;
        if (c.fitted) {
            EXPECT_EQ(commands[0].code, window_command_set_frame);
            EXPECT_TRUE(std::isnan(commands[0].values[0])) << "the position stays";
            EXPECT_EQ(commands[0].values[2], c.fitted->width);
            EXPECT_EQ(commands[0].values[3], c.fitted->height);
        }
        EXPECT_EQ(revision(), before + 2);
        EXPECT_EQ(current_window(), self.host->main_root_id);
    }
}

YAT_CORE_TEST(Windows, AnOpenWindowWithTheSameIdIsBroughtForward) {
    int builds = 0;
    self.host->answers.open_window = [](WindowOptions, std::uint8_t) {
        return OpenWindowOutcome{OpenWindowOutcome::Kind::Opened, NodeId{1, 300}};
    };
    spec::AppSpec description;
    description.window_id = "yat.settings.General";
    // Shared by both calls, but the second must not run it: the id leads to the open window, which
    // is only activated.
    const auto count = self.builder([&](NodeId) { ++builds; });
    EXPECT_EQ(open_window(description, count), (NodeId{1, 300}));
    EXPECT_EQ(open_window(description, count), (NodeId{1, 300}));
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(self.host->count(TreeOp::open_window), 1u);
    EXPECT_EQ(self.host->count(TreeOp::activate_window), 1u);
}

YAT_CORE_TEST(Windows, PendingWindowsKeepTheirBuilderForLater) {
    bool built = false;
    // With Kept, the record holds the title and builder as a pending host, and nothing is built or
    // laid out yet.
    self.host->answers.open_window = [](WindowOptions, std::uint8_t) {
        return OpenWindowOutcome{OpenWindowOutcome::Kind::Kept, NodeId{1, 310}};
    };
    spec::AppSpec description;
    description.title = "Later";
    description.window_id = "later";
    EXPECT_EQ(open_window(description, self.builder([&](NodeId) { built = true; })), (NodeId{1, 310}));
    EXPECT_FALSE(built);
    EXPECT_EQ(find_window_record("later"), (NodeId{1, 310}));
    EXPECT_EQ(self.host->count(TreeOp::layout_if_needed), 0u);
    const auto& records = *window_group().records.read();
    ASSERT_EQ(records.size(), 1u);
    // std::get throws for any other kind of host, so this checks the kind as well as the title.
    EXPECT_EQ(std::get<window_host::Pending>(records[0].host).title, "Later");
}

YAT_CORE_TEST(Windows, WithoutNativeWindowsTheContentBecomesACover) {
    report_size_class(self.host->main_root_id, {2, 1});
    // Only the host's cover sheet is missing, so the core has to build its own sheet inside the
    // cover.
    self.host->answers.supports = [](Cap cap) {
        return cap == Cap::CoverSheet ? SupportLevel::Unsupported : SupportLevel::Supported;
    };
    std::vector<CoverPatch> updates;
    self.host->answers.update_props = [&](NodeId, BoxedProps props, bool) {
        if (auto* cover = props.get<CoverPatch>()) updates.push_back(*cover);
    };
    const auto shown = [](const CoverPatch& patch) { return std::holds_alternative<cover_patch::Show>(patch); };
    std::optional<NodeId> built_into;
    spec::AppSpec description;
    description.window_id = "yat.about";
    description.window_kind = 2;
    const auto before = revision();
    const NodeId cover = open_window(description, self.builder([&](NodeId node) { built_into = node; }));
    EXPECT_EQ(revision(), before + 2);
    // The cover is shown inside the main window, so the id leads to that root here, while the
    // record is the cover itself.
    EXPECT_EQ(window_root_for_id("yat.about"), self.host->main_root_id);
    EXPECT_EQ(find_window_record("yat.about"), cover);
    EXPECT_NE(built_into, cover);  // wrapped in the core's sheet: backdrop, card
    EXPECT_EQ(self.host->count(TreeOp::create_node), 3u);
    EXPECT_EQ(self.host->count(TreeOp::add_window_root), 1u);
    ASSERT_EQ(updates.size(), 1u);
    ASSERT_TRUE(shown(updates[0]));
    EXPECT_EQ(std::get<cover_patch::Show>(updates[0]).appearance, 0);  // the sheet's appearance

    close_window(cover);
    close_window(cover);
    post_event(cover, ev::Back{});  // the cover's own close request while closing
    // Three close requests, one Hide: a cover that is already closing ignores further ones.
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<cover_patch::Hide>(updates[1]));
    // A closing cover no longer counts as frontmost, although its record stays until the dismissal
    // is reported.
    EXPECT_EQ(frontmost_window_if_any(), std::nullopt);
    // Opening it again before the dismissal ended keeps the cover.
    EXPECT_EQ(open_window(description, self.builder([](NodeId) {})), cover);
    ASSERT_EQ(updates.size(), 3u);
    EXPECT_TRUE(shown(updates[2]));
    post_event(cover, ev::CoverDismissed{});  // not closing: ignored
    loop.run_pending();
    EXPECT_TRUE(has_record(cover));

    // This time the dismissal follows the request with no reopening between them, and the record
    // goes.
    post_event(cover, ev::Back{});
    post_event(cover, ev::CoverDismissed{});
    loop.run_pending();
    EXPECT_FALSE(has_record(cover));
    EXPECT_EQ(self.host->count(TreeOp::remove_window_root), 1u);
    EXPECT_EQ(self.host->count(TreeOp::quit), 0u);  // auxiliary
}

YAT_CORE_TEST(Windows, CoversReportTheirSizeOnceAndStayPlainForPrimaryWindows) {
    int sized = 0;
    self.host->answers.set_window_size = [&](NodeId, double, double) { ++sized; };
    std::optional<NodeId> built_into;
    const NodeId cover = open_window(spec::AppSpec{}, self.builder([&](NodeId node) { built_into = node; }));
    EXPECT_EQ(built_into, cover);  // no sheet for a primary window
    post_event(cover, ev::Resized{{300, 200}});
    // An unchanged size is not passed on again.
    post_event(cover, ev::Resized{{300, 200}});
    EXPECT_EQ(sized, 1);
}

YAT_CORE_TEST(Windows, TheAboutWindowOpensOnceAsAnAboutWindow) {
    std::vector<std::uint8_t> kinds;
    // The kind passed is 2 although the description sets none: registering as the About window
    // decides it.
    self.host->answers.open_window = [&](WindowOptions options, std::uint8_t kind) {
        kinds.push_back(kind);
        EXPECT_EQ(options.height, 480);
        return OpenWindowOutcome{OpenWindowOutcome::Kind::Opened, NodeId{1, 330}};
    };
    spec::AppSpec description;
    description.default_size = {320, 480};
    register_about(description, self.builder([](NodeId) {}));
    EXPECT_NE(about_action_id(), 0u);
    // The menu command opens the window; open_about() then finds it open, so the host is asked
    // once.
    perform_menu_action(about_action_id());
    EXPECT_TRUE(open_about());
    EXPECT_EQ(kinds, std::vector<std::uint8_t>{2});
    EXPECT_EQ(find_window_record("yat.about"), (NodeId{1, 330}));
}

YAT_CORE_TEST(Windows, PreferencesOpenOnceUnderTheirOwnId) {
    yat::testing::LogCapture log;
    EXPECT_FALSE(open_preferences());
    EXPECT_EQ(log.count("open_preferences without register_preferences — ignored"), 1u);
    std::vector<std::uint8_t> kinds;
    self.host->answers.open_window = [&](WindowOptions, std::uint8_t kind) {
        kinds.push_back(kind);
        return OpenWindowOutcome{OpenWindowOutcome::Kind::Opened, NodeId{1, 320}};
    };
    spec::AppSpec description;
    description.window_id = "mine";
    int builds = 0;
    // Its builder adds 100, so a count of exactly 1 below proves that the replaced registration
    // was not used.
    register_preferences(spec::AppSpec{}, self.builder([&](NodeId) { builds += 100; }));
    // Taken before the second registration, which must keep the id so that a menu already holding
    // it goes on working.
    const std::uint64_t action = preferences_action_id();
    EXPECT_NE(action, 0u);
    register_preferences(description, self.builder([&](NodeId) { ++builds; }));  // replaces the first
    EXPECT_EQ(preferences_action_id(), action);
    perform_menu_action(action);
    EXPECT_TRUE(open_preferences());
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(kinds, std::vector<std::uint8_t>{1});
    // Preferences go under a fixed id whatever the description says, so "mine" finds nothing.
    EXPECT_EQ(find_window_record("yat.preferences"), (NodeId{1, 320}));
    EXPECT_EQ(find_window_record("mine"), std::nullopt);
    EXPECT_EQ(self.host->count(TreeOp::activate_window), 1u);
}

// An unregistered window opens no more, as before any registration; its command
// keeps its id for the next registration, and an open window stays open.
YAT_CORE_TEST(Windows, UnregisteredAboutAndPreferencesOpenNothing) {
    yat::testing::LogCapture log;
    int opened = 0;
    self.host->answers.open_window = [&](WindowOptions, std::uint8_t kind) {
        ++opened;
        return OpenWindowOutcome{OpenWindowOutcome::Kind::Opened, kind == 1 ? NodeId{1, 320} : NodeId{1, 330}};
    };
    register_about(spec::AppSpec{}, self.builder([](NodeId) {}));
    register_preferences(spec::AppSpec{}, self.builder([](NodeId) {}));
    const std::uint64_t about = about_action_id();
    const std::uint64_t preferences = preferences_action_id();
    ASSERT_TRUE(open_preferences());
    ASSERT_EQ(opened, 1);

    unregister_about();
    unregister_preferences();
    unregister_about();  // twice: still nothing
    EXPECT_FALSE(preferences_registration());
    EXPECT_FALSE(open_about());
    EXPECT_FALSE(open_preferences());
    perform_menu_action(about);
    perform_menu_action(preferences);
    EXPECT_EQ(opened, 1);
    // One warning from open_about() and one from the menu command, which warns in the same words.
    EXPECT_EQ(log.count("open_about without register_about — ignored"), 2u);
    EXPECT_EQ(log.count("open_preferences without register_preferences — ignored"), 2u);
    EXPECT_EQ(find_window_record("yat.preferences"), (NodeId{1, 320})) << "the open window stays";

    register_about(spec::AppSpec{}, self.builder([](NodeId) {}));
    EXPECT_EQ(about_action_id(), about);
    perform_menu_action(about);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(find_window_record("yat.about"), (NodeId{1, 330}));
}

// ---- Remembered frames ----------------------------------------------------------------------

YAT_CORE_TEST(Windows, RestoringAFrameKeepsItsPositionOnlyOnADisplay) {
    testing::DataDir dir;
    struct Case {
        RememberedFrame frame;
        bool position;
    };
    // The position is kept when at least 64 x 32 of the frame lies on the work area. At 1856, 1008
    // that is 1920 - 1856 = 64 by 1040 - 1008 = 32; a tenth further out fails. The frame at -700,
    // -500 still shows 100 x 100.
    const Case cases[] = {
        {{3000, 100, 800, 600, false}, false},
        {{1856, 1008, 800, 600, false}, true},    // exactly 64 x 32 on the work area
        {{1856.1, 1008, 800, 600, false}, false},  // 63.9 wide
        {{1856, 1008.1, 800, 600, false}, false},
        {{-700, -500, 800, 600, false}, true},
    };
    // The work area is 40 shorter than the display. Measured against the full 1080, the fourth
    // case would have 71.9 left and pass.
    self.host->answers.displays = [] {
        return std::vector<DisplayInfo>{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true}};
    };
    std::vector<WindowCommand> commands;
    self.host->answers.window_command = [&](NodeId, WindowCommand command) { commands.push_back(command); };
    for (const Case& c : cases) {
        save_frame("main", c.frame);
        const NodeId window = self.native();
        // Drops whatever opening the window sent, so one command remains to check.
        commands.clear();
        restore_remembered_frame(window, "main");
        ASSERT_EQ(commands.size(), 1u);
        const auto& values = commands[0].values;
        EXPECT_EQ(commands[0].code, window_command_set_frame);
        // NaN in the first slot means that no position is sent; the size goes out in either case.
        EXPECT_EQ(!std::isnan(values[0]), c.position) << c.frame.x << ", " << c.frame.y;
        if (c.position) {
            EXPECT_EQ(values[0], c.frame.x);
        }
        EXPECT_EQ(values[2], 800);
        EXPECT_EQ(values[3], 600);
    }
}

YAT_CORE_TEST(Windows, TheMainWindowRestoresItsRememberedMaximisedFrame) {
    testing::DataDir dir;
    save_frame("main", {10, 10, 1000, 700, true});
    spec::AppSpec spec;
    spec.frame_key = "main";
    // Set before the main window is registered, which restores the frame saved under this key.
    set_app_spec(spec);
    std::vector<WindowCommand> commands;
    self.host->answers.window_command = [&](NodeId, WindowCommand command) { commands.push_back(command); };
    self.laid_out[self.host->main_root_id] = Rect{0, 0, 1920, 1040};  // no displays: the main window's size
    const NodeId main = self.host->main_root_id;
    register_main_window(main, self.window_scope());
    loop.run_pending();
    ASSERT_EQ(commands.size(), 2u);
    // The plain frame goes first and the state second, so the frame is in place before the window
    // is maximised.
    EXPECT_EQ(commands[0].values, (std::array<double, 4>{10, 10, 1000, 700}));
    EXPECT_EQ(commands[1], set_state_command(WindowState::Maximized));
    EXPECT_EQ(main_window(), main);
    EXPECT_EQ(app_spec()->frame_key, "main");
}

// The View menu's Full Screen goes full screen and back through the main window's state.
YAT_CORE_TEST(Windows, TheFullScreenItemTogglesTheMainWindow) {
    std::vector<WindowCommand> commands;
    self.host->answers.window_command = [&](NodeId, WindowCommand command) { commands.push_back(command); };
    const NodeId main = self.host->main_root_id;
    register_main_window(main, self.window_scope());
    loop.run_pending();
    commands.clear();
    auto view = default_standard_menu(StandardMenu::View, MenuBarStyle::Style3);
    ASSERT_TRUE(view);
    const auto& item = std::get<spec::MenuItem>(std::get<spec::MenuSubmenu>(view->value).children.at(0).value);
    EXPECT_EQ(item.role, MenuRole::FullScreen);
    ASSERT_NE(item.action, 0u) << "the item does something";
    perform_menu_action(item.action);
    loop.run_pending();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], set_state_command(WindowState::FullScreen));
    // The report agrees with the state already asked for and must send nothing; the item then
    // finds the window full screen and asks for Normal.
    post_event(main, ev::WindowState{3});  // the native window, full screen now
    loop.run_pending();
    perform_menu_action(item.action);
    loop.run_pending();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1], set_state_command(WindowState::Normal));
}

// ---- Close and quit -----------------------------------------------------------------------------

struct Terminations {
    int will_terminate = 0;
    // The callback keeps this object's address, so the object must not move and must live as long
    // as the phase can be delivered.
    void watch() {
        on_lifecycle(LifecyclePhase::WillTerminate, [this] { ++will_terminate; });
    }
};

YAT_CORE_TEST(Windows, ClosingTheOnlyWindowSavesItsFrameAndQuits) {
    testing::DataDir dir;
    Terminations terminations;
    terminations.watch();
    const NodeId window = self.native();
    set_window_frame_key(window, "main");
    // The native frame is larger than the content. The position is saved from the frame and the
    // size from the layout, which gives 40, 30, 1220, 800 and not 1236 x 839.
    self.window_frames[window] = Rect{40, 30, 1236, 839};
    self.laid_out[window] = Rect{0, 0, 1220, 800};
    const NodeId child{1, 900};
    self.first_children[window] = child;
    std::vector<std::string> order;
    on_window_close(window, std::make_shared<const std::function<void()>>([&] {
        order.push_back("closed");
        // The record is already gone when the handler runs, so a handler that asks for open
        // windows no longer sees this one.
        EXPECT_FALSE(has_record(window));
    }));
    on_lifecycle(LifecyclePhase::WillTerminate, [&] { order.push_back("terminate"); });
    close_window(window);
    loop.run_pending();
    EXPECT_EQ(order, (std::vector<std::string>{"closed", "terminate"}));
    EXPECT_EQ(remembered_frame("main"), (RememberedFrame{40, 30, 1220, 800, false}));
    EXPECT_EQ(terminations.will_terminate, 1);
    EXPECT_EQ(self.host->count(TreeOp::quit), 1u);
    EXPECT_EQ(self.host->count(TreeOp::remove_node), 1u);
    EXPECT_EQ(self.host->count(TreeOp::destroy_window_root), 1u);
    EXPECT_EQ(main_window(), std::nullopt);
}

YAT_CORE_TEST(Windows, ClosingOneOfTwoPrimaryWindowsDoesNotQuit) {
    const NodeId a = self.native();
    self.native();
    // finish_window_close() does the teardown directly, without a request, an event or a turn of
    // the loop.
    finish_window_close(a);
    finish_window_close(a);  // a second report is harmless
    EXPECT_EQ(self.host->count(TreeOp::quit), 0u);
}

YAT_CORE_TEST(Windows, TheLastPrimaryWindowTakesAuxiliaryWindowsWithIt) {
    testing::DataDir dir;
    Terminations terminations;
    terminations.watch();
    const NodeId primary = self.native();
    // The flag makes it auxiliary: such a window does not keep the app running.
    const NodeId settings = self.native("yat.preferences", true);
    set_window_frame_key(settings, "settings");
    // No layout is given for this window, so its saved size comes from the native frame.
    self.window_frames[settings] = Rect{5, 6, 480, 640};
    // The two ids differ, so this closes the primary window; the settings window is left for the
    // core to close.
    finish_window_close(settings == primary ? settings : primary);
    EXPECT_TRUE(window_roots().empty());
    EXPECT_EQ(remembered_frame("settings"), (RememberedFrame{5, 6, 480, 640, false}));
    EXPECT_EQ(terminations.will_terminate, 1);
    EXPECT_EQ(self.host->count(TreeOp::quit), 1u);
}

YAT_CORE_TEST(Windows, QuitPoliciesAndStatusItemsDecide) {
    struct Case {
        QuitPolicy policy;
        bool status_item;
        bool quits;
    };
    // Automatic quits after the last window unless a status item remains. Quit does so even with
    // an item, and KeepRunning stays even without one.
    const Case cases[] = {{QuitPolicy::Automatic, false, true}, {QuitPolicy::Automatic, true, false},
                          {QuitPolicy::KeepRunning, false, false}, {QuitPolicy::Quit, true, true}};
    for (const Case& c : cases) {
        self.host->clear_calls();
        set_quit_policy(c.policy);
        status_group().status_items.write()->clear();
        if (c.status_item) status_group().status_items.write()->push_back(StatusItem{1, "Tavrin", {}, "", {}, 0, 0});
        finish_window_close(self.native());
        EXPECT_EQ(self.host->count(TreeOp::quit), c.quits ? 1u : 0u) << static_cast<int>(c.policy);
        EXPECT_TRUE(window_roots().empty());
    }
}

YAT_CORE_TEST(Windows, QuitClosesEveryWindowAndTerminatesOnce) {
    Terminations terminations;
    terminations.watch();
    std::vector<NodeId> closed;
    // The auxiliary window stands in the middle to show that windows close in the order they were
    // opened, not by kind.
    const NodeId windows[] = {self.native(), self.native("aux", true), self.native()};
    for (NodeId window : windows)
        on_window_close(window, std::make_shared<const std::function<void()>>([&, window] { closed.push_back(window); }));
    quit_app();
    EXPECT_EQ(closed, (std::vector<NodeId>{windows[0], windows[1], windows[2]}));
    EXPECT_EQ(terminations.will_terminate, 1);
    EXPECT_EQ(self.host->count(TreeOp::quit), 1u);
    EXPECT_FALSE(window_group().closing_all);
}

YAT_CORE_TEST(Windows, MaximisedWindowsSaveTheirFrameAndMinimisedOnesKeepTheOldOne) {
    testing::DataDir dir;
    save_frame("min", {1, 2, 300, 200, false});
    // The first window stays open so that closing the other two does not end the app.
    const NodeId keep = self.native(), maximized = self.native(), minimized = self.native();
    set_window_frame_key(maximized, "max");
    set_window_frame_key(minimized, "min");
    self.window_frames[maximized] = Rect{0, 0, 1920, 1040};
    self.window_frames[minimized] = Rect{9, 9, 99, 99};
    // The last reported state decides what is saved at the close: the maximised window's frame is
    // stored with its flag set, while the minimised one's 99 x 99 is ignored and the frame saved
    // earlier stays.
    post_event(maximized, ev::WindowState{2});
    post_event(minimized, ev::WindowState{1});
    finish_window_close(maximized);
    finish_window_close(minimized);
    EXPECT_EQ(remembered_frame("max"), (RememberedFrame{0, 0, 1920, 1040, true}));
    EXPECT_EQ(remembered_frame("min"), (RememberedFrame{1, 2, 300, 200, false}));
    (void)keep;
}

YAT_CORE_TEST(Windows, ACloseHandlerThatOpensAWindowPreventsTheQuit) {
    const NodeId window = self.native();
    // Whether to quit is decided after the handlers ran, so a window opened here counts.
    on_window_close(window, std::make_shared<const std::function<void()>>([&] { self.native(); }));
    finish_window_close(window);
    EXPECT_EQ(self.host->count(TreeOp::quit), 0u);
    EXPECT_EQ(window_roots().size(), 1u);
}

YAT_CORE_TEST(Windows, AFailingCloseHandlerIsContainedAndStopsTheQuit) {
    yat::testing::LogCapture log;
    const NodeId window = self.native();
    int later = 0;
    // The panic ends only this handler. The next one runs, the window is still removed, and the
    // app stays because a handler failed.
    on_window_close(window, std::make_shared<const std::function<void()>>([] { yat::panic("save failed"); }));
    on_window_close(window, std::make_shared<const std::function<void()>>([&] { ++later; }));
    finish_window_close(window);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(log.count("a window close handler panicked and was contained — the app continues."), 1u);
    EXPECT_EQ(self.host->count(TreeOp::quit), 0u);
    EXPECT_TRUE(window_roots().empty());
}

YAT_CORE_TEST(Windows, TerminationRemembersTheOpenKeyedNativeWindows) {
    testing::DataDir dir;
    const NodeId keyed = self.native(), plain = self.native();
    // Only this window gets a key, so the other's frame is not written.
    set_window_frame_key(keyed, "k");
    self.window_frames[keyed] = Rect{1, 2, 3, 4};
    self.window_frames[plain] = Rect{5, 6, 7, 8};
    deliver_lifecycle(LifecyclePhase::WillTerminate);
    EXPECT_EQ(remembered_frame("k"), (RememberedFrame{1, 2, 3, 4, false}));
    // One line per window, separated by tabs: key, x, y, width, height and the maximised flag,
    // here 0.
    EXPECT_EQ(dir.frames(), "k\t1\t2\t3\t4\t0\n");
    EXPECT_TRUE(task_group().shutting_down);
}

}  // namespace
}  // namespace yat::core
