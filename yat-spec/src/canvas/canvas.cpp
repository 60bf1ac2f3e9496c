/*
 * Turns canvas commands into a flat display list: a stream of numbers plus a separate list of
 * strings. encode_display_list feeds the commands in order to one Encoder, whose encode overloads
 * append fixed-size records; styles, gradients, fonts and offsets go in ahead of the shape or text
 * they affect. Strings carry no index, so a reader must take them in the order of the records that
 * need them. The free functions supply the packed colours, number text, hashes and bounds that the
 * records hold.
 */
#include "yat/spec/canvas.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include <fmt/core.h>

#include "yat/base/convert.hpp"

namespace yat::spec {
namespace {

// The first number of each record. The values go into the stream as they are, so renumbering an
// entry changes the encoded output.
enum Opcode : int {
    fill_rect = 0,
    stroke_rect = 1,
    fill_rounded_rect = 2,
    fill_ellipse = 3,
    stroke_ellipse = 4,
    arc = 5,
    line = 6,
    text = 7,
    save = 8,
    restore = 9,
    transform = 10,
    fill_polyline = 11,
    stroke_polyline = 12,
    stroke_rounded_rect = 13,
    gradient = 14,
    fill_path = 15,
    stroke_path = 16,
    clip = 17,
    stroke_style = 18,
    font = 19,
    offset_header = 20,
    offsets = 21,
    image = 22,
    image_source = 23,
    shadow = 24,
    blend_mode = 25,
};

// Equals pack_color of opaque white, 0xFFFFFFFF. Shapes painted with a gradient carry it as their
// colour, since the real colours travel in the gradient record.
constexpr double opaque_white = 4294967295.0;

// Builds one display list. Each record takes exactly nine numbers, and a record that needs text
// pushes exactly one string right after it. Keep both rules, or everything after the odd record is
// read out of step.
class Encoder {
public:
    // The theme is read once here, so a change of theme during encoding cannot mix two palettes in
    // one list.
    Encoder() : theme_(Theme::current()) {}

    DisplayList finish() && { return std::move(list_); }

    void command(const CanvasCommand& command) {
        std::visit([this](const auto& c) { encode(c); }, command.value);
    }

private:
    // Appends the opcode and its operands, then pads with zeros to eight operands. Two operands
    // grow the list by 1 + 2 and then by 6, nine in all. Passing more than eight would make the
    // resize cut off the surplus.
    void record(int opcode, std::initializer_list<double> operands) {
        list_.numbers.push_back(opcode);
        list_.numbers.insert(list_.numbers.end(), operands.begin(), operands.end());
        list_.numbers.resize(list_.numbers.size() + 8 - operands.size(), 0.0);
    }

    double color(const Color& c) const { return pack_color(c.resolve(theme_)); }

    // Emits a gradient record when needed; answers the shape's colour.
    double paint(const Paint& p) {
        if (const Color* solid = std::get_if<Color>(&p.value)) return color(*solid);
        std::visit(
            [this](const auto& g) {
                using G = std::decay_t<decltype(g)>;
                if constexpr (!std::is_same_v<G, Color>) {
                    std::string stops;
                    for (const GradientStop& stop : g.stops) {
                        if (!stops.empty()) stops += ' ';
                        stops += shortest_text(stop.offset);
                        stops += fmt::format(",{:08x}", pack_color(stop.color.resolve(theme_)));
                    }
                    // The count sits in the fifth operand for each kind of gradient, and the sixth
                    // tells them apart: 0 linear, 1 radial, 2 for the remaining alternative.
                    const double count = static_cast<double>(g.stops.size());
                    if constexpr (std::is_same_v<G, LinearGradient>)
                        record(gradient, {g.start_x, g.start_y, g.end_x, g.end_y, count, 0});
                    else if constexpr (std::is_same_v<G, RadialGradient>)
                        record(gradient, {g.center_x, g.center_y, g.radius, 0, count, 1});
                    else
                        record(gradient, {g.center_x, g.center_y, g.start_angle, 0, count, 2});
                    list_.texts.push_back(std::move(stops));
                }
            },
            p.value);
        return opaque_white;
    }

    void style(const StrokeStyle& s) {
        // Writes nothing for the default look, so a missing stroke_style record stands for these
        // values. The dash offset is not tested because it has no effect without dashes.
        if (s.cap == 0 && s.join == 0 && s.dashes.empty() && s.miter_limit == 10.0) return;
        std::string dashes;
        for (double d : s.dashes) {
            if (!dashes.empty()) dashes += ' ';
            dashes += display_number_text(d);
        }
        record(stroke_style, {double(s.cap), double(s.join), s.miter_limit, s.dash_offset,
                              static_cast<double>(s.dashes.size())});
        // Pushed even when there are no dashes, because the record still owns one string, here an
        // empty one.
        list_.texts.push_back(std::move(dashes));
    }

    // The shape's own record, filled (width 0) or stroked.
    void shape(const CanvasShape& shape, bool stroked, double width, double colour) {
        // Each shape puts its stroke width in the seventh operand and its colour in the eighth,
        // however few operands its geometry uses.
        struct Visitor {
            Encoder& e;
            bool stroked;
            double width, colour;
            void operator()(const CanvasShape::Rect& r) const {
                e.record(stroked ? stroke_rect : fill_rect, {r.x, r.y, r.width, r.height, 0, 0, width, colour});
            }
            void operator()(const CanvasShape::RoundedRect& r) const {
                e.record(stroked ? stroke_rounded_rect : fill_rounded_rect,
                         {r.x, r.y, r.width, r.height, r.radius, 0, width, colour});
            }
            void operator()(const CanvasShape::Ellipse& r) const {
                e.record(stroked ? stroke_ellipse : fill_ellipse, {r.x, r.y, r.width, r.height, 0, 0, width, colour});
            }
            void operator()(const CanvasShape::Arc& a) const {
                // Arc and line have one opcode each, so only the width operand can tell a fill
                // from a stroke.
                e.record(arc, {a.x, a.y, a.width, a.height, a.start_angle, a.sweep_angle, width, colour});
            }
            void operator()(const CanvasShape::Line& l) const {
                e.record(line, {l.x1, l.y1, l.x2, l.y2, 0, 0, width, colour});
            }
            void operator()(const CanvasShape::Polyline& p) const {
                // The number of points varies and cannot fit a fixed record, so the record holds a
                // hash and the full geometry goes into the texts.
                e.record(stroked ? stroke_polyline : fill_polyline,
                         {geometry_hash(CanvasShape{p}), 0, 0, 0, 0, 0, width, colour});
                e.list_.texts.push_back(points_text(p.points));
            }
            void operator()(const CanvasShape::Path& p) const {
                e.record(stroked ? stroke_path : fill_path,
                         {geometry_hash(CanvasShape{p}), 0, 0, 0, 0, p.even_odd ? 1.0 : 0.0, width, colour});
                e.list_.texts.push_back(path_text(p.elements));
            }
        };
        std::visit(Visitor{*this, stroked, width, colour}, shape.value);
    }

    void encode(const CanvasCommand::Fill& c) {
        // Must run before shape: it may append the gradient record that has to precede the shape,
        // and it returns the colour to store there.
        const double colour = paint(c.paint);
        shape(c.shape, false, 0, colour);
    }

    void encode(const CanvasCommand::Stroke& c) {
        style(c.style);
        const double colour = paint(c.paint);
        shape(c.shape, true, c.style.width, colour);
    }

    void encode(const CanvasCommand::DrawText& c) {
        // A font record is written only when family, italic or weight is set; the family is empty
        // if just one of the other two is.
        if (c.family || c.italic || c.weight) {
            std::string family = c.family.value_or("");
            std::ranges::replace(family, '\x1E', ' ');
            std::ranges::replace(family, '\x1F', ' ');
            record(font, {double(font_weight_number(c.weight)), c.italic ? 1.0 : 0.0});
            list_.texts.push_back(std::move(family));
        }
        // The two alignments share one operand: v_align 1 and h_align 2 give 9. They can be told
        // apart again only while v_align stays within 0 to 3.
        record(text, {c.x, c.y, 0, 0, c.size, double(c.v_align + 4 * c.h_align), 0, double(pack_color(c.color))});
        list_.texts.push_back(c.text);
    }

    // Draws one shape at many offsets by writing the shape once after its offset list. Without
    // offsets it returns before paint, so no stray gradient record is left in the list.
    void encode(const CanvasCommand::PointsShape& c) {
        if (c.offsets.empty()) return;
        const double colour = paint(c.paint);
        record(offset_header, {static_cast<double>(c.offsets.size())});
        // Four points fill one record. Six offsets give two records, the second ending in two zero
        // pairs; the count in offset_header tells that padding from real points at the origin.
        for (std::size_t i = 0; i < c.offsets.size(); i += 4) {
            double pairs[8] = {};
            for (std::size_t j = 0; j < 4 && i + j < c.offsets.size(); ++j) {
                pairs[2 * j] = c.offsets[i + j].x;
                pairs[2 * j + 1] = c.offsets[i + j].y;
            }
            record(offsets, {pairs[0], pairs[1], pairs[2], pairs[3], pairs[4], pairs[5], pairs[6], pairs[7]});
        }
        if (!c.style) {
            shape(c.shape, false, 0, colour);
        } else {
            style(*c.style);
            shape(c.shape, true, c.style->width, colour);
        }
    }

    void encode(const CanvasCommand::DrawImage& c) {
        if (c.source) record(image_source, {c.source->x, c.source->y, c.source->width, c.source->height});
        const CanvasRect& d = c.destination;
        record(image, {d.x, d.y, d.width, d.height, static_cast<double>(c.image_id), c.opacity});
    }

    void encode(const CanvasCommand::Clip& c) {
        // The sixth operand names the kind of clip: 0 rectangle, 1 rounded rectangle, 2 ellipse, 3
        // path, 4 polyline. Arcs and lines have no kind of their own and clip to their bounding
        // box, so the area can be larger than the shape itself.
        struct Visitor {
            Encoder& e;
            void bounds(const CanvasShape& s) const {
                const CanvasRect b = shape_bounds(s);
                e.record(clip, {b.x, b.y, b.width, b.height, 0, 0});
            }
            void operator()(const CanvasShape::Rect& r) const { e.record(clip, {r.x, r.y, r.width, r.height, 0, 0}); }
            void operator()(const CanvasShape::RoundedRect& r) const {
                e.record(clip, {r.x, r.y, r.width, r.height, r.radius, 1});
            }
            void operator()(const CanvasShape::Ellipse& r) const {
                e.record(clip, {r.x, r.y, r.width, r.height, 0, 2});
            }
            void operator()(const CanvasShape::Arc& a) const { bounds(CanvasShape{a}); }
            void operator()(const CanvasShape::Line& l) const { bounds(CanvasShape{l}); }
            void operator()(const CanvasShape::Path& p) const {
                // The even-odd flag is the fifth operand here, but the sixth in the fill and
                // stroke records.
                e.record(clip, {geometry_hash(CanvasShape{p}), 0, 0, 0, p.even_odd ? 1.0 : 0.0, 3});
                e.list_.texts.push_back(path_text(p.elements));
            }
            void operator()(const CanvasShape::Polyline& p) const {
                e.record(clip, {geometry_hash(CanvasShape{p}), 0, 0, 0, 0, 4});
                e.list_.texts.push_back(points_text(p.points));
            }
        };
        std::visit(Visitor{*this}, c.shape.value);
    }

    void encode(const CanvasCommand::Shadow& c) {
        if (!c.color) {
            record(shadow, {0, 0, 0, 0, 0, 0, 0, 0});
            return;
        }
        record(shadow, {c.offset_x, c.offset_y, c.blur < 0 ? 0.0 : c.blur, 0, 0, 0, 0, color(*c.color)});
    }

    void encode(const CanvasCommand::Setting& c) { record(blend_mode, {double(c.blend_mode)}); }
    void encode(const CanvasCommand::Save&) { record(save, {}); }
    void encode(const CanvasCommand::Restore&) { record(restore, {}); }
    void encode(const CanvasCommand::Transform& t) { record(transform, {t.a, t.b, t.c, t.d, t.e, t.f}); }

    static std::string points_text(const std::vector<CanvasPoint>& points) {
        std::string out;
        for (const CanvasPoint& p : points) {
            if (!out.empty()) out += ' ';
            out += display_number_text(p.x);
            out += ',';
            out += display_number_text(p.y);
        }
        return out;
    }

    // Gives text such as M 0 0 L 10 5 Z, with a space between all tokens, numbers included.
    static std::string path_text(const std::vector<PathElement>& elements) {
        std::string out;
        auto token = [&out](std::string_view t) {
            if (!out.empty()) out += ' ';
            out += t;
        };
        auto numbers = [&](std::initializer_list<double> values) {
            for (double v : values) token(display_number_text(v));
        };
        for (const PathElement& element : elements) {
            std::visit(
                [&](const auto& e) {
                    using E = std::decay_t<decltype(e)>;
                    if constexpr (std::is_same_v<E, PathElement::MoveTo>) {
                        token("M"), numbers({e.x, e.y});
                    } else if constexpr (std::is_same_v<E, PathElement::LineTo>) {
                        token("L"), numbers({e.x, e.y});
                    } else if constexpr (std::is_same_v<E, PathElement::QuadTo>) {
                        token("Q"), numbers({e.cx, e.cy, e.x, e.y});
                    } else if constexpr (std::is_same_v<E, PathElement::CubicTo>) {
                        token("C"), numbers({e.c1x, e.c1y, e.c2x, e.c2y, e.x, e.y});
                    } else {
                        token("Z");
                    }
                },
                element.value);
        }
        return out;
    }

    Theme theme_;
    DisplayList list_;
};

class Fnv1a {
public:
    void byte(std::uint8_t b) noexcept {
        hash_ ^= b;
        hash_ *= 0x100000001b3ULL;
    }
    void number(double v) noexcept {
        // Hashes the exact bit pattern, lowest byte first, so the result does not depend on the
        // host's byte order. It also means that 0.0 and -0.0 hash differently.
        const auto bits = std::bit_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    double finish() const noexcept {
        // Keeps 53 bits, which a double holds exactly, since the hash travels among the list's
        // doubles. Zero becomes 1, so the result is never 0.
        const std::uint64_t masked = hash_ & ((std::uint64_t{1} << 53) - 1);
        return static_cast<double>(masked == 0 ? 1 : masked);
    }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

}  // namespace

// Packs ARGB with alpha in the top byte. Channels are truncated, not rounded: 0.5 gives 127. NaN
// and negatives give 0, and these limits keep the cast to an integer within range.
std::uint32_t pack_color(const Rgba& color) noexcept {
    auto channel = [](double c) -> std::uint32_t {
        if (std::isnan(c) || c < 0) return 0;
        if (c > 1) return 255;
        return static_cast<std::uint32_t>(c * 255.0);
    };
    return channel(color.alpha) << 24 | channel(color.red) << 16 | channel(color.green) << 8 | channel(color.blue);
}

// Writes at most six decimals, without trailing zeros, by splitting a whole number of millionths:
// -1.25 becomes -1250000, then 1 and 250000, then -1.25. Tiny values of either sign come out as a
// plain 0.
std::string display_number_text(double value) {
    const double millionths = std::round(value * 1e6);  // half away from zero
    // NaN, infinity and magnitudes from 9e9 upwards go to the other formatter. Below this limit
    // the millionths are exact in a double and fit std::int64_t.
    if (std::isnan(millionths) || std::abs(millionths) >= 9e15) return shortest_text(value);
    const auto scaled = static_cast<std::int64_t>(millionths);
    const std::uint64_t magnitude = scaled < 0 ? static_cast<std::uint64_t>(-scaled) : static_cast<std::uint64_t>(scaled);
    std::string out = scaled < 0 ? "-" : "";
    out += std::to_string(magnitude / 1'000'000);
    if (const std::uint64_t remainder = magnitude % 1'000'000; remainder != 0) {
        // Padding to six digits keeps the leading zeros: 0.05 leaves 50000, which is written
        // 050000 and trimmed to 05. The remainder is not zero, so the trimming stops.
        std::string digits = fmt::format("{:06}", remainder);
        while (digits.back() == '0') digits.pop_back();
        out += '.';
        out += digits;
    }
    return out;
}

DisplayList encode_display_list(std::span<const CanvasCommand> commands) {
    Encoder encoder;
    for (const CanvasCommand& command : commands) encoder.command(command);
    return std::move(encoder).finish();
}

std::pair<std::uint32_t, std::uint32_t> canvas_pixel_size(double width, double height, double scale) noexcept {
    return {saturating_cast<std::uint32_t>(std::ceil(width * scale)),
            saturating_cast<std::uint32_t>(std::ceil(height * scale))};
}

CanvasRect shape_bounds(const CanvasShape& shape) noexcept {
    // Starts as an inverted infinite box, so the first point sets both corners. With no points,
    // any stays false and rect gives a default CanvasRect instead of infinities.
    struct Extent {
        double min_x = std::numeric_limits<double>::infinity(), min_y = min_x;
        double max_x = -min_x, max_y = -min_x;
        bool any = false;
        void add(double x, double y) {
            min_x = std::min(min_x, x), min_y = std::min(min_y, y);
            max_x = std::max(max_x, x), max_y = std::max(max_y, y);
            any = true;
        }
        CanvasRect rect() const { return any ? CanvasRect{min_x, min_y, max_x - min_x, max_y - min_y} : CanvasRect{}; }
    };
    struct Visitor {
        CanvasRect operator()(const CanvasShape::Rect& r) const { return {r.x, r.y, r.width, r.height}; }
        CanvasRect operator()(const CanvasShape::RoundedRect& r) const { return {r.x, r.y, r.width, r.height}; }
        CanvasRect operator()(const CanvasShape::Ellipse& r) const { return {r.x, r.y, r.width, r.height}; }
        CanvasRect operator()(const CanvasShape::Arc& a) const { return {a.x, a.y, a.width, a.height}; }
        CanvasRect operator()(const CanvasShape::Line& l) const {
            Extent e;
            e.add(l.x1, l.y1), e.add(l.x2, l.y2);
            return e.rect();
        }
        CanvasRect operator()(const CanvasShape::Polyline& p) const {
            Extent e;
            for (const CanvasPoint& point : p.points) e.add(point.x, point.y);
            return e.rect();
        }
        CanvasRect operator()(const CanvasShape::Path& p) const {
            Extent e;
            for (const PathElement& element : p.elements) {
                std::visit(
                    [&e](const auto& el) {
                        using E = std::decay_t<decltype(el)>;
                        if constexpr (std::is_same_v<E, PathElement::QuadTo>) {
                            // A Bezier curve stays inside the hull of its points, so adding the
                            // control points can make the box too large but not too small. From
                            // 0,0 with control 5,10 to 10,0 the box is 10 high, though the curve
                            // only reaches 5.
                            e.add(el.cx, el.cy), e.add(el.x, el.y);
                        } else if constexpr (std::is_same_v<E, PathElement::CubicTo>) {
                            e.add(el.c1x, el.c1y), e.add(el.c2x, el.c2y), e.add(el.x, el.y);
                        } else if constexpr (!std::is_same_v<E, PathElement::Close>) {
                            e.add(el.x, el.y);
                        }
                    },
                    element.value);
            }
            return e.rect();
        }
    };
    return std::visit(Visitor{}, shape.value);
}

// Only polylines and paths feed the hash; any other shape gives the same constant, the hash of no
// input.
double geometry_hash(const CanvasShape& shape) noexcept {
    Fnv1a hash;
    if (const auto* polyline = std::get_if<CanvasShape::Polyline>(&shape.value)) {
        for (const CanvasPoint& p : polyline->points) hash.number(p.x), hash.number(p.y);
    } else if (const auto* path = std::get_if<CanvasShape::Path>(&shape.value)) {
        for (const PathElement& element : path->elements) {
            // The element kind goes in first, so a move and a line to the same point differ, and a
            // Close, which has no coordinates, still counts.
            hash.byte(static_cast<std::uint8_t>(element.value.index()));
            std::visit(
                [&hash](const auto& el) {
                    using E = std::decay_t<decltype(el)>;
                    if constexpr (std::is_same_v<E, PathElement::QuadTo>) {
                        hash.number(el.cx), hash.number(el.cy), hash.number(el.x), hash.number(el.y);
                    } else if constexpr (std::is_same_v<E, PathElement::CubicTo>) {
                        hash.number(el.c1x), hash.number(el.c1y), hash.number(el.c2x), hash.number(el.c2y);
                        hash.number(el.x), hash.number(el.y);
                    } else if constexpr (!std::is_same_v<E, PathElement::Close>) {
                        hash.number(el.x), hash.number(el.y);
                    }
                },
                element.value);
        }
        hash.byte(path->even_odd ? 1 : 0);
    }
    return hash.finish();
}

}  // namespace yat::spec
