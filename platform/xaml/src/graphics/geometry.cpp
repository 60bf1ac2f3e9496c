// Transforms, geometries, the path markup reader, Path and Viewbox as objects;
// and geometries turned into the renderer's paths.
#include <cctype>
#include <cmath>
#include <string>

#include "graphics/graphics.hpp"
#include "model/properties.hpp"
#include "render/render.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace media = Microsoft::UI::Xaml::Media;
using Windows::Foundation::Point;
using Windows::Foundation::Collections::IVector;
using namespace impl;

namespace impl::geometry_model {

// Counts the writes to the thread's figures and segments that some paths were
// built of: paths built before the last are built again. Of the rest, a
// geometry's own record or list is in its paths alone, and a figure or a
// segment no paths were built of yet (an icon's, made afresh) in none.
thread_local std::uint64_t geometry_writes = 0;

// After a write to `written` or its list: the paths that may hold what it was are built again.
void forget_paths_of(Node& written);

// A list whose every change shows on the next frame: figures and segments are
// read when paths are built.
template <class T>
struct PaintedList final : Windows::Foundation::Collections::VectorStore<T> {
    std::vector<T> items;
    std::uint32_t size() const override { return static_cast<std::uint32_t>(items.size()); }
    T get(std::uint32_t i) const override { return items[i]; }
    // Null is refused before the list changes, which lets add_figure use the entries without
    // checking them. An index equal to the size appends.
    void insert(std::uint32_t i, const T& v) override {
        if (!v) throw hresult_error(E_INVALIDARG);
        items.insert(items.begin() + i, v);
        changed();
    }
    void set(std::uint32_t i, const T& v) override {
        if (!v) throw hresult_error(E_INVALIDARG);
        items[i] = v;
        changed();
    }
    void remove(std::uint32_t i) override {
        items.erase(items.begin() + i);
        changed();
    }
    // The figure or geometry it is of: while its maker alone holds that, as
    // an icon's paths are being built, the list is shown nowhere yet.
    std::weak_ptr<Node> owner;

    // Runs after the items have changed. With a live owner, forget_paths_of decides what to
    // rebuild. A list handle can outlive its figure or geometry, and then the count goes up
    // regardless, since nothing tells which paths used the entries.
    void changed() const {
        if (NodePtr of = owner.lock()) forget_paths_of(*of);
        else ++geometry_writes;  // of what is not known
        // A count of 1 means the maker alone holds the owner. A count of 0, for an owner gone or
        // never set, still notes the change.
        if (owner.use_count() != 1) note_picture_change();
    }
};

// Held apart from the shape's own record, so the geometry kinds share one way to store a
// transform. Null means none.
struct GeometryData {
    IInspectable transform;
};
// A fraction of the element's arranged size, not a distance: (0.5, 0.5) is its middle.
struct RenderOrigin {
    Point at;
};
struct RectangleData {
    Windows::Foundation::Rect rect;
};
struct EllipseData {
    Point centre;
    double radius_x = 0, radius_y = 0;
};
// One record serves the four segment classes; add_figure picks the members to read by the node's
// class, and the others keep their defaults.
struct SegmentData {
    // Set when add_figure reads the segment and not cleared when it leaves a figure. A later write
    // may then cause a needless rebuild, but not a missed one.
    bool in_built_paths = false;
    Point p1, p2, p3;  // LineSegment and ArcSegment: p1; Bézier: p1..p3; quadratic: p1, p2
    Windows::Foundation::Size size;
    double angle = 0;
    bool large_arc = false;
    media::SweepDirection sweep = media::SweepDirection::Counterclockwise;
};
struct FigureData {
    bool in_built_paths = false;
    Point start;
    bool closed = false;
    bool filled = true;
    // Shared with the IVector handles that Segments() gives out, so a caller's handle edits this
    // same list and stays valid after the figure is gone.
    std::shared_ptr<PaintedList<media::PathSegment>> segments = std::make_shared<PaintedList<media::PathSegment>>();
};
struct PathGeometryData {
    media::FillRule rule = media::FillRule::EvenOdd;
    std::shared_ptr<PaintedList<media::PathFigure>> figures = std::make_shared<PaintedList<media::PathFigure>>();
    // Its paths as last built, and the count of writes then.
    std::shared_ptr<const GeometryPaths> built;
    // Means something only while `built` is set; forget_paths_of drops `built` and leaves this as
    // it is.
    std::uint64_t built_at = 0;
};

// A path geometry can drop its own cache directly. A figure or segment may sit in several
// geometries and doesn't know which, so it raises the thread's count instead. With the count at 7
// and a geometry built at 7, writing a used segment makes it 8, and the next paths_of sees the
// difference and rebuilds. Rectangles and ellipses need nothing here, as paths_of builds them
// afresh on each call.
void forget_paths_of(Node& written) {
    if (class_is(written, media::PathGeometry::class_info())) {
        state_of<PathGeometryData>(written).built.reset();
        return;
    }
    // find_state looks up without creating, so asking a figure for a segment record, or the
    // reverse, gives null and leaves no stray record behind.
    const FigureData* figure = find_state<FigureData>(written);
    const SegmentData* segment = find_state<SegmentData>(written);
    if ((figure && figure->in_built_paths) || (segment && segment->in_built_paths)) ++geometry_writes;
}

template <class D>
D& geometry_record(const IInspectable& handle) {
    return state_of<D>(self(handle));
}
// Writes a member of a geometry's record; what paints it sees it on the next frame.
template <class D, class V>
void write_geometry(const IInspectable& handle, V D::*member, const V& value) {
    // There is no comparison with the old value: writing an equal one also drops cached paths and
    // may note a picture change.
    geometry_record<D>(handle).*member = value;
    forget_paths_of(self(handle));
    // One its maker alone holds is used nowhere yet.
    if (!held_by_its_maker_alone(self(handle))) note_picture_change();
}

gfx::Point to_gfx_point(Point p) { return {p.X, p.Y}; }

// Appends one figure to `path`, starting with a move so that it doesn't join the figure before it.
// paths_of may call this twice for a figure, once for the outline and once for the fill.
void add_figure(gfx::Path& path, const media::PathFigure& figure) {
    auto& f = geometry_record<FigureData>(figure);
    // Marked while being read: from here on a write to this figure must count, because the path
    // now holds a copy of its values.
    f.in_built_paths = true;
    path.move_to(to_gfx_point(f.start));
    for (const auto& segment : f.segments->items) {
        auto& s = geometry_record<SegmentData>(segment);
        s.in_built_paths = true;
        // Compares class records by address, so a segment matches on its exact class; one of
        // another class adds nothing to the path.
        const ClassInfo& cls = *segment.node()->cls;
        if (&cls == &media::LineSegment::class_info())
            path.line_to(to_gfx_point(s.p1));
        else if (&cls == &media::BezierSegment::class_info())
            path.cubic_to(to_gfx_point(s.p1), to_gfx_point(s.p2), to_gfx_point(s.p3));
        else if (&cls == &media::QuadraticBezierSegment::class_info())
            path.quadratic_to(to_gfx_point(s.p1), to_gfx_point(s.p2));
        else if (&cls == &media::ArcSegment::class_info())
            path.arc_to(to_gfx_point(s.p1), s.size.Width, s.size.Height, s.angle, s.large_arc,
                        s.sweep == media::SweepDirection::Clockwise);
    }
    if (f.closed) path.close();
}

}  // namespace impl::geometry_model

namespace impl {
using namespace geometry_model;

// Reads the transform's properties at the time of the call, so the result follows later changes
// once asked for again. Null, or a transform class not handled below, leaves points where they
// are.
gfx::Matrix matrix_of(const IInspectable& transform) {
    if (!transform) return {};
    const Node& t = self(transform);
    // Applies `m` around a centre: move the centre to the origin, apply, move back. Scaling by 2
    // about x = 10 takes 15 to 5, then 10, then 20, while 10 itself stays put.
    auto about = [](gfx::Matrix m, double cx, double cy) {
        return gfx::Matrix::translation(-cx, -cy).then(m).then(gfx::Matrix::translation(cx, cy));
    };
    auto d = [&](const PropertyInfo& p) { return get_as<double>(t, p); };
    if (class_is(t, media::TranslateTransform::class_info()))
        return gfx::Matrix::translation(d(P_TranslateTransform_X), d(P_TranslateTransform_Y));
    if (class_is(t, media::ScaleTransform::class_info()))
        return about(gfx::Matrix::scaling(d(P_ScaleTransform_ScaleX), d(P_ScaleTransform_ScaleY)),
                     d(P_ScaleTransform_CenterX), d(P_ScaleTransform_CenterY));
    if (class_is(t, media::RotateTransform::class_info()))
        return about(gfx::Matrix::rotation(d(P_RotateTransform_Angle)), d(P_RotateTransform_CenterX),
                     d(P_RotateTransform_CenterY));
    // The order is fixed as scale, rotate, translate. With ScaleX 2, TranslateX 5, centre 0 and no
    // rotation, x = 3 becomes 6 and then 11; translating first would give 16. The translation
    // comes last and so is neither scaled nor rotated.
    if (class_is(t, media::CompositeTransform::class_info())) {
        double cx = d(P_CompositeTransform_CenterX), cy = d(P_CompositeTransform_CenterY);
        return about(gfx::Matrix::scaling(d(P_CompositeTransform_ScaleX), d(P_CompositeTransform_ScaleY)), cx, cy)
            .then(about(gfx::Matrix::rotation(d(P_CompositeTransform_Rotation)), cx, cy))
            .then(gfx::Matrix::translation(d(P_CompositeTransform_TranslateX), d(P_CompositeTransform_TranslateY)));
    }
    return {};
}

// Turns a geometry into a fill path and an outline path. Points stay in the geometry's own
// coordinates, with the transform alongside for the user to apply, as bounds_of does. Null comes
// back for a null geometry or a class not handled here, so callers must check.
std::shared_ptr<const GeometryPaths> paths_of(const IInspectable& geometry) {
    if (!geometry) return nullptr;
    const Node& g = self(geometry);
    const gfx::Matrix transform = matrix_of(geometry_record<GeometryData>(geometry).transform);
    auto out = std::make_shared<GeometryPaths>();
    out->transform = transform;
    if (class_is(g, media::RectangleGeometry::class_info())) {
        auto r = geometry_record<RectangleData>(geometry).rect;
        out->filled = gfx::Path::rectangle({r.X, r.Y, r.Width, r.Height});
    } else if (class_is(g, media::EllipseGeometry::class_info())) {
        // The ellipse is passed as its box: centre (20, 20) with radii 10 and 5 gives x 10, y 15,
        // width 20, height 10.
        auto& e = geometry_record<EllipseData>(geometry);
        out->filled = gfx::Path::ellipse(
            {e.centre.X - e.radius_x, e.centre.Y - e.radius_y, 2 * e.radius_x, 2 * e.radius_y});
    } else if (class_is(g, media::PathGeometry::class_info())) {
        // Built from its figures' and segments' records: read at every paint
        // and damage note of what shows it, and costly to read.
        auto& p = geometry_record<PathGeometryData>(geometry);
        // Three things can make the cache stale: a write to this geometry, which clears `built`; a
        // write to a used figure or segment, which moves the count; and a changed transform.
        // Properties of a transform object can change without passing through write_geometry, so
        // its matrix is compared by value.
        if (p.built && p.built_at == geometry_writes && p.built->transform == transform) return p.built;
        auto rule = p.rule == media::FillRule::EvenOdd ? gfx::FillRule::even_odd : gfx::FillRule::nonzero;
        out->filled.fill_rule = out->outline.fill_rule = rule;
        for (const auto& figure : p.figures->items) {
            add_figure(out->outline, figure);
            // An unfilled figure goes into the outline alone: it can be stroked but adds no area
            // to the fill.
            if (geometry_record<FigureData>(figure).filled) add_figure(out->filled, figure);
        }
        p.built = out;
        p.built_at = geometry_writes;
        // Returns before the copy at the end, which would overwrite the outline with the fill and
        // lose the unfilled figures.
        return out;
    } else {
        return nullptr;
    }
    // A rectangle or an ellipse has no unfilled parts, so stroke and fill share one shape.
    out->outline = out->filled;
    return out;
}

// The box around the outline's points after the transform, unfilled figures included and stroke
// width left out. Curves count by their control points, so the box can be larger than the curve:
// from (0, 0) through controls (0, 10) and (10, 10) to (10, 0) the height is 10, although the
// curve itself rises to 7.5.
std::optional<gfx::Rect> bounds_of(const IInspectable& geometry) {
    auto paths = paths_of(geometry);
    if (!paths) return std::nullopt;
    // Inverted infinities, so the first point taken sets all four edges.
    double x0 = kInfinity, y0 = kInfinity, x1 = -kInfinity, y1 = -kInfinity;
    auto take = [&](gfx::Point p) {
        // Points are transformed before being compared; turning a finished box instead would give
        // a looser one under rotation.
        p = paths->transform.apply(p);
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    };
    for (const auto& s : paths->outline.segments())
        std::visit(
            [&](const auto& seg) {
                using S = std::decay_t<decltype(seg)>;
                if constexpr (std::is_same_v<S, gfx::Path::CubicTo>) {
                    take(seg.c1), take(seg.c2), take(seg.to);
                } else if constexpr (!std::is_same_v<S, gfx::Path::Close>) {
                    take(seg.to);
                }
            },
            s);
    // Still inverted means no point was taken, as for a path geometry without figures. A single
    // point passes this test and gives a box of zero size.
    if (x0 > x1) return std::nullopt;
    return gfx::Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace impl

namespace impl::geometry_markup {

// The path markup language, read into figures.
class Reader {
public:
    // Keeps a view, not a copy: the text must outlive the reader. Parse does this by building and
    // reading in one expression.
    explicit Reader(std::u16string_view text) : text_(text) {}

    // Reads one command at a time and leaves its arguments to step(). `command` lives across turns
    // because numbers without a letter repeat the last one. Empty or blank markup is valid and
    // gives a geometry with no figures; bad markup throws, and no partial geometry is returned.
    media::PathGeometry read() {
        media::PathGeometry geometry;
        char16_t command = 0;
        skip();
        if (at_end()) return geometry;
        // The fill rule is accepted just at the very start; a later F reaches step() as an unknown
        // command and fails.
        if (peek() == u'F') {
            ++at_;
            double rule = number();
            if (rule != 0 && rule != 1) fail();
            geometry.FillRule(rule == 1 ? media::FillRule::Nonzero : media::FillRule::EvenOdd);
        }
        while (skip(), !at_end()) {
            // Characters outside ASCII are replaced by 0 before the cast, which would otherwise
            // cut them down to a byte: U+0141 would become 0x41 and pass as the letter A.
            if (std::isalpha(static_cast<unsigned char>(peek() < 128 ? peek() : 0)))
                command = text_[at_++];
            else if (command == 0 || command == u'Z' || command == u'z')
                fail();
            step(geometry, command);
            // Pairs after a move are lines.
            if (command == u'M') command = u'L';
            // "m5,5 10,0" thus starts at (5, 5) and draws a line to (15, 5), the second pair
            // staying relative.
            if (command == u'm') command = u'l';
        }
        return geometry;
    }

private:
    // Carries out one command with one set of arguments, leaving `current_` at its end point for
    // the next.
    void step(media::PathGeometry& geometry, char16_t command) {
        // Lowercase letters come after the uppercase ones in the character set, so this one
        // comparison separates relative commands from absolute.
        bool relative = command >= u'a';
        // Fixed once for the whole command: in a relative curve the control points and the end
        // point are all measured from where the command began. From (10, 10), "c1,0 2,0 3,0" gives
        // x of 11, 12 and 13.
        Point base = relative ? current_ : Point{};
        auto point = [&] {
            // Separate declarators are evaluated left to right, so x is read before y. As
            // arguments of a single call their order would be unspecified.
            double x = number(), y = number();
            return Point{static_cast<float>(base.X + x), static_cast<float>(base.Y + y)};
        };
        switch (command) {
            case u'M':
            case u'm': {
                figure_ = media::PathFigure();
                figure_.StartPoint(current_ = start_ = point());
                // The figure joins the geometry while still empty; later segments go in through
                // `figure_`, which refers to the same object.
                geometry.Figures().Append(figure_);
                return;
            }
            case u'Z':
            case u'z':
                need_figure().IsClosed(true);
                // Closing moves the pen back to the figure's start, so "M10,10 L20,10 Z m5,0"
                // begins its next figure at (15, 10).
                current_ = start_;
                return;
            case u'L':
            case u'l':
                return line(point());
            case u'H':
            case u'h':
                // One number, with y kept from the current point. From (3, 4), "h5" goes to (8, 4)
                // and "H5" to (5, 4).
                return line({static_cast<float>(base.X + number()), current_.Y});
            case u'V':
            case u'v':
                return line({current_.X, static_cast<float>(base.Y + number())});
            case u'C':
            case u'c': {
                // Read into named values first, to keep the order of the markup.
                Point a = point(), b = point(), c = point();
                return cubic(a, b, c);
            }
            case u'S':
            case u's': {
                Point b = point(), c = point();
                // The mirrored point is worked out before cubic() runs and moves `current_`.
                return cubic(reflected(), b, c);
            }
            case u'Q':
            case u'q': {
                media::QuadraticBezierSegment q;
                q.Point1(point());
                q.Point2(current_ = point());
                // Only a cubic's control is mirrored: an S after a quadratic starts from the
                // current point.
                last_control_ = std::nullopt;
                return need_figure().Segments().Append(q);
            }
            case u'A':
            case u'a': {
                media::ArcSegment arc;
                // Radii, angle and flags are taken as written, even in a relative arc; the base
                // applies to the end point alone.
                double rx = number(), ry = number(), angle = number(), large = number(), sweep = number();
                arc.Size({static_cast<float>(rx), static_cast<float>(ry)});
                arc.RotationAngle(angle);
                arc.IsLargeArc(large != 0);
                arc.SweepDirection(sweep != 0 ? media::SweepDirection::Clockwise
                                              : media::SweepDirection::Counterclockwise);
                arc.Point(current_ = point());
                last_control_ = std::nullopt;
                return need_figure().Segments().Append(arc);
            }
            default:
                // Letters without a case above end here, so an unsupported command is an error and
                // not skipped.
                fail();
        }
    }
    void line(Point to) {
        media::LineSegment l;
        l.Point(current_ = to);
        last_control_ = std::nullopt;
        need_figure().Segments().Append(l);
    }
    // Takes absolute points. The second control is kept for reflected(), in case a smooth curve
    // follows.
    void cubic(Point a, Point b, Point c) {
        media::BezierSegment s;
        s.Point1(a);
        s.Point2(b);
        s.Point3(current_ = c);
        last_control_ = b;
        need_figure().Segments().Append(s);
    }
    // A smooth curve's first control point mirrors the last curve's second one.
    Point reflected() const {
        // With no cubic to mirror, the control falls on the current point. Otherwise, at (10, 0)
        // with a last control of (8, 5), the result is (12, -5).
        if (!last_control_) return current_;
        return {2 * current_.X - last_control_->X, 2 * current_.Y - last_control_->Y};
    }
    // Gives the figure being drawn, or fails if a drawing command or a close comes before the
    // first move.
    media::PathFigure& need_figure() {
        if (!figure_) fail();
        return figure_;
    }
    // Collects the characters that can belong to one number, then lets strtod judge the whole of
    // it. Numbers need no separator where a sign or a point shows the break: "1-2" is 1 and -2,
    // while "1e-3" stays one number.
    double number() {
        skip();
        std::string digits;
        while (!at_end() && (std::isdigit(static_cast<unsigned char>(peek() < 128 ? peek() : 0)) || peek() == u'.' ||
                             peek() == u'-' || peek() == u'+' || peek() == u'e' || peek() == u'E')) {
            // A sign starts a new number unless it follows an exponent.
            if ((peek() == u'-' || peek() == u'+') && !digits.empty() && digits.back() != 'e' && digits.back() != 'E')
                break;
            // A second point starts a new number too ("0.5.5").
            if (peek() == u'.' && digits.find('.') != std::string::npos) break;
            digits += static_cast<char>(text_[at_++]);
        }
        char* end = nullptr;
        double v = std::strtod(digits.c_str(), &end);
        // strtod must use up the whole text, which rejects "-", "1e" and "1.e+". Values that
        // overflow to infinity, such as 1e999, fail as well.
        if (digits.empty() || end != digits.c_str() + digits.size() || !std::isfinite(v)) fail();
        return v;
    }
    // Commas count as blanks, so they separate numbers but are not required between them.
    void skip() {
        while (!at_end() && (peek() == u' ' || peek() == u',' || peek() == u'\n' || peek() == u'\t' || peek() == u'\r'))
            ++at_;
    }
    bool at_end() const { return at_ >= text_.size(); }
    // Must not be called at the end of the text; callers test at_end() first.
    char16_t peek() const { return text_[at_]; }
    // Reports the offset reached, in UTF-16 units. For a malformed number that is just past the
    // characters collected.
    [[noreturn]] void fail() const {
        throw hresult_error(E_INVALIDARG, to_hstring("unreadable path markup at " + std::to_string(at_)));
    }

    std::u16string_view text_;
    std::size_t at_ = 0;
    // Both absolute, whichever form the commands use.
    Point current_, start_;
    std::optional<Point> last_control_;
    // Null until the first move. A default-constructed PathFigure would be a real figure, and
    // need_figure() could not tell that none had begun.
    media::PathFigure figure_{nullptr};
};

}  // namespace impl::geometry_markup

namespace Microsoft::UI::Xaml {
Point UIElement::RenderTransformOrigin() const { return state_of<RenderOrigin>(self(*this)).at; }
void UIElement::RenderTransformOrigin(const Point& origin) const {
    state_of<RenderOrigin>(self(*this)).at = origin;
    note_picture_change();
}
}  // namespace Microsoft::UI::Xaml

namespace Microsoft::UI::Xaml::Media {

// Worked out in double precision and narrowed to float at the end.
Point Transform::TransformPoint(const Point& p) const {
    gfx::Point out = matrix_of(*this).apply({p.X, p.Y});
    return {static_cast<float>(out.x), static_cast<float>(out.y)};
}
TranslateTransform::TranslateTransform() : Transform(take_node, make_node(class_info())) {}
ScaleTransform::ScaleTransform() : Transform(take_node, make_node(class_info())) {}
RotateTransform::RotateTransform() : Transform(take_node, make_node(class_info())) {}
CompositeTransform::CompositeTransform() : Transform(take_node, make_node(class_info())) {}

Media::Transform Geometry::Transform() const {
    return geometry_record<GeometryData>(*this).transform.try_as<Media::Transform>();
}
void Geometry::Transform(const Media::Transform& transform) const {
    // Converted first, because V is deduced from both the member and the value, and the two must
    // agree. A null transform removes the current one.
    write_geometry(*this, &GeometryData::transform, IInspectable(transform));
}
Rect Geometry::Bounds() const {
    // A geometry without bounds reports an all-zero rectangle, the same as an empty one at the
    // origin.
    auto b = bounds_of(*this).value_or(gfx::Rect{});
    return {static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.width),
            static_cast<float>(b.height)};
}

RectangleGeometry::RectangleGeometry() : Geometry(take_node, make_node(class_info())) {}
Windows::Foundation::Rect RectangleGeometry::Rect() const { return geometry_record<RectangleData>(*this).rect; }
void RectangleGeometry::Rect(const Windows::Foundation::Rect& rect) const { write_geometry(*this, &RectangleData::rect, rect); }

EllipseGeometry::EllipseGeometry() : Geometry(take_node, make_node(class_info())) {}
Point EllipseGeometry::Center() const { return geometry_record<EllipseData>(*this).centre; }
void EllipseGeometry::Center(const Point& centre) const { write_geometry(*this, &EllipseData::centre, centre); }
double EllipseGeometry::RadiusX() const { return geometry_record<EllipseData>(*this).radius_x; }
void EllipseGeometry::RadiusX(double radius) const { write_geometry(*this, &EllipseData::radius_x, radius); }
double EllipseGeometry::RadiusY() const { return geometry_record<EllipseData>(*this).radius_y; }
void EllipseGeometry::RadiusY(double radius) const { write_geometry(*this, &EllipseData::radius_y, radius); }

LineSegment::LineSegment() : PathSegment(take_node, make_node(class_info())) {}
// The end point is kept in p1, as for ArcSegment.
Windows::Foundation::Point LineSegment::Point() const { return geometry_record<SegmentData>(*this).p1; }
void LineSegment::Point(const Windows::Foundation::Point& p) const { write_geometry(*this, &SegmentData::p1, p); }

BezierSegment::BezierSegment() : PathSegment(take_node, make_node(class_info())) {}
Windows::Foundation::Point BezierSegment::Point1() const { return geometry_record<SegmentData>(*this).p1; }
void BezierSegment::Point1(const Windows::Foundation::Point& p) const { write_geometry(*this, &SegmentData::p1, p); }
Windows::Foundation::Point BezierSegment::Point2() const { return geometry_record<SegmentData>(*this).p2; }
void BezierSegment::Point2(const Windows::Foundation::Point& p) const { write_geometry(*this, &SegmentData::p2, p); }
Windows::Foundation::Point BezierSegment::Point3() const { return geometry_record<SegmentData>(*this).p3; }
void BezierSegment::Point3(const Windows::Foundation::Point& p) const { write_geometry(*this, &SegmentData::p3, p); }

QuadraticBezierSegment::QuadraticBezierSegment() : PathSegment(take_node, make_node(class_info())) {}
Windows::Foundation::Point QuadraticBezierSegment::Point1() const { return geometry_record<SegmentData>(*this).p1; }
void QuadraticBezierSegment::Point1(const Windows::Foundation::Point& p) const { write_geometry(*this, &SegmentData::p1, p); }
Windows::Foundation::Point QuadraticBezierSegment::Point2() const { return geometry_record<SegmentData>(*this).p2; }
void QuadraticBezierSegment::Point2(const Windows::Foundation::Point& p) const { write_geometry(*this, &SegmentData::p2, p); }

ArcSegment::ArcSegment() : PathSegment(take_node, make_node(class_info())) {}
Windows::Foundation::Point ArcSegment::Point() const { return geometry_record<SegmentData>(*this).p1; }
void ArcSegment::Point(const Windows::Foundation::Point& p) const { write_geometry(*this, &SegmentData::p1, p); }
Windows::Foundation::Size ArcSegment::Size() const { return geometry_record<SegmentData>(*this).size; }
void ArcSegment::Size(const Windows::Foundation::Size& s) const { write_geometry(*this, &SegmentData::size, s); }
double ArcSegment::RotationAngle() const { return geometry_record<SegmentData>(*this).angle; }
void ArcSegment::RotationAngle(double degrees) const { write_geometry(*this, &SegmentData::angle, degrees); }
bool ArcSegment::IsLargeArc() const { return geometry_record<SegmentData>(*this).large_arc; }
void ArcSegment::IsLargeArc(bool value) const { write_geometry(*this, &SegmentData::large_arc, value); }
Media::SweepDirection ArcSegment::SweepDirection() const { return geometry_record<SegmentData>(*this).sweep; }
void ArcSegment::SweepDirection(Media::SweepDirection value) const { write_geometry(*this, &SegmentData::sweep, value); }

PathFigure::PathFigure() : DependencyObject(take_node, make_node(class_info())) {}
Point PathFigure::StartPoint() const { return geometry_record<FigureData>(*this).start; }
void PathFigure::StartPoint(const Point& p) const { write_geometry(*this, &FigureData::start, p); }
bool PathFigure::IsClosed() const { return geometry_record<FigureData>(*this).closed; }
void PathFigure::IsClosed(bool value) const { write_geometry(*this, &FigureData::closed, value); }
bool PathFigure::IsFilled() const { return geometry_record<FigureData>(*this).filled; }
void PathFigure::IsFilled(bool value) const { write_geometry(*this, &FigureData::filled, value); }
IVector<PathSegment> PathFigure::Segments() const {
    auto& segments = geometry_record<FigureData>(*this).segments;
    // The list is created with the record and doesn't know its node, so the owner is set whenever
    // the list is handed out. It is a weak reference: the figure owns the list, and a strong one
    // back would keep both alive for good.
    segments->owner = self(*this).me;
    return IVector<PathSegment>(segments);
}

PathGeometry::PathGeometry() : Geometry(take_node, make_node(class_info())) {}
Media::FillRule PathGeometry::FillRule() const { return geometry_record<PathGeometryData>(*this).rule; }
void PathGeometry::FillRule(Media::FillRule rule) const { write_geometry(*this, &PathGeometryData::rule, rule); }
IVector<PathFigure> PathGeometry::Figures() const {
    auto& figures = geometry_record<PathGeometryData>(*this).figures;
    // Lets a change to this list drop this geometry's own cached paths instead of raising the
    // count for the whole thread.
    figures->owner = self(*this).me;
    return IVector<PathFigure>(figures);
}
PathGeometry PathGeometry::Parse(std::u16string_view markup) { return geometry_markup::Reader(markup).read(); }

}  // namespace Microsoft::UI::Xaml::Media

namespace Microsoft::UI::Xaml::Shapes {
Path::Path() : Shape(take_node, make_node(class_info())) {}
}  // namespace Microsoft::UI::Xaml::Shapes

namespace Microsoft::UI::Xaml::Controls {
Viewbox::Viewbox() : FrameworkElement(take_node, make_node(class_info())) {}
UIElement Viewbox::Child() const {
    NodePtr c = single_child(self(*this));
    return c ? as_handle<UIElement>(c) : UIElement(nullptr);
}
void Viewbox::Child(const UIElement& child) const { set_single_child(self(*this), child ? child.node() : nullptr); }
}  // namespace Microsoft::UI::Xaml::Controls

}  // namespace xaml

namespace xaml::impl {
// The full matrix in the element's coordinates, origin included. No value, as opposed to an
// identity matrix, means there is nothing to apply.
std::optional<gfx::Matrix> render_transform_of(const Node& node) {
    if (!class_is(node, mux::UIElement::class_info())) return std::nullopt;
    auto transform = get_as<media::Transform>(node, P_UIElement_RenderTransform);
    if (!transform) return std::nullopt;
    // Reading the origin's record must not make one on a const element: look it up instead.
    Point o{};
    if (const auto* origin = find_state<geometry_model::RenderOrigin>(node)) o = origin->at;
    // The origin scales with the arranged size: 0.5 of a 200 wide element puts the fixed point at
    // x = 100. Any centre set on the transform itself is applied inside matrix_of, in addition to
    // this.
    double ox = o.X * node.layout.w, oy = o.Y * node.layout.h;
    return gfx::Matrix::translation(-ox, -oy).then(matrix_of(transform)).then(gfx::Matrix::translation(ox, oy));
}

// Changes the painter's transform and clip without saving them, so the caller has to put save()
// and restore() around it. An element with a clip and no render transform is still clipped.
void apply_render_transform(gfx::Painter& painter, const Node& node) {
    if (!class_is(node, mux::UIElement::class_info())) return;
    if (auto m = render_transform_of(node)) painter.transform(*m);
    // The clip is in the element's own coordinates: it moves with the render transform.
    if (auto clip = get_as<media::RectangleGeometry>(node, P_UIElement_Clip)) {
        auto r = clip.Rect();
        painter.clip({r.X, r.Y, r.Width, r.Height});
    }
}
}  // namespace xaml::impl
