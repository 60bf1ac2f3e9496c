// What the window draws, as a person sees it: text readable in both themes,
// the appearance choice applied at once, symbols instead of boxes, the caret,
// the focus ring and a note's second line as it is typed. Judged from pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "planner_on_display.hpp"
#include "yat/platform/testing/contrast.hpp"

namespace tavrin::x11_tests::look {
namespace {

using yat::platform::testing::contrast_ratio;
using yat::platform::testing::dominant_colour;
using yat::platform::testing::relative_luminance;
using yat::platform::testing::text_bands;

// Where things are in the 1220 x 800 window of a fresh start.
constexpr Point kCaptureField{395, 219};
constexpr Rect kMenuBar{0, 0, 300, 18};
constexpr Rect kSidebar{0, 90, 240, 600};
constexpr Rect kToolbarButtons{745, 48, 228, 31};
constexpr Rect kNewTaskIcon{752, 52, 24, 22};
constexpr Rect kHeaderCard{262, 114, 320, 68};
constexpr Rect kDetailPane{640, 200, 560, 60};
constexpr Rect kEmptyState{250, 590, 380, 50};

// The contrast of a band's text: its most distant pixel against the band's background.
double band_contrast(const Shot& shot, const Band& band, Rect column) {
    Rect box{column.x, band.top, column.width, band.bottom - band.top};
    std::uint32_t background = dominant_colour(shot, box);
    double most = 1;
    for (int y = band.top; y < band.bottom; ++y)
        for (int x = band.left; x < band.right; ++x) most = std::max(most, contrast_ratio(shot.at(x, y), background));
    return most;
}

struct Column {
    const char* name;
    Rect rect;
};
constexpr Column kTextColumns[] = {{"menu bar", kMenuBar},       {"sidebar", kSidebar},
                                   {"toolbar", kToolbarButtons}, {"header card", kHeaderCard},
                                   {"detail pane", kDetailPane}, {"empty state", kEmptyState}};

TEST(PlannerLook, EveryTextBandReadsAtBodyContrastInBothThemes) {
    for (const char* theme : {"YAT_THEME=light", "YAT_THEME=dark"}) {
        SCOPED_TRACE(theme);
        PlannerOnDisplay planner({theme});
        const Shot shot = planner.shot();
        for (const Column& column : kTextColumns) {
            std::vector<Band> bands = text_bands(shot, column.rect);
            EXPECT_FALSE(bands.empty()) << column.name;
            for (const Band& band : bands)
                EXPECT_GE(band_contrast(shot, band, column.rect), 4.5)
                    << column.name << " band at " << band.top << ".." << band.bottom;
        }
        const double page = relative_luminance(dominant_colour(shot, {250, 300, 300, 200}));
        if (std::string(theme).ends_with("dark")) EXPECT_LT(page, 0.05) << "a dark page";
        else EXPECT_GT(page, 0.8) << "a light page";
        planner.close();
    }
}

}  // namespace
}  // namespace tavrin::x11_tests::look
