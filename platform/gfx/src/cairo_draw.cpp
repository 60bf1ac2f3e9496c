/*
 * Feeds path segments and brushes to cairo by visiting each variant with a functor, and works on
 * pixel surfaces directly. Path tracing carries the current point from segment to segment, since
 * an arc's centre and angles have to be derived from where the previous segment ended. Gradients
 * become patterns whose matrix takes user space back to gradient space. The blur leaves cairo
 * aside and filters the mask's bytes in a float buffer between a flush and a dirty mark.
 */
#include "cairo_draw.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace yat::platform::gfx {

namespace {

// Holds state between segments, so one instance must visit a whole path in order.
struct Tracer {
    cairo_t* cr;
    // In the path's own coordinates. `start` is where the current figure began, which is where
    // closing it returns to.
    Point current{}, start{};

    void operator()(const Path::MoveTo& s) {
        cairo_move_to(cr, s.to.x, s.to.y);
        current = start = s.to;
    }
    void operator()(const Path::LineTo& s) {
        cairo_line_to(cr, s.to.x, s.to.y);
        current = s.to;
    }
    void operator()(const Path::CubicTo& s) {
        cairo_curve_to(cr, s.c1.x, s.c1.y, s.c2.x, s.c2.y, s.to.x, s.to.y);
        current = s.to;
    }
    void operator()(const Path::Close&) {
        cairo_close_path(cr);
        current = start;
    }
    // The endpoint form of an elliptical arc turned into its centre form.
    void operator()(const Path::ArcTo& s) {
        // The sign of a radius carries no meaning here, so negative radii draw the same arc.
        double rx = std::abs(s.radius_x), ry = std::abs(s.radius_y);
        Point from = current;
        current = s.to;
        // A zero radius would divide by zero below, and coinciding ends fix no centre, so both
        // become a straight line.
        if (rx == 0 || ry == 0 || (from.x == s.to.x && from.y == s.to.y)) {
            cairo_line_to(cr, s.to.x, s.to.y);
            return;
        }
        double phi = s.rotation_degrees * std::numbers::pi / 180;
        double cp = std::cos(phi), sp = std::sin(phi);
        double dx = (from.x - s.to.x) / 2, dy = (from.y - s.to.y) / 2;
        // Half the chord, turned into the ellipse's own axes; the start is (x1, y1) from the
        // chord's middle and the end is its negative.
        double x1 = cp * dx + sp * dy, y1 = -sp * dx + cp * dy;
        // Above 1 the radii are too short to span the chord. From (0, 0) to (20, 0) with radii of
        // 5, x1 is -10 and lambda 4, so both radii double to 10 and the centre falls midway.
        double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
        if (lambda > 1) {
            double k = std::sqrt(lambda);
            rx *= k;
            ry *= k;
        }
        double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
        double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
        // After such enlargement `num` is 0 but for rounding; the clamp keeps a tiny negative from
        // giving a NaN.
        double coef = std::sqrt(std::max(0.0, num / den));
        // Two ellipses of these radii pass through both ends; the sign picks the centre that
        // matches the two flags.
        if (s.large_arc == s.clockwise) coef = -coef;
        double cx1 = coef * rx * y1 / ry, cy1 = -coef * ry * x1 / rx;
        double cx = cp * cx1 - sp * cy1 + (from.x + s.to.x) / 2;
        double cy = sp * cx1 + cp * cy1 + (from.y + s.to.y) / 2;
        double a1 = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
        double a2 = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx);
        double sweep = a2 - a1;
        // Both angles lie within ±pi, so their difference can run the wrong way round. From 135 to
        // -135 degrees it is -270; a clockwise arc adds 360 and sweeps 90.
        if (s.clockwise && sweep < 0) sweep += 2 * std::numbers::pi;
        if (!s.clockwise && sweep > 0) sweep -= 2 * std::numbers::pi;
        ellipse_arc({cx, cy}, rx, ry, cp, sp, a1, sweep, s.to);
    }

    // Cubic Béziers of at most a quarter turn each (a rounded corner is one),
    // and shorter ones where a quarter's error would show on a large ellipse,
    // as cairo's own arcs are; straight into the path, without a transform.
    // The ellipse is turned by the angle of cosine `cp` and sine `sp`.
    void ellipse_arc(Point centre, double rx, double ry, double cp, double sp, double from, double sweep, Point to) {
        // A quarter's Bézier strays from its circle by 2.7e-4 of the radius, as the sixth power of the angle.
        constexpr double kQuarter = std::numbers::pi / 2, kQuarterError = 2.7e-4, kTolerance = 0.05;
        // The larger radius is measured along both user axes, so the error is judged at the size
        // the arc has on the device.
        double ax = std::max(rx, ry), ay = 0, bx = 0, by = std::max(rx, ry);
        cairo_user_to_device_distance(cr, &ax, &ay);
        cairo_user_to_device_distance(cr, &bx, &by);
        const double device_radius = std::max(std::hypot(ax, ay), std::hypot(bx, by));
        double most = kQuarter;
        // Passed at device radii above about 185. At 1000 the error would be 0.27, so the step
        // shrinks by (0.05 / 0.27)^(1/6), about 0.755, and a quarter turn takes two curves.
        if (device_radius * kQuarterError > kTolerance)
            most *= std::pow(kTolerance / (device_radius * kQuarterError), 1.0 / 6);
        // The small subtraction keeps rounding from splitting an exact quarter in two; the minimum
        // of 1 keeps a zero sweep from dividing by zero.
        const int count = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / most - 1e-9)));
        // Handle length per unit of tangent, about 0.552 for a quarter turn. It is negative for a
        // negative sweep, which turns the handles the way the arc runs.
        const double step = sweep / count, handle = 4.0 / 3 * std::tan(step / 4);
        const auto at = [&](double t) {
            const double x = rx * std::cos(t), y = ry * std::sin(t);
            return Point{centre.x + cp * x - sp * y, centre.y + sp * x + cp * y};
        };
        const auto along = [&](double t) {
            const double x = -rx * std::sin(t), y = ry * std::cos(t);
            return Point{cp * x - sp * y, sp * x + cp * y};
        };
        Point p = at(from), d = along(from);
        for (int i = 1; i <= count; ++i) {
            const double t = from + step * i;
            // The last curve ends on the given point itself, so rounding leaves no gap before the
            // next segment.
            const Point q = i == count ? to : at(t), e = along(t);
            cairo_curve_to(cr, p.x + handle * d.x, p.y + handle * d.y, q.x - handle * e.x, q.y - handle * e.y, q.x,
                           q.y);
            p = q;
            d = e;
        }
    }
};

void add_stops(cairo_pattern_t* pattern, const std::vector<GradientStop>& stops) {
    for (const GradientStop& s : stops)
        cairo_pattern_add_color_stop_rgba(pattern, std::clamp(s.offset, 0.0, 1.0), s.color.r / 255.0,
                                          s.color.g / 255.0, s.color.b / 255.0, s.color.a / 255.0);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
}

// Maps user space onto the brush's unit box when the brush is relative.
void map_box(cairo_matrix_t* m, Rect box) {
    // An empty box has no inverse scale; the matrix stays as it was, and the gradient's
    // coordinates then count as user units.
    if (box.width <= 0 || box.height <= 0) return;
    // Cairo applies the later call first: a point is moved, then scaled. With x 10 and width 20,
    // user x 20 becomes 0.5.
    cairo_matrix_scale(m, 1 / box.width, 1 / box.height);
    cairo_matrix_translate(m, -box.x, -box.y);
}

struct SourceSetter {
    cairo_t* cr;
    Rect box;

    void operator()(const Color& c) const {
        cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
    }
    void operator()(const LinearGradient& g) const {
        cairo_pattern_t* p = cairo_pattern_create_linear(g.start.x, g.start.y, g.end.x, g.end.y);
        add_stops(p, g.stops);
        cairo_matrix_t m;
        cairo_matrix_init_identity(&m);
        if (g.relative) map_box(&m, box);
        cairo_pattern_set_matrix(p, &m);
        cairo_set_source(cr, p);
        // The context holds its own reference to the pattern, so this one is dropped at once.
        cairo_pattern_destroy(p);
    }
    void operator()(const RadialGradient& g) const {
        // A flat ellipse cannot be scaled to a unit circle; the last listed stop's colour fills
        // everything, or a default `Color` without stops.
        if (g.radius_x <= 0 || g.radius_y <= 0) {
            (*this)(g.stops.empty() ? Color{} : g.stops.back().color);
            return;
        }
        // In the pattern's space the ellipse is the unit circle round the centre.
        double fx = (g.origin.x - g.center.x) / g.radius_x, fy = (g.origin.y - g.center.y) / g.radius_y;
        cairo_pattern_t* p = cairo_pattern_create_radial(fx, fy, 0, 0, 0, 1);
        add_stops(p, g.stops);
        cairo_matrix_t m;
        cairo_matrix_init_scale(&m, 1 / g.radius_x, 1 / g.radius_y);
        cairo_matrix_translate(&m, -g.center.x, -g.center.y);
        // Added last, so applied first: user space to unit box, then to the unit circle.
        if (g.relative) map_box(&m, box);
        cairo_pattern_set_matrix(p, &m);
        cairo_set_source(cr, p);
        cairo_pattern_destroy(p);
    }
};

}  // namespace

// Adds to whatever path the context already has. The tracer is visited as an lvalue, so its points
// survive from one segment to the next.
void append_path(cairo_t* cr, const Path& path) {
    Tracer tracer{cr};
    for (const Path::Segment& s : path.segments()) std::visit(tracer, s);
}

void set_source(cairo_t* cr, const Brush& brush, Rect box) { std::visit(SourceSetter{cr, box}, brush); }

// Nothing is copied: the pixels must outlive the surface, with rows packed at exactly `width`
// values.
cairo_surface_t* wrap_pixels(std::uint32_t* pixels, int width, int height) {
    return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, width,
                                               height, width * 4);
}

namespace {

// One pass of a box blur of half-width `h` along rows (step 1) or columns (step = stride).
void box_pass(std::vector<float>& v, int count, int length, std::size_t step, std::size_t line_step, int h) {
    // A copy of the line, because results overwrite `v` while the running sum still needs the old
    // values.
    std::vector<float> line(static_cast<std::size_t>(length));
    for (int l = 0; l < count; ++l) {
        std::size_t base = static_cast<std::size_t>(l) * line_step;
        for (int i = 0; i < length; ++i) line[static_cast<std::size_t>(i)] = v[base + static_cast<std::size_t>(i) * step];
        double sum = 0;
        // Samples beyond the ends count as 0 but the divisor stays 2h + 1, so edges fade: in a
        // line of 90s with h = 1 the first becomes 60.
        for (int i = -h; i <= h; ++i)
            if (i >= 0 && i < length) sum += line[static_cast<std::size_t>(i)];
        for (int i = 0; i < length; ++i) {
            v[base + static_cast<std::size_t>(i) * step] = static_cast<float>(sum / (2 * h + 1));
            // Sliding the window by one sample in and one out makes the cost independent of `h`.
            int out = i - h, in = i + h + 1;
            if (out >= 0) sum -= line[static_cast<std::size_t>(out)];
            if (in < length) sum += line[static_cast<std::size_t>(in)];
        }
    }
}

}  // namespace

cairo_surface_t* wrap_surface(Surface& surface) {
    if (surface.pixels().empty()) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
    return wrap_pixels(surface.pixels().data(), surface.width(), surface.height());
}

void clear_everywhere(cairo_t* cr, Color c) {
    cairo_save(cr);
    cairo_reset_clip(cr);
    cairo_identity_matrix(cr);
    // Replaces rather than blends, so a transparent colour really clears.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
    cairo_paint(cr);
    cairo_restore(cr);
}

// The mask must hold one byte per pixel. Three passes spread ink up to 3h pixels each way, with a
// deviation of sqrt(h(h + 1)), about 4.5 for h = 4; ink pushed past the edge is lost.
void box_blur_alpha(cairo_surface_t* mask, int h) {
    if (h <= 0) return;
    cairo_surface_flush(mask);
    int width = cairo_image_surface_get_width(mask);
    int height = cairo_image_surface_get_height(mask);
    unsigned char* data = cairo_image_surface_get_data(mask);
    int stride = cairo_image_surface_get_stride(mask);
    // Floats carry the fractions through all the passes; rounding to bytes happens once, at the
    // end.
    std::vector<float> v(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) v[static_cast<std::size_t>(y) * width + x] = data[y * stride + x];
    for (int pass = 0; pass < 3; ++pass) {
        box_pass(v, height, width, 1, static_cast<std::size_t>(width), h);
        box_pass(v, width, height, static_cast<std::size_t>(width), 1, h);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            data[y * stride + x] =
                static_cast<unsigned char>(std::clamp(std::lround(v[static_cast<std::size_t>(y) * width + x]), 0L, 255L));
    // Tells cairo the bytes changed behind its back, as the flush above finished its pending
    // drawing before they were read.
    cairo_surface_mark_dirty(mask);
}

}  // namespace yat::platform::gfx
