// The planner on a screen set to twice the usual scale (Xft.dpi 192, how X
// desktops say it): its window and its text are twice the size they are at
// 96, and keys and clicks land where things are drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "planner_on_display.hpp"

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

}  // namespace
}  // namespace tavrin::x11_tests
