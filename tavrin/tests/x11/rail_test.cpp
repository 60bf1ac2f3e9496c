// The navigation pane in a narrow window as a person sees it: at 800 a rail of
// symbols whose count badges sit on their corners, readable and clear of the
// rail's scroll bar; at 480 a pane opened over the content that stands off the
// content behind it. Judged from pixels.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "planner_on_display.hpp"
#include "yat/platform/testing/contrast.hpp"

namespace tavrin::x11_tests {
namespace {

using yat::platform::testing::contrast_ratio;
using yat::platform::testing::dominant_colour;
using yat::platform::testing::region_blank;
using yat::platform::testing::text_bands;

// The rail's width: its symbols and badges stand left of it, as the sidebar's symbols do at 1220.
constexpr int kRail = 48;

// The window at this size with the rail: the first place's symbol at
// `first`'s height, and no title right of it (the content's margin left of
// the header card).
bool shows_rail(const Shot& shot, int width, int height, const Band& first) {
    return shot.width == width && shot.height == height && region_blank(shot, {kRail, first.top, 12, first.bottom - first.top}) &&
           !region_blank(shot, {12, first.middle() - 8, 26, 16});
}

// A start of its own (it captures tasks): twelve in the Inbox give Inbox and
// All open items two-digit badges.
TEST(PlannerRail, TwoDigitBadgesSitOnTheirSymbolsCornersClearOfTheRailsScrollBar) {
    PlannerOnDisplay planner;
    planner.capture({"t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9", "t10", "t11", "t12"});
    const std::vector<Band> rows = planner.sidebar_rows();
    ASSERT_EQ(rows.size(), 10u);
    // The symbols as the wide sidebar shows them, their badges at the rows' far ends.
    const Rect inbox_end{196, rows[0].middle() - 10, 40, 20};
    const Shot wide = planner.wait_for_still_pixels("a badge beside Inbox", [&](const Shot& shot) {
        return !region_blank(shot, inbox_end);
    }, 5, kSidebar);
    planner.user().move_to(planner.window(), {700, 420});
    planner.resize(800, 800);
    const Shot rail = planner.wait_for_still_pixels("the rail at 800", [&](const Shot& shot) { return shows_rail(shot, 800, 800, rows[0]); }, 5, Rect{0, 90, kRail, 700});
    // Short enough for the rail to scroll: its scroll bar's thumb shows along its right edge.
    planner.resize(800, 450);
    const Shot scrolling = planner.wait_for_still_pixels("the rail's scroll bar", [&](const Shot& shot) {
        return shows_rail(shot, 800, 450, rows[0]) && yat::platform::testing::region_changed(rail, shot, {38, 125, 10, 60});
    }, 5, Rect{0, 90, kRail, 350});

    struct Place {
        const char* name;
        std::size_t row;
    };
    for (const Place& place : {Place{"Inbox", 0}, Place{"All open items", 4}}) {
        SCOPED_TRACE(place.name);
        const int middle = rows[place.row].middle();
        const Rect row{0, middle - 22, kRail, 44};
        const std::uint32_t fill = dominant_colour(wide, {0, middle - 14, kRail, 4});
        // The badge: what the rail shows there that the wide sidebar does not,
        // standing off the row (the row's fill ends sooner in the rail).
        int badge = 0, symbol = 0, covered = 0, under_bar = 0;
        for (int y = row.y; y < row.y + row.height; ++y)
            for (int x = row.x; x < row.x + row.width; ++x) {
                const bool of_badge = rail.at(x, y) != wide.at(x, y) && contrast_ratio(rail.at(x, y), fill) >= 2;
                badge += of_badge;
                under_bar += of_badge && scrolling.at(x, y) != rail.at(x, y);
                // The symbol's ink, in its column.
                if (x >= 12 && x < 38 && contrast_ratio(wide.at(x, y), fill) >= 2) {
                    ++symbol;
                    covered += of_badge;
                }
            }
        ASSERT_GE(badge, 100) << "a two-digit badge in the rail";
        ASSERT_GE(symbol, 40) << "the symbol in the wide sidebar";
        EXPECT_LE(covered * 10, symbol) << covered << " of the symbol's " << symbol << " pixels under the badge";
        EXPECT_EQ(under_bar, 0) << "of the badge's pixels under the scroll bar";
    }
    planner.close();
}

// The pane's width when open over the content.
constexpr int kOpenPane = 240;

// Leaves the planner as it found it: it borrows a shared start.
class PlannerPaneOver : public SharedPlanner {};

TEST_F(PlannerPaneOver, ThePaneOverTheContentAt480DrawsAnEdgeInBothThemes) {
    for (const char* theme : {"light", "dark"}) {
        SCOPED_TRACE(theme);
        PlannerOnDisplay& planner = std::string_view(theme) == "dark" ? dark() : light();
        // The view's header card, in its own colour: whole at 480 while the pane is closed.
        const std::uint32_t card = dominant_colour(planner.shot(), {300, 140, 40, 20});
        auto card_at = [&](const Shot& shot, int x) { return dominant_colour(shot, {x, 150, 6, 20}) == card; };
        planner.user().move_to(planner.window(), {400, 650});
        planner.resize(480, 700);
        planner.wait_for_pixels("the whole header card at 480", [&](const Shot& shot) {
            return shot.width == 480 && card_at(shot, 20) && card_at(shot, 346);
        });
        planner.click({17, 103});
        const Shot open = planner.wait_for_pixels("the pane over the content", [&](const Shot& shot) {
            return text_bands(shot, {kRowIndent, 130, 190, 520}).size() >= 10 && !card_at(shot, 100);
        });
        // Just past the pane's fill, down the window below its toggle: an edge
        // that stands off the fill, where the content behind ran on before.
        int rows = 0, edged = 0;
        for (int y = 140; y < 690; ++y, ++rows)
            edged += contrast_ratio(open.at(kOpenPane, y), open.at(kOpenPane - 1, y)) >= 1.2;
        EXPECT_GE(edged * 10, rows * 9) << edged << " of " << rows << " rows with the pane's edge";

        planner.click({17, 103});
        planner.wait_for_pixels("the pane closed", [&](const Shot& shot) { return card_at(shot, 100); });
        planner.resize(1220, 800);
        planner.wait_for_sidebar_rows();
    }
}

}  // namespace
}  // namespace tavrin::x11_tests
