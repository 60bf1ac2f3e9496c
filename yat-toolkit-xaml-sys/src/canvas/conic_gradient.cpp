/*
 * Paints a conic gradient as one solid rectangle covered by a fan of single-coloured triangles,
 * and provides an in-memory surface to paint it on. The fill cuts the full turn into sorted
 * positions, asks the colour lookup for the colour at the middle of each slice, and sends the
 * wedges to the target in rising order. That order matters: a fill replaces what lies under it, so
 * a wedge overwrites the small overlap left by its predecessor. Stops have to arrive sorted by
 * ascending position, because the lookup takes the first and last as the extremes. The pixel
 * surface reduces both shapes to horizontal spans of one row.
 */
#include "canvas/conic_gradient.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace yat::xaml {

namespace {

// The difference is taken as int, so a falling channel works too: 200 to 100 at t = 0.25 gives
// 175.
std::uint8_t mix(std::uint8_t from, std::uint8_t to, double t) {
    return static_cast<std::uint8_t>(std::clamp(std::round(from + (to - from) * t), 0.0, 255.0));
}

}  // namespace

Colour gradient_color_at(std::span<const GradientStopValue> stops, double position) {
    if (stops.empty()) return Colour{};
    if (position <= stops.front().position) return stops.front().colour;
    if (position > stops.back().position) return stops.back().colour;
    // The two checks above bound this search: the first stop lies before `position`, so `next`
    // ends at 1 or more, and the last does not, so the loop stops inside the span. Two stops at
    // 0.5 make a hard edge: 0.5 itself takes the first one's colour, anything just above starts
    // from the second.
    std::size_t next = 0;
    while (stops[next].position < position) ++next;
    const GradientStopValue& a = stops[next - 1];
    const GradientStopValue& b = stops[next];
    const double t = b.position > a.position ? (position - a.position) / (b.position - a.position) : 1.0;
    return {mix(a.colour.A, b.colour.A, t), mix(a.colour.R, b.colour.R, t), mix(a.colour.G, b.colour.G, t),
            mix(a.colour.B, b.colour.B, t)};
}

void fill_conic_gradient(ConicTarget& target, const DrawBox& bounds, const DrawBox& box, double centre_u,
                         double centre_v, double start_degrees, std::span<const GradientStopValue> stops) {
    // Written as negated comparisons so that a NaN size is turned away along with zero and
    // negative ones.
    if (!(bounds.width > 0) || !(bounds.height > 0)) return;
    const DrawPoint centre{box.x + centre_u * box.width, box.y + centre_v * box.height};
    // The distance to the farthest corner; no point of `bounds` is farther from the centre, even
    // when the centre lies outside.
    double r = 0;
    for (double x : {bounds.x, bounds.x + bounds.width})
        for (double y : {bounds.y, bounds.y + bounds.height}) r = std::max(r, std::hypot(x - centre.x, y - centre.y));
    // Aims at wedges about 2 units wide at the rim: r = 200 gives 629 of them. Clamping comes
    // before the cast, so a huge radius cannot overflow the int.
    const int n = static_cast<int>(std::clamp(std::ceil(r * std::numbers::pi), 360.0, 1440.0));

    std::vector<double> positions;
    positions.reserve(static_cast<std::size_t>(n) + 1 + stops.size());
    for (int k = 0; k <= n; ++k) positions.push_back(static_cast<double>(k) / n);
    // Each inner stop becomes a wedge boundary, so no wedge straddles one and hard edges stay
    // sharp. Duplicates are erased below, which leaves no wedge of zero width.
    for (const GradientStopValue& stop : stops)
        if (stop.position > 0 && stop.position < 1) positions.push_back(stop.position);
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());

    // Pixels that no wedge covers keep this colour, the one at the end of the turn.
    target.fill_rectangle(bounds, gradient_color_at(stops, 1.0));
    // Far enough out that a wedge's straight outer edge still covers the bounds.
    const double reach = (r + 1) * 1.01 / std::cos(1.25 * std::numbers::pi / n);
    const double start = start_degrees / 360;
    for (std::size_t i = 0; i + 1 < positions.size(); ++i) {
        const double p = positions[i];
        double q = positions[i + 1];
        // Sampled before `q` is widened, so the overlap does not shift the colour. The last wedge
        // is not widened, as it would paint over the start of the first.
        const Colour colour = gradient_color_at(stops, (p + q) / 2);
        // Neighbouring wedges overlap a little, so no seam shows between them.
        if (i + 2 < positions.size()) q += 0.25 / n;
        const double a = (p + start) * 2 * std::numbers::pi;
        const double b = (q + start) * 2 * std::numbers::pi;
        // The widest wedge spans 1.25/n of a turn, so its outer edge stays at least reach *
        // cos(1.25 * pi / n) = (r + 1) * 1.01 from the centre, beyond the farthest corner.
        target.fill_triangle(centre, {centre.x + reach * std::cos(a), centre.y + reach * std::sin(a)},
                             {centre.x + reach * std::cos(b), centre.y + reach * std::sin(b)}, colour);
    }
}

PixelTarget::PixelTarget(std::int32_t width, std::int32_t height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {}

// The caller keeps `row` within the image; only x is clamped here. From 1.2 to 3.5 fills pixels 1
// and 2, and a span starting at 3.5 goes on with pixel 3, so neighbours neither overlap nor leave
// a gap.
void PixelTarget::fill_span(std::int32_t row, double from_x, double to_x, Colour colour) {
    // Pixels whose centre x + 0.5 lies in [from_x, to_x).
    const auto first = static_cast<std::int32_t>(std::clamp(std::ceil(from_x - 0.5), 0.0, double(width_)));
    const auto last = static_cast<std::int32_t>(std::clamp(std::ceil(to_x - 0.5), 0.0, double(width_)));
    auto line = pixels_.begin() + static_cast<std::ptrdiff_t>(row) * width_;
    std::fill(line + first, line + std::max(first, last), colour);
}

void PixelTarget::fill_rectangle(const DrawBox& box, Colour colour) {
    const auto top = static_cast<std::int32_t>(std::clamp(std::ceil(box.y - 0.5), 0.0, double(height_)));
    const auto bottom = static_cast<std::int32_t>(std::clamp(std::ceil(box.y + box.height - 0.5), 0.0, double(height_)));
    for (std::int32_t row = top; row < bottom; ++row) fill_span(row, box.x, box.x + box.width, colour);
}

void PixelTarget::fill_triangle(DrawPoint a, DrawPoint b, DrawPoint c, Colour colour) {
    const double low = std::min({a.y, b.y, c.y});
    const double high = std::max({a.y, b.y, c.y});
    const auto top = static_cast<std::int32_t>(std::clamp(std::ceil(low - 0.5), 0.0, double(height_)));
    const auto bottom = static_cast<std::int32_t>(std::clamp(std::ceil(high - 0.5), 0.0, double(height_)));
    const DrawPoint corners[] = {a, b, c};
    for (std::int32_t row = top; row < bottom; ++row) {
        const double y = row + 0.5;
        double from = INFINITY;
        double to = -INFINITY;
        for (int e = 0; e < 3; ++e) {
            const DrawPoint p = corners[e];
            const DrawPoint q = corners[(e + 1) % 3];
            // Half-open in y, so a corner exactly on the row's centre line is not counted twice,
            // and a horizontal edge never matches, which keeps the division below from being by
            // zero. Either winding works.
            if ((p.y <= y && q.y > y) || (q.y <= y && p.y > y)) {
                const double x = p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y);
                from = std::min(from, x);
                to = std::max(to, x);
            }
        }
        // A row that crosses no edge still has the infinities here and is skipped.
        if (from < to) fill_span(row, from, to, colour);
    }
}

}  // namespace yat::xaml
