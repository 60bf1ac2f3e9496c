/*
 * Plays a display list onto a drawing session, one fixed-size record after another. The first
 * number of a record is its code: some codes change lasting state (transform, shadow, blend), some
 * prepare the next drawing command, and the rest draw or add a clip. Strings are stored apart and
 * taken in order, so each record must take exactly the one that belongs to it. paint_canvas
 * decides whether an offscreen surface is needed, ListPainter runs the list, and its last step
 * closes open clip layers and copies the surface, if used, to the real session.
 */
#include "drawing/canvas_paint.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "drawing/bitmap_cache.hpp"
#include "drawing/text_measure.hpp"
#include "yat/base/convert.hpp"
#include "yat/platform/gfx/text.hpp"

namespace yat::xaml {

namespace gfx = platform::gfx;
namespace w2d = platform::gfx::win2d;

namespace {

// Offsets and blur are in list units and get the canvas scale only when drawn. A fully transparent
// colour leaves active false, which is how a list turns the shadow off.
struct Shadow {
    gfx::Color color;
    double dx = 0, dy = 0, blur = 0;
    bool active = false;
};

// A clip keeps the transform in force when it was added, since later transform changes must not
// move it. Entries whose layer is pushed on the session (open) always form the front part of
// clips_.
struct ClipEntry {
    gfx::Path geometry;
    gfx::Matrix transform;
    bool open = false;
};

// Only the number of clips is kept: clips are added at the end, so restoring just cuts the list
// back to that length.
struct Saved {
    gfx::Matrix transform;
    std::size_t clips;
    Shadow shadow;
    int blend;
};

// What the next drawing command uses and then forgets.
struct CommandState {
    std::vector<GradientStopValue> stops;
    std::optional<w2d::CanvasStrokeStyle> stroke;
    std::vector<double> dashes;
    double dash_offset = 0;
    std::int32_t weight = 0;
    bool italic = false;
    std::string family;
    std::vector<gfx::Point> positions;
    std::uint32_t instance_count = 0;
    std::optional<gfx::Rect> source;
};

// Outlives the command that used it, unlike the stops; without at least two stops in command_ it
// has no effect.
struct Gradient {
    double f1 = 0, f2 = 0, f3 = 0, f4 = 0;
    std::int64_t kind = 0;
};

// 4278190080 and -16777216 both give 0xFF000000, opaque black, so signed and unsigned packings of
// a colour work alike.
gfx::Color colour_of(double f8) {
    // The packed colour is the low 32 bits of the number as an integer.
    return gfx::Color::from_argb(static_cast<std::uint32_t>(yat::saturating_cast<std::int64_t>(f8)));
}

w2d::CanvasCapStyle cap_of(std::int64_t code) {
    return code == 1 ? w2d::CanvasCapStyle::round : code == 2 ? w2d::CanvasCapStyle::square : w2d::CanvasCapStyle::flat;
}

w2d::CanvasLineJoin join_of(std::int64_t code) {
    return code == 1 ? w2d::CanvasLineJoin::round : code == 2 ? w2d::CanvasLineJoin::bevel : w2d::CanvasLineJoin::miter;
}

// Codes drawn as an outline, which need a positive width in f[7]; the other shapes are filled. The
// arc (5) and the line (6) exist only as strokes.
bool is_stroke(std::int64_t code) {
    return code == 1 || code == 4 || code == 5 || code == 6 || code == 12 || code == 13 || code == 16;
}

// Must agree with what the commands read: one string too many or too few would shift the strings
// of later records. A clip (17) of kind 0 to 2 is a plain box shape without a string; its other
// kinds carry path data or points.
bool takes_string(std::int64_t code, double f6) {
    if (code == 7 || code == 11 || code == 12 || code == 14 || code == 15 || code == 16 || code == 18 || code == 19)
        return true;
    if (code != 17) return false;
    std::int64_t kind = yat::saturating_cast<std::int64_t>(f6);
    return kind < 0 || kind > 2;
}

// Follows the ellipse inscribed in the box from the start angle. Angles are in degrees, and with y
// pointing down a positive sweep turns clockwise; a negative one makes step and k negative and
// runs the other way.
gfx::Path open_arc(double x, double y, double w, double h, double start_degrees, double sweep_degrees) {
    double cx = x + w / 2, cy = y + h / 2, rx = w / 2, ry = h / 2;
    double s = start_degrees * 0.017453292, sweep = sweep_degrees * 0.017453292;
    gfx::Path path;
    path.move_to({cx + rx * std::cos(s), cy + ry * std::sin(s)});
    // An angle that is not finite cannot be cut into segments, so the path gets its starting move
    // and nothing more.
    if (!std::isfinite(sweep) || !std::isfinite(s)) return path;
    // Quarter turns at most per segment, each a cubic; sixteen whole turns at most.
    int pieces = static_cast<int>(std::clamp(std::ceil(std::abs(sweep) / (M_PI / 2)), 1.0, 64.0));
    double step = sweep / pieces;
    // Distance of the control points from the segment ends along the tangent, in radii. A sweep of
    // 180 degrees gives two pieces of 90 degrees and k of about 0.552.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < pieces; ++i) {
        double a0 = s + i * step, a1 = a0 + step;
        gfx::Point p0{cx + rx * std::cos(a0), cy + ry * std::sin(a0)};
        gfx::Point p1{cx + rx * std::cos(a1), cy + ry * std::sin(a1)};
        path.cubic_to({p0.x - k * rx * std::sin(a0), p0.y + k * ry * std::cos(a0)},
                      {p1.x + k * rx * std::sin(a1), p1.y - k * ry * std::cos(a1)}, p1);
    }
    return path;
}

// The geometry of a drawing command; nothing for codes that build none.
std::optional<gfx::Path> geometry_of(std::int64_t code, const double* f, const std::string& text) {
    gfx::Rect box{f[1], f[2], f[3], f[4]};
    switch (code) {
        case 0:
        case 1: return gfx::Path::rectangle(box);
        case 2:
        case 13: return gfx::Path::rounded_rectangle(box, gfx::CornerRadius::uniform(f[5]));
        case 3:
        case 4: return gfx::Path::ellipse(box);
        case 5: return open_arc(f[1], f[2], f[3], f[4], f[5], f[6]);
        case 6: {
            gfx::Path line;
            line.move_to({f[1], f[2]}).line_to({f[3], f[4]});
            return line;
        }
        case 11:
        case 12: return parse_polygon_points(text);
        case 15:
        case 16: return parse_path_data(text, yat::saturating_cast<std::int64_t>(f[6]));
        case 17:
            switch (yat::saturating_cast<std::int64_t>(f[6])) {
                case 0: return gfx::Path::rectangle(box);
                case 1: return gfx::Path::rounded_rectangle(box, gfx::CornerRadius::uniform(f[5]));
                case 2: return gfx::Path::ellipse(box);
                // f[6] already holds the clip kind, so the number passed with the path comes from
                // f[5], not f[6] as for codes 15 and 16.
                case 3: return parse_path_data(text, yat::saturating_cast<std::int64_t>(f[5]));
                default: return parse_polygon_points(text);
            }
        default: return std::nullopt;
    }
}

// Holds the state of a single pass over one list; each paint needs a new painter, since the string
// cursor only moves forward and finish() closes the offscreen session. Drawing goes through
// session(), which picks the offscreen surface when there is one.
class ListPainter {
public:
    ListPainter(w2d::CanvasDrawingSession& session, double width, double height, float scale, CanvasScratch* scratch,
            bool offscreen)
        : real_(session), device_(session.Device() ? session.Device() : w2d::CanvasDevice::GetSharedDevice()),
          scale_(scale), transform_(gfx::Matrix::scaling(scale, scale)) {
        if (offscreen && width > 0 && height > 0) {
            // A kept surface is reused only if device, pixel size and DPI all match. At 96 DPI one
            // drawing unit is one pixel, which suits a transform that already contains the scale.
            auto fits = [&](const std::shared_ptr<w2d::CanvasRenderTarget>& s) {
                return s && s->Device() == device_ && s->width() == pixels(width) && s->height() == pixels(height) &&
                       s->Dpi() == 96;
            };
            CanvasScratch local;
            CanvasScratch& surfaces = scratch != nullptr ? *scratch : local;
            if (!fits(surfaces.a))
                surfaces.a = std::make_shared<w2d::CanvasRenderTarget>(device_, pixels(width), pixels(height));
            // Shared ownership lets the surface outlive local when no scratch was passed.
            surface_a_ = surfaces.a;
            offscreen_session_ = surface_a_->CreateDrawingSession();
            offscreen_session_->Clear({});
        }
    }

    void run(const CanvasDisplayList& list) {
        // Integer division: numbers after the last whole record are ignored.
        std::size_t records = list.values.size() / display_record_size;
        for (std::size_t r = 0; r < records; ++r) step(&list.values[r * display_record_size], list);
        finish();
    }

private:
    static int pixels(double side) { return yat::saturating_cast<int>(std::ceil(side)); }
    w2d::CanvasDrawingSession& session() { return offscreen_session_ ? *offscreen_session_ : real_; }

    // Hands out strings strictly in list order; once they run out, further requests get an empty
    // string.
    std::string take_string(const CanvasDisplayList& list) {
        if (cursor_ >= list.strings.size()) return {};
        return list.strings[cursor_++];
    }

    // State codes return early; drawing codes, clips and unknown codes reach the bottom, where
    // command_ is reset. A save, transform or shadow record between a font or stroke record and
    // its drawing therefore does not lose those settings.
    void step(const double* f, const CanvasDisplayList& list) {
        std::int64_t code = yat::saturating_cast<std::int64_t>(f[0]);
        switch (code) {
            case 20:
                command_.positions.clear();
                command_.instance_count = yat::saturating_cast<std::uint32_t>(static_cast<float>(f[1]));
                return;
            case 21:
                // A record carries up to four points, x and y in turn. With a count of 5, the
                // first record gives four and the second one; its other three pairs are skipped.
                for (int i = 1; i <= 7; i += 2)
                    if (command_.positions.size() < command_.instance_count)
                        command_.positions.push_back({f[i], f[i + 1]});
                return;
            case 8: saved_.push_back({transform_, clips_.size(), shadow_, blend_}); return;
            case 9: restore(); return;
            // The new matrix applies first and the current one after it, so nested transforms work
            // in the coordinates of their parent.
            case 10: transform_ = gfx::Matrix{f[1], f[2], f[3], f[4], f[5], f[6]}.then(transform_); return;
            case 24: shadow_ = {colour_of(f[8]), f[1], f[2], std::max(f[3], 0.0), colour_of(f[8]).a != 0}; return;
            case 25: {
                auto mode = yat::saturating_cast<std::int64_t>(f[1]);
                blend_ = mode >= 0 && mode <= 7 ? static_cast<int>(mode) : 0;
                return;
            }
            case 19:
                command_.weight = yat::saturating_cast<std::int32_t>(f[1]);
                command_.italic = f[2] != 0 || std::isnan(f[2]);
                command_.family = take_string(list);
                return;
            case 23: command_.source = gfx::Rect{f[1], f[2], f[3], f[4]}; return;
            case 18: {
                w2d::CanvasStrokeStyle style;
                auto cap = cap_of(yat::saturating_cast<std::int64_t>(f[1]));
                style.start_cap = style.end_cap = style.dash_cap = cap;
                style.line_join = join_of(yat::saturating_cast<std::int64_t>(f[2]));
                style.miter_limit = static_cast<float>(f[3]);
                command_.stroke = style;
                command_.dashes = parse_dash_pattern(take_string(list));
                command_.dash_offset = f[4];
                return;
            }
            case 14:
                gradient_ = {f[1], f[2], f[3], f[4], yat::saturating_cast<std::int64_t>(f[6])};
                command_.stops = parse_gradient_stops(take_string(list));
                return;
            default: break;
        }
        // A drawing command: its string is read once, whatever the instances.
        std::string text = takes_string(code, f[6]) ? take_string(list) : std::string();
        if (command_.positions.empty()) {
            draw(code, f, text, transform_);
        } else {
            // Each instance keeps the scale and rotation of transform_ and moves the origin to p.
            // With scale 2 and offset (10, 0), p (5, 5) gives offset (20, 10).
            for (gfx::Point p : command_.positions) {
                gfx::Matrix at = transform_;
                gfx::Point moved = transform_.apply(p);
                at.offset_x = moved.x;
                at.offset_y = moved.y;
                draw(code, f, text, at);
            }
        }
        command_ = CommandState{};
    }

    // A restore without a save is ignored. Layers are popped before the list shrinks, because
    // close_clip_layer still marks the entry it closes. A save made at 1 clip and restored with 3
    // open closes two layers.
    void restore() {
        if (saved_.empty()) return;
        Saved s = saved_.back();
        saved_.pop_back();
        while (open_layers_ > s.clips) close_clip_layer();
        clips_.resize(std::min(clips_.size(), s.clips));
        transform_ = s.transform;
        shadow_ = s.shadow;
        blend_ = s.blend;
    }

    // Layers are pushed only when something is about to be drawn, so a clip with no drawing after
    // it costs no layer. Each is pushed under the clip's own transform.
    void open_clip_layers() {
        for (ClipEntry& clip : clips_) {
            if (clip.open) continue;
            session().Transform(clip.transform);
            session().PushLayer(clip.geometry);
            clip.open = true;
            ++open_layers_;
        }
    }

    // Closes the innermost layer. After the decrement open_layers_ is the index of its entry: with
    // 3 open, entry 2 is marked closed.
    void close_clip_layer() {
        session().PopLayer();
        --open_layers_;
        clips_[open_layers_].open = false;
    }

    void draw(std::int64_t code, const double* f, const std::string& text, const gfx::Matrix& at) {
        if (code == 7) return draw_text(f, text, at);
        if (code == 22) return draw_image(f, at);
        std::optional<gfx::Path> geometry = geometry_of(code, f, text);
        if (!geometry) return;
        if (code == 17) {
            clips_.push_back({std::move(*geometry), at, false});
            return;
        }
        bool stroke = is_stroke(code);
        float width = static_cast<float>(f[7]);
        // Written as a negation so that a NaN width is dropped too.
        if (stroke && !(width > 0)) return;
        gfx::Color colour = colour_of(f[8]);
        gfx::Brush brush = colour;
        bool conic = false;
        // With fewer than two stops the plain colour from f[8] paints the shape.
        if (command_.stops.size() >= 2) {
            std::vector<gfx::GradientStop> stops;
            for (const GradientStopValue& s : command_.stops)
                stops.push_back({s.position, {s.colour.A, s.colour.R, s.colour.G, s.colour.B}});
            if (gradient_.kind == 2) {
                conic = true;
            } else if (gradient_.kind == 1) {
                gfx::RadialGradient radial;
                radial.center = radial.origin = {gradient_.f1, gradient_.f2};
                radial.radius_x = radial.radius_y = gradient_.f3;
                radial.stops = std::move(stops);
                brush = std::move(radial);
            } else {
                gfx::LinearGradient linear;
                linear.start = {gradient_.f1, gradient_.f2};
                linear.end = {gradient_.f3, gradient_.f4};
                linear.stops = std::move(stops);
                brush = std::move(linear);
            }
        }
        w2d::CanvasStrokeStyle style;
        if (command_.stroke) {
            style = *command_.stroke;
            // Dash lengths are measured in stroke widths here, so a dash of 12 under a width of 4
            // becomes 3.
            for (double d : command_.dashes) style.custom_dash_style.push_back(static_cast<float>(d / width));
            style.dash_offset = static_cast<float>(command_.dash_offset / width);
        } else if (code == 5 || code == 6) {
            style.start_cap = style.end_cap = w2d::CanvasCapStyle::round;
        }
        with_effects(at, [&](w2d::CanvasDrawingSession& s) {
            if (conic) return fill_conic(s, *geometry, stroke ? std::optional<float>(width) : std::nullopt, style);
            if (stroke)
                s.DrawGeometry(*geometry, brush, width, style);
            else
                s.FillGeometry(*geometry, brush);
        });
    }

    void fill_conic(w2d::CanvasDrawingSession& s, const gfx::Path& geometry, std::optional<float> stroke_width,
                    const w2d::CanvasStrokeStyle& style);

    void draw_text(const double* f, const std::string& text, const gfx::Matrix& at) {
        double size = f[5];
        if (!(size > 0) || !std::isfinite(size)) return;
        std::optional<gfx::FontSpec> font = drawing_font(size, command_.weight, command_.italic, command_.family);
        if (!font) return;
        auto layout = std::make_shared<gfx::TextLayout>(text, *font);
        double w = static_cast<float>(layout->width()), h = static_cast<float>(layout->height());
        // For 0 to 11, align / 4 picks left, centre or right and align % 4 picks top, middle,
        // first baseline or bottom as the point held at f[1], f[2]. So 6 centres the text on x and
        // puts its first baseline on y.
        auto align = yat::saturating_cast<std::int64_t>(f[6]);
        double dx = align >= 4 && align <= 7 ? w / 2 : align >= 8 && align <= 11 ? w : 0;
        double dy = 0;
        switch (align % 4) {
            case 1: dy = h / 2; break;
            case 2: dy = layout->lines().empty() ? 0 : static_cast<float>(layout->lines().front().baseline); break;
            case 3: dy = h; break;
            default: break;
        }
        gfx::Color colour = colour_of(f[8]);
        gfx::Point origin{f[1] - dx, f[2] - dy};
        with_effects(at, [&](w2d::CanvasDrawingSession& s) { s.DrawTextLayout(*layout, origin, colour); });
    }

    void draw_image(const double* f, const gfx::Matrix& at) {
        if (!(f[3] > 0 && f[4] > 0)) return;
        auto bitmap = bitmap_for_key(device_, yat::saturating_cast<std::uint64_t>(f[5]));
        if (!bitmap) return;
        gfx::Rect destination{f[1], f[2], f[3], f[4]};
        gfx::Rect source{0, 0, static_cast<double>(bitmap->width()), static_cast<double>(bitmap->height())};
        if (command_.source) {
            gfx::Rect r = *command_.source;
            if (!(r.width > 0 && r.height > 0)) return;
            // The source is cut to the bitmap and the destination shrinks by the same share, so
            // the picture keeps its scale. For a bitmap 100 wide, a source at x -10 and 40 wide
            // drawn 80 wide has kx 2, left 0 and right 30: the destination starts 20 further right
            // and is 60 wide.
            double left = std::max(r.x, 0.0), right = std::min(r.x + r.width, source.width);
            double top = std::max(r.y, 0.0), bottom = std::min(r.y + r.height, source.height);
            if (!(left < right) || !(top < bottom)) return;
            double kx = f[3] / r.width, ky = f[4] / r.height;
            destination = {f[1] + kx * (left - r.x), f[2] + ky * (top - r.y), kx * (right - left), ky * (bottom - top)};
            source = {left, top, right - left, bottom - top};
        }
        // NaN becomes 0 first, as clamp would let it through.
        auto opacity = static_cast<float>(std::clamp(std::isnan(f[6]) ? 0.0 : f[6], 0.0, 1.0));
        with_effects(at, [&](w2d::CanvasDrawingSession& s) { s.DrawImage(*bitmap, destination, source, opacity); });
    }

    using Drawing = std::function<void(w2d::CanvasDrawingSession&)>;

    void draw_plainly(const gfx::Matrix& at, const Drawing& drawing) {
        open_clip_layers();
        // Must follow open_clip_layers, which can leave a clip's transform on the session.
        session().Transform(at);
        drawing(session());
    }

    // Modes 6 and 7 work on either target. Modes 1 to 5 fall back to painting over when there is
    // no surface, as when width or height is not positive.
    w2d::CanvasComposite composite_mode() const {
        switch (blend_) {
            case 6: return w2d::CanvasComposite::add;
            case 7: return w2d::CanvasComposite::destination_out;
            default: break;
        }
        // Blending against what is there needs the offscreen surface holding it.
        if (!surface_a_) return w2d::CanvasComposite::source_over;
        switch (blend_) {
            case 1: return w2d::CanvasComposite::multiply;
            case 2: return w2d::CanvasComposite::screen;
            case 3: return w2d::CanvasComposite::overlay;
            case 4: return w2d::CanvasComposite::darken;
            case 5: return w2d::CanvasComposite::lighten;
            default: return w2d::CanvasComposite::source_over;
        }
    }

    // With a shadow or a blend the drawing is first recorded, so that it can be used as one image.
    // With a shadow but no blend, drawing then runs a second time straight onto the session, over
    // the shadow, so the callback must give the same result on each run.
    void with_effects(const gfx::Matrix& at, const Drawing& drawing) {
        if (!shadow_.active && blend_ == 0) return draw_plainly(at, drawing);
        w2d::CanvasCommandList recorded(device_);
        {
            auto recording = recorded.CreateDrawingSession();
            recording->Transform(at);
            drawing(*recording);
        }
        open_clip_layers();
        if (shadow_.active) {
            // Half the blur, scaled to pixels and capped at 250: a blur of 8 at scale 1.5 gives 6.
            auto amount = static_cast<float>(std::min(shadow_.blur * 0.5 * scale_, 250.0));
            session().DrawShadow(recorded, shadow_.color, amount, {shadow_.dx * scale_, shadow_.dy * scale_},
                                 composite_mode());
        }
        if (blend_ == 0)
            draw_plainly(at, drawing);
        else
            session().DrawImage(recorded, gfx::Point{}, composite_mode());
    }

    // Clips the list never restored still have layers open, and these are popped before the
    // session closes. The surface already holds device pixels, so it is copied without a scale;
    // one here would apply twice.
    void finish() {
        while (open_layers_ > 0) close_clip_layer();
        if (offscreen_session_) {
            offscreen_session_->Close();
            real_.Transform(gfx::Matrix{});
            real_.DrawImage(*surface_a_, gfx::Point{});
        }
    }

    w2d::CanvasDrawingSession& real_;
    std::shared_ptr<w2d::CanvasDevice> device_;
    double scale_;
    std::shared_ptr<w2d::CanvasRenderTarget> surface_a_;
    std::unique_ptr<w2d::CanvasDrawingSession> offscreen_session_;

    gfx::Matrix transform_;
    std::vector<ClipEntry> clips_;
    std::size_t open_layers_ = 0;
    Shadow shadow_;
    int blend_ = 0;
    std::vector<Saved> saved_;
    CommandState command_;
    Gradient gradient_;
    std::size_t cursor_ = 0;
};

// The sweep drawn as a fan of wedges into a picture of the shape's device
// extent, then used to paint the shape: filled, or its stroke.
void ListPainter::fill_conic(w2d::CanvasDrawingSession& s, const gfx::Path& geometry, std::optional<float> stroke_width,
                         const w2d::CanvasStrokeStyle& style) {
    // Wedges replace what they cover, so the fan is drawn apart and then
    // shows through the shape like an image brush.
    struct Wedges final : ConicTarget {
        w2d::CanvasDrawingSession& fan;
        explicit Wedges(w2d::CanvasDrawingSession& f) : fan(f) {}
        void fill_rectangle(const DrawBox& b, Colour c) override {
            // Aliased edges keep neighbouring wedges from mixing with the empty background along a
            // shared edge, which would show as thin lines.
            fan.FillAliased(gfx::Path::rectangle({b.x, b.y, b.width, b.height}), {c.A, c.R, c.G, c.B});
        }
        void fill_triangle(DrawPoint a, DrawPoint b, DrawPoint c, Colour colour) override {
            gfx::Path t;
            t.move_to({a.x, a.y}).line_to({b.x, b.y}).line_to({c.x, c.y}).close();
            fan.FillAliased(t, {colour.A, colour.R, colour.G, colour.B});
        }
    };
    gfx::Rect box = w2d::compute_bounds(geometry);
    gfx::Rect area = box;
    if (stroke_width) {
        // Sharp joins reach past half the stroke width, as far as the miter limit allows, so the
        // fan is made larger on each side: width 4 and limit 10 add 40.
        double w = *stroke_width * std::max<double>(1, style.miter_limit);
        area = {box.x - w, box.y - w, box.width + 2 * w, box.height + 2 * w};
    }
    w2d::CanvasCommandList fan(device_);
    {
        auto recording = fan.CreateDrawingSession();
        recording->Transform(s.Transform());
        Wedges wedges(*recording);
        fill_conic_gradient(wedges, {area.x, area.y, area.width, area.height}, {box.x, box.y, box.width, box.height},
                            gradient_.f1, gradient_.f2, gradient_.f3, command_.stops);
    }
    if (stroke_width)
        s.DrawGeometry(geometry, fan, *stroke_width, style);
    else
        s.FillGeometry(geometry, fan);
}

}  // namespace

// Looks ahead for blend modes 1 to 5, which mix with what is already painted; a list without them
// draws straight to the session and needs no extra surface. Once one is found the whole list goes
// offscreen, including the records before it, because the blend must see them.
void paint_canvas(w2d::CanvasDrawingSession& session, const CanvasDisplayList& list, double width, double height,
                  float scale, CanvasScratch* scratch) {
    bool offscreen = false;
    std::size_t records = list.values.size() / display_record_size;
    for (std::size_t r = 0; r < records && !offscreen; ++r) {
        const double* f = &list.values[r * display_record_size];
        if (yat::saturating_cast<std::int64_t>(f[0]) != 25) continue;
        auto mode = yat::saturating_cast<std::int64_t>(f[1]);
        offscreen = mode >= 1 && mode <= 5;
    }
    ListPainter painter(session, width, height, scale, scratch, offscreen);
    painter.run(list);
}

}  // namespace yat::xaml
