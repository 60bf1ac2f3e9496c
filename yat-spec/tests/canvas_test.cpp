/*
 * Checks how canvas commands are encoded into a display list, and with it colour packing, number
 * text, pixel sizes, shape bounds and geometry hashes. A display list is a flat row of records
 * with nine numbers each, the first being the record kind, plus a separate list of texts. Theme
 * colours are resolved while encoding, so the theme has to be set before the encoder is called.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "yat/testing/env_guard.hpp"
#include "yat/spec/canvas.hpp"

namespace {

using namespace yat::spec;
using yat::testing::EnvGuard;
using Numbers = std::vector<double>;
using Texts = std::vector<std::string>;

// Packed colours are 32-bit ARGB values kept in doubles, which hold them exactly, so the tables
// can compare with ==.
constexpr double accent_light = 4278871807.0;  // 0xFF0A66FF
constexpr double white = 4294967295.0;
constexpr double black = 4278190080.0;

CanvasShape rect(double x, double y, double w, double h) { return {CanvasShape::Rect{x, y, w, h}}; }

CanvasShape path(std::vector<PathElement> elements, bool even_odd = false) {
    return {CanvasShape::Path{std::move(elements), even_odd}};
}

// Shared by the fill, clip and hash tests; changing a point also changes the fixed hash at the
// end.
const std::vector<PathElement> segment = {{PathElement::MoveTo{0, 0}}, {PathElement::LineTo{10, 0}},
                                          {PathElement::Close{}}};

DisplayList encode(std::vector<CanvasCommand> commands) {
    // Clears the theme variable so that the expected accent is the light one, whatever the calling
    // environment has set.
    EnvGuard light("YAT_THEME", std::nullopt);
    return encode_display_list(commands);
}

TEST(DisplayList, RecordsOfEachCommand) {
    const Color black_color = Color::rgba(0, 0, 0);
    // The second stop is a theme colour, to show that stops are resolved as well: it appears in
    // the text as "0.25,ff0a66ff".
    const LinearGradient linear{{{0, Color::rgba(1, 0, 0)}, {0.25, Color::themed(ThemeColor::Accent)}}, 0, 0, 1, 0.5};
    // A default stroke writes no style record; this one must, with the limit 4 in the fourth
    // number and an empty dash text.
    StrokeStyle miter4;
    miter4.width = 2;
    miter4.miter_limit = 4;
    // The style record ends up with the dash count 2, the untouched miter limit 10 and the text "4
    // 2.5". The width 3 is not in it but in the shape record.
    StrokeStyle dashed;
    dashed.width = 3;
    dashed.dashes = {4, 2.5};
    dashed.cap = 1;
    dashed.dash_offset = 1;
    struct Case {
        const char* name;
        std::vector<CanvasCommand> commands;
        // In a shape record the eighth number is the stroke width, or 0 for a fill, and the ninth
        // is the colour. A gradient gets a record 14 of its own ahead of the shape, whose colour
        // is then white. Paths and polylines put their geometry hash in the second number and
        // leave their points to the texts. Points go four to a record 21, so five points need two,
        // the second filled up with zeros. In text records the two last arguments share a number:
        // 2 and 3 give 2 * 4 + 3 = 11.
        Numbers numbers;
        // Texts follow the order of the records they belong to, which is why a dashed gradient
        // stroke lists its dashes before its stops, and the points shape the other way round. An
        // empty text still takes its place, or the later ones would shift. The separators in a
        // font family name come out as spaces.
        Texts texts;
    } cases[] = {
        {"themed fill",
         {{CanvasCommand::Fill{rect(1, 2, 3, 4), Color::themed(ThemeColor::Accent)}}},
         {0, 1, 2, 3, 4, 0, 0, 0, accent_light},
         {}},
        {"default stroke has no style record",
         {{CanvasCommand::Stroke{{CanvasShape::Ellipse{1, 2, 3, 4}}, StrokeStyle{}, black_color}}},
         {4, 1, 2, 3, 4, 0, 0, 1, black},
         {}},
        {"miter limit 4",
         {{CanvasCommand::Stroke{{CanvasShape::RoundedRect{5, 1, 2, 3, 4}}, miter4, black_color}}},
         {18, 0, 0, 4, 0, 0, 0, 0, 0, /**/ 13, 1, 2, 3, 4, 5, 0, 2, black},
         {""}},
        {"dashed gradient stroke: style, then gradient, then shape",
         {{CanvasCommand::Stroke{{CanvasShape::Line{1, 2, 3, 4}}, dashed, linear}}},
         {18, 1, 0, 10, 1, 2, 0, 0, 0, /**/ 14, 0, 0, 1, 0.5, 2, 0, 0, 0, /**/ 6, 1, 2, 3, 4, 0, 0, 3, white},
         {"4 2.5", "0,ffff0000 0.25,ff0a66ff"}},
        {"single-stop radial fill is white",
         {{CanvasCommand::Fill{{CanvasShape::Arc{10, 20, 1, 2, 3, 4}}, RadialGradient{{{1, black_color}}, .5, .5, .5}}}},
         {14, .5, .5, .5, 0, 1, 1, 0, 0, /**/ 5, 1, 2, 3, 4, 10, 20, 0, white},
         {"1,ff000000"}},
        {"sweep gradient",
         {{CanvasCommand::Fill{rect(0, 0, 1, 1), SweepGradient{{}, .5, .25, 90}}}},
         {14, .5, .25, 90, 0, 0, 2, 0, 0, /**/ 0, 0, 0, 1, 1, 0, 0, 0, white},
         {""}},
        {"path fill",
         {{CanvasCommand::Fill{path(segment, true), black_color}}},
         {15, geometry_hash(path(segment, true)), 0, 0, 0, 0, 1, 0, black},
         {"M 0 0 L 10 0 Z"}},
        {"plain text",
         {{CanvasCommand::DrawText{"hi", {}, false, {}, 1, 2, 12, Rgba{1, 1, 1, 1}, 2, 3}}},
         {7, 1, 2, 0, 0, 12, 11, 0, white},
         {"hi"}},
        {"text with font",
         {{CanvasCommand::DrawText{"hi", "A\x1F" "B\x1E", true, FontWeight::Bold, 1, 2, 12, Rgba{0, 0, 0, 1}, 0, 0}}},
         {19, 700, 1, 0, 0, 0, 0, 0, 0, /**/ 7, 1, 2, 0, 0, 12, 0, 0, black},
         {"A B ", "hi"}},
        {"weight alone asks for a font record",
         {{CanvasCommand::DrawText{"x", {}, false, FontWeight::UltraLight, 0, 0, 9, Rgba{0, 0, 0, 1}, 1, 1}}},
         {19, 100, 0, 0, 0, 0, 0, 0, 0, /**/ 7, 0, 0, 0, 0, 9, 5, 0, black},
         {"", "x"}},
        {"points shape: gradient, offsets, style, shape",
         {{CanvasCommand::PointsShape{{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}},
                                      {CanvasShape::Polyline{{{0, 0}, {1.5, -2}}}},
                                      dashed,
                                      linear}}},
         {14, 0, 0, 1, 0.5, 2, 0, 0, 0,     20, 5, 0, 0, 0, 0, 0, 0, 0,  21, 1, 2, 3, 4, 5, 6, 7, 8,
          21, 9, 10, 0, 0, 0, 0, 0, 0,      18, 1, 0, 10, 1, 2, 0, 0, 0,
          12, geometry_hash({CanvasShape::Polyline{{{0, 0}, {1.5, -2}}}}), 0, 0, 0, 0, 0, 3, white},
         {"0,ffff0000 0.25,ff0a66ff", "4 2.5", "0,0 1.5,-2"}},
        {"filled points shape",
         {{CanvasCommand::PointsShape{{{1, 2}}, rect(0, 0, 1, 1), std::nullopt, black_color}}},
         {20, 1, 0, 0, 0, 0, 0, 0, 0, /**/ 21, 1, 2, 0, 0, 0, 0, 0, 0, /**/ 0, 0, 0, 1, 1, 0, 0, 0, black},
         {}},
        {"empty points shape draws nothing",
         {{CanvasCommand::PointsShape{{}, rect(0, 0, 1, 1), std::nullopt, linear}}},
         {},
         {}},
        {"images",
         {{CanvasCommand::DrawImage{CanvasRect{1, 2, 3, 4}, 42, {5, 6, 7, 8}, 0.5}},
          {CanvasCommand::DrawImage{std::nullopt, 7, {1, 1, 2, 2}, 1}}},
         {23, 1, 2, 3, 4, 0, 0, 0, 0, /**/ 22, 5, 6, 7, 8, 42, 0.5, 0, 0, /**/ 22, 1, 1, 2, 2, 7, 1, 0, 0},
         {}},
        {"clips",
         {{CanvasCommand::Clip{rect(1, 2, 3, 4)}},
          {CanvasCommand::Clip{{CanvasShape::RoundedRect{9, 1, 2, 3, 4}}}},
          {CanvasCommand::Clip{{CanvasShape::Ellipse{1, 2, 3, 4}}}},
          {CanvasCommand::Clip{path(segment)}},
          {CanvasCommand::Clip{{CanvasShape::Polyline{{{1, 2}}}}}},
          {CanvasCommand::Clip{{CanvasShape::Line{5, 6, 1, 2}}}},
          {CanvasCommand::Clip{{CanvasShape::Arc{0, 90, 1, 2, 3, 4}}}}},
         {17, 1, 2, 3, 4, 0, 0, 0, 0,
          17, 1, 2, 3, 4, 9, 1, 0, 0,
          17, 1, 2, 3, 4, 0, 2, 0, 0,
          17, geometry_hash(path(segment)), 0, 0, 0, 0, 3, 0, 0,
          17, geometry_hash({CanvasShape::Polyline{{{1, 2}}}}), 0, 0, 0, 0, 4, 0, 0,
          17, 1, 2, 4, 4, 0, 0, 0, 0,
          17, 1, 2, 3, 4, 0, 0, 0, 0},
         {"M 0 0 L 10 0 Z", "1,2"}},
        {"shadows",
         {{CanvasCommand::Shadow{Color::themed(ThemeColor::Accent), -3, 1, 2}},
          {CanvasCommand::Shadow{std::nullopt, 5, 1, 2}}},
         {24, 1, 2, 0, 0, 0, 0, 0, accent_light, /**/ 24, 0, 0, 0, 0, 0, 0, 0, 0},
         {}},
        {"state records",
         {{CanvasCommand::Setting{6}}, {CanvasCommand::Save{}}, {CanvasCommand::Transform{1, 2, 3, 4, 5, 6}},
          {CanvasCommand::Restore{}}},
         {25, 6, 0, 0, 0, 0, 0, 0, 0, /**/ 8, 0, 0, 0, 0, 0, 0, 0, 0, /**/ 10, 1, 2, 3, 4, 5, 6, 0, 0,
          /**/ 9, 0, 0, 0, 0, 0, 0, 0, 0},
         {}},
    };
    // The last rows cover commands that draw nothing themselves. A line clips to its bounding box,
    // so 5,6 to 1,2 gives 1, 2, 4, 4, and an arc clips to its box. A negative shadow value of -3
    // becomes 0, and a shadow without a colour is all zeros after its kind.
    for (const Case& c : cases) {
        const DisplayList list = encode(c.commands);
        EXPECT_EQ(list.numbers, c.numbers) << c.name;
        EXPECT_EQ(list.texts, c.texts) << c.name;
    }
}

TEST(DisplayList, ColoursResolveAgainstTheCurrentTheme) {
    EnvGuard dark("YAT_THEME", "dark");
    // Calls the encoder directly, because the encode helper would clear the dark theme again.
    const std::vector<CanvasCommand> fill = {{CanvasCommand::Fill{rect(0, 0, 1, 1), Color::themed(ThemeColor::Accent)}}};
    EXPECT_EQ(encode_display_list(fill).numbers.back(), double(0xFF3F83FFu));
}

TEST(DisplayList, PackedColourChannels) {
    // Channels are clamped to 0..1, scaled by 255 and cut off, not rounded: 0.5 gives 127.5 and so
    // 0x7F, and 0.999 gives 254.7 and so 0xFE. NaN becomes 0.
    struct Case {
        Rgba rgba;
        std::uint32_t packed;
    } cases[] = {
        {{0.5, 1.2, -0.1, 1}, 0xFF7FFF00u},
        {{std::nan(""), 0, 1, 0}, 0x000000FFu},
        {{1, 1, 1, 0.999}, 0xFEFFFFFFu},
    };
    for (const Case& c : cases) EXPECT_EQ(pack_color(c.rgba), c.packed) << std::hex << c.packed;
}

TEST(DisplayList, NumberText) {
    const double inf = std::numeric_limits<double>::infinity();
    // At most six decimals are kept and trailing zeros dropped, without an exponent even for 1e10.
    // Half steps move away from zero: 0.0000005 gives "0.000001" and -1.2345675 gives "-1.234568".
    // A value that rounds to zero loses its minus sign.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.5, "0.5"},          {2, "2"},
        {-0.0000004, "0"},     {-0.0, "0"},
        {1.2345678, "1.234568"}, {-1.2345675, "-1.234568"},
        {0.0000005, "0.000001"}, {-2.5, "-2.5"},
        {123456789.125, "123456789.125"},
        {1e10, "10000000000"},  {1.5e10, "15000000000"},
        {inf, "inf"},           {-inf, "-inf"},
        {std::nan(""), "NaN"},
    };
    for (const Case& c : cases) EXPECT_EQ(display_number_text(c.value), c.text) << c.value;
}

TEST(CanvasGeometry, PixelSizeBoundsAndHash) {
    // Sizes round up to whole pixels: 100.2 * 1.5 = 150.3 gives 151. Negative and NaN sizes become
    // 0, and 1e12 stops at the largest 32-bit value.
    EXPECT_EQ(canvas_pixel_size(100.2, 50, 1.5), (std::pair<std::uint32_t, std::uint32_t>{151, 75}));
    EXPECT_EQ(canvas_pixel_size(-5, 1e12, 1), (std::pair<std::uint32_t, std::uint32_t>{0, 4294967295u}));
    EXPECT_EQ(canvas_pixel_size(std::nan(""), 1, 2), (std::pair<std::uint32_t, std::uint32_t>{0, 2}));

    // Control points count towards the bounds even where the curve does not reach them: x runs
    // from -2 to 8 and y from 0 to 9, hence a width of 10 and a height of 9.
    EXPECT_EQ(shape_bounds(path({{PathElement::MoveTo{1, 5}}, {PathElement::CubicTo{-2, 0, 8, 9, 3, 3}},
                                 {PathElement::Close{}}})),
              (CanvasRect{-2, 0, 10, 9}));
    // The end lies above and to the left of the start, yet the size must come out positive.
    EXPECT_EQ(shape_bounds({CanvasShape::Line{5, 6, 1, 2}}), (CanvasRect{1, 2, 4, 4}));
    // Shapes without any point give a zero rectangle.
    EXPECT_EQ(shape_bounds({CanvasShape::Polyline{}}), CanvasRect{});
    EXPECT_EQ(shape_bounds(path({{PathElement::Close{}}})), CanvasRect{});
    EXPECT_EQ(shape_bounds({CanvasShape::Arc{1, 2, 3, 4, 5, 6}}), (CanvasRect{3, 4, 5, 6}));

    // Exact values are fixed here, so any change to the hash or to what feeds it shows up, even if
    // hashes still differ between shapes.
    EXPECT_EQ(geometry_hash(path(segment)), 7212763869502026.0);
    EXPECT_EQ(geometry_hash({CanvasShape::Polyline{{{1, 2}, {3, 4}}}}), 5275468821988000.0);
    // The fill rule is part of the hash, since the same points can fill differently.
    EXPECT_NE(geometry_hash(path(segment, true)), geometry_hash(path(segment)));
    // The limit is 2 to the power of 53; below it a double holds every whole number exactly, so a
    // hash survives being stored among the list's numbers.
    EXPECT_LT(geometry_hash(path(segment)), 9007199254740992.0);
}

}  // namespace
