/*
 * Reduces drawing arguments to one running 64-bit value, breaking each argument down until word()
 * mixes its pieces in. The mix takes in the value so far, so the order of calls is part of the
 * result. Whatever varies in shape goes in behind its own description: a variant behind its index,
 * a list behind its length, an optional behind a flag. Two different requests therefore do not
 * flatten into the same sequence of words.
 */
#include "paint_digest.hpp"

#include <bit>
#include <variant>

namespace yat::platform::gfx::digest {

void Fold::word(std::uint64_t v) {
    // splitmix64's finaliser over the running value: every bit of each word
    // reaches every bit of the digest, so near values do not cancel.
    std::uint64_t z = h_ ^ (v + 0x9E3779B97F4A7C15ull + (h_ << 6) + (h_ >> 2));
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    h_ = z ^ (z >> 31);
}

// -0.0 compares equal to 0 but has its sign bit set, so both zeros are folded as 0.0; otherwise a
// coordinate of -0.0 would change the digest.
void Fold::number(double v) { word(std::bit_cast<std::uint64_t>(v == 0 ? 0.0 : v)); }

void Fold::matrix(const Matrix& m) {
    number(m.m11), number(m.m12), number(m.m21), number(m.m22), number(m.offset_x), number(m.offset_y);
}

void Fold::color(Color c) {
    // Each channel has its own byte: alpha 255, red 1, green 2, blue 3 fold as 0xFF010203.
    word((std::uint64_t{c.a} << 24) | (std::uint64_t{c.r} << 16) | (std::uint64_t{c.g} << 8) | c.b);
}

void Fold::brush(const Brush& b) {
    word(b.index());
    std::visit(
        [&](const auto& v) {
            using B = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<B, Color>) {
                color(v);
            } else {
                if constexpr (std::is_same_v<B, LinearGradient>) {
                    point(v.start), point(v.end);
                } else {
                    // Any alternative other than Color and LinearGradient lands here, so a new
                    // kind of brush needs a branch of its own unless it has these same fields.
                    point(v.center), point(v.origin), number(v.radius_x), number(v.radius_y);
                }
                word(v.relative);
                word(v.stops.size());
                for (const GradientStop& s : v.stops) number(s.offset), color(s.color);
            }
        },
        b);
}

void Fold::path(const Path& p) {
    word(static_cast<std::uint64_t>(p.fill_rule));
    word(p.segments().size());
    for (const auto& s : p.segments()) {
        // A segment that matches no branch below is told apart by this index alone.
        word(s.index());
        std::visit(
            [&](const auto& seg) {
                using S = std::decay_t<decltype(seg)>;
                if constexpr (std::is_same_v<S, Path::MoveTo> || std::is_same_v<S, Path::LineTo>) {
                    point(seg.to);
                } else if constexpr (std::is_same_v<S, Path::CubicTo>) {
                    point(seg.c1), point(seg.c2), point(seg.to);
                } else if constexpr (std::is_same_v<S, Path::ArcTo>) {
                    point(seg.to), number(seg.radius_x), number(seg.radius_y), number(seg.rotation_degrees);
                    word(seg.large_arc), word(seg.clockwise);
                }
            },
            s);
    }
}

void Fold::stroke(const StrokeStyle& s) {
    number(s.thickness), word(static_cast<std::uint64_t>(s.cap)), word(static_cast<std::uint64_t>(s.join));
    number(s.miter_limit), number(s.dash_offset);
    word(s.dashes.size());
    for (double d : s.dashes) number(d);
}

void Fold::text(const TextLayout& t) {
    // The glyphs as placed, in their runs' faces and colours: what the text
    // painter draws, whatever text and options placed them.
    word(t.runs().size());
    for (const TextRun& r : t.runs()) {
        word(r.font.family.size());
        // Through unsigned char, a byte of 0x80 or more folds to the same word whether or not char
        // is signed.
        for (char c : r.font.family) word(static_cast<unsigned char>(c));
        number(r.font.size), word(static_cast<std::uint64_t>(r.font.weight)), word(static_cast<std::uint64_t>(r.font.style));
        word(r.foreground.has_value());
        if (r.foreground) color(*r.foreground);
        word(r.underline);
    }
    number(t.width()), number(t.height());
    word(t.lines().size());
    for (const TextLayout::Line& line : t.lines()) {
        number(line.top), number(line.baseline), number(line.height);
        word(line.glyphs.size());
        for (const TextLayout::Glyph& g : line.glyphs) {
            word(g.code_point), word(g.index), number(g.x), number(g.advance), word(g.run), word(g.icon);
        }
    }
}

void Fold::image(const Surface& s) {
    // The size goes first because the same six pixels could be a 2 by 3 or a 3 by 2 image.
    word(static_cast<std::uint64_t>(s.width())), word(static_cast<std::uint64_t>(s.height()));
    for (std::uint32_t px : s.pixels()) word(px);
}

}  // namespace yat::platform::gfx::digest
