// Surface chrome: the "yat_surface" border behind a container's children with
// colours and linear, radial or conic gradients, per-corner rounding, an edge
// line above the children, a rounded content clip and a drop shadow.
#include <algorithm>
#include <cmath>
#include <map>

#include "common/element_services.hpp"
#include "host/guard.hpp"
#include "surfaces/surface_state.hpp"
#include "surfaces/surfaces.hpp"
#include "yat/platform/xaml/brushes.hpp"
#include "yat/platform/xaml/hosting.hpp"

namespace yat::xaml {

namespace {

namespace media = mux::Media;
namespace win2d = ::xaml::Microsoft::Graphics::Canvas::UI::Xaml;
using Preview = mux::Hosting::ElementCompositionPreview;

// The registry from a container's handle to its chrome state. The shared_ptr stored here is what
// keeps a state alive between calls, because the SizeChanged handler holds only a weak one.
// Handles without an entry have no chrome, and the border, gradient and shadow setters then do
// nothing.
std::map<void*, std::shared_ptr<SurfaceState>>& surface_states() {
    static std::map<void*, std::shared_ptr<SurfaceState>> map;
    return map;
}

// The backend's blur is a CSS-like radius; NaN and negatives blur nothing.
float blur_radius(double blur) { return static_cast<float>((blur > 0 ? blur : 0) * 1.5); }

// Gives the radii in the order top-left, top-right, bottom-right, bottom-left, which is also the
// order of the mask's bits: radius 8 with mask 3 gives 8, 8, 0, 0, so only the top is rounded.
mux::CornerRadius masked_corners(double radius, std::int32_t mask) {
    return {(mask & 1) != 0 ? radius : 0, (mask & 2) != 0 ? radius : 0, (mask & 4) != 0 ? radius : 0,
            (mask & 8) != 0 ? radius : 0};
}

// The edge line takes a radius smaller by half its width: radius 10 with a line of 4 gives 8. The
// inner max stops at 0 for a line wide against its radius, as 1 with 4 would give -1. It reads
// edge_width, so a caller changing the line stores the new width first.
void apply_surface_corners(SurfaceState& state) {
    const double r = std::max<double>(state.radius, 0);
    state.surface.CornerRadius(masked_corners(r, state.corner_mask));
    if (state.edge) state.edge.CornerRadius(masked_corners(std::max(r - state.edge_width * 0.5, 0.0), state.corner_mask));
}

// The composition has no path geometry here, so a partly rounded outline is
// carried by the rounded rectangle, as where building the path fails.
void update_rounded_clip_geometry(const comp::CompositionRoundedRectangleGeometry& geometry, double width,
                                  double height, double radius) {
    // Half the shorter side is the most a corner can take: 100 by 40 with radius 30 gives 20. The
    // inner max keeps the upper bound from falling below 0, as std::clamp requires ordered bounds.
    const double c = std::clamp(radius, 0.0, std::max(0.0, std::min(width, height) / 2));
    geometry.CornerRadius({static_cast<float>(c), static_cast<float>(c)});
    geometry.Size({static_cast<float>(width), static_cast<float>(height)});
}

// Serves both the content clip and the shadow mask, so that the two start from the same size and
// radius; resize_surface then keeps them in step.
comp::CompositionRoundedRectangleGeometry make_rounded_clip_geometry(const comp::Compositor& compositor,
                                                                     const SurfaceState& state) {
    comp::CompositionRoundedRectangleGeometry geometry = compositor.CreateRoundedRectangleGeometry();
    update_rounded_clip_geometry(geometry, state.width, state.height, state.radius);
    return geometry;
}

// Clips through the container's own visual, which cuts the children too. Turning it off touches
// the visual only when a clip from here is recorded, so a container never clipped by this function
// is left as it is.
void apply_content_clip(SurfaceState& state, const muxc::Canvas& container) {
    comp::Visual visual = Preview::GetElementVisual(container);
    if (state.clip_content && state.radius > 0) {
        comp::Compositor compositor = visual.Compositor();
        // The geometry is kept in the state because resize_surface changes it in place; the clip
        // made from it follows without being rebuilt.
        state.content_clip = make_rounded_clip_geometry(compositor, state);
        visual.Clip(compositor.CreateGeometricClip(state.content_clip));
    } else if (state.content_clip) {
        visual.Clip(nullptr);
        state.content_clip = nullptr;
    }
}

// XAML has no conic brush, so the gradient is drawn into a bitmap of the surface's size and shown
// through an image brush. That ties the picture to one size, which is why the stops stay in the
// state and resize_surface calls this again.
void render_conic_background(SurfaceState& state, double width, double height) {
    if (state.conic_stops.empty() || !state.surface || width < 1 || height < 1) return;
    // Both sides are compared as float, the type the drawn size is stored in; a double such as
    // 100.1 would never equal its stored value and the image would be redrawn each time. The value
    // -1 means nothing valid is drawn and matches no size that passes the test above.
    if (static_cast<float>(width) == state.rendered_width && static_cast<float>(height) == state.rendered_height)
        return;
    mux::XamlRoot root = state.surface.XamlRoot();
    // Without a XamlRoot there is no scale to ask for, so 2 is assumed. At scale 1.5 a width of
    // 100.4 becomes 150.6 and rounds to 151 pixels.
    const double scale = root ? root.RasterizationScale() : 2;
    const auto pixels_wide = static_cast<std::int32_t>(std::max(1.0, std::round(width * scale)));
    const auto pixels_high = static_cast<std::int32_t>(std::max(1.0, std::round(height * scale)));
    win2d::CanvasImageSource image(pixels_wide, pixels_high, static_cast<float>(96 * scale));
    PixelTarget target(pixels_wide, pixels_high);
    const DrawBox whole{0, 0, double(pixels_wide), double(pixels_high)};
    fill_conic_gradient(target, whole, whole, state.conic_x, state.conic_y, state.conic_angle, state.conic_stops);
    image.SetPixelColors(target.pixels());
    media::ImageBrush brush;
    brush.ImageSource(image);
    // The pixel counts are rounded, so the image may differ slightly from the border's size; Fill
    // stretches it to cover the border exactly.
    brush.Stretch(media::Stretch::Fill);
    state.surface.Background(brush);
    state.rendered_width = static_cast<float>(width);
    state.rendered_height = static_cast<float>(height);
}

// Linear and radial brushes scale by themselves. The stops must go, or the next resize would draw
// the old conic image over the new brush.
void replace_conic_with(SurfaceState& state, const media::Brush& brush) {
    state.conic_stops.clear();
    state.rendered_width = state.rendered_height = -1;
    state.surface.Background(brush);
}

// The gradient setters check this before reading the arrays. Both must hold at least count
// entries, which cannot be tested here.
bool gradient_arguments(const double* offsets, const uint32_t* argb, int32_t count) {
    return count >= 1 && offsets != nullptr && argb != nullptr;
}

void append_stops(const media::GradientBrush& brush, const double* offsets, const uint32_t* argb, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        media::GradientStop stop;
        stop.Offset(offsets[i]);
        stop.Color(color_from_argb(argb[i]));
        brush.GradientStops().Append(stop);
    }
}

// Moves a container from the plain background to surface chrome: the old rectangle and corner clip
// are taken away first, so that neither shows beside the new surface or cuts it.
std::shared_ptr<SurfaceState> create_surface_state(void* handle, const muxc::Canvas& container) {
    auto state = std::make_shared<SurfaceState>();
    if (container.Children().Size() != 0) {
        // Only index 0 is looked at, since that is where ensure_bg_rect puts its rectangle. The
        // name tells it from a rectangle that is an ordinary child.
        auto first = container.Children().GetAt(0).try_as<mux::Shapes::Rectangle>();
        if (first && first.Name() == ::xaml::hstring(u"yat_bg")) container.Children().RemoveAt(0);
    }
    // drop_corner_clip only forgets the record, so the clip is taken off the visual here. This has
    // to come before apply_content_clip, which may set a new one on the same visual.
    if (drop_corner_clip(handle)) Preview::GetElementVisual(container).Clip(nullptr);
    muxc::Border surface;
    surface.Name(u"yat_surface");
    surface.IsHitTestVisible(false);
    muxc::Canvas::SetLeft(surface, 0);
    muxc::Canvas::SetTop(surface, 0);
    surface.BackgroundSizing(muxc::BackgroundSizing::OuterBorderEdge);
    state->surface = surface;
    // A Canvas paints children of equal z-index in list order, so index 0 puts the surface behind
    // the others.
    container.Children().InsertAt(0, surface);
    // Both are 0 before the first layout; the handler below or size_fill_to_frame brings the real
    // size later.
    state->width = static_cast<float>(container.ActualWidth());
    state->height = static_cast<float>(container.ActualHeight());
    surface_states()[handle] = state;
    // The handler lives as long as the container's event does, so it must not own the state: with
    // a weak pointer, a forgotten state is freed and later size changes do nothing.
    container.SizeChanged([weak = std::weak_ptr<SurfaceState>(state)](const auto&, const mux::SizeChangedEventArgs& args) {
        if (auto alive = weak.lock()) resize_surface(*alive, args.NewSize().Width, args.NewSize().Height);
    });
    return state;
}

// The shadow is cast by a sprite visual without a brush, so only the shadow itself is seen. Its
// outline comes from a mask: a rounded rectangle shape, drawn by a shape visual, captured by a
// visual surface and handed to the shadow as a brush.
void create_shadow(SurfaceState& state, const muxc::Canvas& container, uint32_t argb, double blur, double dx,
                   double dy) {
    muxc::Canvas host;
    comp::Compositor compositor = Preview::GetElementVisual(host).Compositor();
    comp::DropShadow shadow = compositor.CreateDropShadow();
    shadow.Color(color_from_argb(argb));
    shadow.BlurRadius(blur_radius(blur));
    shadow.Offset({static_cast<float>(dx), static_cast<float>(dy), 0});
    comp::CompositionRoundedRectangleGeometry mask = make_rounded_clip_geometry(compositor, state);
    comp::CompositionSpriteShape shape = compositor.CreateSpriteShape(mask);
    // The mask counts by its alpha, so the shape is filled fully opaque; the visible colour is the
    // one set on the shadow.
    shape.FillBrush(compositor.CreateColorBrush({0xFF, 0, 0, 0}));
    comp::ShapeVisual shapes = compositor.CreateShapeVisual();
    shapes.Shapes().Append(shape);
    comp::CompositionVisualSurface surface = compositor.CreateVisualSurface();
    surface.SourceVisual(shapes);
    surface.SourceSize({state.width, state.height});
    shadow.Mask(compositor.CreateSurfaceBrush(surface));
    comp::SpriteVisual visual = compositor.CreateSpriteVisual();
    visual.Shadow(shadow);
    // The state keeps each part that later calls change: the shadow for new colours, blur and
    // offset, the others for new sizes.
    state.shadow = shadow;
    state.shadow_mask = mask;
    state.shadow_shapes = shapes;
    state.shadow_surface = surface;
    state.shadow_visual = visual;
    host.Name(u"yat_shadow");
    host.IsHitTestVisible(false);
    muxc::Canvas::SetLeft(host, 0);
    muxc::Canvas::SetTop(host, 0);
    // Inserted at index 0, the host moves the surface up to index 1 and so paints beneath it.
    container.Children().InsertAt(0, host);
    Preview::SetElementChildVisual(host, visual);
    // The sprite and the shape visual have no size yet and would show nothing; this gives them the
    // container's current one.
    resize_surface(state, state.width, state.height);
}

}  // namespace

// Returns a shared pointer, so a caller can go on using the state even if its entry is erased
// meanwhile.
std::shared_ptr<SurfaceState> surface_state(void* handle) {
    auto found = surface_states().find(handle);
    return found != surface_states().end() ? found->second : nullptr;
}

muxc::Border surface_of(void* handle) {
    auto state = surface_state(handle);
    return state ? state->surface : muxc::Border(nullptr);
}

// Erases the record only; the chrome elements stay among the container's children.
void forget_surface_state(void* handle) { surface_states().erase(handle); }

// With 100 by 40, radius 30 and mask 5, the radius is held to 20 and set on the top-left and
// bottom-right corners. A negative side gives 0 throughout.
RoundedOutline rounded_outline(double width, double height, double radius, std::int32_t mask) {
    const double r = std::max(0.0, std::min(radius, std::min(width, height) / 2));
    return {(mask & 1) != 0 ? r : 0, (mask & 2) != 0 ? r : 0, (mask & 4) != 0 ? r : 0, (mask & 8) != 0 ? r : 0};
}

// The one place where all parts take their size. The setters also call it with the size already
// stored, to bring a new part or a new radius into line.
void resize_surface(SurfaceState& state, double width, double height) {
    // NaN fails no comparison with 0, hence the explicit finite test; as a XAML Width it would
    // mean automatic size.
    if (!std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0) return;
    state.width = static_cast<float>(width);
    state.height = static_cast<float>(height);
    for (const muxc::Border& border : {state.surface, state.edge}) {
        if (!border) continue;
        border.Width(width);
        border.Height(height);
    }
    // The radius is passed again because its limit depends on the size: 30 is cut to 20 at a
    // height of 40 and is back at 30 once the height reaches 60. The state therefore holds the
    // uncut value.
    for (const auto& geometry : {state.content_clip, state.shadow_mask})
        if (geometry) update_rounded_clip_geometry(geometry, width, height, state.radius);
    const comp::float2 size{state.width, state.height};
    if (state.shadow_visual) state.shadow_visual.Size(size);
    if (state.shadow_shapes) state.shadow_shapes.Size(size);
    if (state.shadow_surface) state.shadow_surface.SourceSize(size);
    render_conic_background(state, width, height);
}

namespace body {

// Must come before the border, gradient and shadow setters, as it alone creates the state they
// need. Later calls reuse that state and change only its rounding and clip.
void yat_xaml_container_set_surface(void* handle, double radius, int32_t corners, int32_t clip) {
    muxc::Canvas container = container_of(handle);
    if (!container) return;
    std::shared_ptr<SurfaceState> state = surface_state(handle);
    if (!state) state = create_surface_state(handle, container);
    state->radius = static_cast<float>(radius > 0 ? radius : 0);  // NaN as 0 too
    state->corner_mask = corners & 15;
    state->clip_content = clip != 0;
    apply_surface_corners(*state);
    apply_content_clip(*state, container);
    // The size is unchanged, but a shadow made earlier still has the old radius in its mask, and
    // this renews it.
    resize_surface(*state, state->width, state->height);
}

void yat_xaml_container_set_border(void* handle, uint32_t argb, double width) {
    muxc::Canvas container = container_of(handle);
    std::shared_ptr<SurfaceState> state = surface_state(handle);
    if (!container || !state) return;
    // Written as a negation so that NaN also removes the edge.
    if (!(width > 0)) {
        if (state->edge) {
            std::uint32_t index = 0;
            // The edge's position is searched for, since children added or removed since then may
            // have shifted it.
            if (container.Children().IndexOf(state->edge, index)) container.Children().RemoveAt(index);
            state->edge = nullptr;
        }
        state->edge_width = 0;
        return;
    }
    if (!state->edge) {
        muxc::Border edge;
        edge.Name(u"yat_edge");
        edge.IsHitTestVisible(false);
        muxc::Canvas::SetLeft(edge, 0);
        muxc::Canvas::SetTop(edge, 0);
        // The high z-index keeps the line above children with a lower one, even those appended
        // after it.
        muxc::Canvas::SetZIndex(edge, 100000);
        container.Children().Append(edge);
        state->edge = edge;
    }
    state->edge.BorderBrush(solid_brush_from_argb(argb));
    state->edge.BorderThickness({width, width, width, width});
    // Stored before the corners are applied, because the edge's radius is worked out from it. The
    // resize that follows gives a new edge its size, which it would otherwise lack until the
    // container's next size change.
    state->edge_width = width;
    apply_surface_corners(*state);
    resize_surface(*state, state->width, state->height);
}

// The four points are start x, start y, end x, end y as fractions of the surface: 0, 0, 1, 1 runs
// from the top-left to the bottom-right corner.
void yat_xaml_container_set_gradient(void* handle, const double* points, const double* offsets, const uint32_t* argb,
                                     int32_t count) {
    std::shared_ptr<SurfaceState> state = surface_state(handle);
    if (!container_of(handle) || !state || points == nullptr || !gradient_arguments(offsets, argb, count)) return;
    media::LinearGradientBrush brush;
    brush.MappingMode(media::BrushMappingMode::RelativeToBoundingBox);
    brush.StartPoint({static_cast<float>(points[0]), static_cast<float>(points[1])});
    brush.EndPoint({static_cast<float>(points[2]), static_cast<float>(points[3])});
    append_stops(brush, offsets, argb, count);
    replace_conic_with(*state, brush);
}

void yat_xaml_container_set_radial_gradient(void* handle, double center_x, double center_y, double radius,
                                            const double* offsets, const uint32_t* argb, int32_t count) {
    std::shared_ptr<SurfaceState> state = surface_state(handle);
    if (!container_of(handle) || !state || !gradient_arguments(offsets, argb, count)) return;
    media::RadialGradientBrush brush;
    brush.MappingMode(media::BrushMappingMode::RelativeToBoundingBox);
    brush.Center({static_cast<float>(center_x), static_cast<float>(center_y)});
    brush.GradientOrigin({static_cast<float>(center_x), static_cast<float>(center_y)});
    // The same fraction applies to each axis, so on a surface of 200 by 100 a radius of 0.5 gives
    // an ellipse reaching 100 across and 50 down.
    brush.RadiusX(radius);
    brush.RadiusY(radius);
    append_stops(brush, offsets, argb, count);
    replace_conic_with(*state, brush);
}

void yat_xaml_container_set_conic_gradient(void* handle, double center_x, double center_y, double angle,
                                           const double* offsets, const uint32_t* argb, int32_t count) {
    std::shared_ptr<SurfaceState> state = surface_state(handle);
    if (!container_of(handle) || !state || !gradient_arguments(offsets, argb, count)) return;
    std::vector<GradientStopValue> stops;
    stops.reserve(static_cast<std::size_t>(count));
    // The stops are copied, so the caller's arrays need to last only for this call.
    for (int32_t i = 0; i < count; ++i) stops.push_back({static_cast<float>(offsets[i]), color_from_argb(argb[i])});
    state->conic_stops = std::move(stops);
    state->conic_x = static_cast<float>(center_x);
    state->conic_y = static_cast<float>(center_y);
    state->conic_angle = static_cast<float>(angle);
    // Resetting the drawn size forces a redraw even though the surface's size is the same. If the
    // container has no size yet, nothing is drawn now and the first resize does it.
    state->rendered_width = state->rendered_height = -1;
    render_conic_background(*state, state->width, state->height);
}

// The first visible colour builds the shadow; later calls change it in place, so the container
// never gets a second shadow host.
void yat_xaml_container_set_shadow(void* handle, uint32_t argb, double blur, double dx, double dy) {
    muxc::Canvas container = container_of(handle);
    std::shared_ptr<SurfaceState> state = surface_state(handle);
    if (!container || !state) return;
    if (state->shadow) {
        state->shadow.Color(color_from_argb(argb));
        state->shadow.BlurRadius(blur_radius(blur));
        state->shadow.Offset({static_cast<float>(dx), static_cast<float>(dy), 0});
        return;
    }
    // The top byte is alpha. A fully transparent colour such as 0x00FFFFFF builds nothing, while
    // an existing shadow has already taken it above and become invisible.
    if (argb < 0x01000000u) return;
    create_shadow(*state, container, argb, blur, dx, dy);
}

}  // namespace body

}  // namespace yat::xaml
