// The ink box of laid-out text: where painting actually puts pixels.
#include <gtest/gtest.h>

#include <string>

#include "yat/platform/gfx/surface.hpp"
#include "yat/platform/gfx/text.hpp"

namespace {

namespace gfx = yat::platform::gfx;

// The box of pixels with any ink, in whole pixels (right and bottom exclusive).
gfx::Rect inked_pixels(const gfx::Surface& s) {
    int left = s.width(), top = s.height(), right = 0, bottom = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if ((s.pixel(x, y) >> 24) != 0) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
    if (left > right) return {};
    return {double(left), double(top), double(right - left), double(bottom - top)};
}

TEST(TextInk, TheInkBoxIsWherePaintingPutsPixels) {
    struct Case {
        std::string text;
        std::string family;
    };
    const Case cases[] = {
        {"H", "Segoe UI"},
        {"Hello, world", "Segoe UI"},
        {"gjy", "Segoe UI"},           // descenders below the baseline
        {"Tf", "Consolas"},            // the monospaced face
        {"  x  ", "Segoe UI"},         // spaces carry no ink
        {"ab\nWWW", "Segoe UI"},       // the second line is the wider one
        {"\xEE\x9C\x80", "Segoe UI"},            // a private-use code point paints its icon
        {"\xEE\x9C\x90", "Segoe Fluent Icons"},  // so does the icon font's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " in " + c.family);
        gfx::TextLayout layout(c.text, gfx::FontSpec{c.family, 40, 400, gfx::FontStyle::normal});
        gfx::Rect ink = gfx::ink_bounds(layout);
        gfx::Surface surface(400, 200);
        const gfx::Point origin{10.25, 20.5};
        {
            gfx::Painter painter(surface);
            painter.draw_text(layout, origin, gfx::Color{255, 0, 0, 0});
        }
        gfx::Rect painted = inked_pixels(surface);
        ASSERT_GT(ink.width, 0);
        // Anti-aliasing inks every pixel an outline touches, and the rasteriser
        // places glyphs on whole pixels: within a pixel and a half of the box.
        EXPECT_NEAR(painted.x, origin.x + ink.x, 1.5);
        EXPECT_NEAR(painted.y, origin.y + ink.y, 1.5);
        EXPECT_NEAR(painted.x + painted.width, origin.x + ink.x + ink.width, 1.5);
        EXPECT_NEAR(painted.y + painted.height, origin.y + ink.y + ink.height, 1.5);
    }
}

TEST(TextInk, TextWithoutInkHasAnEmptyBoxAtTheOrigin) {
    for (const char* text : {"", " ", "   \n  "}) {
        gfx::TextLayout layout(text, gfx::FontSpec{});
        EXPECT_EQ(gfx::ink_bounds(layout), gfx::Rect{}) << '"' << text << '"';
    }
}

TEST(TextInk, ACapitalSitsOnTheBaseline) {
    // DejaVu Sans's "H" is 1493 units tall from the baseline up, at 2048 an em.
    gfx::TextLayout layout("H", gfx::FontSpec{"", 2048, 400, gfx::FontStyle::normal});
    gfx::Rect ink = gfx::ink_bounds(layout);
    EXPECT_DOUBLE_EQ(ink.height, 1493);
    EXPECT_DOUBLE_EQ(ink.y + ink.height, layout.lines()[0].baseline);
}

}  // namespace
