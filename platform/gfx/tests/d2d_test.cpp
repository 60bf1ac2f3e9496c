// Path geometries united, widened and simplified, measured by the area the
// simplified outlines enclose.
#include <gtest/gtest.h>

#include <cmath>

#include "yat/platform/gfx/d2d.hpp"

namespace {

namespace gfx = yat::platform::gfx;
namespace d2d = yat::platform::gfx::d2d;

// Collects the simplified figures and sums their signed areas.
struct AreaSink final : d2d::SimplifiedGeometrySink {
    // One list per figure: the start, then the end of each line. The closing edge is not stored;
    // area() supplies it.
    std::vector<std::vector<gfx::Point>> figures;
    int closed = 0, beziers = 0;
    bool finished = false;
    void SetFillMode(d2d::FillMode) override {}
    void BeginFigure(gfx::Point start, d2d::FigureBegin) override { figures.push_back({start}); }
    void AddLines(const gfx::Point* points, std::uint32_t count) override {
        // A figure must have been begun, since back() on an empty list is undefined.
        figures.back().insert(figures.back().end(), points, points + count);
    }
    // Curves are only counted, as area() cannot measure them; area_of expects the count to stay 0.
    void AddBeziers(const d2d::BezierSegment*, std::uint32_t count) override { beziers += static_cast<int>(count); }
    void EndFigure(d2d::FigureEnd end) override { closed += end == d2d::FigureEnd::closed; }
    void Close() override { finished = true; }
    double area() const {
        double total = 0;
        for (const auto& f : figures)
            for (std::size_t i = 0; i < f.size(); ++i) {
                const gfx::Point& a = f[i];
                const gfx::Point& b = f[(i + 1) % f.size()];
                // The shoelace sum: each edge adds a signed term, with the modulo joining the last
                // point to the first. A hole wound against its outline subtracts, so 400 and -100
                // leave 300. The overall sign is dropped only at the end, since dropping it per
                // figure would add holes instead.
                total += a.x * b.y - b.x * a.y;
            }
        return std::abs(total / 2);
    }
};

d2d::Figure square(double x, double y, double side, bool clockwise = true) {
    d2d::Figure f;
    f.start = {x, y};
    f.closed = true;
    // Three corners are enough: the start is the fourth and the closed flag draws the last edge.
    gfx::Point corners[3] = {{x + side, y}, {x + side, y + side}, {x, y + side}};
    // Exchanging the first and third corner walks the same square the other way round.
    if (!clockwise) std::swap(corners[0], corners[2]);
    for (gfx::Point p : corners) f.segments.push_back({false, {p}});
    return f;
}

double area_of(const d2d::PathGeometry& g) {
    AreaSink sink;
    g.Simplify(sink, 0.01f);
    EXPECT_TRUE(sink.finished);
    EXPECT_EQ(sink.beziers, 0) << "lines only";
    // area() joins each figure's ends regardless, so an open figure would go unnoticed without
    // this check.
    EXPECT_EQ(sink.closed, static_cast<int>(sink.figures.size()));
    return sink.area();
}

TEST(Direct2D, UnionsTakeEachGeometrysFillMode) {
    d2d::PathGeometry a(d2d::FillMode::winding, {square(0, 0, 10)});
    d2d::PathGeometry b(d2d::FillMode::winding, {square(5, 5, 10)});
    // Two squares of 100 share a 5 by 5 corner: 100 + 100 - 25 = 175.
    EXPECT_NEAR(area_of(a.CombineWithUnion(b, 0.01f)), 175, 0.01);
    // A square with a square inside: a hole by even-odd, filled by winding.
    std::vector<d2d::Figure> nested = {square(0, 0, 20), square(5, 5, 10)};
    EXPECT_NEAR(area_of(d2d::PathGeometry(d2d::FillMode::alternate, nested)), 300, 0.01);
    EXPECT_NEAR(area_of(d2d::PathGeometry(d2d::FillMode::winding, nested)), 400, 0.01);
    d2d::PathGeometry holed(d2d::FillMode::alternate, nested);
    // The ring's 300 plus a separate unit square. Had the union read the first operand by winding,
    // the result would be 401.
    EXPECT_NEAR(area_of(holed.CombineWithUnion(d2d::PathGeometry(d2d::FillMode::winding, {square(40, 0, 1)}), 0.01f)),
                301, 0.01)
        << "the hole survives a union";
    // A circle of radius 10 as four cubics: flattened within the tolerance.
    const double c = 10 * 0.5522847498;
    d2d::Figure circle;
    circle.start = {10, 0};
    circle.closed = true;
    circle.segments = {{true, {{10, c}, {c, 10}, {0, 10}}}, {true, {{-c, 10}, {-10, c}, {-10, 0}}},
                       {true, {{-10, -c}, {-c, -10}, {0, -10}}}, {true, {{c, -10}, {10, -c}, {10, 0}}}};
    // Chords that stray at most 0.01 from the arc lose roughly two thirds of 0.01 times the
    // circumference, about 0.42, hence the allowance of 0.5.
    EXPECT_NEAR(area_of(d2d::PathGeometry(d2d::FillMode::winding, {circle})), M_PI * 100, 0.5);
}

TEST(Direct2D, WideningCoversTheStrokeWithItsCaps) {
    d2d::Figure line;
    line.start = {0, 0};
    // The figure is not marked closed, so its two ends get caps.
    line.segments = {{false, {{10, 0}}}};
    d2d::PathGeometry open(d2d::FillMode::winding, {line});
    struct Case {
        d2d::CapStyle cap;
        double area;
    };
    // The bare stroke is 10 by 2, or 20. Square caps add a 1 by 2 piece at each end, making 24;
    // round caps add two half discs of radius 1, which is pi.
    for (Case c : {Case{d2d::CapStyle::flat, 20}, Case{d2d::CapStyle::square, 24}, Case{d2d::CapStyle::round, 20 + M_PI}}) {
        d2d::StrokeStyleProperties style;
        style.start_cap = style.end_cap = c.cap;
        EXPECT_NEAR(area_of(open.Widen(2, style, 0.01f)), c.area, 0.05) << static_cast<int>(c.cap);
    }
    // A closed square's stroke goes round it: a ring 1 wide on each side of the outline.
    d2d::PathGeometry box(d2d::FillMode::winding, {square(0, 0, 10)});
    EXPECT_NEAR(area_of(box.Widen(2, {}, 0.01f)), 12 * 12 - 8 * 8, 0.05);
    // A pen of no width must give an empty geometry, not a collapsed outline.
    EXPECT_TRUE(box.Widen(0, {}, 0.01f).empty());
}

}  // namespace
