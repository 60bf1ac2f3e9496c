// Path geometries over the polygon clipping library: curves flattened, areas
// united and strokes widened on integer coordinates.
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>

#include "yat/platform/gfx/d2d.hpp"

namespace yat::platform::gfx::d2d {

namespace {

namespace cl = ClipperLib;

// Units per device-independent pixel: a tolerance of 0.01 is a hundred units.
double units_for(float tolerance) {
    // The comparison is also false for NaN, so zero, negative, NaN and infinite tolerances all
    // become 0.25. flatten applies the same fallback, so the grid and the chords agree.
    double t = tolerance > 0 && std::isfinite(tolerance) ? tolerance : 0.25;
    // The default 0.25 gives 4 * 100 = 400 units per pixel. Tolerances above 1 stay at 100 units,
    // and tiny ones stop at 1e7.
    return std::clamp(1.0 / t, 1.0, 1e5) * 100;
}

// Clamping comes before llround, whose result is unspecified once the value leaves the integer's
// range. 4e15 also lies below 2^53, where doubles still hold whole numbers exactly.
cl::IntPoint to_int(Point p, double k) {
    return {static_cast<cl::cInt>(std::llround(std::clamp(p.x * k, -4e15, 4e15))),
            static_cast<cl::cInt>(std::llround(std::clamp(p.y * k, -4e15, 4e15)))};
}

// A cubic flattened into enough lines that no chord strays beyond the tolerance.
void flatten_cubic(cl::Path& out, Point p0, Point p1, Point p2, Point p3, double tolerance, double k) {
    // The length of the control polygon, which is never shorter than the curve itself.
    double d = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
               std::hypot(p3.x - p2.x, p3.y - p2.y);
    // With d = 100 and a tolerance of 0.25 this is sqrt(50) * 2 = 14.1, so 15 lines. The lower
    // bound still emits the end point when all four points coincide.
    int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(d / (8 * tolerance)) * 2)), 1, 4096);
    if (!std::isfinite(d)) n = 1;
    // Starts at 1 because the caller has already put p0 in the path. At i = n, u is 0 and the last
    // point is p3 itself, so the next segment joins without a gap.
    for (int i = 1; i <= n; ++i) {
        double t = static_cast<double>(i) / n, u = 1 - t;
        Point p{u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y};
        out.push_back(to_int(p, k));
    }
}

// Kept apart because Widen puts caps on open figures and none on closed ones. The area operations
// add both lists as closed polygons.
struct Polygons {
    cl::Paths closed, open;
};

Polygons flatten(const PathGeometry& g, float tolerance, double k) {
    double t = tolerance > 0 && std::isfinite(tolerance) ? tolerance : 0.25;
    Polygons out;
    for (const Figure& f : g.figures()) {
        cl::Path path{to_int(f.start, k)};
        // A segment stores its control and end points but not where it begins, so the pen position
        // is carried from one to the next.
        Point at = f.start;
        for (const Figure::Segment& s : f.segments) {
            if (s.cubic) {
                flatten_cubic(path, at, s.points[0], s.points[1], s.points[2], t, k);
                at = s.points[2];
            } else {
                path.push_back(to_int(s.points[0], k));
                at = s.points[0];
            }
        }
        (f.closed ? out.closed : out.open).push_back(std::move(path));
    }
    return out;
}

cl::PolyFillType fill_of(FillMode m) { return m == FillMode::winding ? cl::pftNonZero : cl::pftEvenOdd; }

PathGeometry from_paths(const cl::Paths& paths, double k) {
    std::vector<Figure> figures;
    for (const cl::Path& p : paths) {
        // Fewer than three points enclose no area.
        if (p.size() < 3) continue;
        Figure f;
        f.start = {p[0].X / k, p[0].Y / k};
        f.closed = true;
        // The edge back to the start is left to the closed flag: a square becomes its start and
        // three line segments. Dividing by k undoes the scaling of to_int.
        for (std::size_t i = 1; i < p.size(); ++i) f.segments.push_back({false, {{p[i].X / k, p[i].Y / k}}});
        figures.push_back(std::move(f));
    }
    // Clipper's outlines wind holes against their outer figure: non-zero shows them as even-odd does.
    return PathGeometry(FillMode::winding, std::move(figures));
}

}  // namespace

// Both operands are scaled by the same k, since their integer coordinates are only comparable on
// one grid. Each keeps its own fill rule going in; the result is always winding and made of
// straight lines.
PathGeometry PathGeometry::CombineWithUnion(const PathGeometry& other, float tolerance) const {
    double k = units_for(tolerance);
    cl::Clipper clipper;
    clipper.AddPaths(flatten(*this, tolerance, k).closed, cl::ptSubject, true);
    // Open figures of a fill are closed by the fill, as Direct2D closes them.
    clipper.AddPaths(flatten(*this, tolerance, k).open, cl::ptSubject, true);
    Polygons theirs = flatten(other, tolerance, k);
    clipper.AddPaths(theirs.closed, cl::ptClip, true);
    clipper.AddPaths(theirs.open, cl::ptClip, true);
    cl::Paths united;
    clipper.Execute(cl::ctUnion, united, fill_of(mode_), fill_of(other.mode_));
    return from_paths(united, k);
}

// Turns the stroke into the outline of the area it covers, so the result is to be filled, not
// stroked again.
PathGeometry PathGeometry::Widen(float width, const StrokeStyleProperties& style, float tolerance) const {
    // Written as a negation so that NaN is caught along with zero and negative widths; all of them
    // give an empty geometry.
    if (!(width > 0) || !std::isfinite(width)) return {};
    double k = units_for(tolerance);
    cl::JoinType join = style.line_join == LineJoin::round   ? cl::jtRound
                        : style.line_join == LineJoin::bevel ? cl::jtSquare
                                                             : cl::jtMiter;
    // Clipper takes one end type for both ends of a path, so the start cap decides for both.
    cl::EndType open_end = style.start_cap == CapStyle::round    ? cl::etOpenRound
                           : style.start_cap == CapStyle::square ? cl::etOpenSquare
                                                                 : cl::etOpenButt;
    // Clipper measures the arc tolerance in its own integer units, hence the factor k: 0.25 * 400
    // is 100 units.
    cl::ClipperOffset offset(style.miter_limit, (tolerance > 0 ? tolerance : 0.25) * k);
    Polygons lines = flatten(*this, tolerance, k);
    // etClosedLine offsets to both sides of the outline and leaves a ring; a polygon end type
    // would grow the filled shape instead.
    offset.AddPaths(lines.closed, join, cl::etClosedLine);
    offset.AddPaths(lines.open, join, open_end);
    cl::Paths widened;
    // The offset runs to each side of the line, so it is half the width: a width of 2 at 400 units
    // per pixel moves each side by 400.
    offset.Execute(widened, width / 2.0 * k);
    return from_paths(widened, k);
}

void PathGeometry::Simplify(SimplifiedGeometrySink& sink, float tolerance) const {
    double k = units_for(tolerance);
    // One union pass leaves the filled area as non-overlapping outlines.
    cl::Clipper clipper;
    Polygons mine = flatten(*this, tolerance, k);
    clipper.AddPaths(mine.closed, cl::ptSubject, true);
    clipper.AddPaths(mine.open, cl::ptSubject, true);
    cl::Paths area;
    // There are no clip paths, so the second fill rule has nothing to act on.
    clipper.Execute(cl::ctUnion, area, fill_of(mode_), fill_of(mode_));
    PathGeometry simple = from_paths(area, k);
    // Direct2D sinks accept the fill mode only before the first BeginFigure.
    sink.SetFillMode(simple.fill_mode());
    for (const Figure& f : simple.figures()) {
        sink.BeginFigure(f.start, FigureBegin::filled);
        std::vector<Point> points;
        // from_paths builds nothing but lines, so the first point of each segment is its end.
        for (const Figure::Segment& s : f.segments) points.push_back(s.points[0]);
        sink.AddLines(points.data(), static_cast<std::uint32_t>(points.size()));
        sink.EndFigure(FigureEnd::closed);
    }
    sink.Close();
}

}  // namespace yat::platform::gfx::d2d
