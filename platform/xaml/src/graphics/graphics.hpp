// What the layout and render passes need of the vector, image and icon
// elements: geometries as the renderer's paths, transforms as matrices, and
// the measure, arrange and paint of Path, Viewbox, Image and the icons.
#pragma once

#include "model/node.hpp"
#include "yat/platform/gfx/surface.hpp"
#include "yat/platform/xaml/imagery.hpp"

namespace xaml::impl {

namespace gfx = yat::platform::gfx;

// The font size of a SymbolIcon's glyph.
inline constexpr double kSymbolIconSize = 20;

// A transform object's matrix; identity for null.
gfx::Matrix matrix_of(const IInspectable& transform);

// A geometry as paths in its own coordinates: what is filled (figures that
// are IsFilled) and what is stroked (every figure), and its Transform.
struct GeometryPaths {
    gfx::Path filled;
    gfx::Path outline;
    gfx::Matrix transform;
};
// Those of a path geometry are built once and kept until a geometry of the
// thread changes; none for no geometry.
std::shared_ptr<const GeometryPaths> paths_of(const IInspectable& geometry);
// The geometry's extent after its Transform; nothing for an empty geometry.
// An arc counts its end points, not its bulge.
std::optional<gfx::Rect> bounds_of(const IInspectable& geometry);

// The decoded picture of an image source or a BitmapIcon's file, or null.
std::shared_ptr<const gfx::Surface> picture_of(const IInspectable& source);
std::shared_ptr<const gfx::Surface> icon_picture(const Node& bitmap_icon);
// Lays `image` out again when the bitmap `source` gets a new picture.
void note_picture_user(const IInspectable& source, Node& image);

// Layout of the graphic elements: nothing / false for every other class.
std::optional<std::pair<double, double>> measure_graphic(Node& node, double available_w, double available_h);
bool arrange_graphic(Node& node, double w, double h);

// Inside the element's own coordinates: its RenderTransform and Clip.
void apply_render_transform(gfx::Painter& painter, const Node& node);
// The element's RenderTransform about its origin, as apply_render_transform
// applies it; none without one.
std::optional<gfx::Matrix> render_transform_of(const Node& node);
// Paints the element's own graphic in `box`; true when it saved the painter
// (a Viewbox's scale) and the caller restores it after the children.
bool paint_graphic(gfx::Painter& painter, const Node& node, gfx::Rect box);

}  // namespace xaml::impl
