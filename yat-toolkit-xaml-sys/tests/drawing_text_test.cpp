// Measuring a run of text as the framework draws it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "drawing/text_measure.hpp"
#include "xaml_fixture.hpp"
#include "yat/platform/gfx/surface.hpp"
#include "yat/xaml/yat_xaml.h"

namespace {

using Measure = std::array<double, 8>;
// Every slot holds this before the call, so a refusal that left the buffer alone can be told from
// one that wrote zeros.
constexpr double untouched = -12345;

struct Measured {
    int result;
    // As the tests below read the slots: 0 width, 1 height, 2 the first line's baseline, 3 the
    // height of "H", 4 and 5 the ink's left and top, 6 and 7 its width and height.
    Measure out;
};
Measured measure(const char* text, double size, int weight = 0, int italic = 0, const char* family = nullptr) {
    Measured m{0, {}};
    m.out.fill(untouched);
    m.result = yat_xaml_measure_text(text, size, weight, italic, family, m.out.data());
    return m;
}
// Expected values are computed in double but the results carry single precision, so an exact
// comparison needs the same rounding: 0.1 becomes 0.10000000149011612.
double single(double v) { return static_cast<double>(static_cast<float>(v)); }

TEST(DrawingText, SizesAndWeightsThePlatformRefusesMeasureNothing) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double size;
        int weight;
        const char* why;
    };
    // The last two sizes are finite and positive as doubles and go wrong only when narrowed: 1e300
    // overflows a float to infinity, and 1e-50 lies below its smallest subnormal, about 1.4e-45.
    const Case cases[] = {
        {0, 0, "size 0"},           {-3, 0, "a negative size"},
        {inf, 0, "infinity"},       {-inf, 0, "minus infinity"},
        {std::nan(""), 0, "NaN"},   {1e300, 0, "beyond single precision"},
        {1e-50, 0, "rounds to 0 in single precision"},
        {14, -1, "a negative weight"}, {14, 1000, "a weight above 999"},
    };
    for (const Case& c : cases) {
        Measured m = measure("Hello", c.size, c.weight);
        EXPECT_EQ(m.result, 1) << c.why;
        for (double v : m.out) EXPECT_EQ(v, untouched) << c.why;
    }
    // A null result buffer is refused with the same 1, though every other argument is valid.
    EXPECT_EQ(yat_xaml_measure_text("Hello", 14, 0, 0, nullptr, nullptr), 1);
}

TEST(DrawingText, ALineMeasuresByItsAdvancesAndTheFontsLineHeight) {
    using namespace xaml_tests;
    Measured m = measure("ab", 14);
    ASSERT_EQ(m.result, 0);
    EXPECT_EQ(m.out[0], single(sans({sans_a, sans_b})));
    EXPECT_EQ(m.out[1], single(kSansPitch));
    EXPECT_EQ(m.out[2], single(1901 * kSansUnit));  // DejaVu Sans's ascender
    EXPECT_EQ(m.out[3], single(1493 * kSansUnit));  // its "H" from the baseline up
    // The ink lies inside the line: from the left bearing to the last glyph's ink.
    EXPECT_GT(m.out[4], 0);
    EXPECT_GT(m.out[5], 0);
    // Left plus width is the ink's right edge, which stays short of the advance width by the last
    // glyph's right bearing.
    EXPECT_LT(m.out[4] + m.out[6], m.out[0]);
    EXPECT_LT(m.out[5] + m.out[7], m.out[1]);

    Measured two = measure("ab\nxxxx", 14);
    ASSERT_EQ(two.result, 0);
    EXPECT_EQ(two.out[0], single(sans({sans_x, sans_x, sans_x, sans_x})));  // the wider line
    EXPECT_EQ(two.out[1], single(2 * kSansPitch));
    EXPECT_EQ(two.out[2], m.out[2]);  // the first line's baseline
    // The ink box runs from the top of "b" down to the second line's "xxxx", about one line pitch
    // more; half a pitch leaves room for the letters' different outlines.
    EXPECT_GT(two.out[7], m.out[7] + kSansPitch / 2);  // ink on both lines
}

TEST(DrawingText, DefaultsMeasureLikeWhatTheyStandFor) {
    struct Case {
        Measured got, want;
        const char* what;
    };
    const Case cases[] = {
        {measure(nullptr, 14), measure("", 14), "a null text is the empty text"},
        {measure("Ag", 14, 0), measure("Ag", 14, 400), "weight 0 is 400"},
        {measure("Ag", 14, 0, 0, nullptr), measure("Ag", 14, 0, 0, "Segoe UI"), "a null family is Segoe UI"},
        {measure("Ag", 14, 0, 0, ""), measure("Ag", 14, 0, 0, "Segoe UI"), "an empty family is Segoe UI"},
        {measure("Ag", 14, 0, 0, "Segoe UI"), measure("Ag", 14, 0, 0, "DejaVu Sans"), "drawn with DejaVu Sans"},
        {measure("Ag", 14, 0, 5), measure("Ag", 14, 0, 1), "any non-zero italic flag"},
    };
    for (const Case& c : cases) {
        // Checking `got` is enough: a refused `want` would still hold the fill value and differ in
        // the next comparison.
        EXPECT_EQ(c.got.result, 0) << c.what;
        EXPECT_EQ(c.got.out, c.want.out) << c.what;
    }
    Measured empty = measure("", 14);
    EXPECT_EQ(empty.out[0], 0);
    EXPECT_EQ(empty.out[1], single(xaml_tests::kSansPitch));  // an empty line still has its height
    // Without ink the box is all zeros, not an empty box placed at the baseline.
    EXPECT_EQ((std::array{empty.out[4], empty.out[5], empty.out[6], empty.out[7]}), (std::array{0.0, 0.0, 0.0, 0.0}));
}

TEST(DrawingText, WeightStyleAndFamilyChooseTheFace) {
    Measured regular = measure("Hamburg", 20), bold = measure("Hamburg", 20, 700),
             italic = measure("Hamburg", 20, 400, 1), mono = measure("Hamburg", 20, 400, 0, "Consolas");
    EXPECT_GT(bold.out[0], regular.out[0]);
    EXPECT_NE(italic.out[6], regular.out[6]);  // slanted ink, same advances
    EXPECT_EQ(italic.out[0], regular.out[0]);
    // Seven letters of 1233 units in an em of 2048 at size 20: 8631 * 20 / 2048, about 84.287.
    EXPECT_EQ(mono.out[0], single(7 * 1233 * 20.0 / 2048));  // DejaVu Sans Mono's one advance
}

TEST(DrawingText, MeasuredAndPaintedTextAgreeInWidth) {
    namespace gfx = yat::platform::gfx;
    for (const char* text : {"Hello, world", "Wij", "1 + 1 = 2"}) {
        SCOPED_TRACE(text);
        Measured m = measure(text, 30);
        ASSERT_EQ(m.result, 0);
        // Painted with the font the measure took, as a canvas text command paints.
        auto font = yat::xaml::drawing_font(30, 0, false, "");
        // Weight 0 and an empty family take the same defaults as the null family given to
        // `measure`, so both sides use one face.
        ASSERT_TRUE(font);
        gfx::TextLayout layout(text, *font);
        EXPECT_EQ(single(layout.width()), m.out[0]);
        gfx::Surface surface(400, 80);
        {
            // The inner scope ends the painter before the pixels are read.
            gfx::Painter painter(surface);
            painter.draw_text(layout, {0, 0}, gfx::Color{255, 0, 0, 0});
        }
        // Both start at the opposite edge so that the first inked pixel sets them. `right` is
        // exclusive: ink in columns 3 to 10 gives 3 and 11, a width of 8.
        int left = surface.width(), right = 0;
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x)
                if ((surface.pixel(x, y) >> 24) != 0) left = std::min(left, x), right = std::max(right, x + 1);
        // The renderer places glyphs on whole pixels and inks every pixel an outline touches.
        EXPECT_NEAR(right - left, m.out[6], 2.0);
        EXPECT_NEAR(left, m.out[4], 1.5);
    }
}

}  // namespace
