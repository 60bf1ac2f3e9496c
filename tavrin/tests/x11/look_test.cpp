// What the window draws, as a person sees it: text readable in both themes,
// the appearance choice applied at once, symbols instead of boxes, the caret,
// the focus ring and a note's second line as it is typed. Judged from pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string_view>
#include <string>
#include <vector>

#include "planner_on_display.hpp"
#include "yat/platform/testing/contrast.hpp"
#include "yat/testing/hang_guard.hpp"

namespace tavrin::x11_tests::look {
namespace {

using yat::platform::testing::band_contrast;
using yat::platform::testing::contrast_ratio;
using yat::platform::testing::dominant_colour;
using yat::platform::testing::relative_luminance;
using yat::platform::testing::text_bands;

// Where things are in the 1220 x 800 window of a fresh start.
constexpr Rect kMenuBar{0, 0, 300, 40};
constexpr Rect kSidebar{0, 90, 240, 600};
constexpr Rect kToolbarButtons{745, 48, 228, 31};
constexpr Rect kNewTaskIcon{752, 52, 24, 22};
constexpr Rect kHeaderCard{262, 114, 320, 68};
constexpr Rect kDetailPane{640, 200, 560, 60};
constexpr Rect kEmptyState{250, 590, 380, 50};
constexpr Point kNewNote{914, 63};

struct Column {
    const char* name;
    Rect rect;
};
// What a start shows is read off shared starts; what changes the file, a setting
// or the window's state starts its own.
class PlannerLook : public SharedPlanner {};

constexpr Column kTextColumns[] = {{"menu bar", kMenuBar},       {"sidebar", kSidebar},
                                   {"toolbar", kToolbarButtons}, {"header card", kHeaderCard},
                                   {"detail pane", kDetailPane}, {"empty state", kEmptyState}};

TEST_F(PlannerLook, EveryTextBandReadsAtBodyContrastInBothThemes) {
    for (const char* theme : {"light", "dark"}) {
        SCOPED_TRACE(theme);
        PlannerOnDisplay& planner = std::string_view(theme) == "dark" ? dark() : light();
        const Shot shot = planner.shot();
        for (const Column& column : kTextColumns) {
            std::vector<Band> bands = text_bands(shot, column.rect);
            EXPECT_FALSE(bands.empty()) << column.name;
            for (const Band& band : bands)
                EXPECT_GE(band_contrast(shot, band, column.rect), 4.5)
                    << column.name << " band at " << band.top << ".." << band.bottom;
        }
        const double page = relative_luminance(dominant_colour(shot, {250, 300, 300, 200}));
        if (std::string_view(theme) == "dark") EXPECT_LT(page, 0.05) << "a dark page";
        else EXPECT_GT(page, 0.8) << "a light page";
    }
}

// The header card's right half, left of its rounded corners: where its
// illustration stands beside the view's title and count.
constexpr Rect kHeaderIllustration{430, 110, 150, 76};

TEST_F(PlannerLook, TheHeaderCardShowsItsIllustrationInBothThemes) {
    for (const char* theme : {"light", "dark"}) {
        SCOPED_TRACE(theme);
        PlannerOnDisplay& planner = std::string_view(theme) == "dark" ? dark() : light();
        const Shot shot = planner.shot();
        const std::uint32_t card = dominant_colour(shot, kHeaderCard);
        int drawn = 0;
        for (int y = kHeaderIllustration.y; y < kHeaderIllustration.y + kHeaderIllustration.height; ++y)
            for (int x = kHeaderIllustration.x; x < kHeaderIllustration.x + kHeaderIllustration.width; ++x)
                drawn += contrast_ratio(shot.at(x, y), card) >= 1.5;
        // Hills across the picture's lower half, a sun above: far more than a stray edge.
        EXPECT_GE(drawn, 1500) << "of the illustration's pixels off the card's fill";
    }
}

// The empty detail pane: a part of the main window the settings window, opened over its top left, leaves in view.
bool dark_page(const Shot& shot) { return relative_luminance(dominant_colour(shot, {700, 300, 400, 200})) < 0.05; }

// A start of its own: after Dark, Light and System the main window does not show
// again what its start showed, pixel for pixel.
TEST(PlannerLookAsItChanges, TheAppearanceChoiceRethemesEveryWindowAtOnceAndShowsAsChosen) {
    PlannerOnDisplay planner;
    ASSERT_FALSE(dark_page(planner.shot())) << "a fresh start follows the system: light here";
    planner.press('a', {keys::control});  // nothing bound: lets the pointer rest in the window for the keys
    planner.press(',', {keys::control});
    const xcb_window_t settings = planner.wait_for_window("Settings");
    // The Appearance row's three segments, Light, Dark and System, right-aligned in its card;
    // each one's fill sampled just inside its left end, on the row's middle.
    const Rect segments{300, 78, 215, 40};
    auto segment_fills = [&](const Shot& shot) {
        std::vector<Band> row = text_bands(shot, segments);
        int middle = row.empty() ? segments.y + segments.height / 2 : row.front().middle();
        std::vector<std::uint32_t> fills;
        for (int x : {320, 380, 437}) fills.push_back(shot.at(x, middle));
        return fills;
    };
    auto settings_shows = [&](std::string_view what, const std::function<bool(const Shot&)>& shows) {
        return yat::platform::testing::wait_for_pixels(planner.user(), settings, what, shows);
    };
    settings_shows("the Appearance segments", [&](const Shot& shot) { return text_bands(shot, segments).size() == 1; });
    struct Choice {
        const char* name;
        int x;
        bool dark;
        std::size_t chosen, other;
    };
    for (const Choice& choice : {Choice{"Dark", 404, true, 1, 0}, Choice{"Light", 346, false, 0, 1}}) {
        SCOPED_TRACE(choice.name);
        planner.user().click(settings, {choice.x, 97});
        planner.wait_for_pixels(std::string("the main window in the ") + choice.name + " theme",
                                [&](const Shot& shot) { return dark_page(shot) == choice.dark; });
        // The settings window follows, and shows the choice: its segment differs, the others look alike.
        settings_shows(std::string(choice.name) + " chosen in the settings window", [&](const Shot& shot) {
            const std::vector<std::uint32_t> fills = segment_fills(shot);
            bool page_dark = relative_luminance(dominant_colour(shot, {10, 300, 500, 200})) < 0.05;
            return page_dark == choice.dark && fills[choice.other] == fills[2] &&
                   contrast_ratio(fills[choice.chosen], fills[choice.other]) > 2;
        });
    }
    planner.user().ask_to_close(settings);
    yat::testing::wait_until("the settings window to close", [&] { return !planner.user().viewable(settings); });
    planner.close();
}

// Chooses an appearance in the Settings window, which opens over the main
// window's top left, and closes it again: "Light", "Dark" or "System".
void choose_appearance(PlannerOnDisplay& planner, std::string_view choice) {
    planner.press('a', {keys::control});  // nothing bound: lets the pointer rest in the window for the keys
    planner.press(',', {keys::control});
    const xcb_window_t settings = planner.wait_for_window("Settings");
    // The Appearance row's three segments, Light, Dark and System, right-aligned in its card.
    const Rect segments{300, 78, 215, 40};
    yat::platform::testing::wait_for_pixels(planner.user(), settings, "the Appearance segments", [&](const Shot& shot) {
        return text_bands(shot, segments).size() == 1;
    });
    const int x = choice == "Light" ? 346 : choice == "Dark" ? 404 : 465;
    planner.user().click(settings, {x, 97});
    const bool dark = choice == "Dark";
    planner.wait_for_pixels(std::string("the main window after ") + std::string(choice),
                            [&](const Shot& shot) { return dark_page(shot) == dark; });
    planner.user().ask_to_close(settings);
    yat::testing::wait_until("the settings window to close", [&] { return !planner.user().viewable(settings); });
}

// The pixels of `box` that stand off `ground` by `ratio` or more.
int count_off(const Shot& shot, Rect box, std::uint32_t ground, double ratio) {
    int n = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) n += contrast_ratio(shot.at(x, y), ground) >= ratio;
    return n;
}

// What the sidebar's Inbox row shows in the current theme: its count badge at
// its end, and its symbol readable on the selection's fill.
void expect_inbox_row_reads(PlannerOnDisplay& planner, const char* theme) {
    SCOPED_TRACE(theme);
    // Once the sidebar shows again where the settings window stood.
    const Shot shot = planner.wait_for_pixels("the sidebar's rows", [&](const Shot& shown) {
        return PlannerOnDisplay::sidebar_rows(shown).size() == 10;
    });
    const Band inbox = PlannerOnDisplay::sidebar_rows(shot)[0];
    // Right of the title, left of the badge: the selection's fill alone.
    const std::uint32_t fill = dominant_colour(shot, {120, inbox.middle() - 6, 60, 12});
    EXPECT_GE(count_off(shot, {196, inbox.middle() - 10, 40, 20}, fill, 3), 60) << "a badge beside Inbox";
    double symbol = 1;
    for (int y = inbox.top - 2; y < inbox.bottom + 2; ++y)
        for (int x = 12; x < 38; ++x) symbol = std::max(symbol, contrast_ratio(shot.at(x, y), fill));
    EXPECT_GE(symbol, 3) << "the selected row's symbol on its fill";
}

// The sidebar counts the views' items in badges, and the selected row's symbol
// reads on its fill, in both themes; cards take the same fill after Dark then
// Light, or System, as at the start.
TEST(PlannerLookAsItChanges, TheSidebarsBadgesAndSelectedSymbolReadInBothThemesAndCardsKeepTheirFill) {
    PlannerOnDisplay planner;
    planner.capture({"Alma", "Bravo", "Carla", "Delta", "Emma"});
    // The last capture's editor: its first card, right of the note box, and its details card below the toggles.
    const Rect cards[] = {{1197, 180, 8, 80}, {1000, 360, 150, 100}};
    auto card_fills = [&](const Shot& shot) {
        std::vector<std::uint32_t> fills;
        for (const Rect& card : cards) fills.push_back(dominant_colour(shot, card));
        return fills;
    };
    const std::vector<Band> rows = planner.sidebar_rows();
    ASSERT_EQ(rows.size(), 10u);
    const Rect badge{196, rows[0].middle() - 10, 40, 20};
    const Shot five = planner.wait_for_pixels("a badge beside Inbox", [&](const Shot& shot) {
        return count_off(shot, badge, dominant_colour(shot, {120, rows[0].middle() - 6, 60, 12}), 3) >= 60 &&
               text_bands(shot, {630, 90, 580, 700}).size() >= 8;  // and the editor
    });
    const std::vector<std::uint32_t> at_start = card_fills(five);
    expect_inbox_row_reads(planner, "light");
    planner.type("Fiona");
    planner.press(keys::enter);
    planner.wait_for_change(five, badge, "the badge counting six");

    choose_appearance(planner, "Dark");
    expect_inbox_row_reads(planner, "dark");
    for (const char* choice : {"Light", "System"}) {
        SCOPED_TRACE(choice);
        choose_appearance(planner, choice);
        EXPECT_EQ(card_fills(planner.shot()), at_start) << "the cards as at the start";
    }
    planner.close();
}

TEST_F(PlannerLook, ToolbarAndSidebarIconsAreSymbolsNotFilledSquares) {
    for (const char* theme : {"light", "dark"}) {
        SCOPED_TRACE(theme);
        PlannerOnDisplay& planner = std::string_view(theme) == "dark" ? dark() : light();
        const Shot shot = planner.shot();
        const std::uint32_t fill = dominant_colour(shot, kNewTaskIcon);
        int ink = 0, left = kNewTaskIcon.x + kNewTaskIcon.width, right = 0, top = kNewTaskIcon.y + kNewTaskIcon.height,
            bottom = 0;
        for (int y = kNewTaskIcon.y; y < kNewTaskIcon.y + kNewTaskIcon.height; ++y)
            for (int x = kNewTaskIcon.x; x < kNewTaskIcon.x + kNewTaskIcon.width; ++x)
                if (contrast_ratio(shot.at(x, y), fill) > 3) {
                    ++ink;
                    left = std::min(left, x), right = std::max(right, x + 1);
                    top = std::min(top, y), bottom = std::max(bottom, y + 1);
                }
        ASSERT_GT(ink, 4) << "the New task icon shows";
        // A plus sign covers well under half of its box; the old square covered all of it.
        EXPECT_LT(ink, (right - left) * (bottom - top) / 2);
        // Every sidebar row shows its symbol left of its title, in the row's tint.
        const Rect titles{40, kSidebar.y, kSidebar.width - 40, kSidebar.height};
        int rows = 0;
        for (const Band& band : text_bands(shot, titles)) {
            if (band.left <= 44) continue;  // a section header
            ++rows;
            const Rect symbol{12, band.top, 26, band.bottom - band.top};
            EXPECT_FALSE(yat::platform::testing::region_blank(shot, symbol)) << "the symbol of the row at " << band.top;
        }
        EXPECT_EQ(rows, 10);
    }
}

TEST(PlannerLookAsItChanges, TheCaretShowsInTheFocusedFieldAndTheFocusRingOnlyAfterTheKeyboard) {
    PlannerOnDisplay planner;
    const Rect field{kCaptureField.x - 130, kCaptureField.y - 12, 60, 24};  // the field's text start
    const Rect add_button_rim{542, 200, 52, 3};  // just above the Add button: where its ring's outer stroke goes
    const Shot rest = planner.shot();
    planner.click(kCaptureField);
    const Shot typing = planner.wait_for_change(rest, field, "the caret in the capture field");
    EXPECT_FALSE(yat::platform::testing::region_changed(rest, typing, add_button_rim)) << "no ring after a click";
    planner.press(keys::tab);
    const Shot tabbed = planner.wait_for_change(typing, add_button_rim, "the focus ring on Add after Tab");
    int dark = 0;
    for (int x = add_button_rim.x; x < add_button_rim.x + add_button_rim.width; ++x)
        dark += relative_luminance(tabbed.at(x, add_button_rim.y + 1)) < 0.2;
    EXPECT_GT(dark, add_button_rim.width / 2) << "a dark ring stroke on the light page";
    planner.click(kCaptureField);  // focus taken by the pointer: no ring
    planner.wait_for_pixels("the ring gone after a click", [&](const Shot& shot) {
        return !yat::platform::testing::region_changed(rest, shot, add_button_rim);
    });
    planner.close();
}

TEST(PlannerLookAsItChanges, ANotesSecondLineShowsAsItIsTyped) {
    PlannerOnDisplay planner;
    planner.click(kNewNote);
    const Rect note_box{650, 180, 300, 84};
    const Shot before = planner.wait_for_pixels("the note's editor", [&](const Shot& shot) {
        return !yat::platform::testing::region_blank(shot, {644, 100, 40, 12});
    });
    planner.click({700, 220});
    planner.type("first");
    planner.press(keys::enter);
    planner.type("second");
    planner.wait_for_pixels("two lines in the note box", [&](const Shot& shot) {
        return text_bands(shot, note_box).size() >= 2 && yat::platform::testing::region_changed(before, shot, note_box);
    });
    planner.close();
}

}  // namespace
}  // namespace tavrin::x11_tests::look
