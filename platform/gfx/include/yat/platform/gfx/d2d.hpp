// The two-dimensional geometry library single-colour icons are built with, in
// the shape of Direct2D's path geometries: figures of lines and cubic curves
// with a fill mode, united with another geometry, widened by a stroke, and
// simplified into a sink that receives figures as Direct2D hands them out.
//
// Results are polygons: curves are flattened within the tolerance given
// (device-independent pixels) and the operations work on integer coordinates
// scaled so that tolerance is many units, so the answers hold to well inside
// it. Plain values; any thread.
//
// The one trap: simplifying hands out lines only, never curves, and the
// outlines it gives are the union's boundary, holes wound against their
// outer figure, so either fill mode shows them the same.
#pragma once

#include <cstdint>
#include <vector>

#include "yat/platform/gfx/geometry.hpp"

namespace yat::platform::gfx::d2d {

enum class FillMode { alternate = 0, winding = 1 };
enum class FigureBegin { filled = 0, hollow = 1 };
enum class FigureEnd { open = 0, closed = 1 };
enum class CapStyle { flat, square, round };
enum class LineJoin { miter, bevel, round };

struct BezierSegment {
    Point point1, point2, point3;
};

struct Figure {
    Point start;
    bool closed = false;
    // A segment is a line to points[0], or a cubic curve through all three.
    struct Segment {
        bool cubic = false;
        Point points[3];
    };
    std::vector<Segment> segments;
};

struct StrokeStyleProperties {
    CapStyle start_cap = CapStyle::flat;
    CapStyle end_cap = CapStyle::flat;
    LineJoin line_join = LineJoin::miter;
    float miter_limit = 10;
};

// What `Simplify` drives, in Direct2D's order: the fill mode, then for each
// figure BeginFigure, its lines, EndFigure; then Close.
class SimplifiedGeometrySink {
public:
    virtual ~SimplifiedGeometrySink() = default;
    virtual void SetFillMode(FillMode mode) = 0;
    virtual void BeginFigure(Point start, FigureBegin begin) = 0;
    virtual void AddLines(const Point* points, std::uint32_t count) = 0;
    virtual void AddBeziers(const BezierSegment* beziers, std::uint32_t count) = 0;
    virtual void EndFigure(FigureEnd end) = 0;
    virtual void Close() = 0;
};

class PathGeometry {
public:
    PathGeometry() = default;
    PathGeometry(FillMode mode, std::vector<Figure> figures) : mode_(mode), figures_(std::move(figures)) {}

    FillMode fill_mode() const { return mode_; }
    const std::vector<Figure>& figures() const { return figures_; }
    bool empty() const { return figures_.empty(); }

    // The area of both, each by its own fill mode.
    PathGeometry CombineWithUnion(const PathGeometry& other, float tolerance) const;
    // The area a stroke of `width` along every figure covers: closed figures
    // go round, open ones end in their caps. A bevel join is drawn square.
    PathGeometry Widen(float width, const StrokeStyleProperties& style, float tolerance) const;
    // The geometry's filled area as closed figures of lines.
    void Simplify(SimplifiedGeometrySink& sink, float tolerance) const;

private:
    FillMode mode_ = FillMode::alternate;
    std::vector<Figure> figures_;
};

}  // namespace yat::platform::gfx::d2d
