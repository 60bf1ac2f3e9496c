// Containers: a Canvas whose children the backend places, with a plain,
// animated or page background, a card look or rounded corners, all drawn on
// the "yat_bg" rectangle behind the children.
#include <algorithm>
#include <map>

#include "animation/color_animation.hpp"
#include "common/element_services.hpp"
#include "host/guard.hpp"
#include "surfaces/surface_state.hpp"
#include "theme/brushes.hpp"
#include "theme/theme.hpp"
#include "yat/platform/xaml/hosting.hpp"
#include "yat/platform/xaml/weak_ref.hpp"

namespace yat::xaml {

namespace {

namespace media = mux::Media;
using Preview = mux::Hosting::ElementCompositionPreview;

std::map<void*, comp::CompositionRoundedRectangleGeometry>& corner_clips() {
    static std::map<void*, comp::CompositionRoundedRectangleGeometry> map;
    return map;
}

void card_fill(const mux::FrameworkElement& shape, const media::Brush& brush) {
    shape.as<mux::Shapes::Shape>().Fill(brush);
}

// The container's "yat_bg" rectangle at index 0; null when it has none.
mux::Shapes::Rectangle bg_rect_of(const muxc::Canvas& container) {
    if (container.Children().Size() == 0) return nullptr;
    auto first = container.Children().GetAt(0).try_as<mux::Shapes::Rectangle>();
    return first && first.Name() == ::xaml::hstring(u"yat_bg") ? first : nullptr;
}

}  // namespace

mux::Shapes::Rectangle ensure_bg_rect(const muxc::Canvas& container) {
    if (auto rect = bg_rect_of(container)) return rect;
    mux::Shapes::Rectangle rect;
    rect.Name(u"yat_bg");
    rect.IsHitTestVisible(false);
    muxc::Canvas::SetLeft(rect, 0);
    muxc::Canvas::SetTop(rect, 0);
    rect.Width(container.ActualWidth());
    rect.Height(container.ActualHeight());
    container.SizeChanged([weak = ::xaml::make_weak(rect)](const auto&, const mux::SizeChangedEventArgs& args) {
        if (auto shown = weak.get()) {
            shown.Width(args.NewSize().Width);
            shown.Height(args.NewSize().Height);
        }
    });
    container.Children().InsertAt(0, rect);
    return rect;
}

void size_fill_to_frame(void* handle, double width, double height) {
    muxc::Canvas container = container_of(handle);
    if (!container) return;
    // The size the layout gives an explicitly sized element, whatever its slot:
    // within its limits. Another one would stay, as no SizeChanged corrects a
    // size that does not change.
    width = std::max(std::min(width, container.MaxWidth()), container.MinWidth());
    height = std::max(std::min(height, container.MaxHeight()), container.MinHeight());
    if (auto state = surface_state(handle)) resize_surface(*state, width, height);
    if (auto rect = bg_rect_of(container)) {
        rect.Width(width);
        rect.Height(height);
    }
}

void forget_surfaces(void* handle) {
    corner_clips().erase(handle);
    forget_surface_state(handle);
}

namespace body {

void* yat_xaml_container_new() { return box_element(muxc::Canvas()); }

void yat_xaml_container_set_background(void* handle, uint32_t argb) {
    muxc::Canvas container = container_of(handle);
    if (!container) return;
    if (auto state = surface_state(handle)) {
        state->surface.Background(solid_brush_from_argb(argb));
        state->conic_stops.clear();
        state->rendered_width = state->rendered_height = -1;
        return;
    }
    ensure_bg_rect(container).Fill(solid_brush_from_argb(argb));
}

void yat_xaml_container_animate_background(void* handle, uint32_t argb, const YatAnim* anim) {
    muxc::Canvas container = container_of(handle);
    if (!container) return;
    media::Brush current{nullptr};
    if (auto state = surface_state(handle)) {
        current = state->surface.Background();
    } else if (auto rect = bg_rect_of(container)) {
        current = rect.Fill();
    }
    auto solid = current.try_as<media::SolidColorBrush>();
    if (anim != nullptr && solid) return animate_color(handle, solid, color_from_argb(argb), anim);
    stop_animation(handle, "BgColor");
    yat_xaml_container_set_background(handle, argb);
}

void yat_xaml_default_background(void* handle) {
    muxc::Canvas container = container_of(handle);
    if (!container) return;
    mux::Shapes::Rectangle rect = ensure_bg_rect(container);
    // The system's page brush while the system's theme is followed; the solid
    // page colour of the theme in effect otherwise.
    if (forced_theme() == 0 && appearance_choice() == 0)
        if (auto page = application_resource(u"ApplicationPageBackgroundThemeBrush").try_as<media::Brush>())
            return rect.Fill(page);
    rect.Fill(media::SolidColorBrush(solid_background(effective_dark_mode())));
}

void yat_xaml_container_set_card(void* handle, double radius) {
    muxc::Canvas container = container_of(handle);
    if (!container) return;
    mux::Shapes::Rectangle rect = ensure_bg_rect(container);
    // The card's fill follows its own theme, whichever way the theme was chosen.
    follow_theme_brush(rect, u"CardBackgroundFillColorDefaultBrush", 0x14808080, &card_fill);
    rect.RadiusX(radius);
    rect.RadiusY(radius);
}

void yat_xaml_container_set_corner(void* handle, double radius) {
    muxc::Canvas container = container_of(handle);
    if (!container) return;
    mux::Shapes::Rectangle rect = ensure_bg_rect(container);
    rect.RadiusX(radius);
    rect.RadiusY(radius);
    try {
        comp::Visual visual = Preview::GetElementVisual(container);
        comp::Compositor compositor = visual.Compositor();
        comp::CompositionRoundedRectangleGeometry geometry = compositor.CreateRoundedRectangleGeometry();
        geometry.CornerRadius({static_cast<float>(radius), static_cast<float>(radius)});
        geometry.Size({static_cast<float>(container.ActualWidth()), static_cast<float>(container.ActualHeight())});
        visual.Clip(compositor.CreateGeometricClip(geometry));
        corner_clips().insert_or_assign(handle, geometry);
        container.SizeChanged([weak = ::xaml::make_weak(geometry)](const auto&, const mux::SizeChangedEventArgs& args) {
            if (auto shown = weak.get()) shown.Size({args.NewSize().Width, args.NewSize().Height});
        });
    } catch (...) {
        // The clip step stands alone: the rectangle keeps its new corners.
    }
}

}  // namespace body

muxc::Canvas container_of(void* handle) { return element_of(handle).try_as<muxc::Canvas>(); }

bool drop_corner_clip(void* handle) { return corner_clips().erase(handle) != 0; }

}  // namespace yat::xaml
