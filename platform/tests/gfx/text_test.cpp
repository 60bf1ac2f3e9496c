/*
 * Checks font lookup, line metrics, advances, painting, wrapping and trimming against values
 * worked out from DejaVu's font units. px turns those units into expected pixels, and text_of
 * flattens a laid-out line so that table rows can compare plain strings. Measurements are compared
 * as doubles to within rounding, while painted ink gets a tolerance of a pixel or more. The DejaVu
 * fonts must be installed, and one test copies the serif face from its system path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "yat/platform/gfx/surface.hpp"
#include "yat/platform/gfx/text.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/temp_dir.hpp"

namespace gfx = yat::platform::gfx;
using gfx::FontSpec;
using gfx::TextLayout;
using gfx::TextOptions;

namespace {

// DejaVu Sans's advances in font units (2048 an em), from its metrics table.
constexpr double H = 1540, e = 1260, l = 569, o = 1253, space = 651, W = 2025, dots = 2048;
// The monospaced face has one advance for each character, so a width is the character count times
// this: "Hello W" at 13 px is 7 * 1233 * 13 / 2048, about 54.79.
constexpr double mono = 1233;
// For example, H at 20 px is 1540 * 20 / 2048, about 15.04 px.
double px(double units, double size) { return units * size / 2048; }

FontSpec sans(double size = 14) { return {"Segoe UI", size}; }

// Writes the ellipsis glyph as three dots and narrows other code points to char, so it suits ASCII
// text only.
std::string text_of(const TextLayout::Line& line) {
    std::string out;
    for (const auto& g : line.glyphs) {
        if (g.code_point == 0x2026) out += "...";
        else out += static_cast<char>(g.code_point);
    }
    return out;
}

TEST(Text, FamiliesResolveToFilesWithoutSubstitution) {
    struct Row {
        FontSpec font;
        // Empty means the family must resolve to no file at all. In a comma-separated list the
        // icon font named first decides, even with Arial after it; in an ms-appx address the name
        // after # does.
        std::optional<std::string> file;
    } rows[] = {
        {{"Segoe UI"}, "DejaVuSans.ttf"},
        {{"Segoe UI Variable", 14, 700}, "DejaVuSans-Bold.ttf"},
        {{"Segoe UI", 14, 400, gfx::FontStyle::italic}, "DejaVuSans-Oblique.ttf"},
        {{"Consolas"}, "DejaVuSansMono.ttf"},
        {{"monospace", 14, 700, gfx::FontStyle::italic}, "DejaVuSansMono-BoldOblique.ttf"},
        {{"Segoe Fluent Icons"}, std::nullopt},
        {{"Segoe MDL2 Assets, Arial"}, std::nullopt},
        {{"ms-appx:///Fonts/x.ttf#Consolas"}, "DejaVuSansMono.ttf"},
    };
    for (const Row& row : rows) {
        auto file = gfx::font_file_for(row.font);
        if (!row.file) {
            EXPECT_FALSE(file) << row.font.family;
            continue;
        }
        ASSERT_TRUE(file) << row.font.family;
        // Compares the file name alone, so the row does not depend on the directory the fonts are
        // installed in.
        EXPECT_EQ(std::filesystem::path(*file).filename(), *row.file) << row.font.family;
    }
}

TEST(Text, TheApplicationsOwnFontsAreFoundByFamily) {
    yat::testing::TempDir dir;
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", dir.path() / "Serif.ttf");
    // Declared after dir and so destroyed before it: the directory outlives the guard that points
    // into it.
    yat::testing::EnvGuard root("YAT_FONT_ROOT", dir.path().string());
    auto file = gfx::font_file_for({"DejaVu Serif"});
    ASSERT_TRUE(file);
    EXPECT_EQ(std::filesystem::path(*file), dir.path() / "Serif.ttf");
    // Serif's "H" is not Sans's: the text really uses the file.
    EXPECT_NE(gfx::measure_width("H", {"DejaVu Serif", 20}), px(H, 20));
}

TEST(Text, LineMetricsComeFromAscenderAndDescender) {
    for (double size : {12.0, 14.0, 20.0}) {
        gfx::LineMetrics m = gfx::line_metrics(sans(size));
        EXPECT_DOUBLE_EQ(m.ascent, px(1901, size));
        EXPECT_DOUBLE_EQ(m.descent, px(483, size));
        // The pitch is ascent plus descent with no extra gap: 2384 units, or 13.96875 px at size
        // 12.
        EXPECT_DOUBLE_EQ(m.pitch, px(1901 + 483, size));
        TextLayout layout("Hello", sans(size));
        ASSERT_EQ(layout.lines().size(), 1u);
        EXPECT_DOUBLE_EQ(layout.height(), m.pitch);
        EXPECT_DOUBLE_EQ(layout.lines()[0].baseline, m.ascent);
    }
    // Empty text still takes a line, as an empty TextBlock does.
    EXPECT_DOUBLE_EQ(TextLayout("", sans()).height(), gfx::line_metrics(sans()).pitch);
    EXPECT_DOUBLE_EQ(TextLayout("", sans()).width(), 0);
}

// "Hello" adds up to 5191 units, about 35.49 px at size 14. The row with a trailing space expects
// the same number.
TEST(Text, WidthsAreDejaVusUnhintedAdvancesWithoutKerning) {
    struct Row {
        std::string text;
        FontSpec font;
        double width;
    } rows[] = {
        {"Hello", sans(14), px(H + e + l + l + o, 14)},
        {"Hello", sans(11), px(H + e + l + l + o, 11)},
        {"WoW", sans(14), px(W + o + W, 14)},         // no kerning pulls W and o together
        {"Hello ", sans(14), px(H + e + l + l + o, 14)},  // trailing spaces take no width
        {"Hello W", {"Consolas", 13}, px(7 * mono, 13)},
    };
    for (const Row& row : rows) EXPECT_DOUBLE_EQ(gfx::measure_width(row.text, row.font), row.width) << row.text;
    TextOptions spaced;
    spaced.character_spacing = 100;  // a tenth of an em after every character
    // 100 thousandths of 20 px is 2 px, added after all five characters including the last, so 10
    // px in total.
    EXPECT_DOUBLE_EQ(TextLayout("Hello", sans(20), spaced).width(), px(H + e + l + l + o, 20) + 5 * 2.0);
}

// The ink of a painted text lies in the box its measure gave, and reaches its far edge.
TEST(Text, PaintingCoversWhatWasMeasured) {
    FontSpec font = sans(20);
    TextLayout layout("HHH", font);
    gfx::Surface surface(120, 60);
    {
        gfx::Painter p(surface);
        p.draw_text(layout, {10, 10}, gfx::Color::from_argb(0xFF000000));
    }
    // The bounds start inside out, so the first inked pixel sets all four. If nothing is painted,
    // left stays at 120 and the checks below fail.
    int left = surface.width(), right = -1, top = surface.height(), bottom = -1;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            if (surface.pixel(x, y) >> 24 != 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    // H's side bearings are under 0.1 em and its stems sit on the baseline and at cap height.
    EXPECT_GE(left, 10);
    EXPECT_LE(left, 10 + 2);
    EXPECT_LE(right, 10 + layout.width());
    // Three H's measure about 45.12 px, so the last inked column must be 53, 54 or 55.
    EXPECT_GE(right, 10 + layout.width() - 3);
    EXPECT_GE(top, 10);
    // H has nothing below the baseline, which lies at about 28.56, so the lowest inked row may be
    // 28 or 29.
    EXPECT_NEAR(bottom, 10 + layout.lines()[0].baseline, 1);
    // Painted in one go or glyph by glyph at the measured advances, the pixels agree.
    gfx::Surface apart(120, 60);
    {
        gfx::Painter p(apart);
        // The step is fractional, about 15.04 px, so the second and third H start between whole
        // pixels. The comparison below therefore allows alpha to differ by 2.
        double step = gfx::measure_width("H", font);
        for (int i = 0; i < 3; ++i)
            p.draw_text(TextLayout("H", font), {10 + i * step, 10}, gfx::Color::from_argb(0xFF000000));
    }
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_NEAR(static_cast<int>(surface.pixel(x, y) >> 24), static_cast<int>(apart.pixel(x, y) >> 24), 2)
                << x << "," << y;
}

TEST(Text, WrappingTrimmingAndLineLimits) {
    FontSpec font = sans(10);
    double word = px(H + e + l + l + o, 10);
    // At size 10 a word is about 25.35 px and a gap 3.18. Two words and a gap fill the second
    // row's width exactly, and the space after them needs no room.
    double gap = px(space, 10);
    struct Row {
        std::string name;
        std::string text;
        // The ellipsis is 10 px wide here. In 28.52 px "Hel..." takes 26.45 and fits, while
        // "Hell..." would take 29.23; in 25.35 px only "He..." fits, at 23.67. The word ellipsis
        // row has room for "Hello ..." at 38.53, yet expects the space to be dropped.
        TextOptions options;
        std::vector<std::string> lines;
        // Set when a line limit or trimming hides text, with or without an ellipsis; overflowing a
        // width without either does not count.
        bool trimmed;
    } rows[] = {
        {"no wrap keeps one line", "Hello Hello Hello", {.max_width = word}, {"Hello Hello Hello"}, false},
        {"words move down whole", "Hello Hello Hello", {.max_width = 2 * word + gap, .wrapping = gfx::TextWrapping::wrap},
         {"Hello Hello ", "Hello"}, false},
        {"a word wider than the line breaks inside", "HelloHello", {.max_width = word, .wrapping = gfx::TextWrapping::wrap},
         {"Hello", "Hello"}, false},
        {"line feeds break", "Hello\n\nHello", {}, {"Hello", "", "Hello"}, false},
        {"a line limit cuts", "Hello Hello Hello", {.max_width = word, .wrapping = gfx::TextWrapping::wrap, .max_lines = 2},
         {"Hello ", "Hello "}, true},
        {"a line limit with an ellipsis", "Hello Hello Hello",
         {.max_width = word + gap, .wrapping = gfx::TextWrapping::wrap, .trimming = gfx::TextTrimming::character_ellipsis, .max_lines = 2},
         {"Hello ", "Hel..."}, true},
        {"no wrap, one line, ellipsis", "Hello Hello",
         {.max_width = word, .trimming = gfx::TextTrimming::character_ellipsis, .max_lines = 1}, {"He..."}, true},
        {"a fitting text keeps its end", "Hello",
         {.max_width = word, .trimming = gfx::TextTrimming::character_ellipsis, .max_lines = 1}, {"Hello"}, false},
        {"word ellipsis drops whole words", "Hello Hello",
         {.max_width = word + gap + px(dots, 10) + 1, .trimming = gfx::TextTrimming::word_ellipsis}, {"Hello..."}, true},
    };
    for (const Row& row : rows) {
        TextLayout layout(row.text, font, row.options);
        std::vector<std::string> lines;
        // The strings keep a wrapped line's trailing space: it has a glyph although it adds no
        // width.
        for (const auto& line : layout.lines()) lines.push_back(text_of(line));
        EXPECT_EQ(lines, row.lines) << row.name;
        EXPECT_EQ(layout.trimmed(), row.trimmed) << row.name;
        // Rows without trimming are left out because the first one overflows its maximum on
        // purpose.
        if (row.options.trimming != gfx::TextTrimming::none) {
            EXPECT_LE(layout.width(), row.options.max_width) << row.name;
        }
        // Blank lines count in full: the row with two line feeds is three pitches high.
        EXPECT_DOUBLE_EQ(layout.height(), row.lines.size() * gfx::line_metrics(font).pitch) << row.name;
    }
    // Glyphs know where they came from: "é" takes two bytes, and the ellipsis stands for what it hides.
    TextLayout cut("\xC3\xA9t\xC3\xA9 Hello", font,
                   {.max_width = word, .trimming = gfx::TextTrimming::character_ellipsis, .max_lines = 1});
    std::vector<std::size_t> offsets;
    for (const auto& g : cut.lines().at(0).glyphs) offsets.push_back(g.offset);
    // The accented letter is at byte 0, "t" at 2, and the ellipsis carries 3, the offset of the
    // first character it hides.
    EXPECT_EQ(offsets, (std::vector<std::size_t>{0, 2, 3}));
    TextOptions tall;
    tall.line_height = 30;
    // A set line height replaces the font's pitch, so two lines take 2 * 30 px.
    EXPECT_DOUBLE_EQ(TextLayout("a\nb", font, tall).height(), 60);
}

TEST(Text, IconFontsAndPrivateUseCodePointsPaintTheSquare) {
    // The first family resolves to no font file and the second to an ordinary one; both must give
    // the same square, one em wide.
    for (FontSpec font : {FontSpec{"Segoe Fluent Icons", 20}, FontSpec{"Segoe UI", 20}}) {
        TextLayout layout("\xEE\x9C\x80", font);  // U+E700
        ASSERT_EQ(layout.lines().at(0).glyphs.size(), 1u);
        EXPECT_TRUE(layout.lines()[0].glyphs[0].square);
        EXPECT_DOUBLE_EQ(layout.width(), 20);
        gfx::Surface surface(40, 40);
        {
            gfx::Painter p(surface);
            p.draw_text(layout, {0, 0}, gfx::Color::from_argb(0xFF0000FF));
        }
        // A 14 px square centred in the 20 px cell and in the line's height.
        double top = (layout.height() - 14) / 2;
        // Coordinates are truncated to whole pixels, so the probes below keep at least a pixel
        // away from the square's edges.
        auto at = [&](double x, double y) { return surface.color_at(static_cast<int>(x), static_cast<int>(y)); };
        gfx::Color blue = gfx::Color::from_argb(0xFF0000FF);
        // The square spans x 3 to 17, as (20 - 14) / 2 = 3. Columns 4 and 15 are inside, 1 and 18
        // outside.
        EXPECT_EQ(at(4, top + 1), blue) << font.family;
        EXPECT_EQ(at(15, top + 13), blue) << font.family;
        // A default Color is what an unpainted pixel reads as, so these four probes show that the
        // ink stops on each side.
        EXPECT_EQ(at(1, top + 5), gfx::Color{}) << font.family;
        EXPECT_EQ(at(18, top + 5), gfx::Color{}) << font.family;
        EXPECT_EQ(at(8, top - 2), gfx::Color{}) << font.family;
        EXPECT_EQ(at(8, top + 16), gfx::Color{}) << font.family;
    }
}

}  // namespace
