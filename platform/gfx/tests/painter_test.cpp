/*
 * Paints small scenes into surfaces and checks the result by single pixels, by summed coverage or
 * against values computed in the test. Where a painter has an inner scope of its own, it is
 * destroyed before the surface is read, so groups still open have been closed by then. A box
 * covers the pixels from x up to but not including x + width, and the expected coordinates follow
 * from that. color_at answers straight colours, while pixel and pixels hold premultiplied ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "yat/base/panic.hpp"
#include "yat/platform/gfx/surface.hpp"

namespace gfx = yat::platform::gfx;
using gfx::Color;
using gfx::Painter;
using gfx::Path;
using gfx::Rect;

namespace {

constexpr Color pink = Color::from_argb(0xFFFF3366);
constexpr Color clear{};

struct Probe {
    int x, y;
    Color expected;
};

struct Case {
    std::string name;
    std::function<void(Painter&)> paint;
    std::vector<Probe> probes;
};

// Shapes are probed one pixel inside and outside their edges, where anti-aliasing cannot blur the answer.
TEST(Painter, ShapesClipsAndTransformsCoverTheirPixels) {
    // A box at 10 with width 50 covers columns 10 to 59, so 58 is inside and 61 outside. With a
    // corner radius of 10, the centre of pixel (11, 11) is 8.5·√2 = 12.0 from the corner's centre
    // at (20, 20) and stays clear; that of (14, 14) is 7.8 away and is filled. The quarter turn
    // takes (x, y) to (-y, x), so the 20 by 10 box lands on x -10 to 0 before the move brings it
    // to 40 to 50.
    std::vector<Case> cases{
        {"rectangle", [](Painter& p) { p.fill_rectangle({10, 10, 50, 20}, pink); },
         {{11, 11, pink}, {58, 11, pink}, {11, 28, pink}, {58, 28, pink}, {8, 15, clear}, {61, 15, clear}, {30, 8, clear}, {30, 31, clear}}},
        {"rounded rectangle", [](Painter& p) { p.fill(Path::rounded_rectangle({10, 10, 60, 40}, gfx::CornerRadius::uniform(10)), pink); },
         {{11, 11, clear}, {68, 48, clear}, {35, 11, pink}, {11, 30, pink}, {14, 14, pink}}},
        {"radii larger than the box are scaled down", [](Painter& p) { p.fill(Path::rounded_rectangle({10, 10, 20, 20}, gfx::CornerRadius::uniform(50)), pink); },
         {{20, 20, pink}, {11, 11, clear}, {20, 11, pink}}},
        {"ellipse", [](Painter& p) { p.fill(Path::ellipse({10, 10, 40, 40}), pink); },
         {{30, 30, pink}, {11, 11, clear}, {30, 11, pink}, {48, 30, pink}, {30, 48, pink}, {51, 30, clear}}},
        {"stroke", [](Painter& p) { gfx::StrokeStyle style;
             style.thickness = 2;
             // The line straddles the outline: at thickness 2 the left side covers x 9 to 11,
             // which is pixels 9 and 10.
             p.stroke(Path::rectangle({10, 10, 40, 30}), pink, style); },
         {{9, 20, pink}, {10, 20, pink}, {12, 20, clear}, {7, 20, clear}, {30, 9, pink}, {30, 12, clear}, {30, 25, clear}}},
        {"rectangle clip", [](Painter& p) { p.clip(Rect{0, 0, 30, 100}); p.fill_rectangle({10, 10, 50, 20}, pink); },
         {{28, 15, pink}, {31, 15, clear}}},
        {"rounded clip", [](Painter& p) { p.clip(Rect{10, 10, 40, 40}, gfx::CornerRadius::uniform(20)); p.fill_rectangle({0, 0, 80, 60}, pink); },
         {{30, 30, pink}, {11, 11, clear}, {48, 48, clear}, {30, 11, pink}}},
        {"restore lifts the clip", [](Painter& p) { p.save(); p.clip(Rect{0, 0, 5, 5}); p.restore(); p.fill_rectangle({10, 10, 10, 10}, pink); },
         {{11, 11, pink}}},
        {"translation", [](Painter& p) { p.transform(gfx::Matrix::translation(20, 5)); p.fill_rectangle({0, 0, 10, 10}, pink); },
         {{21, 6, pink}, {28, 13, pink}, {19, 6, clear}, {31, 6, clear}}},
        {"rotation then translation", [](Painter& p) { p.transform(gfx::Matrix::rotation(90).then(gfx::Matrix::translation(50, 0))); p.fill_rectangle({0, 0, 20, 10}, pink); },
         {{41, 1, pink}, {48, 18, pink}, {51, 5, clear}, {38, 5, clear}, {45, 21, clear}}},
        {"scale", [](Painter& p) { p.transform(gfx::Matrix::scaling(2, 3)); p.fill_rectangle({5, 5, 10, 5}, pink); },
         {{11, 16, pink}, {28, 28, pink}, {31, 20, clear}, {20, 31, clear}}},
        {"even-odd leaves the hole", [](Painter& p) {
             // No fill rule is set here, so the row also pins even-odd as the default: the inner
             // square lies inside two outlines and stays empty.
             Path path = Path::rectangle({10, 10, 40, 40});
             path.move_to({20, 20}).line_to({40, 20}).line_to({40, 40}).line_to({20, 40}).close();
             p.fill(path, pink); },
         {{11, 11, pink}, {30, 30, clear}, {21, 21, clear}, {18, 30, pink}}},
        {"nonzero fills it", [](Painter& p) {
             Path path = Path::rectangle({10, 10, 40, 40});
             path.move_to({20, 20}).line_to({40, 20}).line_to({40, 40}).line_to({20, 40}).close();
             // The middle fills because both squares wind the same way and their turns add up to
             // 2; opposite directions would cancel to 0 and leave the hole.
             path.fill_rule = gfx::FillRule::nonzero;
             p.fill(path, pink); },
         {{30, 30, pink}, {21, 21, pink}}},
        {"cubic and arc", [](Painter& p) {
             Path path;
             path.move_to({10, 30}).arc_to({50, 30}, 20, 20, 0, false, true).close();
             p.fill(path, pink); },
         {{30, 28, pink}, {30, 11, pink}, {30, 32, clear}, {11, 20, clear}}},
        {"an ellipse turned by 45 degrees", [](Painter& p) {
             // Centred on (40, 30), radii 25 and 8, as two halves.
             Path path;
             // The ends lie 25 from the centre along the turned axis: 25/√2 = 17.678, added to and
             // taken from (40, 30). It takes two arcs because one from a point back to itself does
             // not determine an ellipse.
             path.move_to({57.678, 47.678}).arc_to({22.322, 12.322}, 25, 8, 45, false, true);
             path.arc_to({57.678, 47.678}, 25, 8, 45, false, true).close();
             p.fill(path, pink); },
         {{50, 40, pink}, {30, 20, pink}, {55, 45, pink}, {50, 19, clear}, {30, 41, clear}, {45, 25, pink}}},
        {"clear ignores the clip", [](Painter& p) { p.clip(Rect{0, 0, 1, 1}); p.clear(pink); },
         {{50, 50, pink}, {79, 59, pink}}},
    };
    for (const Case& c : cases) {
        gfx::Surface surface(80, 60);
        {
            Painter painter(surface);
            c.paint(painter);
        }
        for (const Probe& probe : c.probes)
            EXPECT_EQ(surface.color_at(probe.x, probe.y), probe.expected)
                << c.name << " at (" << probe.x << ", " << probe.y << ")";
    }
}

// The large-arc and sweep flags choose among the four arcs through two points:
// a chord of 40 on a circle of radius 25 cuts it into 280 and 1,684 pixels.
TEST(Painter, ArcFlagsChooseTheArcAndItsSide) {
    // Answers the painted area and the share of it above the chord. The circle's centre is √(25² -
    // 20²) = 15 from the chord, so the small piece is a sector of 579.6 less a triangle of 300,
    // and the large one is the rest of the circle's 1963.5.
    const auto covered = [](bool large, bool clockwise) {
        gfx::Surface surface(120, 120);
        {
            Painter painter(surface);
            Path path;
            path.move_to({40, 60}).arc_to({80, 60}, 25, 25, 0, large, clockwise).close();
            painter.fill(path, pink);
        }
        double area = 0, above = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x) {
                // Alpha stands for the share of the pixel that is covered, so edge pixels count in
                // part and the sum comes close to the true area.
                const double a = surface.color_at(x, y).a / 255.0;
                area += a;
                if (y < 60) above += a;
            }
        return std::pair{area, above / area};
    };
    struct Flags {
        bool large, clockwise;
        double area;
        bool mostly_above;  // y grows downwards: a clockwise sweep from left to right passes above
    };
    // The area tells the large flag apart and the share above the chord tells the sweep, so
    // swapping or ignoring either flag fails a check.
    for (const Flags f : {Flags{false, true, 279.6, true}, Flags{false, false, 279.6, false},
                          Flags{true, true, 1683.9, true}, Flags{true, false, 1683.9, false}}) {
        const auto [area, share_above] = covered(f.large, f.clockwise);
        EXPECT_NEAR(area, f.area, 3) << "large " << f.large << ", clockwise " << f.clockwise;
        EXPECT_EQ(share_above > 0.5, f.mostly_above) << "large " << f.large << ", clockwise " << f.clockwise;
    }
}

// What a damaged repaint skips: a box the clip leaves nothing of, in the coordinates painted in.
TEST(Painter, ClipMeetsTellsWhichBoxesCanShow) {
    gfx::Surface surface(80, 60);
    Painter p(surface);
    p.clip(Rect{10, 10, 35, 35});
    EXPECT_TRUE(p.clip_meets({0, 0, 11, 11}));
    EXPECT_TRUE(p.clip_meets({42, 42, 1, 1}));
    EXPECT_FALSE(p.clip_meets({50, 0, 30, 30}));
    EXPECT_FALSE(p.clip_meets({0, 50, 10, 10}));
    // The clip stays at 10 to 45, where it was set, while boxes are now moved by 40: the first
    // lands on 40 to 41, inside, and the second on 50 to 55, outside.
    p.transform(gfx::Matrix::translation(40, 40));
    EXPECT_TRUE(p.clip_meets({0, 0, 1, 1}));
    EXPECT_FALSE(p.clip_meets({10, 10, 5, 5}));
}

TEST(Painter, OpacityGroupsCompositeOnceWithTheirOpacity) {
    gfx::Surface surface(20, 20);
    {
        Painter p(surface);
        p.push_opacity(0.5);
        // Two overlapping fills in one group do not darken each other's overlap.
        p.fill_rectangle({0, 0, 15, 15}, Color::from_argb(0xFFFF0000));
        // Pixels 5 to 14 both ways are painted twice. Were the opacity applied to each fill, alpha
        // there would be about 191, not 128.
        p.fill_rectangle({5, 5, 15, 15}, Color::from_argb(0xFFFF0000));
        p.pop_opacity();
    }
    for (auto [x, y] : {std::pair{2, 2}, {10, 10}, {18, 18}}) {
        Color c = surface.color_at(x, y);
        EXPECT_NEAR(c.a, 128, 1) << x << "," << y;
        EXPECT_EQ(c.r, 255);
    }
    EXPECT_EQ(surface.color_at(18, 2), clear);
}

TEST(Painter, UnpairedStateIsAProgrammingErrorAndOpenGroupsAreKept) {
    gfx::Surface surface(10, 10);
    {
        Painter p(surface);
        EXPECT_THROW(p.pop_opacity(), yat::Panic);
        EXPECT_THROW(p.restore(), yat::Panic);
        p.save();
        // The save is now the innermost open state, so a group cannot be closed across it, just as
        // it could not with nothing open.
        EXPECT_THROW(p.pop_opacity(), yat::Panic);
        // Neither this group nor the save is closed before the painter goes out of scope, and the
        // fill must still reach the surface.
        p.push_opacity(1);
        p.fill_rectangle({0, 0, 10, 10}, pink);
    }
    EXPECT_EQ(surface.color_at(5, 5), pink);
}

TEST(Painter, LinearGradientSpansTheShapesBoxWhenRelative) {
    gfx::Surface surface(100, 20);
    {
        Painter p(surface);
        gfx::LinearGradient g{{0, 0}, {1, 0}, {{0, Color::from_argb(0xFF000000)}, {1, Color::from_argb(0xFFFFFFFF)}}};
        p.fill_rectangle({0, 0, 100, 10}, g);
        // From here the ends are coordinates and not fractions of the box: the colour runs from x
        // 0 to 50, and pixel 25, with its centre at 25.5, gets 25.5/50·255 = 130.
        g.relative = false;
        g.end = {50, 0};
        p.fill_rectangle({0, 10, 100, 10}, g);
    }
    EXPECT_LT(surface.color_at(1, 5).r, 8);
    EXPECT_GT(surface.color_at(98, 5).r, 248);
    EXPECT_NEAR(surface.color_at(50, 5).r, 128, 3);
    EXPECT_NEAR(surface.color_at(25, 15).r, 130, 4);
    EXPECT_EQ(surface.color_at(70, 15).r, 255);  // padded past the end
    for (int x = 1; x < 100; ++x) EXPECT_GE(surface.color_at(x, 5).r, surface.color_at(x - 1, 5).r) << x;
}

TEST(Painter, DropShadowIsTheOffsetShapeBlurred) {
    gfx::Surface sharp(60, 60), blurred(80, 80);
    Color shadow = Color::from_argb(0xFF000000);
    {
        Painter p(sharp);
        // Without blur the shadow is the square moved by 5, on pixels 15 to 34. Pixel (13, 13)
        // lies in the shape but not in its shadow, so finding it clear shows that the shape itself
        // is not painted.
        p.drop_shadow(Path::rectangle({10, 10, 20, 20}), shadow, {5, 5}, 0);
    }
    EXPECT_EQ(sharp.color_at(16, 16), shadow);
    EXPECT_EQ(sharp.color_at(33, 33), shadow);
    EXPECT_EQ(sharp.color_at(36, 36), clear);
    EXPECT_EQ(sharp.color_at(13, 13), clear);
    {
        Painter p(blurred);
        p.drop_shadow(Path::rectangle({10, 10, 40, 40}), shadow, {5, 5}, 8);
    }
    EXPECT_EQ(blurred.color_at(35, 35).a, 255);  // the middle stays solid
    EXPECT_GT(blurred.color_at(56, 35).a, 0);    // the blur reaches past the edge
    EXPECT_LT(blurred.color_at(53, 35).a, 255);  // and softens inside it
    EXPECT_EQ(blurred.color_at(78, 78), clear);
}

// Across a long straight edge the shadow is the edge's step blurred by three
// box passes of its half-width: it fades out over all of its reach, also where
// the shape is moved there by a transform, and a clip keeps just its own part.
TEST(Painter, ADropShadowFadesOverItsWholeReachWhereverItIsDrawnAndClipped) {
    const Color shadow = Color::from_argb(0xFF000000);
    const double blur = 8;
    // For a blur of 8, (√65 - 1)/2 = 3.53 rounds to 4, which makes a box of 9 pixels and a reach
    // of 14.
    const int h = static_cast<int>(std::lround((std::sqrt(blur * blur + 1) - 1) / 2));
    ASSERT_EQ(gfx::shadow_reach(blur), 3 * h + 2);
    // The step at x = 100, blurred as the painter blurs along a row.
    std::vector<double> expected(400, 0.0);
    for (int x = 100; x < 400; ++x) expected[static_cast<std::size_t>(x)] = 255;
    for (int pass = 0; pass < 3; ++pass) {
        // Each pass has to read the row as the pass before left it; averaging in place would mix
        // in new values. After the first pass x = 100 holds 5/9 of 255 and x = 99 holds 4/9.
        std::vector<double> was = expected;
        for (int x = 0; x < 400; ++x) {
            double sum = 0;
            for (int k = x - h; k <= x + h; ++k)
                if (k >= 0 && k < 400) sum += was[static_cast<std::size_t>(k)];
            expected[static_cast<std::size_t>(x)] = sum / (2 * h + 1);
        }
    }
    gfx::Surface plain(400, 400), moved(400, 400), clipped(400, 400);
    {
        Painter p(plain);
        p.drop_shadow(Path::rectangle({100, 100, 200, 200}), shadow, {0, 0}, blur);
    }
    {
        Painter p(moved);
        p.transform(gfx::Matrix::translation(60, 70));
        p.drop_shadow(Path::rectangle({40, 30, 200, 200}), shadow, {0, 0}, blur);
    }
    {
        Painter p(clipped);
        p.clip(Rect{90, 150, 20, 20});
        p.drop_shadow(Path::rectangle({100, 100, 200, 200}), shadow, {0, 0}, blur);
    }
    // Row 200 is 100 away from the square's top and bottom edges, so the blur along the columns
    // changes nothing there.
    for (int x = 100 - 3 * h - 2; x <= 100 + 3 * h + 2; ++x) {
        const double want = expected[static_cast<std::size_t>(x)];
        EXPECT_NEAR(plain.color_at(x, 200).a, want, 1) << "x " << x;
        EXPECT_EQ(moved.pixel(x, 200), plain.pixel(x, 200)) << "x " << x;
    }
    // At x = 92 the three passes leave 35/729 of full alpha, about 12. The last trace falls on x =
    // 88, so 86 is clear.
    EXPECT_GT(plain.color_at(100 - 2 * h, 200).a, 0) << "the blur reaches past its half-width twice over";
    EXPECT_EQ(plain.color_at(100 - 3 * h - 2, 200), clear);
    for (int y = 80; y < 190; ++y)
        for (int x = 80; x < 120; ++x) {
            // A pixel such as (115, 160) is solid shadow in plain and must be 0 here, while those
            // within the clip must match the unclipped drawing exactly.
            const bool inside = x >= 90 && x < 110 && y >= 150 && y < 170;
            EXPECT_EQ(clipped.pixel(x, y), inside ? plain.pixel(x, y) : 0u) << x << ", " << y;
        }
}

TEST(Painter, ImagesStretchIntoTheirBoxAndTake_a_tint) {
    gfx::Surface image(20, 10);
    for (auto& px : image.pixels()) px = 0x80400000;  // half-transparent dark red, premultiplied
    struct Row {
        gfx::Stretch stretch;
        std::vector<Probe> probes;
    };
    Color half_red{128, 128, 0, 0};
    // For the 20 by 10 image in a 40 by 40 box, none centres it on x 10 to 30 and y 15 to 25, and
    // uniform doubles it to fill y 10 to 30. uniform_to_fill scales by 4 to 80 by 40 and cuts off
    // what leaves the box, so column 41 is clear.
    std::vector<Row> rows{
        {gfx::Stretch::none, {{11, 16, half_red}, {28, 23, half_red}, {11, 14, clear}, {31, 20, clear}}},
        {gfx::Stretch::fill, {{1, 1, half_red}, {38, 38, half_red}}},
        {gfx::Stretch::uniform, {{1, 11, half_red}, {38, 28, half_red}, {20, 8, clear}, {20, 31, clear}}},
        {gfx::Stretch::uniform_to_fill, {{1, 1, half_red}, {38, 38, half_red}, {41, 20, clear}}},
    };
    for (const Row& row : rows) {
        gfx::Surface surface(60, 60);
        {
            Painter p(surface);
            p.draw_image(image, {0, 0, 40, 40}, row.stretch);
        }
        for (const Probe& probe : row.probes)
            EXPECT_EQ(surface.color_at(probe.x, probe.y), probe.expected)
                << static_cast<int>(row.stretch) << " at (" << probe.x << ", " << probe.y << ")";
    }
    gfx::Surface tinted(40, 40);
    {
        Painter p(tinted);
        Color tint = Color::from_argb(0xFF0080FF);
        // The tint replaces the image's colour and keeps its alpha: the red is gone and 128 stays.
        p.draw_image(image, {0, 0, 40, 20}, gfx::Stretch::fill, &tint);
    }
    EXPECT_EQ(tinted.color_at(20, 10), (Color{128, 0, 128, 255}));
    EXPECT_EQ(tinted.color_at(20, 25), clear);
}

}  // namespace
