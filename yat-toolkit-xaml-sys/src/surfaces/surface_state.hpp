// The records of containers' looks, shared by the container and the surface
// chrome files: the background rectangle, the surface state and its layout.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "canvas/conic_gradient.hpp"
#include "yat/platform/xaml/composition.hpp"
#include "yat/platform/xaml/controls.hpp"

namespace yat::xaml {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace comp = ::xaml::Microsoft::UI::Composition;

// Corner bits: 1 top-left, 2 top-right, 4 bottom-right, 8 bottom-left.
struct SurfaceState {
    float radius = 0;
    std::int32_t corner_mask = 15;
    bool clip_content = false;
    float width = 0, height = 0;
    muxc::Border surface{nullptr};
    muxc::Border edge{nullptr};
    double edge_width = 0;
    comp::CompositionRoundedRectangleGeometry content_clip{nullptr};
    comp::SpriteVisual shadow_visual{nullptr};
    comp::DropShadow shadow{nullptr};
    comp::ShapeVisual shadow_shapes{nullptr};
    comp::CompositionVisualSurface shadow_surface{nullptr};
    comp::CompositionRoundedRectangleGeometry shadow_mask{nullptr};
    std::vector<GradientStopValue> conic_stops;
    float conic_x = 0.5f, conic_y = 0.5f, conic_angle = 0;
    float rendered_width = -1, rendered_height = -1;
};

// The state of a container given surface chrome; null otherwise.
std::shared_ptr<SurfaceState> surface_state(void* handle);
// The Canvas of a container handle; null for anything else.
muxc::Canvas container_of(void* handle);
// A container switching to surface chrome drops its corner clip; true when it had one.
bool drop_corner_clip(void* handle);
void forget_surface_state(void* handle);
// The container's "yat_bg" rectangle at index 0, made when missing.
mux::Shapes::Rectangle ensure_bg_rect(const muxc::Canvas& container);
// Sizes the container's fill (its background rectangle, its surface) to the
// frame it was just given, as its SizeChanged handler would after the layout
// pass: in place before that pass, the fill costs no second one. The handler
// stays, for the sizes a layout gives without a frame.
void size_fill_to_frame(void* handle, double width, double height);
// Sizes the surface, edge, clips, shadow and conic image; ignores sizes that
// are negative or not finite.
void resize_surface(SurfaceState& state, double width, double height);

// The corner radii of a rounded outline: the radius, at most half the shorter
// side and at least 0, on each corner whose bit is set.
struct RoundedOutline {
    double top_left = 0, top_right = 0, bottom_right = 0, bottom_left = 0;
};
RoundedOutline rounded_outline(double width, double height, double radius, std::int32_t mask);

}  // namespace yat::xaml
