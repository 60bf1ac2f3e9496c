#include <gtest/gtest.h>

#include <algorithm>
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
constexpr double mono = 1233;
double px(double units, double size) { return units * size / 2048; }

FontSpec sans(double size = 14) { return {"Segoe UI", size}; }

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
        EXPECT_EQ(std::filesystem::path(*file).filename(), *row.file) << row.font.family;
    }
}

TEST(Text, TheApplicationsOwnFontsAreFoundByFamily) {
    yat::testing::TempDir dir;
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", dir.path() / "Serif.ttf");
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
    EXPECT_GE(right, 10 + layout.width() - 3);
    EXPECT_GE(top, 10);
    EXPECT_NEAR(bottom, 10 + layout.lines()[0].baseline, 1);
    // Painted in one go or glyph by glyph at the measured advances, the pixels agree.
    gfx::Surface apart(120, 60);
    {
        gfx::Painter p(apart);
        double step = gfx::measure_width("H", font);
        for (int i = 0; i < 3; ++i)
            p.draw_text(TextLayout("H", font), {10 + i * step, 10}, gfx::Color::from_argb(0xFF000000));
    }
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_NEAR(static_cast<int>(surface.pixel(x, y) >> 24), static_cast<int>(apart.pixel(x, y) >> 24), 2)
                << x << "," << y;
}

// A long line painted into a small surface, moved so that its middle shows,
// shows there what painting it whole shows: glyphs left out of the paint for
// being outside the clip are only those that leave no ink in it.
TEST(Text, ALongLinePaintedInASmallClipShowsWhatItShowsPaintedWhole) {
    std::string text;
    while (text.size() < 400) text += "Hello World ";
    TextLayout layout(text, sans(14));
    ASSERT_GT(layout.width(), 2000);
    gfx::Surface whole(2100, 30);
    {
        gfx::Painter p(whole);
        p.draw_text(layout, {0, 5}, gfx::Color::from_argb(0xFF000000));
    }
    for (int left : {0, 333, 1000, 1900}) {
        gfx::Surface part(200, 30);
        {
            gfx::Painter p(part);
            p.draw_text(layout, {-static_cast<double>(left), 5}, gfx::Color::from_argb(0xFF000000));
        }
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 200; ++x)
                ASSERT_EQ(part.pixel(x, y), whole.pixel(left + x, y)) << "from " << left << ": " << x << "," << y;
    }
}

TEST(Text, WrappingTrimmingAndLineLimits) {
    FontSpec font = sans(10);
    double word = px(H + e + l + l + o, 10);
    double gap = px(space, 10);
    struct Row {
        std::string name;
        std::string text;
        TextOptions options;
        std::vector<std::string> lines;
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
        for (const auto& line : layout.lines()) lines.push_back(text_of(line));
        EXPECT_EQ(lines, row.lines) << row.name;
        EXPECT_EQ(layout.trimmed(), row.trimmed) << row.name;
        if (row.options.trimming != gfx::TextTrimming::none) {
            EXPECT_LE(layout.width(), row.options.max_width) << row.name;
        }
        EXPECT_DOUBLE_EQ(layout.height(), row.lines.size() * gfx::line_metrics(font).pitch) << row.name;
    }
    // Glyphs know where they came from: "é" takes two bytes, and the ellipsis stands for what it hides.
    TextLayout cut("\xC3\xA9t\xC3\xA9 Hello", font,
                   {.max_width = word, .trimming = gfx::TextTrimming::character_ellipsis, .max_lines = 1});
    std::vector<std::size_t> offsets;
    for (const auto& g : cut.lines().at(0).glyphs) offsets.push_back(g.offset);
    EXPECT_EQ(offsets, (std::vector<std::size_t>{0, 2, 3}));
    TextOptions tall;
    tall.line_height = 30;
    EXPECT_DOUBLE_EQ(TextLayout("a\nb", font, tall).height(), 60);
}

// A word that wraps is carried down whole and laid out anew at the left of its
// line: each line's glyphs start at 0 and follow one another, and its width is
// that of its text alone.
TEST(Text, AWordCarriedToTheNextLineStartsAtItsStart) {
    FontSpec font = sans(10);
    double word = px(H + e + l + l + o, 10);
    double gap = px(space, 10);
    // Room for "Hello Hello He": the third word overflows at its "l", after
    // two of its letters were placed on the line.
    TextOptions wrap{.max_width = 2 * word + 2 * gap + px(H + e, 10) + 0.01, .wrapping = gfx::TextWrapping::wrap};
    struct Row {
        std::string name;
        std::string text;
        TextOptions options;
        std::vector<std::string> lines;
    } rows[] = {
        {"a word", "Hello Hello Hello", wrap, {"Hello Hello ", "Hello"}},
        {"a word and what follows it", "Hello Hello Hello Hello", wrap, {"Hello Hello ", "Hello Hello"}},
        {"over three lines", "Hello Hello Hello Hello Hello Hello", wrap, {"Hello Hello ", "Hello Hello ", "Hello Hello"}},
        {"after a line break", "Hello\nHello Hello Hello", wrap, {"Hello", "Hello Hello ", "Hello"}},
        {"a word wider than the line, broken", "HelloHelloHello", {.max_width = word + gap, .wrapping = gfx::TextWrapping::wrap},
         {"Hello", "Hello", "Hello"}},
    };
    for (const Row& row : rows) {
        TextLayout layout(row.text, font, row.options);
        for (std::size_t i = 0; i < layout.lines().size(); ++i) {
            const auto& glyphs = layout.lines()[i].glyphs;
            ASSERT_FALSE(glyphs.empty()) << row.name << ", line " << i;
            ASSERT_EQ(glyphs.front().x, 0) << row.name << ": line " << i << " starts at its left";
            for (std::size_t g = 1; g < glyphs.size(); ++g)
                ASSERT_DOUBLE_EQ(glyphs[g].x, glyphs[g - 1].x + glyphs[g - 1].advance)
                    << row.name << ": line " << i << ", glyph " << g;
        }
        std::vector<std::string> lines;
        for (const auto& line : layout.lines()) lines.push_back(text_of(line));
        ASSERT_EQ(lines, row.lines) << row.name;
        for (std::size_t i = 0; i < layout.lines().size(); ++i) {
            std::string alone = row.lines[i];
            while (!alone.empty() && alone.back() == ' ') alone.pop_back();
            EXPECT_DOUBLE_EQ(layout.lines()[i].width, gfx::measure_width(alone, font)) << row.name << ", line " << i;
        }
    }
}

// Inked pixels of a surface in a box: how many, and whether any is outside it.
struct Ink {
    int count = 0;
    int outside = 0;
};
Ink ink_in(const gfx::Surface& surface, int x0, int y0, int x1, int y1) {
    Ink ink;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x) {
            if (surface.color_at(x, y).a == 0) continue;
            bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
            (in ? ink.count : ink.outside) += 1;
        }
    return ink;
}

TEST(Text, IconCodesDrawTheirSymbolTintedAndCentredNeverABox) {
    struct Case {
        const char* text;
        const char* family;
        bool drawn;
    };
    const Case cases[] = {
        {"\xEE\x9C\x90", "Segoe Fluent Icons", true},  // U+E710 Add
        {"\xEE\x9C\xB8", "Segoe UI", true},            // U+E738 Remove: private use in any family
        {"\xEE\x9F\x83", "Segoe MDL2 Assets", true},   // U+E7C3 Page
        {"\xEE\x84\x89", "SymbolThemeFontFamily", true},  // U+E109, the symbol enumeration's Add
        {"\xEE\x80\x80", "Segoe Fluent Icons", false},  // U+E000: no symbol mapped
        {"A", "Segoe Fluent Icons", false},              // a letter in an icon font
    };
    const gfx::Color blue = gfx::Color::from_argb(0xFF0000FF);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + c.text);
        TextLayout layout(c.text, FontSpec{c.family, 20});
        ASSERT_EQ(layout.lines().at(0).glyphs.size(), 1u);
        EXPECT_TRUE(layout.lines()[0].glyphs[0].icon);
        EXPECT_DOUBLE_EQ(layout.width(), 20) << "an icon keeps its em-wide cell";
        gfx::Surface surface(40, 40);
        {
            gfx::Painter p(surface);
            p.draw_text(layout, {0, 0}, blue);
        }
        int cell_height = static_cast<int>(layout.height());
        Ink ink = ink_in(surface, 0, 0, 20, cell_height);
        EXPECT_EQ(ink.outside, 0) << "inside its cell";
        if (!c.drawn) {
            EXPECT_EQ(ink.count, 0) << "an unmapped code draws nothing";
            continue;
        }
        gfx::Rect box = gfx::ink_bounds(layout);
        // A symbol, not a filled square: its strokes leave much of its box unpainted.
        int solid = 0, other_hue = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                gfx::Color px = surface.color_at(x, y);
                solid += px.a == 0xFF;
                other_hue += px.a > 0 && (px.r != 0 || px.g != 0);
            }
        EXPECT_GT(ink.count, 10);
        EXPECT_LT(solid, 0.8 * box.width * box.height);
        EXPECT_EQ(other_hue, 0) << "in the text's colour";
        EXPECT_NEAR(box.x + box.width / 2, 10, 1) << "centred across the cell";
        EXPECT_NEAR(box.y + box.height / 2, layout.height() / 2, 1) << "and in the line";
    }
}

TEST(Text, DefaultIgnorableCodePointsTakeNoRoomAndDrawNothing) {
    // Isolates around a count, marks, joiners, a soft hyphen and a byte order mark.
    const char* marked[] = {
        "\xE2\x81\xA8" "3\xE2\x81\xA9 items",  // U+2068 ... U+2069
        "\xE2\x81\xA6" "3\xE2\x81\xA9 items",  // U+2066
        "3\xE2\x80\x8B items",                  // U+200B
        "3 items\xE2\x80\x8E\xE2\x80\x8F",     // U+200E, U+200F
        "\xEF\xBB\xBF" "3 it\xC2\xAD" "ems",       // U+FEFF, U+00AD
    };
    TextLayout plain("3 items", sans(20));
    gfx::Surface expected(200, 40);
    {
        gfx::Painter p(expected);
        p.draw_text(plain, {0, 0}, gfx::Color::from_argb(0xFF000000));
    }
    for (const char* text : marked) {
        TextLayout layout(text, sans(20));
        EXPECT_DOUBLE_EQ(layout.width(), plain.width()) << text;
        gfx::Surface surface(200, 40);
        {
            gfx::Painter p(surface);
            p.draw_text(layout, {0, 0}, gfx::Color::from_argb(0xFF000000));
        }
        EXPECT_TRUE(std::equal(surface.pixels().begin(), surface.pixels().end(), expected.pixels().begin())) << text;
    }
}

}  // namespace

TEST(Text, RightToLeftTextReadsFromTheRightAndIsolatesKeepANameApartFromItsCount) {
    // Hebrew "shalom" (shin, lamed, vav, final mem) in logical order.
    const std::string name = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    auto x_of = [](const TextLayout& layout, std::uint32_t c) {
        for (const auto& g : layout.lines().at(0).glyphs)
            if (g.code_point == c) return g.x;
        ADD_FAILURE() << "no U+" << std::hex << c;
        return -1.0;
    };
    TextLayout alone(name, sans());
    EXPECT_GT(x_of(alone, 0x05E9), x_of(alone, 0x05DD)) << "the first letter stands rightmost";

    // "<name> 3 items" with the name isolated: the name, then the count, left to right.
    TextLayout count("\xE2\x81\xA8" + name + "\xE2\x81\xA9 3 items", sans());
    EXPECT_LT(x_of(count, 0x05E9), x_of(count, '3')) << "the name stays left of its count";
    EXPECT_GT(x_of(count, 0x05E9), x_of(count, 0x05DD));
    EXPECT_LT(x_of(count, '3'), x_of(count, 'i'));
    // Glyphs stay in logical order, so offsets still rise for selections and the caret.
    std::size_t last = 0;
    for (const auto& g : count.lines()[0].glyphs) {
        EXPECT_GE(g.offset, last);
        last = g.offset;
    }
    // Plain left-to-right text is untouched.
    TextLayout plain("3 items", sans());
    EXPECT_LT(x_of(plain, '3'), x_of(plain, 'i'));
}
