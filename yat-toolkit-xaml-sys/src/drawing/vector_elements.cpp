/*
 * Builds XAML elements from icon text by two routes that share parse_vector_icon and its usable()
 * check. build_vector_content makes one Path per record through build_path_geometry and scales
 * them with a Viewbox, so each record can have its own brushes. yat_xaml_vector_icon sends the
 * records through build_icon_geometry, which unites them in d2d and replays the result into XAML
 * through IconGeometrySink, then scales the geometry itself. Both answer null when a platform call
 * throws hresult_error. Only the themed styles are kept between calls, held weakly per thread.
 */
#include "drawing/vector_elements.hpp"

#include <array>
#include <cmath>

#include "common/element_services.hpp"
#include "host/guard.hpp"
#include "yat/platform/xaml/hosting.hpp"
#include "yat/platform/xaml/imagery.hpp"
#include "yat/platform/xaml/weak_ref.hpp"

namespace yat::xaml {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace media = ::xaml::Microsoft::UI::Xaml::Media;
namespace shapes = ::xaml::Microsoft::UI::Xaml::Shapes;
namespace gfx = platform::gfx;
namespace d2d = platform::gfx::d2d;

namespace {

// In the icon's own units, because it is used before the scale is set: a 24-unit icon shown at 48
// doubles an error of 0.01 to 0.02.
constexpr float icon_tolerance = 0.01f;

// The tint's colour with the path's own alpha scaled by the tint's.
media::SolidColorBrush tinted_brush(std::uint32_t own, std::uint32_t tint) {
    // Adding 127 rounds the division to nearest: alphas 0x80 and 0x80 give (16384 + 127) / 255 =
    // 64, and 0xFF leaves the other alpha unchanged.
    std::uint32_t alpha = ((own >> 24) * (tint >> 24) + 127) / 255;
    return solid_brush_from_argb(alpha << 24 | (tint & 0x00FFFFFF));
}

// Styles are objects of the UI thread's tree: each lives while a path uses
// it and is loaded again after that.
::xaml::weak_ref<mux::Style>& themed_style_slot(bool has_fill, bool has_stroke) {
    static thread_local std::array<::xaml::weak_ref<mux::Style>, 4> styles;
    // Fill counts 2 and stroke 1, so the four combinations get slots 0 to 3 and no path is given
    // setters for a paint it lacks.
    return styles[(has_fill ? 2 : 0) + (has_stroke ? 1 : 0)];
}

d2d::CapStyle d2d_cap(const std::string& token) {
    return token == "Round" ? d2d::CapStyle::round : token == "Square" ? d2d::CapStyle::square : d2d::CapStyle::flat;
}

}  // namespace

media::Stretch stretch_for_fit(std::int32_t fit) {
    return fit == 2 ? media::Stretch::Fill : fit == 1 ? media::Stretch::UniformToFill : media::Stretch::Uniform;
}

void apply_themed_path_style(const shapes::Path& path, bool has_fill, bool has_stroke) {
    auto& slot = themed_style_slot(has_fill, has_stroke);
    // Null on first use and again once nothing holds the earlier style; the strong reference taken
    // here keeps the style alive until the path has it.
    mux::Style style = slot.get();
    if (!style) {
        std::string markup =
            "<Style xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\" TargetType=\"Path\">";
        for (const char* property : {"Fill", "Stroke"}) {
            bool wanted = property[0] == 'F' ? has_fill : has_stroke;
            if (wanted)
                markup += std::string("<Setter Property=\"") + property +
                          "\" Value=\"{ThemeResource TextFillColorPrimaryBrush}\"/>";
        }
        markup += "</Style>";
        style = mux::Markup::XamlReader::Load(hstring_from_utf8(markup.c_str())).as<mux::Style>();
        slot = ::xaml::make_weak(style);
    }
    path.Style(style);
}

muxc::Viewbox build_vector_content(const char* text, std::int32_t fit, std::uint32_t tint, std::int32_t tint_mode) {
    VectorIcon icon = parse_vector_icon(text);
    if (!icon.usable()) return nullptr;
    try {
        muxc::Canvas canvas;
        // A Canvas takes no size from its children, so without these two the Viewbox would have no
        // extent to scale.
        canvas.Width(icon.width);
        canvas.Height(icon.height);
        for (const VectorIconPath& record : icon.paths) {
            media::PathGeometry geometry = build_path_geometry(record);
            if (!geometry) continue;
            shapes::Path path;
            path.Data(geometry);
            if (tint_mode == 2) {
                apply_themed_path_style(path, record.fill != 0, record.stroke != 0);
            } else if (tint_mode == 0) {
                if (record.fill != 0) path.Fill(solid_brush_from_argb(record.fill));
                if (record.stroke != 0) path.Stroke(solid_brush_from_argb(record.stroke));
            } else {
                // Modes 1 and 3 both land here and are treated alike.
                if (record.fill != 0) path.Fill(tinted_brush(record.fill, tint));
                if (record.stroke != 0) path.Stroke(tinted_brush(record.stroke, tint));
            }
            if (record.stroke != 0) {
                path.StrokeThickness(record.stroke_width);
                if (record.cap == "Round") path.StrokeStartLineCap(media::PenLineCap::Round);
                else if (record.cap == "Square") path.StrokeStartLineCap(media::PenLineCap::Square);
                // Only the start cap is chosen from the token; copying it gives both ends the same
                // cap, the default included.
                path.StrokeEndLineCap(path.StrokeStartLineCap());
                if (record.join == "Round") path.StrokeLineJoin(media::PenLineJoin::Round);
                else if (record.join == "Bevel") path.StrokeLineJoin(media::PenLineJoin::Bevel);
            }
            canvas.Children().Append(path);
        }
        // Empty when no record gave a geometry. A record with valid data but no paint still counts
        // as a child.
        if (canvas.Children().Size() == 0) return nullptr;
        muxc::Viewbox viewbox;
        viewbox.Child(canvas);
        viewbox.Stretch(stretch_for_fit(fit));
        return viewbox;
    } catch (const ::xaml::hresult_error&) {
        return nullptr;
    }
}

void IconGeometrySink::SetFillMode(d2d::FillMode mode) {
    geometry_.FillRule(mode == d2d::FillMode::alternate ? media::FillRule::EvenOdd : media::FillRule::Nonzero);
}

void IconGeometrySink::BeginFigure(gfx::Point start, d2d::FigureBegin begin) {
    // The figure joins the geometry before it has segments; AddLines and AddBeziers then fill the
    // same object through figure_. That member is null until the first BeginFigure, so no segment
    // may come earlier.
    figure_ = media::PathFigure();
    figure_.StartPoint({static_cast<float>(start.x), static_cast<float>(start.y)});
    figure_.IsFilled(begin == d2d::FigureBegin::filled);
    geometry_.Figures().Append(figure_);
}

void IconGeometrySink::AddLines(const gfx::Point* points, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        media::LineSegment line;
        line.Point({static_cast<float>(points[i].x), static_cast<float>(points[i].y)});
        figure_.Segments().Append(line);
    }
}

void IconGeometrySink::AddBeziers(const d2d::BezierSegment* beziers, std::uint32_t count) {
    auto point = [](gfx::Point p) { return ::xaml::Windows::Foundation::Point{static_cast<float>(p.x), static_cast<float>(p.y)}; };
    for (std::uint32_t i = 0; i < count; ++i) {
        media::BezierSegment curve;
        curve.Point1(point(beziers[i].point1));
        curve.Point2(point(beziers[i].point2));
        curve.Point3(point(beziers[i].point3));
        figure_.Segments().Append(curve);
    }
}

void IconGeometrySink::EndFigure(d2d::FigureEnd end) { figure_.IsClosed(end == d2d::FigureEnd::closed); }

// Colours matter here only as zero or not: the result carries none, so a half-transparent fill
// covers as much as an opaque one.
media::PathGeometry build_icon_geometry(const VectorIcon& icon) {
    d2d::PathGeometry united;
    for (const VectorIconPath& record : icon.paths) {
        // Tested before the data is parsed, so bad data in a record that paints nothing does not
        // spoil the icon.
        if (record.fill == 0 && record.stroke == 0) continue;
        std::optional<std::vector<IconFigure>> figures = parse_icon_path_data(record.data);
        if (!figures) return nullptr;
        std::vector<d2d::Figure> copied;
        for (const IconFigure& f : *figures) {
            d2d::Figure figure;
            figure.start = {f.start.x, f.start.y};
            figure.closed = f.closed;
            for (const IconSegment& s : f.segments) {
                d2d::Figure::Segment segment;
                segment.cubic = s.cubic;
                for (int i = 0; i < 3; ++i) segment.points[i] = {s.points[i].x, s.points[i].y};
                figure.segments.push_back(segment);
            }
            copied.push_back(std::move(figure));
        }
        d2d::PathGeometry geometry(record.even_odd ? d2d::FillMode::alternate : d2d::FillMode::winding, copied);
        auto unite = [&](const d2d::PathGeometry& g) {
            // The first area is taken as it is and later ones are merged, so overlapping records
            // stay filled instead of cancelling out under an even-odd rule.
            united = united.empty() ? g : united.CombineWithUnion(g, icon_tolerance);
        };
        if (record.fill != 0) unite(geometry);
        // A width of 0 or less adds no area, though the record's data has already had to parse.
        if (record.stroke != 0 && record.stroke_width > 0) {
            d2d::StrokeStyleProperties style;
            style.start_cap = style.end_cap = d2d_cap(record.cap);
            style.line_join = record.join == "Round"   ? d2d::LineJoin::round
                              : record.join == "Bevel" ? d2d::LineJoin::bevel
                                                       : d2d::LineJoin::miter;
            style.miter_limit = 10;
            unite(geometry.Widen(static_cast<float>(record.stroke_width), style, icon_tolerance));
        }
    }
    if (united.empty()) return nullptr;
    IconGeometrySink sink;
    united.Simplify(sink, icon_tolerance);
    sink.Close();
    return sink.geometry();
}

namespace body {

void* yat_xaml_vector_icon(const char* text, std::uint32_t argb, std::int32_t has_color, double size) {
    VectorIcon icon = parse_vector_icon(text);
    if (!icon.usable()) return nullptr;
    try {
        media::PathGeometry geometry = build_icon_geometry(icon);
        if (!geometry) return nullptr;
        // The longer side becomes `size` and the other keeps the proportion: a 24 by 12 icon at 48
        // gets scale 2 and a view of 48 by 24. usable() has already ensured a positive, finite
        // divisor.
        double scale = size / std::max(icon.width, icon.height);
        media::ScaleTransform transform;
        transform.ScaleX(scale);
        transform.ScaleY(scale);
        geometry.Transform(transform);
        muxc::PathIcon path_icon;
        path_icon.Data(geometry);
        // Without a colour no Foreground is set here, so the icon keeps the one it inherits or
        // gets from its style.
        if (has_color != 0) path_icon.Foreground(solid_brush_from_argb(argb));
        return box_element(path_icon);
    } catch (const ::xaml::hresult_error&) {
        return nullptr;
    }
}

}  // namespace body

}  // namespace yat::xaml
