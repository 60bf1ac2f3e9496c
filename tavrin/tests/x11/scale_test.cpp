// The planner on a screen set to twice the usual scale (Xft.dpi 192, how X
// desktops say it): its window and its text are twice the size they are at
// 96, and keys and clicks land where things are drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "planner_on_display.hpp"
#include "yat/testing/hang_guard.hpp"

namespace tavrin::x11_tests {
namespace {

// Room for the window at twice its size, without a window manager to fit it.
DisplaySetup large_screen(std::string resources) { return DisplaySetup{2600, 1800, std::move(resources)}; }

Point scaled(Point p, int scale) { return {p.x * scale, p.y * scale}; }
Rect scaled(Rect r, int scale) { return {r.x * scale, r.y * scale, r.width * scale, r.height * scale}; }

// The capture field's text as it rests, empty and without the focus: its prompt.
const Rect kCaptureText{kCaptureField.x - 150, kCaptureField.y - 12, 300, 24};

struct Seen {
    int width = 0;
    int height = 0;
    int text_height = 0;  // of the capture field's prompt
};

// Once the window has settled; the text's height where the window at `scale`
// shows the prompt, 0 when it shows none there.
Seen seen_at_rest(PlannerOnDisplay& planner, int scale) {
    const Shot shot = planner.wait_for_still_pixels("the planner at rest", [](const Shot&) { return true; });
    Seen seen{shot.width, shot.height, 0};
    const Rect field = scaled(kCaptureText, scale);
    if (shot.width < field.x + field.width || shot.height < field.y + field.height) return seen;
    const std::vector<Band> text = yat::platform::testing::text_bands(shot, field);
    if (text.size() == 1) seen.text_height = text.front().bottom - text.front().top;
    return seen;
}

TEST(PlannerAtScale, AtXftDpi192TheWindowAndItsTextAreTwiceTheSizeAndTakeKeysAndClicksWhereDrawn) {
    Seen at_96;
    {
        PlannerOnDisplay planner({}, std::nullopt, large_screen(""));
        at_96 = seen_at_rest(planner, 1);
        planner.close();
    }
    EXPECT_EQ(at_96.width, 1220);
    EXPECT_EQ(at_96.height, 800);
    ASSERT_GT(at_96.text_height, 5);

    PlannerOnDisplay planner({}, std::nullopt, large_screen("Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n"));
    const Seen at_192 = seen_at_rest(planner, 2);
    ASSERT_EQ(at_192.width, 2 * at_96.width);
    ASSERT_EQ(at_192.height, 2 * at_96.height);
    // Twice as tall, give or take the rows its anti-aliased edges may gain or lose.
    EXPECT_NEAR(at_192.text_height, 2 * at_96.text_height, 2);

    // A click on the field drawn at twice the size gives it the keys.
    planner.click(scaled(kCaptureField, 2));
    planner.type("Buy milk");
    planner.press(keys::enter);
    planner.wait_for_document("the captured task",
                              [](const std::string& json) { return is_titled(json, "task", "Buy milk"); });

    // A click on the sidebar's second row, My Day, as drawn at twice the size,
    // shows its view: the title of the view's card changes.
    const Rect titles = scaled(kSidebarTitles, 2);
    std::vector<Band> rows;
    for (const Band& band : yat::platform::testing::text_bands(planner.shot(), titles))
        if (band.left > titles.x + 8) rows.push_back(band);
    ASSERT_GE(rows.size(), 2u);
    const Shot before = planner.shot();
    planner.click({titles.x + 40, rows[1].middle()});
    planner.wait_for_change(before, scaled(Rect{262, 110, 200, 28}, 2), "the view of My Day");
    planner.close();
}

// Whether `pixel` is `colour`, give or take what rounding leaves: an edge's
// blend of two colours is neither.
bool near(std::uint32_t pixel, std::uint32_t colour) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) > 4)
            return false;
    return true;
}

// The header card's picture at twice the scale is drawn at the screen's
// pixels: across the middle of its sun, the edge passes from the card's colour
// to the sun's within two pixels each side (a 1x picture scaled up smears it
// over four), and the sun is twice its 18 px wide.
TEST(PlannerAtScale, AtXftDpi192TheHeaderCardsPictureIsDrawnAtTheScreensPixels) {
    constexpr std::uint32_t kSun = 0xF4D58A;
    PlannerOnDisplay planner({}, std::nullopt, large_screen("Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n"));
    const Rect picture = scaled(Rect{430, 110, 150, 76}, 2);
    const Shot shot = planner.wait_for_still_pixels("the header card's picture", [&](const Shot& shot) {
        for (int y = picture.y; y < picture.y + picture.height; ++y)
            for (int x = picture.x; x < picture.x + picture.width; ++x)
                if (near(shot.at(x, y), kSun)) return true;
        return false;
    });
    // The sun's middle row: the one with the most of its colour.
    int middle = 0, widest = 0;
    for (int y = picture.y; y < picture.y + picture.height; ++y) {
        int sun = 0;
        for (int x = picture.x; x < picture.x + picture.width; ++x) sun += near(shot.at(x, y), kSun);
        if (sun > widest) widest = sun, middle = y;
    }
    EXPECT_NEAR(widest, 36, 3);
    int first = picture.x, last = picture.x + picture.width - 1;
    while (first < last && !near(shot.at(first, middle), kSun)) ++first;
    while (last > first && !near(shot.at(last, middle), kSun)) --last;
    // The card's colour beside the sun, clear of its edge.
    const std::uint32_t card = shot.at(first - 12, middle);
    ASSERT_FALSE(near(card, kSun));
    int left_edge = 0, right_edge = 0;
    for (int x = first - 1; x > first - 12 && !near(shot.at(x, middle), card); --x) ++left_edge;
    for (int x = last + 1; x < last + 12 && !near(shot.at(x, middle), card); ++x) ++right_edge;
    EXPECT_LE(left_edge, 2) << "pixels between the card and the sun's left edge, at y " << middle;
    EXPECT_LE(right_edge, 2) << "pixels between the sun's right edge and the card, at y " << middle;
    planner.close();
}

// Xft.dpi set while the planner shows (as a desktop's scale setting does):
// the window grows to keep its size in its units, and the sidebar's rows are
// drawn at twice their size.
TEST(PlannerAtScale, AChangeOfXftDpiWhileItShowsScalesTheWindowAndItsContent) {
    PlannerOnDisplay planner({}, std::nullopt, large_screen(""));
    const Seen at_96 = seen_at_rest(planner, 1);
    const std::vector<Band> rows = planner.sidebar_rows();
    ASSERT_EQ(rows.size(), 10u);
    const std::string resources = "Xft.dpi:\t192\n";
    xcb_change_property(planner.user().connection(), XCB_PROP_MODE_REPLACE, planner.user().root(),
                        XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(resources.size()),
                        resources.data());
    xcb_flush(planner.user().connection());
    planner.wait_for_pixels("the window at twice its size", [&](const Shot& shot) {
        return shot.width == 2 * at_96.width && shot.height == 2 * at_96.height;
    });
    const Seen at_192 = seen_at_rest(planner, 2);
    EXPECT_NEAR(at_192.text_height, 2 * at_96.text_height, 2);
    const Rect titles = scaled(kSidebarTitles, 2);
    std::vector<Band> now;
    for (const Band& band : yat::platform::testing::text_bands(planner.shot(), titles))
        if (band.left > titles.x + 8) now.push_back(band);
    ASSERT_GE(now.size(), 2u);
    EXPECT_NEAR(now[1].top, 2 * rows[1].top, 2);
    EXPECT_NEAR(now[1].bottom - now[1].top, 2 * (rows[1].bottom - rows[1].top), 2);
    planner.close();
}

// Sets Xft.dpi on the root, as a desktop's scale setting does with xrdb.
void set_xft_dpi(X11User& user, int dpi) {
    const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
    xcb_change_property(user.connection(), XCB_PROP_MODE_REPLACE, user.root(), XCB_ATOM_RESOURCE_MANAGER,
                        XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(resources.size()), resources.data());
    xcb_flush(user.connection());
}

// The window manager's frame around the window, on the screen: the window's
// ancestor just below the root.
Rect frame_of(X11User& user, xcb_window_t window) {
    xcb_connection_t* c = user.connection();
    xcb_window_t frame = window;
    for (;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, frame), nullptr);
        if (tree == nullptr) break;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == user.root() || parent == 0) break;
        frame = parent;
    }
    const Point at = user.origin(frame);
    const auto size = user.size(frame);
    return size ? Rect{at.x, at.y, size->first, size->second} : Rect{at.x, at.y, 0, 0};
}

// Whether the frame lies inside the window manager's work area (_NET_WORKAREA).
::testing::AssertionResult inside_work_area(X11User& user, Rect frame) {
    const std::vector<std::uint32_t> work = user.words(user.root(), "_NET_WORKAREA");
    if (work.size() < 4) return ::testing::AssertionFailure() << "no _NET_WORKAREA";
    const int left = static_cast<int>(work[0]), top = static_cast<int>(work[1]);
    const int right = left + static_cast<int>(work[2]), bottom = top + static_cast<int>(work[3]);
    if (frame.x >= left && frame.y >= top && frame.x + frame.width <= right && frame.y + frame.height <= bottom)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the frame " << frame.width << 'x' << frame.height << " at " << frame.x
                                         << ',' << frame.y << " is not inside the work area " << work[2] << 'x'
                                         << work[3] << " at " << left << ',' << top;
}

// A 2560 x 1440 screen, where the window at twice its size is taller than the screen.
DisplaySetup large_monitor() { return DisplaySetup{2560, 1440, ""}; }

// The tests below hold under each window manager a person may run: openbox,
// and icewm with its task bar along the bottom and frames of its own, so they
// say only what holds on both (the frame inside the work area, the size in
// the island's units).
using WindowManager = PlannerOnDisplay::WindowManager;

class PlannerAtScaleUnder : public ::testing::TestWithParam<WindowManager> {
protected:
    PlannerOnDisplay start(DisplaySetup setup) {
        return PlannerOnDisplay({}, PlannerOnDisplay::Bindings::click_to_focus, std::move(setup), GetParam());
    }
};

// Whether the shot's capture prompt is drawn at `scale` times the height seen at 96.
bool prompt_at(const Shot& shot, int scale, int height_at_96) {
    const Rect field = scaled(kCaptureText, scale);
    if (shot.width < field.x + field.width || shot.height < field.y + field.height) return false;
    const std::vector<Band> text = yat::platform::testing::text_bands(shot, field);
    return text.size() == 1 && std::abs((text.front().bottom - text.front().top) - scale * height_at_96) <= 2;
}

// Xft.dpi 192 under a window manager while the planner shows: its window,
// grown to keep its size in its units, is fitted into the work area, and back
// at 96 it has its first size again, not the fitted one halved.
TEST_P(PlannerAtScaleUnder, AScaleChangeFitsTheWorkAreaAndBackGivesTheFirstSize) {
    PlannerOnDisplay planner = start(large_monitor());
    X11User& user = planner.user();
    const Seen at_96 = seen_at_rest(planner, 1);
    ASSERT_EQ(at_96.width, 1220);
    set_xft_dpi(user, 192);
    planner.wait_for_still_pixels("the window at the new scale",
                                  [&](const Shot& shot) { return prompt_at(shot, 2, at_96.text_height); });
    const Seen at_192 = seen_at_rest(planner, 2);
    EXPECT_EQ(at_192.width, 2 * at_96.width);
    EXPECT_LT(at_192.height, 2 * at_96.height) << "cut to the work area";
    EXPECT_TRUE(inside_work_area(user, frame_of(user, planner.window())));

    set_xft_dpi(user, 96);
    planner.wait_for_still_pixels("the window at 96 again",
                                  [&](const Shot& shot) { return prompt_at(shot, 1, at_96.text_height); });
    const Seen back = seen_at_rest(planner, 1);
    EXPECT_NEAR(back.width, at_96.width, 1);
    EXPECT_NEAR(back.height, at_96.height, 1);
    EXPECT_TRUE(inside_work_area(user, frame_of(user, planner.window())));
    planner.close();
}

// Maximised at 96, then Xft.dpi 192, then given back: the window comes back
// at twice its size, cut to the work area, rather than at its pixels of 96.
TEST_P(PlannerAtScaleUnder, AScaleChangeWhileMaximisedGivesTheWindowBackAtTwiceItsSize) {
    PlannerOnDisplay planner = start(large_monitor());
    X11User& user = planner.user();
    const Seen at_96 = seen_at_rest(planner, 1);
    user.ask_to_maximise(planner.window(), true);
    planner.wait_for_still_pixels("the window maximised", [](const Shot& shot) { return shot.width > 2400; });
    set_xft_dpi(user, 192);
    planner.wait_for_still_pixels("the window at the new scale",
                                  [&](const Shot& shot) { return prompt_at(shot, 2, at_96.text_height); });
    user.ask_to_maximise(planner.window(), false);
    planner.wait_for_still_pixels("the window given back", [](const Shot& shot) { return shot.width < 2500; });
    const Seen back = seen_at_rest(planner, 2);
    EXPECT_EQ(back.width, 2 * at_96.width);
    EXPECT_GT(back.height, at_96.height + at_96.height / 2) << "its height at 192, cut to the work area";
    EXPECT_TRUE(inside_work_area(user, frame_of(user, planner.window())));
    planner.close();
}

// A panel along the bottom of the screen, as a desktop's task bar is: a dock
// whose strut the window manager keeps free.
xcb_window_t open_panel(X11User& user, int width, int height, int thickness) {
    xcb_connection_t* c = user.connection();
    const xcb_window_t panel = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, panel, user.root(), 0, static_cast<std::int16_t>(height - thickness),
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(thickness), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t dock = user.atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, user.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                        &dock);
    const std::uint32_t strut[12] = {0, 0, 0, static_cast<std::uint32_t>(thickness), 0, 0, 0, 0, 0, 0, 0,
                                     static_cast<std::uint32_t>(width - 1)};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, user.atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32,
                        12, strut);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, user.atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
    xcb_map_window(c, panel);
    xcb_flush(c);
    return panel;
}

// Settings at 2x on a 1600 x 1000 screen with a panel is taller than the work
// area: the planner fits it there, above the panel, as it fits its main window.
TEST_P(PlannerAtScaleUnder, SettingsAtTwiceTheScaleOpensInsideTheWorkAreaAboveAPanel) {
    PlannerOnDisplay planner = start(DisplaySetup{1600, 1000, "Xft.dpi:\t192\n"});
    X11User& user = planner.user();
    open_panel(user, 1600, 1000, 19);
    yat::testing::wait_until("the work area above the panel", [&] {
        const std::vector<std::uint32_t> work = user.words(user.root(), "_NET_WORKAREA");
        return work.size() >= 4 && work[1] + work[3] <= 981;  // icewm's own task bar may keep more free
    });
    planner.press('a', {keys::control});  // nothing bound: lets the pointer rest in the window for the keys
    planner.press(',', {keys::control});
    const xcb_window_t settings = planner.wait_for_window("Settings");
    // Settled: the same frame in two looks a round trip apart. (A shot of the
    // window would wait for ever while the window runs past the screen.)
    Rect frame{};
    yat::testing::wait_until("Settings placed", [&] {
        const Rect before = frame_of(user, settings);
        std::free(xcb_get_input_focus_reply(user.connection(), xcb_get_input_focus(user.connection()), nullptr));
        frame = frame_of(user, settings);
        return frame.x == before.x && frame.y == before.y && frame.width == before.width &&
               frame.height == before.height && frame.width > 0;
    });
    // icewm centres a dialog on its owner and keeps its title on the screen,
    // which may leave the thin border above the title past the screen's top,
    // as it does for any program's dialog: the rest of the frame is inside.
    const std::vector<std::uint32_t> extents = user.words(settings, "_NET_FRAME_EXTENTS");
    const int border = extents.size() == 4 ? static_cast<int>(extents[0]) : 0;
    EXPECT_TRUE(inside_work_area(user, Rect{frame.x, frame.y + border, frame.width, frame.height - border}));
    planner.close();
}

INSTANTIATE_TEST_SUITE_P(PlannerAtScale, PlannerAtScaleUnder, kEachWindowManager, window_manager_name);

// With no window manager to place it, the window at twice its size on a screen
// shorter than that is put on the screen whole, cut to its height, rather than
// at the default place with its bottom rows past the screen's edge.
TEST(PlannerOnABareDisplay, AtXftDpi192OnAShortScreenTheWholeWindowShows) {
    const DisplaySetup screen{2560, 1440, "Xft.dpi:\t192\n"};
    PlannerOnDisplay planner({}, std::nullopt, screen);
    X11User& user = planner.user();
    const Seen seen = seen_at_rest(planner, 2);
    EXPECT_EQ(seen.width, 2440);
    EXPECT_GT(seen.text_height, 10) << "drawn at twice the scale";
    const Rect window = frame_of(user, planner.window());
    EXPECT_TRUE(window.x >= 0 && window.y >= 0 && window.x + window.width <= screen.width &&
                window.y + window.height <= screen.height)
        << "the window " << window.width << 'x' << window.height << " at " << window.x << ',' << window.y
        << " runs past the screen";
    planner.close();
}

}  // namespace
}  // namespace tavrin::x11_tests
