// What a digesting Painter folds into its digest: each request's kind and
// arguments, bit for bit, with the transform and clip it is drawn under, so
// that two equal digests ask for the same pixels.
#pragma once

#include <cstdint>

#include "yat/platform/gfx/geometry.hpp"
#include "yat/platform/gfx/surface.hpp"
#include "yat/platform/gfx/text.hpp"

namespace yat::platform::gfx::digest {

class Fold {
public:
    void word(std::uint64_t v);
    void number(double v);
    void point(Point p) { number(p.x), number(p.y); }
    void rect(Rect r) { number(r.x), number(r.y), number(r.width), number(r.height); }
    void matrix(const Matrix& m);
    void color(Color c);
    void brush(const Brush& b);
    void path(const Path& p);
    void stroke(const StrokeStyle& s);
    void text(const TextLayout& t);
    void image(const Surface& s);
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 0x9E3779B97F4A7C15ull;
};

}  // namespace yat::platform::gfx::digest
