/*
 * Draws through Cairo onto a pixel surface or, in a digesting painter, hashes the same requests
 * without drawing them. A request first asks digesting(): a null answer means paint, otherwise the
 * request folds its arguments and returns. Transforms, clips and saves reach the Cairo context in
 * both modes, so the digest and the clip queries see the real state. Saves and opacity groups
 * share one stack of frames and must be closed in the reverse of the order they were opened.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "cairo_draw.hpp"
#include "paint_digest.hpp"
#include "text_paint.hpp"
#include "yat/base/panic.hpp"
#include "yat/platform/gfx/surface.hpp"

namespace yat::platform::gfx {

// Negative sizes count as 0, so a Surface of -5 by 10 holds no pixels. The pixel count uses the
// clamped members, which relies on their being declared before pixels_. Widening before the
// multiplication keeps large sizes from overflowing int.
Surface::Surface(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0) {}

Color Surface::color_at(int x, int y) const { return unpremultiplied(pixel(x, y)); }

enum class Frame { saved, group };

// `frames` holds what is open, innermost last, and `opacities` has one entry for each group in it.
// `saved_under` has one entry per frame in a digesting painter, but only one per save in a
// painting one, so pushes and pops must stay matched in each mode.
struct Painter::State {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    std::vector<Frame> frames;
    std::vector<double> opacities;
    // A digesting painter's: the requests since the digest was last taken,
    // and what the clips and opacity groups open now fold into each (saved
    // and restored with the frames).
    std::optional<digest::Fold> digest;
    std::uint64_t under = 0;
    std::vector<std::uint64_t> saved_under;
};

namespace {
// Whether a digesting painter took the request: it folds in the request's
// kind with the transform and what it is drawn under, and the caller folds in
// the arguments.
digest::Fold* digesting(Painter::State& s, std::uint64_t kind) {
    if (!s.digest) return nullptr;
    cairo_matrix_t m;
    cairo_get_matrix(s.cr, &m);
    s.digest->word(kind);
    s.digest->word(s.under);
    s.digest->matrix({m.xx, m.yx, m.xy, m.yy, m.x0, m.y0});
    return &*s.digest;
}
}  // namespace

Painter::Painter(Surface& target) : state_(std::make_unique<State>()) {
    state_->surface = wrap_surface(target);
    state_->cr = cairo_create(state_->surface);
}

Painter::Painter(std::uint32_t* pixels, int width, int height) : state_(std::make_unique<State>()) {
    // An empty size gets a 0 by 0 surface of its own, so the context is still usable and `pixels`
    // is not touched.
    state_->surface = width > 0 && height > 0 ? wrap_pixels(pixels, width, height)
                                              : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
    state_->cr = cairo_create(state_->surface);
}

Painter::Painter(Digesting, Rect bounds) : state_(std::make_unique<State>()) {
    // A recording surface holds the transform and the clips for clip_meets;
    // nothing is ever drawn on it.
    const cairo_rectangle_t extents{bounds.x, bounds.y, bounds.width, bounds.height};
    state_->surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    state_->cr = cairo_create(state_->surface);
    state_->digest.emplace();
    // The bounds seed `under`, not the digest: taking the digest resets it, while every later
    // request still folds in the bounds through `under`.
    digest::Fold start;
    start.rect(bounds);
    state_->under = start.value();
}

std::uint64_t Painter::take_digest() {
    if (!state_->digest) return 0;
    // Only the digest starts afresh; `under`, the transform and the open frames carry on, so the
    // next digest still depends on clips set before this call.
    return std::exchange(*state_->digest, digest::Fold{}).value();
}

Painter::~Painter() {
    // Open groups are composited rather than dropped: what was painted stays painted.
    while (!state_->frames.empty()) {
        // Each frame is closed by its own kind of call, innermost first, since restore() and
        // pop_opacity() panic on the other kind.
        if (state_->frames.back() == Frame::group)
            pop_opacity();
        else
            restore();
    }
    cairo_destroy(state_->cr);
    cairo_surface_flush(state_->surface);
    cairo_surface_destroy(state_->surface);
}

void Painter::clear(Color c) {
    if (auto* d = digesting(*state_, 1)) return d->color(c);
    clear_everywhere(state_->cr, c);
}

void Painter::save() {
    cairo_save(state_->cr);
    state_->frames.push_back(Frame::saved);
    state_->saved_under.push_back(state_->under);
}

void Painter::restore() {
    // Only the innermost frame can be restored: save, push_opacity, restore panics, because the
    // group is still open.
    if (state_->frames.empty() || state_->frames.back() != Frame::saved) yat::panic("Painter::restore without a save");
    state_->frames.pop_back();
    state_->under = state_->saved_under.back();
    state_->saved_under.pop_back();
    cairo_restore(state_->cr);
}

void Painter::transform(const Matrix& m) {
    // Cairo takes the fields as xx, yx, xy, yy, x0, y0, so x becomes m11 * x + m21 * y + offset_x.
    // The new matrix applies to points before the current one. Nothing is folded here: the next
    // request folds the resulting matrix, so two routes to the same transform digest alike.
    cairo_matrix_t cm{m.m11, m.m12, m.m21, m.m22, m.offset_x, m.offset_y};
    cairo_transform(state_->cr, &cm);
}

Matrix Painter::current_transform() const {
    cairo_matrix_t m;
    cairo_get_matrix(state_->cr, &m);
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

namespace {
// A clip narrows what everything drawn after it under the same frame shows.
void fold_clip(Painter::State& s, const Path& p) {
    if (!s.digest) return;
    digest::Fold f;
    // The old value goes into the new one, so nested clips chain. The digest itself is untouched:
    // a clip with nothing drawn under it leaves no trace.
    f.word(s.under);
    cairo_matrix_t m;
    cairo_get_matrix(s.cr, &m);
    f.matrix({m.xx, m.yx, m.xy, m.yy, m.x0, m.y0});
    f.path(p);
    s.under = f.value();
}
}  // namespace

void Painter::clip(Rect r) {
    fold_clip(*state_, Path::rectangle(r));
    // Cairo keeps a current path between calls, and leftovers would otherwise become part of the
    // clip. The clip only ever shrinks; restoring a frame is what widens it again.
    cairo_new_path(state_->cr);
    cairo_rectangle(state_->cr, r.x, r.y, r.width, r.height);
    cairo_clip(state_->cr);
}

void Painter::clip(Rect r, CornerRadius radius) { clip(Path::rounded_rectangle(r, radius)); }

void Painter::clip(const Path& p) {
    fold_clip(*state_, p);
    cairo_new_path(state_->cr);
    append_path(state_->cr, p);
    cairo_set_fill_rule(state_->cr, p.fill_rule == FillRule::even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(state_->cr);
}

bool Painter::clip_meets(Rect r) const {
    double x1, y1, x2, y2;
    // The clip's bounding box in the current coordinates, under any rotation too.
    cairo_clip_extents(state_->cr, &x1, &y1, &x2, &y2);
    // The comparisons are strict, so a rectangle that only touches the clip does not meet it: with
    // a clip from 0 to 10, one starting at x = 10 is out. For a rotated or curved clip the box is
    // larger than the clip, so true means "may show".
    return r.x < x2 && x1 < r.x + r.width && r.y < y2 && y1 < r.y + r.height;
}

Rect Painter::clip_bounds() const {
    double x1, y1, x2, y2;
    cairo_clip_extents(state_->cr, &x1, &y1, &x2, &y2);
    return {x1, y1, x2 - x1, y2 - y1};
}

void Painter::push_opacity(double opacity) {
    if (auto* d = digesting(*state_, 2)) {
        // What the group holds is composited at this opacity: it is drawn under it.
        d->number(opacity);
        digest::Fold f;
        f.word(state_->under);
        f.number(std::clamp(opacity, 0.0, 1.0));
        // Stands in for the state saving that cairo_push_group does, so that a transform or clip
        // set inside the group ends with it in this mode too.
        cairo_save(state_->cr);
        state_->saved_under.push_back(std::exchange(state_->under, f.value()));
        state_->frames.push_back(Frame::group);
        state_->opacities.push_back(std::clamp(opacity, 0.0, 1.0));
        return;
    }
    // The content goes to a separate surface and is blended once as a whole in pop_opacity(), so
    // overlapping shapes in it do not show through each other.
    cairo_push_group(state_->cr);
    state_->frames.push_back(Frame::group);
    state_->opacities.push_back(std::clamp(opacity, 0.0, 1.0));
}

void Painter::pop_opacity() {
    if (state_->frames.empty() || state_->frames.back() != Frame::group) yat::panic("Painter::pop_opacity without a push");
    state_->frames.pop_back();
    double opacity = state_->opacities.back();
    state_->opacities.pop_back();
    if (state_->digest) {
        // The outer state comes back before the pop is folded, so the request carries the
        // transform and `under` that surround the group, not those inside it.
        state_->under = state_->saved_under.back();
        state_->saved_under.pop_back();
        cairo_restore(state_->cr);
        digesting(*state_, 3)->number(opacity);
        return;
    }
    cairo_pop_group_to_source(state_->cr);
    cairo_paint_with_alpha(state_->cr, opacity);
}

namespace {
Rect path_box(cairo_t* cr) {
    double x1, y1, x2, y2;
    // These extents are in current user coordinates and leave out line width and clip, so a
    // stroke's brush gets the box of the bare outline.
    cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    return {x1, y1, x2 - x1, y2 - y1};
}
}  // namespace

void Painter::fill(const Path& shape, const Brush& brush) {
    if (auto* d = digesting(*state_, 4)) return d->path(shape), d->brush(brush);
    cairo_t* cr = state_->cr;
    cairo_new_path(cr);
    append_path(cr, shape);
    cairo_set_fill_rule(cr, shape.fill_rule == FillRule::even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    // The path must be in place before the source is set, as its box is measured from it.
    set_source(cr, brush, path_box(cr));
    cairo_fill(cr);
}

void Painter::stroke(const Path& shape, const Brush& brush, const StrokeStyle& style) {
    // Comes before the digest, so a stroke that paints nothing does not change it either.
    if (style.thickness <= 0) return;
    if (auto* d = digesting(*state_, 5)) return d->path(shape), d->brush(brush), d->stroke(style);
    cairo_t* cr = state_->cr;
    cairo_new_path(cr);
    append_path(cr, shape);
    cairo_set_line_width(cr, style.thickness);
    cairo_set_line_cap(cr, style.cap == LineCap::round    ? CAIRO_LINE_CAP_ROUND
                           : style.cap == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                          : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, style.join == LineJoin::round   ? CAIRO_LINE_JOIN_ROUND
                            : style.join == LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                            : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, style.miter_limit);
    std::vector<double> dashes;
    // Dashes and their offset are in multiples of the thickness: at thickness 2, dashes of 3 and 1
    // with offset 1 become 6 and 2 with offset 2. An empty list makes the line solid.
    for (double d : style.dashes) dashes.push_back(d * style.thickness);
    cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), style.dash_offset * style.thickness);
    set_source(cr, brush, path_box(cr));
    cairo_stroke(cr);
    // The dash pattern would stay in the context, which other drawing shares.
    cairo_set_dash(cr, nullptr, 0, 0);
}

// Three boxes of half-width h have a variance of h * h + h; setting that to (radius / 2) squared
// and solving gives this h. Radius 8 gives 3.53, rounded to 4, and a reach of 14; radius 0 gives
// 2. drop_shadow() computes h the same way, and the two must agree or the blur outgrows its mask.
double shadow_reach(double blur_radius) {
    // Three box passes of half-width h, each spreading the coverage by h, past
    // the shape's own antialiased edge.
    return 3 * std::lround((std::sqrt(blur_radius * blur_radius + 1) - 1) / 2) + 2;
}

// The offset goes through the current transform, but the blur radius is in device pixels and does
// not scale with it.
void Painter::drop_shadow(const Path& shape, Color color, Point offset, double blur_radius) {
    if (auto* d = digesting(*state_, 6)) return d->path(shape), d->color(color), d->point(offset), d->number(blur_radius);
    cairo_t* cr = state_->cr;
    int width = cairo_image_surface_get_width(state_->surface);
    int height = cairo_image_surface_get_height(state_->surface);
    if (width == 0 || height == 0) return;
    // The shape's coverage in device pixels, blurred there: three box passes
    // approach a Gaussian of deviation radius / 2. Only the part of the surface
    // the shadow can reach is blurred, the same there as a blur of all of it;
    // none where the clip leaves nothing of it.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double x0, y0, x1, y1, cx0, cy0, cx1, cy1;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_translate(cr, offset.x, offset.y);
    append_path(cr, shape);
    // Cairo stores path points already transformed, so with the matrix reset the extents come out
    // in device pixels: under a scale of 2, a shape from 10 to 20 measures 20 to 40.
    cairo_identity_matrix(cr);
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    // The path is not part of what cairo_restore puts back, so it is dropped by hand.
    cairo_new_path(cr);
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    cairo_restore(cr);
    const double reach = shadow_reach(blur_radius);
    // Edges round outwards to whole pixels and stop at the surface: with a reach of 14, a shape
    // from 5.5 to 20.25 gives 0 to 35 on a surface 100 wide.
    const int left = std::max(0, static_cast<int>(std::floor(x0 - reach)));
    const int top = std::max(0, static_cast<int>(std::floor(y0 - reach)));
    const int right = std::min(width, static_cast<int>(std::ceil(x1 + reach)));
    const int bottom = std::min(height, static_cast<int>(std::ceil(y1 + reach)));
    if (right <= left || bottom <= top || cx1 <= left || cx0 >= right || cy1 <= top || cy0 >= bottom) return;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, right - left, bottom - top);
    cairo_t* mc = cairo_create(mask);
    // Moves the drawing so that the mask's first pixel is the surface's pixel at (left, top); the
    // mask is put back there below.
    m.x0 -= left;
    m.y0 -= top;
    cairo_set_matrix(mc, &m);
    cairo_translate(mc, offset.x, offset.y);
    append_path(mc, shape);
    cairo_set_fill_rule(mc, shape.fill_rule == FillRule::even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(mc);
    cairo_destroy(mc);
    cairo_surface_flush(mask);
    int h = static_cast<int>(std::lround((std::sqrt(blur_radius * blur_radius + 1) - 1) / 2));
    box_blur_alpha(mask, h);
    cairo_save(cr);
    // Mask pixels are already device pixels, so the transform must not apply again. The clip still
    // holds.
    cairo_identity_matrix(cr);
    cairo_set_source_rgba(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0, color.a / 255.0);
    cairo_mask_surface(cr, mask, left, top);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
}

void Painter::draw_image(const Surface& image, Rect box, Stretch stretch, const Color* tint, double opacity) {
    // An empty image or box folds nothing, and the scales below never divide by zero.
    if (image.width() == 0 || image.height() == 0 || box.width <= 0 || box.height <= 0) return;
    if (auto* d = digesting(*state_, 7)) {
        d->image(image), d->rect(box), d->word(static_cast<std::uint64_t>(stretch)), d->word(tint != nullptr);
        if (tint != nullptr) d->color(*tint);
        return d->number(opacity);
    }
    double sx = 1, sy = 1;
    // A 200 by 100 image in a 100 by 100 box has fx 0.5 and fy 1. Uniform takes 0.5 and leaves 25
    // above and below; uniform_to_fill takes 1 and runs 50 past each side, where the clip to the
    // box cuts it.
    double fx = box.width / image.width(), fy = box.height / image.height();
    switch (stretch) {
        case Stretch::none: break;
        case Stretch::fill: sx = fx, sy = fy; break;
        case Stretch::uniform: sx = sy = std::min(fx, fy); break;
        case Stretch::uniform_to_fill: sx = sy = std::max(fx, fy); break;
    }
    cairo_t* cr = state_->cr;
    // Cairo only reads a source surface; the cast does not let it write.
    cairo_surface_t* source =
        wrap_pixels(const_cast<std::uint32_t*>(image.pixels().data()), image.width(), image.height());
    cairo_save(cr);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_clip(cr);
    cairo_translate(cr, box.x + (box.width - image.width() * sx) / 2, box.y + (box.height - image.height() * sy) / 2);
    cairo_scale(cr, sx, sy);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    // Smoothing at the border then repeats the edge pixels instead of blending in transparency.
    // Padding has no end, so both branches below clip to the image's own rectangle.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    if (tint != nullptr) {
        cairo_set_source_rgba(cr, tint->r / 255.0, tint->g / 255.0, tint->b / 255.0, tint->a / 255.0 * opacity);
        cairo_rectangle(cr, 0, 0, image.width(), image.height());
        cairo_clip(cr);
        // Only the image's alpha counts here: the tint's colour shows through it, with `opacity`
        // already in the tint's alpha.
        cairo_mask(cr, pattern);
    } else {
        cairo_set_source(cr, pattern);
        cairo_rectangle(cr, 0, 0, image.width(), image.height());
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, opacity);
    }
    cairo_pattern_destroy(pattern);
    // Also makes the context let go of the pattern, which refers to pixels that belong to `image`.
    cairo_restore(cr);
    cairo_surface_destroy(source);
}

void Painter::draw_text(const TextLayout& text, Point origin, const Brush& brush) {
    if (auto* d = digesting(*state_, 8)) return d->text(text), d->point(origin), d->brush(brush);
    paint_text(state_->cr, text, origin, brush);
}

}  // namespace yat::platform::gfx
