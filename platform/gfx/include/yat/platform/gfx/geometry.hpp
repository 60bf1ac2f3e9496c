// The values a render pass hands the painter: colours, points, rectangles,
// corner radii, 2D transforms, paths and brushes. Plain values, in device
// pixels as doubles, so a layout's exact doubles reach the pixels unrounded.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

namespace yat::platform::gfx {

// Straight (not premultiplied) 8-bit channels, as brushes name their colours.
struct Color {
    std::uint8_t a = 0, r = 0, g = 0, b = 0;
    // 0xAARRGGBB
    static constexpr Color from_argb(std::uint32_t argb) {
        return {static_cast<std::uint8_t>(argb >> 24), static_cast<std::uint8_t>(argb >> 16),
                static_cast<std::uint8_t>(argb >> 8), static_cast<std::uint8_t>(argb)};
    }
    constexpr std::uint32_t argb() const {
        return std::uint32_t{a} << 24 | std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
    }
    friend constexpr bool operator==(Color, Color) = default;
};

// A surface's pixel word: 0xAARRGGBB with the colour channels multiplied by
// alpha, rounded to nearest; and back by (c·255 + a/2) / a, so every opaque
// colour and every straight form a pixel can come from survive the round trip.
std::uint32_t premultiplied(Color c);
Color unpremultiplied(std::uint32_t pixel);

struct Point {
    double x = 0, y = 0;
    friend constexpr bool operator==(Point, Point) = default;
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    friend constexpr bool operator==(Rect, Rect) = default;
};

// Radii of the four corners, clockwise from the top left, as a Border's CornerRadius.
struct CornerRadius {
    double top_left = 0, top_right = 0, bottom_right = 0, bottom_left = 0;
    static constexpr CornerRadius uniform(double r) { return {r, r, r, r}; }
    constexpr bool is_zero() const { return top_left == 0 && top_right == 0 && bottom_right == 0 && bottom_left == 0; }
};

// x' = m11·x + m21·y + offset_x, y' = m12·x + m22·y + offset_y: a XAML Matrix.
struct Matrix {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, offset_x = 0, offset_y = 0;
    static Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Matrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Matrix rotation(double degrees);
    // `this` first, then `then`.
    Matrix then(const Matrix& then) const;
    Point apply(Point p) const { return {m11 * p.x + m21 * p.y + offset_x, m12 * p.x + m22 * p.y + offset_y}; }
    friend constexpr bool operator==(const Matrix&, const Matrix&) = default;
};

enum class FillRule { even_odd, nonzero };

// A geometry as figures of segments. Arcs are the path markup's elliptical arcs.
class Path {
public:
    struct MoveTo { Point to; };
    struct LineTo { Point to; };
    struct CubicTo { Point c1, c2, to; };
    struct ArcTo { Point to; double radius_x, radius_y, rotation_degrees; bool large_arc, clockwise; };
    struct Close {};
    using Segment = std::variant<MoveTo, LineTo, CubicTo, ArcTo, Close>;

    static Path rectangle(Rect r);
    static Path rounded_rectangle(Rect r, CornerRadius radius);
    static Path ellipse(Rect bounds);

    Path& move_to(Point p) { return add(MoveTo{p}); }
    Path& line_to(Point p) { return add(LineTo{p}); }
    Path& cubic_to(Point c1, Point c2, Point to) { return add(CubicTo{c1, c2, to}); }
    // A quadratic Bézier, raised to the cubic that draws the same curve.
    Path& quadratic_to(Point control, Point to);
    Path& arc_to(Point to, double radius_x, double radius_y, double rotation_degrees, bool large_arc, bool clockwise) {
        return add(ArcTo{to, radius_x, radius_y, rotation_degrees, large_arc, clockwise});
    }
    Path& close() { return add(Close{}); }

    FillRule fill_rule = FillRule::even_odd;  // a PathGeometry's default
    const std::vector<Segment>& segments() const { return segments_; }

private:
    Path& add(Segment s) {
        segments_.push_back(s);
        return *this;
    }
    std::vector<Segment> segments_;
};

struct GradientStop {
    double offset = 0;
    Color color;
};

// Points in the painted shape's bounding box units (0..1) when `relative`, else in
// the painter's user space: a brush's MappingMode.
struct LinearGradient {
    Point start, end{1, 1};
    std::vector<GradientStop> stops;
    bool relative = true;
};
struct RadialGradient {
    Point center{0.5, 0.5}, origin{0.5, 0.5};
    double radius_x = 0.5, radius_y = 0.5;
    std::vector<GradientStop> stops;
    bool relative = true;
};
using Brush = std::variant<Color, LinearGradient, RadialGradient>;

enum class LineCap { flat, round, square };
enum class LineJoin { miter, bevel, round };
struct StrokeStyle {
    double thickness = 1;
    LineCap cap = LineCap::flat;
    LineJoin join = LineJoin::miter;
    double miter_limit = 10;
    std::vector<double> dashes;  // in multiples of the thickness, as StrokeDashArray
    double dash_offset = 0;
};

}  // namespace yat::platform::gfx
