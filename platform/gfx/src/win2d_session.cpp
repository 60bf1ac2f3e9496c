// The drawing library's session: what a canvas draws with, on cairo.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "cairo_draw.hpp"
#include "text_paint.hpp"
#include "yat/platform/gfx/text.hpp"
#include "yat/platform/gfx/win2d.hpp"

namespace yat::platform::gfx::win2d {

namespace {

cairo_line_cap_t cap_of(CanvasCapStyle cap) {
    switch (cap) {
        case CanvasCapStyle::round: return CAIRO_LINE_CAP_ROUND;
        case CanvasCapStyle::square: return CAIRO_LINE_CAP_SQUARE;
        case CanvasCapStyle::flat: break;
    }
    // The flat cap leaves the switch to end here, as would a value outside the enumeration.
    return CAIRO_LINE_CAP_BUTT;
}

cairo_operator_t operator_of(CanvasComposite mode) {
    switch (mode) {
        case CanvasComposite::add: return CAIRO_OPERATOR_ADD;
        case CanvasComposite::destination_out: return CAIRO_OPERATOR_DEST_OUT;
        case CanvasComposite::multiply: return CAIRO_OPERATOR_MULTIPLY;
        case CanvasComposite::screen: return CAIRO_OPERATOR_SCREEN;
        case CanvasComposite::overlay: return CAIRO_OPERATOR_OVERLAY;
        case CanvasComposite::darken: return CAIRO_OPERATOR_DARKEN;
        case CanvasComposite::lighten: return CAIRO_OPERATOR_LIGHTEN;
        case CanvasComposite::source_over: break;
    }
    return CAIRO_OPERATOR_OVER;
}

void set_fill_rule(cairo_t* cr, const Path& p) {
    cairo_set_fill_rule(cr, p.fill_rule == FillRule::even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
}

// The box is in user space and covers the bare path: pen width, fill rule and clip play no part.
// An empty path gives a box of zeros.
Rect path_extents(cairo_t* cr) {
    double x0, y0, x1, y1;
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

CanvasDrawingSession::CanvasDrawingSession(std::shared_ptr<CanvasDevice> device, cairo_surface_t* target, int width,
                                           int height)
    : device_(std::move(device)), cr_(cairo_create(target)), width_(width), height_(height) {}

CanvasDrawingSession::~CanvasDrawingSession() {
    // Layers have to be popped and the target flushed while the cairo context still exists.
    Close();
    cairo_destroy(cr_);
}

void CanvasDrawingSession::Close() {
    // Makes a second Close harmless, such as the destructor's after an explicit one.
    if (closed_) return;
    while (layers_ > 0) PopLayer();
    // Set only after the layers are popped, since PopLayer goes through context(), which throws
    // once the session is closed.
    closed_ = true;
    cairo_surface_flush(cairo_get_target(cr_));
}

// The gate to the cairo context: methods take it from here so that use after Close throws instead
// of drawing.
cairo_t* CanvasDrawingSession::context() const {
    if (closed_) throw Win2DError(static_cast<HRESULT>(0x8000000E), "The drawing session is closed.");
    return cr_;
}

Matrix CanvasDrawingSession::Transform() const {
    cairo_matrix_t m;
    cairo_get_matrix(context(), &m);
    // Cairo names its fields by output then input axis, so yx comes second, where m12 stands. A
    // shift by 5 and 7 reads as {1, 0, 0, 1, 5, 7}.
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

void CanvasDrawingSession::Transform(const Matrix& m) {
    // cairo_matrix_invert overwrites its argument, so the test runs on a copy and cm keeps the
    // values to be set.
    cairo_matrix_t cm{m.m11, m.m12, m.m21, m.m22, m.offset_x, m.offset_y}, probe = cm;
    // Cairo refuses a singular or non-finite matrix for good; collapsing the
    // drawing to a point draws nothing, as such a matrix would.
    if (cairo_matrix_invert(&probe) != CAIRO_STATUS_SUCCESS) cm = {1e-9, 0, 0, 1e-9, 0, 0};
    cairo_set_matrix(context(), &cm);
}

void CanvasDrawingSession::Clear(Color c) { clear_everywhere(context(), c); }

void CanvasDrawingSession::FillGeometry(const Path& geometry, const Brush& brush) {
    cairo_t* cr = context();
    cairo_new_path(cr);
    append_path(cr, geometry);
    set_fill_rule(cr, geometry);
    // The path must already be in place: its extents are the box handed to the brush. cairo_fill
    // then consumes the path.
    set_source(cr, brush, path_extents(cr));
    cairo_fill(cr);
}

// Leaves the path and the pen set on the context for the caller to stroke. On false nothing was
// touched and the caller has to stop; on true the caller clears the dash after stroking.
bool CanvasDrawingSession::prepare_stroke(const Path& geometry, float width, const CanvasStrokeStyle& style) {
    // Written as a negation so that a NaN width is turned away along with zero and negative ones.
    if (!(width > 0)) return false;
    cairo_t* cr = context();
    cairo_new_path(cr);
    append_path(cr, geometry);
    cairo_set_line_width(cr, width);
    // Cairo has one cap for both ends and dashes: the start cap stands for all.
    cairo_set_line_cap(cr, cap_of(style.start_cap));
    cairo_set_line_join(cr, style.line_join == CanvasLineJoin::round   ? CAIRO_LINE_JOIN_ROUND
                            : style.line_join == CanvasLineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                       : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, style.miter_limit);
    std::vector<double> dashes;
    bool any = false;
    for (float d : style.custom_dash_style) {
        // Dash lengths come in pen widths and cairo wants user units: a dash of 2 with a pen 3
        // wide becomes 6. Negative and non-finite entries become 0, because a negative length
        // would put the cairo context into a lasting error state.
        double length = std::isfinite(d) ? std::max(0.0, static_cast<double>(d) * width) : 0;
        dashes.push_back(length);
        any = any || length > 0;
    }
    // A pattern of zero lengths only is no pattern cairo can draw: solid.
    if (any) cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), style.dash_offset * width);
    else cairo_set_dash(cr, nullptr, 0, 0);
    return true;
}

void CanvasDrawingSession::DrawGeometry(const Path& geometry, const Brush& brush, float width,
                                        const CanvasStrokeStyle& style) {
    if (!prepare_stroke(geometry, width, style)) return;
    // cr_ is used directly because prepare_stroke has already passed the closed check. The brush's
    // box is that of the geometry, without the pen's width.
    set_source(cr_, brush, path_extents(cr_));
    cairo_stroke(cr_);
    // Keeps this stroke's pattern from staying on the context after the call.
    cairo_set_dash(cr_, nullptr, 0, 0);
}

namespace {

// The picture as a source: its pixels are device pixels, whatever the transform.
void set_picture_source(cairo_t* cr, cairo_surface_t* picture) {
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(picture);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // A pattern matrix leads from user space to picture space, so giving it the current transform
    // cancels that transform. Under a scale of 2, the user point (10, 0) lands on device pixel
    // (20, 0) and takes picture pixel (20, 0).
    cairo_pattern_set_matrix(pattern, &m);
    cairo_set_source(cr, pattern);
    // The context holds its own reference to the pattern by now.
    cairo_pattern_destroy(pattern);
}

}  // namespace

void CanvasDrawingSession::FillGeometry(const Path& geometry, const CanvasImage& picture) {
    cairo_t* cr = context();
    cairo_new_path(cr);
    append_path(cr, geometry);
    set_fill_rule(cr, geometry);
    // No extents are needed here, as the picture is placed by device pixels and not by the
    // geometry's box.
    set_picture_source(cr, picture.cairo_picture());
    cairo_fill(cr);
}

void CanvasDrawingSession::DrawGeometry(const Path& geometry, const CanvasImage& picture, float width,
                                        const CanvasStrokeStyle& style) {
    if (!prepare_stroke(geometry, width, style)) return;
    set_picture_source(cr_, picture.cairo_picture());
    cairo_stroke(cr_);
    cairo_set_dash(cr_, nullptr, 0, 0);
}

Rect compute_bounds(const Path& geometry) {
    // The empty surface is there only because a cairo context needs a target. A new context has
    // the identity transform, so the box comes out in the geometry's own coordinates.
    cairo_surface_t* none = cairo_image_surface_create(CAIRO_FORMAT_A8, 0, 0);
    cairo_t* cr = cairo_create(none);
    append_path(cr, geometry);
    Rect box = path_extents(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(none);
    return box;
}

void CanvasDrawingSession::FillAliased(const Path& geometry, Color c) {
    cairo_t* cr = context();
    // The antialias mode, operator and colour set below would otherwise stay in force for later
    // drawing.
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // SOURCE replaces what is there, alpha included, instead of blending: a colour with alpha 0
    // erases the shape. Without antialiasing a pixel is either replaced whole or left alone.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_new_path(cr);
    append_path(cr, geometry);
    set_fill_rule(cr, geometry);
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
    cairo_fill(cr);
    cairo_restore(cr);
}

void CanvasDrawingSession::DrawImage(const CanvasImage& image, Rect destination, Rect source, float opacity) {
    cairo_t* cr = context();
    // The test is for positive sizes, so NaN fails it too, and the division for the scale below
    // cannot meet a zero.
    if (!(destination.width > 0 && destination.height > 0 && source.width > 0 && source.height > 0)) return;
    cairo_save(cr);
    cairo_rectangle(cr, destination.x, destination.y, destination.width, destination.height);
    // The paint below covers all of the clip, so this is what confines the picture to the
    // destination.
    cairo_clip(cr);
    cairo_translate(cr, destination.x, destination.y);
    cairo_scale(cr, destination.width / source.width, destination.height / source.height);
    // The transform added last acts first. For source {10, 0, 20, 20} and destination {100, 50,
    // 40, 40} the scale is 2, and picture point (15, 5) goes to (5, 5), then (10, 10), then (110,
    // 60).
    cairo_translate(cr, -source.x, -source.y);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image.cairo_picture());
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    // Near the picture's border the filter reads beyond it; repeating the edge pixels keeps the
    // rim from fading into transparency.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, std::clamp(static_cast<double>(opacity), 0.0, 1.0));
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
}

void CanvasDrawingSession::DrawImage(const CanvasImage& image, Point offset, CanvasComposite mode) {
    cairo_t* cr = context();
    cairo_save(cr);
    // The offset therefore counts device pixels whatever transform is set. A clip from PushLayer
    // still holds, as cairo keeps it apart from the transform.
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, operator_of(mode));
    cairo_set_source_surface(cr, image.cairo_picture(), offset.x, offset.y);
    cairo_paint(cr);
    cairo_restore(cr);
}

void CanvasDrawingSession::DrawShadow(const CanvasImage& image, Color color, float blur_amount, Point offset,
                                      CanvasComposite mode) {
    cairo_t* cr = context();
    cairo_surface_t* target = cairo_get_target(cr);
    int width = width_, height = height_;
    // An image surface knows its own size, which is used in place of the one given to the
    // constructor.
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        width = cairo_image_surface_get_width(target);
        height = cairo_image_surface_get_height(target);
    }
    if (width <= 0 || height <= 0) return;
    // The picture's coverage in device pixels, blurred there: three box passes
    // of this half-width approach a Gaussian of that deviation.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* mc = cairo_create(mask);
    cairo_set_source_surface(mc, image.cairo_picture(), offset.x, offset.y);
    // An A8 surface stores alpha alone, so the picture's colours drop out here. The offset is
    // spent here too, which is why the finished mask is later laid at 0, 0.
    cairo_paint(mc);
    cairo_destroy(mc);
    double deviation = std::isfinite(blur_amount) ? std::max(0.0f, blur_amount) : 0;
    // A box of half-width r has variance ((2r + 1)^2 - 1) / 12, and three passes add up to a
    // quarter of that numerator. Setting this equal to the squared deviation and solving for r
    // gives the formula. A deviation of 5 gives (sqrt(101) - 1) / 2, about 4.52, rounded to 5; a
    // deviation of 0 gives 0.
    box_blur_alpha(mask, static_cast<int>(std::lround((std::sqrt(4 * deviation * deviation + 1) - 1) / 2)));
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, operator_of(mode));
    cairo_set_source_rgba(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0, color.a / 255.0);
    // The mask scales the plain colour pixel by pixel, so the colour's own alpha sets the shadow's
    // greatest strength.
    cairo_mask_surface(cr, mask, 0, 0);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
}

void CanvasDrawingSession::DrawTextLayout(const TextLayout& layout, Point origin, Color color) {
    paint_text(context(), layout, origin, color);
}

void CanvasDrawingSession::PushLayer(const Path& geometry) {
    // An opacity-1 layer clipped to a geometry is a saved state with that clip.
    cairo_t* cr = context();
    // The save takes in the whole drawing state, so a transform set while the layer is open is
    // undone by PopLayer along with the clip. The geometry itself is placed by the transform in
    // force now.
    cairo_save(cr);
    cairo_new_path(cr);
    append_path(cr, geometry);
    set_fill_rule(cr, geometry);
    cairo_clip(cr);
    // The count lets Close unwind layers left open.
    ++layers_;
}

void CanvasDrawingSession::PopLayer() {
    // A cairo_restore without its save would leave the context in a lasting error state, so the
    // count is checked first.
    if (layers_ == 0) throw Win2DError(static_cast<HRESULT>(0x8000000E), "No layer is open.");
    cairo_restore(context());
    --layers_;
}

}  // namespace yat::platform::gfx::win2d
