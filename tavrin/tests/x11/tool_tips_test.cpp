// Tool tips as a person meets them: resting the pointer on a toolbar button or
// on a symbol of the compact rail shows what it is, near the pointer and in the
// window's theme, and a key, the pointer leaving (the element or the window) or
// the window losing the focus takes it away. Judged from pixels against the
// window at rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "planner_on_display.hpp"
#include "yat/platform/testing/contrast.hpp"

namespace tavrin::x11_tests {
namespace {

using yat::platform::testing::band_contrast;
using yat::platform::testing::dominant_colour;
using yat::platform::testing::relative_luminance;
using yat::platform::testing::text_bands;

// Where the pointer rests in an 800 window: below the list's last row, clear of anything with a tip.
constexpr Point kRestAt800{500, 760};

// What a tip drew above the pointer resting at `at`: the box of what changed
// there against the window at rest, in the rows above the hovered element's own
// feedback (a button's fill from its top, a row's from just inside it: neither
// reaches 28 above a pointer on its middle). None while no tip shows.
std::optional<Rect> tip_above(const Shot& rest, const Shot& shot, Point at) {
    if (shot.width != rest.width || shot.height != rest.height) return std::nullopt;
    const int top = std::max(0, at.y - 80), bottom = at.y - 8;
    const int left = std::max(0, at.x - 220), right = std::min(shot.width, at.x + 220);
    int l = right, r = -1, t = bottom, b = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (rest.at(x, y) != shot.at(x, y)) l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
    if (r < 0 || t > at.y - 28) return std::nullopt;
    return Rect{l, t, r - l + 1, b - t + 1};
}

// Rests the pointer at `at` and waits for its tip; checks that it reads in
// the window's theme and stands by the pointer. The tip's box.
Rect rest_for_tip(PlannerOnDisplay& planner, const Shot& rest, Point at, bool dark, std::string_view what) {
    planner.user().move_to(planner.window(), at);
    std::optional<Rect> box;
    const Shot shot = planner.wait_for_pixels(std::string("the tip of ") + std::string(what), [&](const Shot& now) {
        return (box = tip_above(rest, now, at)).has_value() && !text_bands(now, *box).empty();
    });
    EXPECT_LE(box->x, at.x) << what << ": the tip stands over the pointer";
    EXPECT_GE(box->x + box->width, std::min(at.x, shot.width - 1)) << what;
    EXPECT_LE(box->x + box->width, shot.width) << what << ": inside the window";
    const double fill = relative_luminance(dominant_colour(shot, *box));
    if (dark) EXPECT_LT(fill, 0.05) << what << ": a dark tip";
    else EXPECT_GT(fill, 0.8) << what << ": a light tip";
    double best = 1;
    for (const Band& band : text_bands(shot, *box)) best = std::max(best, band_contrast(shot, band, *box));
    EXPECT_GE(best, 4.5) << what << ": its text reads";
    return *box;
}

void wait_for_no_tip(PlannerOnDisplay& planner, const Shot& rest, Point at, std::string_view what) {
    planner.wait_for_pixels(std::string("the tip gone after ") + std::string(what),
                            [&](const Shot& shot) { return !tip_above(rest, shot, at); });
}

// A point of the screen beyond the planner's window, on no window at all.
Point off_the_window(PlannerOnDisplay& planner) {
    X11User& user = planner.user();
    const Point origin = user.origin(planner.window());
    const auto [width, height] = user.size(planner.window()).value();
    const auto [screen_width, screen_height] = user.size(user.root()).value();
    if (origin.x + width + 40 < screen_width) return {origin.x + width + 40, origin.y + 40};
    return {origin.x + 40, std::min(screen_height - 1, origin.y + height + 40)};
}

// Leave the planner as they found it: they borrow a shared start.
class PlannerToolTips : public SharedPlanner {};

TEST_F(PlannerToolTips, ARestShowsATipByThePointerInTheThemeAndAKeyOrLeavingTakesItAway) {
    for (const char* theme : {"light", "dark"}) {
        SCOPED_TRACE(theme);
        const bool dark = std::string_view(theme) == "dark";
        PlannerOnDisplay& planner = dark ? this->dark() : light();
        const std::vector<Band> rows = planner.sidebar_rows();
        ASSERT_EQ(rows.size(), 10u);

        // The toolbar's New task button.
        const Shot rest = planner.shot();
        rest_for_tip(planner, rest, kNewTask, dark, "New task");
        planner.press(keys::shift);
        wait_for_no_tip(planner, rest, kNewTask, "a key");

        // The rail of an 800 window, whose symbols alone tell its places apart.
        planner.user().move_to(planner.window(), kRestAt800);
        planner.resize(800, 800);
        // Where the sidebar's titles started, the content's margin left of the header card.
        const Shot rail = planner.wait_for_still_pixels("the rail at 800", [](const Shot& shot) {
            return shot.width == 800 && yat::platform::testing::region_blank(shot, {48, 150, 14, 600});
        });
        struct Place {
            const char* name;
            std::size_t row;
        };
        std::vector<int> widths;
        for (const Place& place : {Place{"Inbox", 0}, Place{"Scheduled", 2}}) {
            const Point at{24, rows[place.row].middle()};
            widths.push_back(rest_for_tip(planner, rail, at, dark, place.name).width);
            planner.user().move_to(planner.window(), kRestAt800);
            wait_for_no_tip(planner, rail, at, std::string("leaving ") + place.name);
        }
        EXPECT_NE(widths[0], widths[1]) << "each place's tip says its own name";

        planner.resize(1220, 800);
        planner.wait_for_sidebar_rows();
    }
}

// Onto the desktop, straight from the button: no move inside the window tells
// the planner, only the display's leaving does.
TEST_F(PlannerToolTips, ThePointerLeavingTheWindowTakesTheTipAndTheButtonsHoverAway) {
    PlannerOnDisplay& planner = light();
    const Shot rest = planner.shot();
    rest_for_tip(planner, rest, kNewTask, false, "New task");
    const Rect button{kNewTask.x - 12, kNewTask.y - 8, 24, 16};
    ASSERT_TRUE(yat::platform::testing::region_changed(rest, planner.shot(), button)) << "the button shows its hover";
    planner.user().move_on_screen(off_the_window(planner));
    planner.wait_for_pixels("the tip and the hover gone with the pointer", [&](const Shot& shot) {
        return !tip_above(rest, shot, kNewTask) && !yat::platform::testing::region_changed(rest, shot, button);
    });
}

TEST_F(PlannerToolTips, ATipGoesWhenTheWindowLosesTheFocus) {
    PlannerOnDisplay& planner = light();
    X11User& user = planner.user();
    user.focus(planner.window());
    const Shot rest = planner.shot();
    rest_for_tip(planner, rest, kNewTask, false, "New task");
    user.focus(user.root());
    wait_for_no_tip(planner, rest, kNewTask, "the focus left the window");
    user.focus(planner.window());
}

}  // namespace
}  // namespace tavrin::x11_tests
