// The display list's text formats, and lists painted into the bitmap cache.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "drawing/display_list.hpp"
#include "drawing/text_measure.hpp"
#include "drawing_support.hpp"
#include "yat/platform/gfx/win2d.hpp"

namespace {

using namespace drawing_tests;
using yat::xaml::CanvasDisplayList;

TEST(DrawingList, StringsSplitAtEverySeparatorAndRecordsAreWhole) {
    struct Case {
        const char* text;
        std::vector<std::string> strings;
    };
    const Case cases[] = {{nullptr, {""}}, {"", {""}}, {"a", {"a"}}, {"a\x1F\x1F" "b", {"a", "", "b"}},
                          {"\x1F", {"", ""}}};
    for (const Case& c : cases) {
        CanvasDisplayList list;
        yat::xaml::set_display_list(list, nullptr, 0, c.text);
        EXPECT_EQ(list.strings, c.strings) << (c.text ? c.text : "null");
        EXPECT_TRUE(list.values.empty());
    }
    // Fewer than nine numbers draw nothing; numbers past the last whole record are ignored.
    List l;
    l.rec(0, 0, 0, 40, 40, 0, 0, 0, red);
    l.values.insert(l.values.end(), {0, 0, 0, 40, 40, 0, 0, 0});
    EXPECT_EQ(at(render(l), 20, 20), 0xFFFF0000u);
    List partial;
    partial.values = {0, 0, 0, 40, 40, 0, 0, 0};
    EXPECT_EQ(at(render(partial), 20, 20), 0u);
}

TEST(DrawingList, GradientStopsReadUntilOneDoesNotFitAndSortStably) {
    struct Case {
        const char* text;
        std::vector<std::pair<float, std::uint32_t>> stops;
    };
    const Case cases[] = {
        {"0.5,ff0000ff 0,ffff0000", {{0, 0xFFFF0000}, {0.5f, 0xFF0000FF}}},
        {"0,ff 0.5,1ff0000ff 1,ffffffff", {{0, 0xFF}}},          // nine significant digits end the list
        {"0,000000000ff", {{0, 0xFF}}},                           // leading zeros are no width
        {"0.5;FF00FF00", {{0.5f, 0xFF00FF00}}},                   // any one separator, upper case
        {"0.5,ff 0.5,ee 0.2,dd", {{0.2f, 0xDD}, {0.5f, 0xFF}, {0.5f, 0xEE}}},
        {"x,ff 0,ee", {}}, {"0.5 1,ff", {}}, {"0.5,", {}}, {"0.5,zz", {}}, {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<float, std::uint32_t>> got;
        for (const auto& s : yat::xaml::parse_gradient_stops(c.text))
            got.push_back({s.position, std::uint32_t{s.colour.A} << 24 | std::uint32_t{s.colour.R} << 16 |
                                           std::uint32_t{s.colour.G} << 8 | s.colour.B});
        EXPECT_EQ(got, c.stops) << c.text;
    }
}

// Which of a few probe points a geometry's fill covers, drawn in red on 20 x 20.
std::string covered(const List& list) {
    gfx::Surface s = render(list, 20, 20);
    std::string out;
    for (auto [x, y] : {std::pair{6, 2}, {8, 6}, {2, 8}, {15, 15}, {18, 2}}) out += at(s, x, y) == 0xFFFF0000u ? '#' : '.';
    return out;
}

TEST(DrawingList, PointsAndPathDataBuildTheirFigures) {
    struct Case {
        double code;
        std::string text;
        double fill_rule;
        const char* expected;
    };
    const Case cases[] = {
        {11, "0,0 10,0 10,10 7", 0, "##..."},                           // closed triangle, the unpaired 7 dropped
        {11, "0 0,10 0 10 10", 0, "##..."},                            // spaces and commas alike
        {11, "0,0 10,0 x 10,10", 0, "....."},                          // two points: no area
        {15, "L 5 5 M 0 0 L 10 0 L 10 10 Z", 0, "##..."},              // the leading L is ignored
        {15, "M  0 0 L 10 0 L 10 10 m 4 4 Z", 0, "##..."},              // repeated spaces, unknown tokens
        {15, "M 0 0 L 20 0 L 20 20 L 0 20 Z M 5 5 L 11 5 L 11 11 L 5 11 Z", 1, "#.###"},  // even-odd hole
        {15, "M 0 0 L 20 0 L 20 20 L 0 20 Z M 5 5 L 11 5 L 11 11 L 5 11 Z", 0, "#####"},
        {15, "M 0 0 Q 20 0 20 20 L 0 20 Z", 0, "####."},
        {15, "M 0 0 C 10 0 20 0 20 20 L 0 20 Z", 0, "####."},
        {15, "M 0 0 L 10 q 10 Z", 0, "....."},                        // bad numbers count as 0
    };
    for (const Case& c : cases) {
        List l;
        l.rec(c.code, 0, 0, 0, 0, 0, c.fill_rule, 0, red).text(c.text);
        EXPECT_EQ(covered(l), c.expected) << c.text;
    }
}

TEST(DrawingList, ShapesFillWithTheirExactColourAndTransformsPlaceThem) {
    struct Case {
        const char* what;
        List list;
        int x, y;
        std::uint32_t inside;
        int out_x, out_y;
    };
    const Case cases[] = {
        {"rectangle", List().rec(0, 10, 10, 20, 10, 0, 0, 0, 0xFF123456), 20, 15, 0xFF123456, 5, 5},
        {"rounded rectangle", List().rec(2, 0, 0, 40, 40, 10, 0, 0, green), 20, 20, 0xFF00FF00, 1, 1},
        {"ellipse", List().rec(3, 0, 0, 40, 20, 0, 0, 0, blue), 20, 10, 0xFF0000FF, 2, 2},
        {"half-transparent", List().rec(0, 0, 0, 40, 40, 0, 0, 0, 0x80FF0000), 5, 5, 0x80FF0000, -1, -1},
        {"translated and scaled", List().rec(10, 2, 0, 0, 2, 10, 20).rec(0, 0, 0, 5, 5, 0, 0, 0, red), 19, 29,
         0xFFFF0000, 21, 31},
        {"stroked rectangle", List().rec(1, 10, 10, 20, 20, 0, 0, 4, red), 10, 20, 0xFFFF0000, 20, 20},
        {"a stroke of width 0", List().rec(1, 10, 10, 20, 20, 0, 0, 0, red), -1, -1, 0, 10, 20},
        {"line", List().rec(6, 0, 20, 40, 20, 0, 0, 4, red), 20, 20, 0xFFFF0000, 20, 25},
    };
    for (const Case& c : cases) {
        gfx::Surface s = render(c.list);
        if (c.x >= 0) {
            EXPECT_EQ(at(s, c.x, c.y), c.inside) << c.what;
        }
        if (c.out_x >= 0) {
            EXPECT_EQ(at(s, c.out_x, c.out_y), 0u) << c.what << " outside";
        }
    }
    // The render's scale multiplies every coordinate.
    gfx::Surface scaled = render(List().rec(0, 5, 5, 5, 5, 0, 0, 0, red), 40, 40, 2);
    EXPECT_EQ(at(scaled, 11, 11), 0xFFFF0000u);
    EXPECT_EQ(at(scaled, 19, 19), 0xFFFF0000u);
    EXPECT_EQ(at(scaled, 21, 21), 0u);
}

TEST(DrawingList, InstancesRepeatTheNextCommandAndClipsIntersect) {
    // A count of 3 keeps the first three of five positions.
    List l;
    l.rec(20, 3).rec(21, 0, 0, 10, 0, 20, 0, 30, 0).rec(21, 0, 20).rec(0, 0, 0, 5, 5, 0, 0, 0, red)
        .rec(0, 0, 30, 5, 5, 0, 0, 0, blue);
    gfx::Surface s = render(l);
    for (int x : {2, 12, 22}) EXPECT_EQ(at(s, x, 2), 0xFFFF0000u) << x;
    EXPECT_EQ(at(s, 32, 2), 0u) << "the fourth position is beyond the count";
    EXPECT_EQ(at(s, 2, 22), 0u) << "the fifth too";
    EXPECT_EQ(at(s, 2, 32), 0xFF0000FFu) << "the positions were for one command only";
    EXPECT_EQ(at(s, 12, 32), 0u);

    // A clip at two positions adds two clips: drawing shows only where both hold,
    // until the restore that matches the save before them.
    List c;
    c.rec(8).rec(20, 2).rec(21, 0, 0, 10, 0).rec(17, 0, 0, 20, 40, 0, 0).rec(0, 0, 0, 40, 20, 0, 0, 0, red).rec(9)
        .rec(0, 0, 20, 40, 20, 0, 0, 0, blue);
    gfx::Surface clipped = render(c);
    EXPECT_EQ(at(clipped, 5, 5), 0u) << "outside the second clip";
    EXPECT_EQ(at(clipped, 15, 5), 0xFFFF0000u) << "inside both";
    EXPECT_EQ(at(clipped, 25, 5), 0u) << "outside the first clip";
    EXPECT_EQ(at(clipped, 35, 30), 0xFF0000FFu) << "the restore removed both clips";
    // A restore without a save changes nothing; a save without a restore is harmless.
    gfx::Surface loose = render(List().rec(9).rec(10, 1, 0, 0, 1, 20, 0).rec(8).rec(0, 0, 0, 5, 5, 0, 0, 0, red));
    EXPECT_EQ(at(loose, 22, 2), 0xFFFF0000u);
}

TEST(DrawingList, ShadowsEndAtTheirRestoreAndBlendModesComposite) {
    List l;
    l.rec(8).rec(24, 0, 10, 0, 0, 0, 0, 0, 0xFF000000).rec(0, 0, 0, 10, 10, 0, 0, 0, red).rec(9)
        .rec(0, 20, 0, 10, 10, 0, 0, 0, red);
    gfx::Surface s = render(l);
    EXPECT_EQ(at(s, 5, 5), 0xFFFF0000u);
    EXPECT_EQ(at(s, 5, 15), 0xFF000000u) << "the shadow, 10 below";
    EXPECT_EQ(at(s, 25, 15), 0u) << "no shadow after the restore";

    struct Case {
        double mode;
        std::uint32_t expected;
        std::uint64_t targets;  // render targets made: 2 when painted offscreen
    };
    const Case cases[] = {{0, 0xFF0000FF, 1}, {6, 0xFFFF00FF, 1}, {7, 0, 1}, {8, 0xFF0000FF, 1}, {-1, 0xFF0000FF, 1},
                          {1, 0xFF000000, 2}, {2, 0xFFFF00FF, 2}, {3, 0xFFFF0000, 2}, {4, 0xFF000000, 2},
                          {5, 0xFFFF00FF, 2}};
    for (const Case& c : cases) {
        List b;
        b.rec(0, 0, 0, 40, 40, 0, 0, 0, red).rec(25, c.mode).rec(0, 10, 10, 10, 10, 0, 0, 0, blue);
        std::uint64_t before = yat::platform::gfx::win2d::faults::render_targets_made();
        gfx::Surface p = render(b);
        EXPECT_EQ(yat::platform::gfx::win2d::faults::render_targets_made() - before, c.targets) << c.mode;
        EXPECT_EQ(at(p, 15, 15), c.expected) << "mode " << c.mode;
        EXPECT_EQ(at(p, 30, 30), 0xFFFF0000u) << "mode " << c.mode << " outside";
    }
}

TEST(DrawingList, CommandStateIsUsedOnceAndStringsOncePerCommand) {
    List l;
    // A stroke of width 0 draws nothing but still takes its points, so the fill takes the next.
    l.rec(12, 0, 0, 0, 0, 0, 0, 0, red).text("0,0 40,0 40,40").rec(11, 0, 0, 0, 0, 0, 0, 0, blue).text("0,0 10,0 0,10");
    // A single stop is no gradient: the colour paints.
    l.rec(14, 0, 0, 1, 0, 1, 0).text("0,ff00ff00").rec(0, 20, 0, 20, 10, 0, 0, 0, red);
    // Two stops paint a left-to-right gradient, for the next command only.
    l.rec(14, 0, 0, 1, 0, 2, 0).text("0,ff00ff00 1,ff0000ff").rec(0, 0, 20, 40, 10, 0, 0, 0, red)
        .rec(0, 0, 30, 40, 10, 0, 0, 0, red);
    gfx::Surface s = render(l);
    EXPECT_EQ(at(s, 2, 2), 0xFF0000FFu);
    EXPECT_EQ(at(s, 30, 20 - 15), 0xFFFF0000u);
    EXPECT_GT((at(s, 0, 25) >> 8) & 0xFF, 0xF0u) << "green at the start " << std::hex << at(s, 0, 25);
    EXPECT_GT(at(s, 39, 25) & 0xFF, 0xF0u) << "blue at the end " << std::hex << at(s, 39, 25);
    EXPECT_EQ(at(s, 20, 25) >> 24, 0xFFu);
    EXPECT_EQ(at(s, 20, 35), 0xFFFF0000u) << "the stops were cleared";

    // Strings used up: a text gets the empty string and the cursor stays.
    List t;
    t.rec(7, 0, 0, 0, 0, 14, 0, 0, red).rec(11, 0, 0, 0, 0, 0, 0, 0, red);
    gfx::Surface nothing = render(t);
    EXPECT_EQ(at(nothing, 2, 2), 0u);
}

TEST(DrawingList, DashesAreInListUnitsAndConicGradientsFollowTheAngle) {
    // Dashes of 4 and gaps of 4 list units on a line 2 wide, flat caps.
    List d;
    d.rec(18, 0, 0, 10, 0).text("4 4").rec(6, 0, 10, 40, 10, 0, 0, 2, red).rec(6, 5, 30, 35, 30, 0, 0, 2, red);
    gfx::Surface dashed = render(d);
    EXPECT_EQ(at(dashed, 2, 10), 0xFFFF0000u);
    EXPECT_EQ(at(dashed, 6, 10), 0u) << "a gap";
    EXPECT_EQ(at(dashed, 10, 10), 0xFFFF0000u);
    EXPECT_EQ(at(dashed, 6, 30), 0xFFFF0000u) << "the style was for one command";
    EXPECT_GT(at(dashed, 4, 30) >> 24, 0x40u) << "round caps by default on lines reach past the end";
    EXPECT_EQ(at(dashed, 4, 10), 0u) << "flat caps from the style";

    // Red at the start angle (pointing right), turning clockwise to blue.
    List c;
    c.rec(14, 0.5, 0.5, 0, 0, 2, 2).text("0,ffff0000 1,ff0000ff").rec(0, 0, 0, 40, 40, 0, 0, 0, green);
    gfx::Surface conic = render(c);
    auto near = [](std::uint32_t pixel, std::uint32_t colour) {
        for (int shift : {0, 8, 16, 24})
            if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) > 8)
                return false;
        return true;
    };
    EXPECT_TRUE(near(at(conic, 38, 21), 0xFFFF0000u)) << "just past the start " << std::hex << at(conic, 38, 21);
    EXPECT_TRUE(near(at(conic, 38, 18), 0xFF0000FFu)) << "just before a full turn " << std::hex << at(conic, 38, 18);
    EXPECT_EQ(at(conic, 2, 20) >> 24, 0xFFu);
    std::uint32_t half = at(conic, 2, 20);
    EXPECT_NEAR(static_cast<int>((half >> 16) & 0xFF), 0x80, 8) << std::hex << half;
    // A conic stroke paints only the stroke.
    List cs;
    cs.rec(14, 0.5, 0.5, 0, 0, 2, 2).text("0,ffff0000 1,ff0000ff").rec(1, 5, 5, 30, 30, 0, 0, 2, green);
    gfx::Surface stroked = render(cs);
    EXPECT_EQ(at(stroked, 20, 20), 0u) << "inside the stroke";
    EXPECT_EQ(at(stroked, 35, 22) >> 24, 0xFFu) << "on it";
}

TEST(DrawingList, TextPaintsWhereItsMeasureSaysAndSizesOutOfRangeDrawNothing) {
    double measure[8];
    ASSERT_EQ(yat_xaml_measure_text("Hello", 20, 0, 0, nullptr, measure), 0);
    List l;
    l.rec(7, 5, 2, 0, 0, 20, 0, 0, 0xFF000000).text("Hello");
    gfx::Surface s = render(l, 120, 40);
    int left = 1000, right = -1, top = 1000;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            if ((at(s, x, y) >> 24) > 0x40) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y);
    EXPECT_NEAR(left, 5 + measure[4], 1.0);
    EXPECT_NEAR(right + 1, 5 + measure[4] + measure[6], 1.0) << "painted as wide as measured";
    EXPECT_NEAR(top, 2 + measure[5], 1.0);

    // Centred horizontally and on the baseline: the ink moves left by half the width, up by the baseline.
    List c;
    c.rec(7, 60, 30, 0, 0, 20, 4 + 2, 0, 0xFF000000).text("Hello");
    gfx::Surface centred = render(c, 120, 40);
    int c_left = 1000;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            if ((at(centred, x, y) >> 24) > 0x40) c_left = std::min(c_left, x);
    EXPECT_NEAR(c_left, 60 - static_cast<float>(measure[0]) / 2 + measure[4], 1.0);

    for (double size : {0.0, -3.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        List n;
        n.rec(7, 0, 0, 0, 0, size, 0, 0, 0xFF000000).text("Hello");
        gfx::Surface none = render(n, 60, 30);
        bool any = false;
        for (std::uint32_t p : none.pixels()) any = any || p != 0;
        EXPECT_FALSE(any) << size;
    }
}

TEST(DrawingList, ImagesDrawFromTheCacheThroughTheirSourceRectangle) {
    // A 4 x 2 picture: red on the left half, blue on the right.
    gfx::Surface picture(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) picture.pixels()[y * 4 + x] = x < 2 ? 0xFFFF0000u : 0xFF0000FFu;
    auto png = gfx::encode_png(picture);
    ASSERT_TRUE(png);
    constexpr std::uint64_t key = 0x1A6E;
    ASSERT_EQ(yat_xaml_image_cache_put(key, png->data(), static_cast<std::int32_t>(png->size())), 1);
    struct Case {
        const char* what;
        List list;
        std::vector<std::pair<std::pair<int, int>, std::uint32_t>> pixels;
    };
    const Case cases[] = {
        {"whole", List().rec(22, 0, 0, 40, 20, key, 1), {{{5, 10}, 0xFFFF0000}, {{35, 10}, 0xFF0000FF}, {{5, 30}, 0}}},
        {"missing key", List().rec(22, 0, 0, 40, 20, key + 1, 1), {{{5, 10}, 0}}},
        {"no width", List().rec(22, 0, 0, 0, 20, key, 1), {{{5, 10}, 0}}},
        {"outside the picture", List().rec(23, 10, 0, 2, 2).rec(22, 0, 0, 40, 20, key, 1), {{{5, 10}, 0}}},
        // Source x 2..6 of a 4-wide picture: only 2..4 exist, drawn into the left half of the box.
        {"sticking out on the right", List().rec(23, 2, 0, 4, 2).rec(22, 0, 0, 40, 20, key, 1),
         {{{5, 10}, 0xFF0000FF}, {{15, 10}, 0xFF0000FF}, {{30, 10}, 0}}},
        {"the source is used once", List().rec(23, 2, 0, 2, 2).rec(0, 0, 0, 0, 0).rec(22, 0, 0, 40, 20, key, 1),
         {{{5, 10}, 0xFFFF0000}}},
    };
    for (const Case& c : cases) {
        gfx::Surface s = render(c.list);
        for (auto [point, colour] : c.pixels)
            EXPECT_EQ(at(s, point.first, point.second), colour) << c.what << " at " << point.first;
    }
    yat_xaml_image_release(key);
    EXPECT_EQ(at(render(List().rec(22, 0, 0, 40, 20, key, 1)), 5, 10), 0u) << "released";
}

}  // namespace
