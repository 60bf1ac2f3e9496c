// The planner among a window manager's windows (openbox, click to focus) and
// another program's: its Settings window belongs to the main window, clicks go
// to the window they were made on, its shortcuts and a second start bring its
// windows forward, its caret rests while another program has the keyboard, and
// a size below its minimum is refused where the window stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "planner_on_display.hpp"
#include "yat/platform/testing/contrast.hpp"
#include "yat/testing/hang_guard.hpp"

namespace tavrin::x11_tests {
namespace {

using yat::platform::testing::dominant_colour;
using yat::platform::testing::relative_luminance;
using yat::platform::testing::text_bands;

// The header card, whose middle is where the Settings window's appearance
// buttons stand when it opens over the main window's top left, and the
// sidebar's Notes row below it.
constexpr Rect kHeaderCardArea{262, 114, 320, 68};
constexpr Point kHeaderCard{420, 148};
constexpr Point kNotesRow{68, 380};

bool dark_page(const Shot& shot) { return relative_luminance(dominant_colour(shot, {700, 300, 400, 200})) < 0.05; }

// The stored preferences, as the file holds them (empty while there is none).
std::string stored_preferences(const std::filesystem::path& home) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
        if (entry.path().filename() == "preferences.store") {
            std::ifstream in(entry.path(), std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    return {};
}

// The tallest run of near-black pixels in one column of the capture field's
// start, where its caret stands while it is empty.
bool shows_caret(const Shot& shot) {
    int tallest = 0;
    for (int x = 258; x < 300; ++x) {
        int dark = 0;
        for (int y = 204; y < 236; ++y) dark += (shot.at(x, y) & 0xFF) < 0x40 && ((shot.at(x, y) >> 8) & 0xFF) < 0x40;
        tallest = std::max(tallest, dark);
    }
    return tallest >= 12;
}

// Where a window stands in the window manager's stacking, bottom 0; -1 when it is not there.
int stacked_at(X11User& user, xcb_window_t window) {
    const std::vector<xcb_window_t> order = user.stacking();
    auto found = std::ranges::find(order, window);
    return found == order.end() ? -1 : static_cast<int>(found - order.begin());
}

TEST(PlannerAmongWindows, SettingsBelongsToTheMainWindowClicksActWhereMadeAndItsShortcutRaisesIt) {
    PlannerOnDisplay planner({}, PlannerOnDisplay::Bindings::click_to_focus);
    X11User& user = planner.user();
    const xcb_window_t main = planner.window();
    planner.press('a', {keys::control});  // nothing bound: lets the pointer rest in the window for the keys
    planner.press(',', {keys::control});
    const xcb_window_t settings = planner.wait_for_window("Settings");
    yat::platform::testing::wait_for_pixels(user, settings, "the content of Settings", shows_settings_page);
    EXPECT_EQ(user.words(settings, "WM_TRANSIENT_FOR"), std::vector<std::uint32_t>{main});
    EXPECT_EQ(user.words(settings, "_NET_WM_WINDOW_TYPE"),
              std::vector<std::uint32_t>{user.atom("_NET_WM_WINDOW_TYPE_DIALOG")});
    const std::string preferences = stored_preferences(planner.home());

    // A person moves Settings aside, off the main window, and works in the main
    // window where Settings stood: the clicks act there, none reaches Settings.
    const Point main_at = user.origin(main);
    const auto main_size = user.size(main);
    ASSERT_TRUE(main_size);
    const Point aside{main_at.x + main_size->first + 40, main_at.y + 60};
    user.move(settings, aside);
    yat::testing::wait_until("Settings aside", [&] { return user.origin(settings).x >= main_at.x + main_size->first; });
    planner.click(kHeaderCard);
    const Shot before = planner.shot();
    planner.click(kNotesRow);
    planner.wait_for_change(before, kHeaderCardArea, "the Notes view's header card");
    EXPECT_FALSE(dark_page(planner.shot())) << "the header card's clicks reached the appearance buttons";
    EXPECT_EQ(stored_preferences(planner.home()), preferences);

    // Another program's window over Settings; the keys in the main window, which
    // stays where it is: Ctrl+, brings Settings forward.
    const Point settings_at = user.origin(settings);
    const auto settings_size = user.size(settings);
    ASSERT_TRUE(settings_size);
    const xcb_window_t other =
        user.open_window("another program", settings_at, settings_size->first, settings_size->second);
    yat::testing::wait_until("the other program's window over Settings",
                             [&] { return stacked_at(user, other) > stacked_at(user, settings); });
    user.focus(main);
    yat::testing::wait_until("the main window active", [&] { return user.active_window() == main; });
    planner.press(',', {keys::control});
    yat::testing::wait_until("Settings over the other program's window", [&] {
        return stacked_at(user, settings) > stacked_at(user, other) && user.active_window() == settings;
    });

    user.ask_to_close(settings);
    yat::testing::wait_until("Settings to close", [&] { return !user.viewable(settings); });
    planner.close();
}

TEST(PlannerAmongWindows, TheCaretRestsAwayASizeBelowTheMinimumKeepsThePlaceAndASecondStartRestoresTheWindow) {
    PlannerOnDisplay planner({}, PlannerOnDisplay::Bindings::click_to_focus);
    X11User& user = planner.user();
    const xcb_window_t main = planner.window();

    // The caret blinks in the focused capture field while the planner has the
    // keyboard, and not while another program's window has it.
    planner.click(kCaptureField);
    planner.wait_for_pixels("the caret", shows_caret);
    planner.wait_for_pixels("the caret blinking", [](const Shot& shot) { return !shows_caret(shot); });
    const xcb_window_t other = user.open_window("another program", {1300, 800}, 300, 200);
    yat::testing::wait_until("the other program's window active", [&] { return user.active_window() == other; });
    planner.wait_for_pixels("the caret gone", [](const Shot& shot) { return !shows_caret(shot); });
    const auto blinks = std::chrono::milliseconds(3 * 530);  // three of the system's caret blinks
    EXPECT_FALSE(yat::testing::poll_until([&] { return shows_caret(planner.shot()); }, blinks))
        << "a caret blinks while another program has the keyboard";
    user.focus(main);
    planner.wait_for_pixels("the caret back with the keyboard", shows_caret);

    const Point before = user.origin(main);
    // Far below the planner's 320 x 400, then a size it takes.
    user.resize(main, 150, 120);
    planner.resize(1000, 700);
    const Point after = user.origin(main);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    const std::vector<std::uint32_t> hints = user.words(main, "WM_NORMAL_HINTS");
    ASSERT_GE(hints.size(), 7u);
    EXPECT_NE(hints[0] & (1u << 4), 0u) << "a minimum size given";
    EXPECT_EQ(hints[5], 320u);
    EXPECT_EQ(hints[6], 400u);

    user.ask_to_iconify(main);
    yat::testing::wait_until("the planner iconified", [&] { return user.wm_state(main) == 3; });
    EXPECT_EQ(planner.start_again(), "");
    yat::testing::wait_until("the planner's window back and active", [&] {
        return user.wm_state(main) == 1 && user.viewable(main) && user.active_window() == main;
    });
    planner.close();
}

// Whether another client, the window manager, holds the key with Alt for its
// own: a grab of it is then refused.
bool window_manager_holds(X11User& user, xcb_keycode_t key) {
    xcb_connection_t* c = user.connection();
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_grab_key_checked(c, 0, user.root(), XCB_MOD_MASK_1, key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool refused = error != nullptr;
    std::free(error);
    if (!refused) xcb_ungrab_key(c, key, user.root(), XCB_MOD_MASK_1);
    return refused;
}

// Alt and `key` pressed once the window manager holds that shortcut (Alt let
// go after them when `release_alt`). It takes its keys again now and then (a
// new keyboard mapping), and a key pressed meanwhile goes to the planner: the
// server is grabbed from the check to the presses, so it cannot in between.
void press_held_shortcut(X11User& user, xcb_keycode_t key, bool release_alt, std::string_view what) {
    xcb_connection_t* c = user.connection();
    const xcb_keycode_t alt = user.keycode(keys::alt);
    yat::testing::wait_until(what, [&] {
        xcb_grab_server(c);
        const bool held = window_manager_holds(user, key);
        if (held) {
            user.key(alt, true);
            user.key(key, true);
            user.key(key, false);
            if (release_alt) user.key(alt, false);
        }
        xcb_ungrab_server(c);
        xcb_flush(c);
        return held;
    });
}

// Alt+Tab as a person presses it: Alt held until the window manager shows its
// cycle of windows (it takes the keyboard for the cycle only after Tab).
void alt_tab(X11User& user) {
    const std::size_t shown = user.shown_windows().size();
    press_held_shortcut(user, user.keycode(keys::tab), false, "the window manager holding Alt+Tab");
    yat::testing::wait_until("the window manager's cycle of windows", [&] { return user.shown_windows().size() > shown; });
    user.key(user.keycode(keys::alt), false);
}

// Under openbox as its package configures it, the window manager's own Alt
// shortcuts take Alt's release (Alt+Tab, Alt+F4) or a press (Alt+drag) from
// the planner: typing afterwards types, and Ctrl shortcuts are Ctrl alone.
TEST(PlannerAmongWindows, AfterTheWindowManagersAltShortcutsTypingTypesAndShortcutsAct) {
    PlannerOnDisplay planner({}, PlannerOnDisplay::Bindings::as_packaged);
    X11User& user = planner.user();
    const xcb_window_t main = planner.window();
    const xcb_window_t other = user.open_window("another program", {1300, 100}, 300, 200);
    yat::testing::wait_until("the other program's window active", [&] { return user.active_window() == other; });

    planner.click(kCaptureField);
    yat::testing::wait_until("the planner active", [&] { return user.active_window() == main; });
    planner.type("Buy milk ");
    alt_tab(user);
    yat::testing::wait_until("Alt+Tab to the other program", [&] { return user.active_window() == other; });
    alt_tab(user);
    yat::testing::wait_until("Alt+Tab back", [&] { return user.active_window() == main; });
    planner.type("for the office");
    planner.press(keys::enter);
    planner.wait_for_document("the task typed around Alt+Tab",
                              [](const std::string& json) { return is_titled(json, "task", "Buy milk for the office"); });

    // Alt+drag moves the window; Alt let go then is no Alt alone.
    const Point before = user.origin(main);
    const xcb_keycode_t alt = user.keycode(keys::alt);
    user.key(alt, true);
    const Point grip{before.x + 700, before.y + 500};
    user.move_on_screen(grip);
    user.button(1, true);
    // The window manager starts its move once the pointer went past its
    // threshold, on its own time: the pointer goes on until the window follows.
    int step = 0;
    yat::testing::wait_until("the window following the pointer", [&] {
        ++step;
        user.move_on_screen({grip.x + 4 * step, grip.y + 2 * step});
        return user.origin(main).x != before.x;
    });
    user.button(1, false);
    // The window manager holds the keyboard while it moves the window: a
    // person's next keys come once it let go.
    xcb_connection_t* c = user.connection();
    yat::testing::wait_until("the window manager to let the keyboard go", [&] {
        auto* reply = xcb_grab_keyboard_reply(
            c, xcb_grab_keyboard(c, 0, user.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
        const bool free = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        if (free) xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        return free;
    });
    user.key(alt, false);
    planner.type("Call the plumber");
    planner.press(keys::enter);
    planner.wait_for_document("the task typed after Alt+drag",
                              [](const std::string& json) { return is_titled(json, "task", "Call the plumber"); });
    EXPECT_EQ(task_titles(planner), (std::vector<std::string>{"Buy milk for the office", "Call the plumber"}))
        << "no key went to a menu";

    // Alt+F4 closes Settings; Ctrl+, opens it again.
    planner.press(',', {keys::control});
    const xcb_window_t settings = planner.wait_for_window("Settings");
    yat::platform::testing::wait_for_pixels(user, settings, "the content of Settings", shows_settings_page);
    // Alt+F4 closes the active window: the other program's, which takes no
    // WM_DELETE_WINDOW, would have its client (the test's connection) killed.
    yat::testing::wait_until("Settings active", [&] { return user.active_window() == settings; });
    press_held_shortcut(user, user.keycode(0xFFC1), true, "the window manager holding Alt+F4");  // F4
    yat::testing::wait_until("Settings closed by Alt+F4", [&] { return !user.viewable(settings); });
    yat::testing::wait_until("the main window active", [&] { return user.active_window() == main; });
    planner.press(',', {keys::control});
    const xcb_window_t again = planner.wait_for_window("Settings");
    yat::platform::testing::wait_for_pixels(user, again, "the content of Settings again", shows_settings_page);
    planner.close();
}

// View > Full Screen, chosen with the pointer: the main window covers the
// screen, and chosen again it has its earlier frame back. A window manager is
// asked for it (_NET_WM_STATE_FULLSCREEN); without one the window takes the
// monitor's rectangle itself.
void full_screen_by_the_view_menu(bool window_manager) {
    PlannerOnDisplay planner({}, window_manager ? std::optional(PlannerOnDisplay::Bindings::click_to_focus) : std::nullopt);
    X11User& user = planner.user();
    const xcb_window_t main = planner.window();
    const Point at = user.origin(main);
    const auto size = user.size(main);
    ASSERT_TRUE(size);
    auto full_screen = [&] {
        const Point now = user.origin(main);
        const auto covered = user.size(main);
        return now.x == 0 && now.y == 0 && covered && covered->first == 1920 && covered->second == 1080;
    };
    auto choose_full_screen = [&] {
        planner.click({118, 20});  // the View menu's title, between Edit and Help
        const Rect item{100, 40, 120, 40};
        planner.wait_for_pixels("the View menu's Full Screen", [&](const Shot& shot) {
            return text_bands(shot, item).size() == 1;
        });
        planner.click({130, 59});
    };
    choose_full_screen();
    yat::testing::wait_until("the window over the whole screen", full_screen);
    if (window_manager) {
        const std::vector<std::uint32_t> state = user.words(main, "_NET_WM_STATE");
        EXPECT_NE(std::ranges::find(state, user.atom("_NET_WM_STATE_FULLSCREEN")), state.end());
    }
    choose_full_screen();
    yat::testing::wait_until("the earlier frame again", [&] {
        const Point now = user.origin(main);
        return now.x == at.x && now.y == at.y && user.size(main) == size;
    });
    planner.close();
}

// About fits its content after it shows; the window manager lets it, as the
// window's size hints follow the size the planner gives it.
TEST(PlannerAmongWindows, TheAboutWindowIsFittedToItsContent) {
    PlannerOnDisplay planner({}, PlannerOnDisplay::Bindings::click_to_focus);
    planner.click({170, 20});  // Help
    planner.wait_for_pixels("the Help menu's About",
                            [&](const Shot& shot) { return text_bands(shot, {150, 40, 80, 40}).size() == 1; });
    planner.click({178, 59});
    const xcb_window_t about = planner.wait_for_window("About Tavrin");
    yat::platform::testing::wait_for_pixels(planner.user(), about, "the About window fitted to its content",
                                            [](const Shot& shot) {
                                                const std::vector<Band> lines =
                                                    text_bands(shot, {0, 0, shot.width, shot.height});
                                                return shot.height < 480 && lines.size() >= 3 &&
                                                       lines.back().bottom >= shot.height - 50;
                                            });
    planner.user().ask_to_close(about);
    yat::testing::wait_until("the About window to close", [&] { return !planner.user().viewable(about); });
    planner.close();
}

// The planner's symbol as a window icon: a disc in the accent's blue with the
// check cut out of it, at 16, 32 and 48 px, the same drawing at each size.
void expect_the_planners_icon(X11User& user, xcb_window_t window, std::string_view which) {
    SCOPED_TRACE(which);
    constexpr std::uint32_t kBlue = 0x0A66FF;
    constexpr int kSides[] = {16, 32, 48};
    // A window the planner opens gets its icon once it shows.
    yat::testing::wait_until("the window's icon", [&] { return !user.icon_images(window).empty(); });
    const std::vector<X11User::IconImage> images = user.icon_images(window);
    ASSERT_EQ(images.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const X11User::IconImage& image = images[static_cast<std::size_t>(i)];
        ASSERT_EQ(image.width, kSides[i]);
        ASSERT_EQ(image.height, image.width);
        const int n = image.width;
        SCOPED_TRACE(n);
        for (auto [x, y] : {std::pair{0, 0}, {n - 1, 0}, {0, n - 1}, {n - 1, n - 1}})
            EXPECT_EQ(image.pixel(x, y) >> 24, 0u) << "a corner outside the disc";
        EXPECT_GE(image.pixel(n / 2, n * 5 / 24) >> 24, 0xC0u) << "the disc above the check";
        int opaque = 0, cut = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const std::uint32_t p = image.pixel(x, y);
                if (p >> 24 == 0xFF) {
                    ++opaque;
                    EXPECT_EQ(p & 0xFFFFFF, kBlue) << "at " << x << ", " << y;
                }
                const double dx = x + 0.5 - n / 2.0, dy = y + 0.5 - n / 2.0;
                cut += dx * dx + dy * dy < n * n / 9.0 && p >> 24 < 0x40;
            }
        EXPECT_GT(opaque, n * n / 4) << "the disc";
        EXPECT_GE(cut, n / 4) << "the check cut out of the disc";
    }
    // The larger drawings, each block averaged, are the smallest one.
    for (int i = 1; i < 3; ++i) {
        const X11User::IconImage& large = images[static_cast<std::size_t>(i)];
        const int scale = large.width / 16;
        int difference = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                int alpha = 0;
                for (int v = 0; v < scale; ++v)
                    for (int u = 0; u < scale; ++u) alpha += static_cast<int>(large.pixel(x * scale + u, y * scale + v) >> 24);
                difference += std::abs(alpha / (scale * scale) - static_cast<int>(images[0].pixel(x, y) >> 24));
            }
        EXPECT_LT(difference / 256, 8) << "the " << large.width << " px drawing against the 16 px one";
    }
}

// Task bars and window lists show the planner's icon beside each of its windows.
TEST(PlannerAmongWindows, EveryWindowCarriesThePlannersIcon) {
    PlannerOnDisplay planner({}, PlannerOnDisplay::Bindings::click_to_focus);
    X11User& user = planner.user();
    expect_the_planners_icon(user, planner.window(), "the main window");

    planner.press('a', {keys::control});  // nothing bound: lets the pointer rest in the window for the keys
    planner.press(',', {keys::control});
    const xcb_window_t settings = planner.wait_for_window("Settings");
    expect_the_planners_icon(user, settings, "Settings");
    user.ask_to_close(settings);
    yat::testing::wait_until("Settings to close", [&] { return !user.viewable(settings); });

    planner.click({170, 20});  // Help
    planner.wait_for_pixels("the Help menu's About",
                            [&](const Shot& shot) { return text_bands(shot, {150, 40, 80, 40}).size() == 1; });
    planner.click({178, 59});
    const xcb_window_t about = planner.wait_for_window("About Tavrin");
    expect_the_planners_icon(user, about, "About");
    user.ask_to_close(about);
    yat::testing::wait_until("the About window to close", [&] { return !user.viewable(about); });
    planner.close();
}

TEST(PlannerAmongWindows, FullScreenByTheViewMenuCoversTheScreenAndGivesTheFrameBack) {
    full_screen_by_the_view_menu(true);
}

TEST(PlannerOnABareDisplay, FullScreenByTheViewMenuCoversTheScreenAndGivesTheFrameBack) {
    full_screen_by_the_view_menu(false);
}

// Without a window manager another program may take the X focus for itself
// (a desktop without one does, as does a command typed in a terminal): the
// planner's window is no longer the one keys go to, and its caret rests,
// wherever the pointer stands when the focus moves.
TEST(PlannerOnABareDisplay, TheCaretRestsOnceAnotherProgramTakesTheFocus) {
    const struct {
        const char* name;
        bool pointer_on_the_other;  // else it stays on the planner's window
    } rows[] = {
        {"the pointer on the planner", false},
        {"the pointer on the other program, as when a command typed there takes the focus", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PlannerOnDisplay planner;
        X11User& user = planner.user();
        const xcb_window_t other = user.open_window("another program", {1500, 900}, 300, 150);
        planner.click(kCaptureField);
        planner.wait_for_pixels("the caret", shows_caret);
        planner.wait_for_pixels("the caret blinking", [](const Shot& shot) { return !shows_caret(shot); });
        if (row.pointer_on_the_other) user.move_to(other, {150, 75});
        user.focus(other);
        planner.wait_for_pixels("the caret gone", [](const Shot& shot) { return !shows_caret(shot); });
        const auto blinks = std::chrono::milliseconds(3 * 530);  // three of the system's caret blinks
        EXPECT_FALSE(yat::testing::poll_until([&] { return shows_caret(planner.shot()); }, blinks))
            << "a caret blinks while another program has the keyboard";
        planner.close();
    }
}

}  // namespace
}  // namespace tavrin::x11_tests
