// Measure, arrange and paint of Path, Viewbox, Image and the icon elements.
#include "graphics/graphics.hpp"

#include <cmath>

#include "layout/layout.hpp"
#include "model/properties.hpp"
#include "render/render.hpp"
#include "render/theme_look.hpp"
#include "yat/platform/gfx/text.hpp"

namespace xaml::impl {

namespace muxc = Microsoft::UI::Xaml::Controls;
namespace shapes = Microsoft::UI::Xaml::Shapes;
namespace media = Microsoft::UI::Xaml::Media;

namespace graphics_layout {

// What an icon font's glyph is drawn in when the icon names no family.
constexpr const char* kSymbolFont = "Segoe Fluent Icons";

// Left on the node by arrange_graphic and read by paint_graphic. The defaults are the identity, so
// a Viewbox without a record yet paints its child unscaled.
struct ViewboxScale {
    double sx = 1, sy = 1, x = 0, y = 0;
};

// How much content of `cw` by `ch` is scaled to fill `w` by `h`; an infinite
// side does not limit, and with no limit at all nothing scales.
std::pair<double, double> stretch_scale(double cw, double ch, double w, double h, media::Stretch stretch) {
    // Empty content leaves here too, which keeps the divisions below from dividing by zero.
    if (stretch == media::Stretch::None || cw <= 0 || ch <= 0) return {1, 1};
    double sx = w / cw, sy = h / ch;
    bool fx = std::isfinite(sx), fy = std::isfinite(sy);
    if (!fx && !fy) return {1, 1};
    // With one side unlimited, both axes take the ratio of the other, even for Fill: 100 by 50
    // content in 200 by infinity gets 2 and 2, so it becomes 200 by 100.
    if (!fx) sx = sy;
    if (!fy) sy = sx;
    // The smaller ratio fits the whole content, the larger one covers the whole space. For 100 by
    // 50 content in 200 by 200 the ratios are 2 and 4: Uniform gives 200 by 100, UniformToFill 400
    // by 200, and Fill keeps both ratios.
    if (stretch == media::Stretch::Uniform) sx = sy = std::min(sx, sy);
    if (stretch == media::Stretch::UniformToFill) sx = sy = std::max(sx, sy);
    return {sx, sy};
}

// The extent runs from the origin to the far corner, since painting does not shift a geometry to
// the origin. One that starts at x 10 and is 20 wide measures 30; one lying wholly at negative
// coordinates measures 0.
std::pair<double, double> geometry_extent(const IInspectable& geometry) {
    auto b = bounds_of(geometry);
    if (!b) return {0, 0};
    return {std::max(0.0, b->x + b->width), std::max(0.0, b->y + b->height)};
}

// When the effective Foreground yields no colour, the text colour of the current look stands in.
gfx::Color icon_foreground(const Node& icon) {
    return brush_color(effective(icon, P_IconElement_Foreground)).value_or(current_look().text);
}

// The caller must have checked the class: whatever is not a FontIcon is read here as a SymbolIcon.
void paint_glyph(gfx::Painter& p, const Node& n, gfx::Rect box) {
    std::u16string glyph;
    gfx::FontSpec font;
    font.family = kSymbolFont;
    if (class_is(n, muxc::FontIcon::class_info())) {
        glyph = get_as<hstring>(n, P_FontIcon_Glyph).str();
        font.size = get_as<double>(n, P_FontIcon_FontSize);
        if (auto family = get_as<media::FontFamily>(n, P_FontIcon_FontFamily))
            font.family = to_string(family.Source().str());
    } else {
        auto symbol = static_cast<char16_t>(get_as<std::int32_t>(n, P_SymbolIcon_Symbol));
        // A zero symbol leaves the string empty, so the return below draws nothing rather than a
        // NUL character.
        if (symbol != 0) glyph = std::u16string(1, symbol);
        font.size = kSymbolIconSize;
    }
    if (glyph.empty()) return;
    gfx::TextLayout laid(to_string(glyph), font);
    // Centres the glyph by its laid out size: one 20 wide in a box 48 wide starts at 14. A glyph
    // larger than the box gets a negative offset and hangs over both sides alike.
    p.draw_text(laid, {(box.width - laid.width()) / 2, (box.height - laid.height()) / 2}, icon_foreground(n));
}

void paint_geometry(gfx::Painter& p, const IInspectable& geometry, std::optional<gfx::Color> fill,
                    std::optional<gfx::Color> stroke, double thickness, gfx::LineCap cap = gfx::LineCap::flat,
                    gfx::LineJoin join = gfx::LineJoin::miter) {
    auto paths = paths_of(geometry);
    if (!paths) return;
    p.save();
    // The geometry's own Transform is kept between save and restore, so it does not carry over to
    // what is painted next.
    p.transform(paths->transform);
    // The fill goes first so that the stroke lies over its edge.
    if (fill) p.fill(paths->filled, *fill);
    if (stroke && thickness > 0) {
        gfx::StrokeStyle style;
        style.thickness = thickness;
        style.cap = cap;
        style.join = join;
        p.stroke(paths->outline, *stroke, style);
    }
    p.restore();
}

gfx::Stretch gfx_stretch(media::Stretch s) {
    switch (s) {
        case media::Stretch::None:
            return gfx::Stretch::none;
        case media::Stretch::Fill:
            return gfx::Stretch::fill;
        case media::Stretch::UniformToFill:
            return gfx::Stretch::uniform_to_fill;
        // Uniform arrives here, and so does a value that is none of the four.
        default:
            return gfx::Stretch::uniform;
    }
}

}  // namespace graphics_layout

using namespace graphics_layout;

// Only Image and Viewbox look at the available size; the other classes report their natural size
// whatever is offered.
std::optional<std::pair<double, double>> measure_graphic(Node& n, double w, double h) {
    if (class_is(n, shapes::Path::class_info()))
        return geometry_extent(get_as<IInspectable>(n, P_Path_Data));
    if (class_is(n, muxc::PathIcon::class_info())) return geometry_extent(get_as<IInspectable>(n, P_PathIcon_Data));
    if (class_is(n, muxc::FontIcon::class_info())) {
        // A FontIcon asks for a square of its font size without laying out the glyph; paint_glyph
        // centres whatever the glyph really takes.
        double size = get_as<double>(n, P_FontIcon_FontSize);
        return std::pair{size, size};
    }
    if (class_is(n, muxc::SymbolIcon::class_info())) return std::pair{kSymbolIconSize, kSymbolIconSize};
    if (class_is(n, muxc::BitmapIcon::class_info())) {
        auto picture = icon_picture(n);
        if (!picture) return std::pair{0.0, 0.0};
        return std::pair{static_cast<double>(picture->width()), static_cast<double>(picture->height())};
    }
    if (class_is(n, muxc::Image::class_info())) {
        auto source = get_as<IInspectable>(n, P_Image_Source);
        // Done before the picture is asked for, so an Image whose bitmap is still downloading is
        // laid out again when it arrives. The class check must come first, because
        // note_picture_user reads the bitmap's record without checking.
        if (source && class_is(*source.node(), media::Imaging::BitmapSource::class_info()))
            note_picture_user(source, n);
        auto picture = picture_of(source);
        if (!picture) return std::pair{0.0, 0.0};
        double pw = picture->width(), ph = picture->height();
        // A 400 by 200 picture offered 100 by infinity under Uniform gets 0.25 on both axes and
        // asks for 100 by 50.
        auto [sx, sy] = stretch_scale(pw, ph, w, h, get_as<media::Stretch>(n, P_Image_Stretch));
        return std::pair{pw * sx, ph * sy};
    }
    if (class_is(n, muxc::Viewbox::class_info())) {
        NodePtr child = single_child(n);
        if (!child) return std::pair{0.0, 0.0};
        // Measured without limits, the child reports its natural size; the space offered to the
        // Viewbox only decides the scale.
        measure(*child, kInfinity, kInfinity);
        double cw = child->layout.desired_w, ch = child->layout.desired_h;
        auto [sx, sy] = stretch_scale(cw, ch, w, h, get_as<media::Stretch>(n, P_Viewbox_Stretch));
        return std::pair{cw * sx, ch * sy};
    }
    return std::nullopt;
}

// Needs measure_graphic to have run first, as that is where the child's desired size read here is
// brought up to date.
bool arrange_graphic(Node& n, double w, double h) {
    if (!class_is(n, muxc::Viewbox::class_info())) return false;
    NodePtr child = single_child(n);
    if (!child) return true;
    double cw = child->layout.desired_w, ch = child->layout.desired_h;
    // The child keeps the size it asked for; the viewbox scales its picture.
    arrange(*child, 0, 0, cw, ch);
    // The scale is worked out again because the final size may differ from the one offered while
    // measuring.
    auto [sx, sy] = stretch_scale(cw, ch, w, h, get_as<media::Stretch>(n, P_Viewbox_Stretch));
    // Left over space is split evenly: 100 by 50 content in 300 by 100 under Uniform scales by 2
    // to 200 by 100 and gets the offset 50, 0. Content scaled larger than the Viewbox gets a
    // negative offset and is cut alike on both sides by the clip in paint_graphic.
    state_of<ViewboxScale>(n) = {sx, sy, (w - cw * sx) / 2, (h - ch * sy) / 2};
    return true;
}

bool paint_graphic(gfx::Painter& p, const Node& n, gfx::Rect box) {
    if (class_is(n, shapes::Path::class_info())) {
        // Cap values other than Round and Square draw flat, and join values other than Round and
        // Bevel draw as a miter.
        auto cap = get_as<media::PenLineCap>(n, P_Shape_StrokeStartLineCap);
        auto join = get_as<media::PenLineJoin>(n, P_Shape_StrokeLineJoin);
        paint_geometry(p, get_as<IInspectable>(n, P_Path_Data), brush_color(effective(n, P_Shape_Fill)),
                       brush_color(effective(n, P_Shape_Stroke)), get_as<double>(n, P_Shape_StrokeThickness),
                       cap == media::PenLineCap::Round    ? gfx::LineCap::round
                       : cap == media::PenLineCap::Square ? gfx::LineCap::square
                                                          : gfx::LineCap::flat,
                       join == media::PenLineJoin::Round   ? gfx::LineJoin::round
                       : join == media::PenLineJoin::Bevel ? gfx::LineJoin::bevel
                                                           : gfx::LineJoin::miter);
    } else if (class_is(n, muxc::PathIcon::class_info())) {
        paint_geometry(p, get_as<IInspectable>(n, P_PathIcon_Data), icon_foreground(n), std::nullopt, 0);
    } else if (class_is(n, muxc::FontIcon::class_info()) || class_is(n, muxc::SymbolIcon::class_info())) {
        paint_glyph(p, n, box);
    } else if (class_is(n, muxc::BitmapIcon::class_info())) {
        if (auto picture = icon_picture(n)) {
            gfx::Color tint = icon_foreground(n);
            bool mono = get_as<bool>(n, P_BitmapIcon_ShowAsMonochrome);
            p.draw_image(*picture, box, gfx::Stretch::uniform, mono ? &tint : nullptr);
        }
    } else if (class_is(n, muxc::Image::class_info())) {
        if (auto picture = picture_of(get_as<IInspectable>(n, P_Image_Source)))
            p.draw_image(*picture, box, gfx_stretch(get_as<media::Stretch>(n, P_Image_Stretch)));
    } else if (class_is(n, muxc::Viewbox::class_info())) {
        ViewboxScale s;
        // The node is const here, so its records are searched by tag; if none matches, the
        // identity above stays.
        for (auto& [tag, record] : n.states)
            if (tag == state_tag<ViewboxScale>()) s = *static_cast<const ViewboxScale*>(record.get());
        p.save();
        // The clip comes before the transform so that it is taken in the Viewbox's own
        // coordinates, not scaled along with the child.
        p.clip(box);
        // Scaling comes first so that the offset is not itself multiplied: with scale 2 and offset
        // 50, the child's x 10 lands at 70.
        p.transform(gfx::Matrix::scaling(s.sx, s.sy).then(gfx::Matrix::translation(s.x, s.y)));
        // The save above is still open here, so the children paint under this transform; each
        // other branch leaves the painter balanced and falls through to false.
        return true;
    }
    return false;
}

}  // namespace xaml::impl
