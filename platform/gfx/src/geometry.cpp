/*
 * Converts colours to and from premultiplied 32-bit pixels, composes affine matrices and builds
 * outline paths. The shape builders append to a new Path through its chained segment calls and
 * close the figure. Curves with one control point are stored as cubics, so the segment list needs
 * no quadratic kind.
 */
#include "yat/platform/gfx/geometry.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace yat::platform::gfx {

// Adding 127 before dividing rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100. A
// channel never exceeds alpha, so none spills into its neighbour.
std::uint32_t premultiplied(Color c) {
    auto mul = [a = std::uint32_t{c.a}](std::uint32_t v) { return (v * a + 127) / 255; };
    return std::uint32_t{c.a} << 24 | mul(c.r) << 16 | mul(c.g) << 8 | mul(c.b);
}

Color unpremultiplied(std::uint32_t pixel) {
    std::uint32_t a = pixel >> 24;
    if (a == 0) return {};
    // Rounding loses detail: 100 at alpha 128 comes back as 199, not 200. The clamp covers pixels
    // whose channel exceeds their alpha, which would not fit a byte.
    auto un = [a](std::uint32_t c) { return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a)); };
    return {static_cast<std::uint8_t>(a), un((pixel >> 16) & 0xFF), un((pixel >> 8) & 0xFF), un(pixel & 0xFF)};
}

Matrix Matrix::rotation(double degrees) {
    double r = degrees * std::numbers::pi / 180;
    double c = std::cos(r), s = std::sin(r);
    return {c, s, -s, c, 0, 0};
}

// Applies this matrix first, then b, with points as row vectors. The offset passes through b too:
// a shift of 10 followed by doubling moves by 20, the reverse order by 10.
Matrix Matrix::then(const Matrix& b) const {
    return {m11 * b.m11 + m12 * b.m21,
            m11 * b.m12 + m12 * b.m22,
            m21 * b.m11 + m22 * b.m21,
            m21 * b.m12 + m22 * b.m22,
            offset_x * b.m11 + offset_y * b.m21 + b.offset_x,
            offset_x * b.m12 + offset_y * b.m22 + b.offset_y};
}

Path Path::rectangle(Rect r) {
    Path p;
    p.move_to({r.x, r.y}).line_to({r.x + r.width, r.y}).line_to({r.x + r.width, r.y + r.height});
    p.line_to({r.x, r.y + r.height}).close();
    return p;
}

Path Path::rounded_rectangle(Rect r, CornerRadius c) {
    if (c.is_zero()) return rectangle(r);
    // Radii that do not fit are scaled down together, as the browser and the toolkit do.
    double scale = 1;
    // Radii 80 and 120 on a side of 100 give scale 0.5, so 40 and 60. The smallest factor wins and
    // applies to all four corners.
    auto fit = [&](double side, double a, double b) {
        if (a + b > side && a + b > 0) scale = std::min(scale, side / (a + b));
    };
    fit(r.width, c.top_left, c.top_right);
    fit(r.width, c.bottom_left, c.bottom_right);
    fit(r.height, c.top_left, c.bottom_left);
    fit(r.height, c.top_right, c.bottom_right);
    double tl = c.top_left * scale, tr = c.top_right * scale, br = c.bottom_right * scale, bl = c.bottom_left * scale;
    double right = r.x + r.width, bottom = r.y + r.height;
    Path p;
    p.move_to({r.x + tl, r.y}).line_to({right - tr, r.y});
    if (tr > 0) p.arc_to({right, r.y + tr}, tr, tr, 0, false, true);
    p.line_to({right, bottom - br});
    if (br > 0) p.arc_to({right - br, bottom}, br, br, 0, false, true);
    p.line_to({r.x + bl, bottom});
    if (bl > 0) p.arc_to({r.x, bottom - bl}, bl, bl, 0, false, true);
    p.line_to({r.x, r.y + tl});
    if (tl > 0) p.arc_to({r.x + tl, r.y}, tl, tl, 0, false, true);
    p.close();
    return p;
}

Path Path::ellipse(Rect b) {
    double rx = b.width / 2, ry = b.height / 2;
    Point c{b.x + rx, b.y + ry};
    Path p;
    p.move_to({c.x + rx, c.y});
    // Two half arcs, because one arc ending where it starts would not determine an ellipse.
    p.arc_to({c.x - rx, c.y}, rx, ry, 0, false, true);
    p.arc_to({c.x + rx, c.y}, rx, ry, 0, false, true);
    p.close();
    return p;
}

// The start is the end point of the latest segment that has one, or the origin in an empty path.
Path& Path::quadratic_to(Point control, Point to) {
    Point from{0, 0};
    for (auto it = segments_.rbegin(); it != segments_.rend(); ++it) {
        if (auto* m = std::get_if<MoveTo>(&*it)) { from = m->to; break; }
        if (auto* l = std::get_if<LineTo>(&*it)) { from = l->to; break; }
        if (auto* q = std::get_if<CubicTo>(&*it)) { from = q->to; break; }
        if (auto* a = std::get_if<ArcTo>(&*it)) { from = a->to; break; }
    }
    // Raises the degree without changing the curve: from 0, control 3, to 6 gives cubic controls 2
    // and 4.
    Point c1{from.x + 2.0 / 3 * (control.x - from.x), from.y + 2.0 / 3 * (control.y - from.y)};
    Point c2{to.x + 2.0 / 3 * (control.x - to.x), to.y + 2.0 / 3 * (control.y - to.y)};
    return cubic_to(c1, c2, to);
}

}  // namespace yat::platform::gfx
