// Where an island's picture needs no backdrop under it: a part that an
// element's opaque rectangular fill covers whole, painted as it stands, hides
// whatever the part held before, so the window layer's fill there would be
// painted over pixel for pixel.
#include "render/render.hpp"

#include <algorithm>

#include "graphics/graphics.hpp"
#include "layout/layout.hpp"
#include "model/properties.hpp"
#include "render/composition_paint.hpp"

namespace xaml::impl {

namespace gfx = yat::platform::gfx;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;
namespace shapes = Microsoft::UI::Xaml::Shapes;

namespace {

bool opaque(const std::optional<gfx::Color>& c) { return c && c->a == 255; }

// Whether `n` fills its whole box with one opaque colour before its children:
// a panel's background, a square border's, a square rectangle's fill.
bool fills_box_opaquely(const Node& n) {
    if (class_is(n, muxc::Panel::class_info())) return opaque(brush_color(effective(n, P_Panel_Background)));
    if (class_is(n, muxc::Border::class_info())) {
        const mux::CornerRadius r = get_as<mux::CornerRadius>(n, P_Border_CornerRadius);
        return r.TopLeft == 0 && r.TopRight == 0 && r.BottomRight == 0 && r.BottomLeft == 0 &&
               opaque(brush_color(effective(n, P_Border_Background)));
    }
    if (class_is(n, shapes::Rectangle::class_info()))
        return std::min(get_as<double>(n, P_Rectangle_RadiusX), get_as<double>(n, P_Rectangle_RadiusY)) <= 0 &&
               opaque(brush_color(effective(n, P_Shape_Fill)));
    return false;
}

// Whether `n`'s children are painted where their places put them, at full
// opacity and unclipped inside its box: no transform, group opacity, visual
// clip, rounded rim, scaling or painting elsewhere (a popup's child) between.
bool paints_children_plainly(const Node& n) {
    if (class_is(n, prim::Popup::class_info()) || class_is(n, muxc::Viewbox::class_info())) return false;
    if (class_is(n, muxc::Border::class_info())) {
        const mux::CornerRadius r = get_as<mux::CornerRadius>(n, P_Border_CornerRadius);
        if (r.TopLeft != 0 || r.TopRight != 0 || r.BottomRight != 0 || r.BottomLeft != 0) return false;
    }
    return true;
}

// `area` in device pixels, `x`/`y` where `n`'s parent lies in them. Only a
// box that holds the area is searched, and a canvas's, whose children lie
// where they are put whatever its size: a cover found nowhere else keeps the fill.
bool covered_below(const Node& n, double x, double y, double scale, const gfx::Rect& area) {
    if (collapsed(n) || get_as<double>(n, P_UIElement_Opacity) < 1) return false;
    if (render_transform_of(n) || has_element_visual(n) || get_as<IInspectable>(n, P_UIElement_Clip)) return false;
    x += n.layout.x * scale;
    y += n.layout.y * scale;
    const bool around = holds({x, y, n.layout.w * scale, n.layout.h * scale}, area);
    if (around && fills_box_opaquely(n)) return true;
    if (!around && !class_is(n, muxc::Canvas::class_info())) return false;
    if (!paints_children_plainly(n)) return false;
    return std::ranges::any_of(n.children, [&](const NodePtr& c) { return covered_below(*c, x, y, scale, area); });
}

}  // namespace

bool paints_opaquely_over(const IslandData& island, const gfx::Rect& area) {
    return island.content && covered_below(*island.content, 0, 0, island.scale, area);
}

}  // namespace xaml::impl
