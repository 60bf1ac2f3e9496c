/*
 * Paints container backgrounds, borders, shadows and corners, and keeps them in step with the
 * theme. The last appearance of each element is stored in the style state, so that a later change
 * of paint can start from it. The decorated flag in that appearance records that a surface was set
 * up; gradients, borders and shadows are sent only when it is true. Each way in paints for the
 * current theme, then registers a callback that paints again from captured copies.
 */
#include "yat/winui/styles/containers.hpp"

#include <algorithm>
#include <vector>

#include "styles/style_state.hpp"
#include "yat/base/overloaded.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/styles/encodings.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

// An absent colour and a literal one both look the same in every theme, so neither needs a
// repaint.
bool color_depends_on_theme(const std::optional<spec::Color>& color) { return color && !color->is_literal(); }

void store_appearance(NativeHandle element, const ContainerAppearance& appearance) {
    style_state().container_appearances.write()->insert_or_assign(element, appearance);
}

void send_surface(NativeHandle element, const ContainerAppearance& appearance) {
    yat_xaml_container_set_surface(shim_element(element), appearance.corner_radius, appearance.surface_material,
                                   appearance.surface_option);
}

}  // namespace

bool ContainerAppearance::depends_on_theme() const {
    return (background && background->depends_on_theme()) || color_depends_on_theme(border_color) ||
           color_depends_on_theme(shadow_color);
}

// With keep_absent true, parts missing from the appearance are left as they are on the element;
// with false they are cleared by sending zeros. This choice matters only for a decorated
// container.
void ContainerAppearance::apply(NativeHandle element, const spec::Theme& theme, bool keep_absent) const {
    void* el = shim_element(element);
    const spec::Color* solid = background ? std::get_if<spec::Color>(&background->value) : nullptr;
    // Without a surface only a solid background is sent. A gradient, border or shadow is ignored
    // here, so callers must set up the surface and the flag first.
    if (!decorated) {
        if (solid) yat_xaml_container_set_background(el, to_argb(*solid, theme));
        return;
    }
    if (!background) {
        if (!keep_absent) yat_xaml_container_set_background(el, 0);
    } else {
        // The stop and point arrays are locals of each branch, so the pointers given to the shim
        // hold only for the length of the call.
        std::visit(Overloaded{
                       [&](const spec::Color& color) { yat_xaml_container_set_background(el, to_argb(color, theme)); },
                       [&](const spec::LinearGradient& g) {
                           const ShimStops stops = shim_stops(g.stops, theme);
                           const double points[4] = {g.start_x, g.start_y, g.end_x, g.end_y};
                           yat_xaml_container_set_gradient(el, points, stops.offsets.data(), stops.colors.data(),
                                                           static_cast<std::int32_t>(stops.colors.size()));
                       },
                       [&](const spec::RadialGradient& g) {
                           const ShimStops stops = shim_stops(g.stops, theme);
                           yat_xaml_container_set_radial_gradient(el, g.center_x, g.center_y, g.radius,
                                                                  stops.offsets.data(), stops.colors.data(),
                                                                  static_cast<std::int32_t>(stops.colors.size()));
                       },
                       [&](const spec::SweepGradient& g) {
                           const ShimStops stops = shim_stops(g.stops, theme);
                           yat_xaml_container_set_conic_gradient(el, g.center_x, g.center_y, g.start_angle,
                                                                 stops.offsets.data(), stops.colors.data(),
                                                                 static_cast<std::int32_t>(stops.colors.size()));
                       },
                   },
                   background->value);
    }
    if (border_color) yat_xaml_container_set_border(el, to_argb(*border_color, theme), border_width);
    else if (!keep_absent) yat_xaml_container_set_border(el, 0, 0);
    // A shadow that resolves to zero alpha counts as absent. The test uses the given theme, so one
    // colour may cast a shadow in dark mode and none in light.
    const bool visible_shadow = shadow_color && shadow_color->resolve(theme).alpha > 0;
    if (visible_shadow) yat_xaml_container_set_shadow(el, to_argb(*shadow_color, theme), shadow_blur, shadow_x, shadow_y);
    else if (!keep_absent) yat_xaml_container_set_shadow(el, 0, 0, 0, 0);
}

// The caller decides through themed whether the colour follows the theme; the first paint happens
// either way.
void apply_background_color(NativeHandle element, const spec::Color& color, bool themed) {
    yat_xaml_container_set_background(shim_element(element), to_argb(color, spec::Theme::current()));
    keep_theme_current(element, ThemeSlot::background, themed, [color](NativeHandle el, const spec::Theme& theme) {
        yat_xaml_container_set_background(shim_element(el), to_argb(color, theme));
    });
}

// Uses the same theme slot as apply_background_color, and is always registered as themed because
// the default background has no fixed colour here.
void apply_default_background(NativeHandle element) {
    yat_xaml_default_background(shim_element(element));
    keep_theme_current(element, ThemeSlot::background, true,
                       [](NativeHandle el, const spec::Theme&) { yat_xaml_default_background(shim_element(el)); });
}

void apply_container_chrome(NativeHandle element, ContainerAppearance appearance) {
    void* el = shim_element(element);
    // The incoming flag is not trusted: it becomes true again only if the surface is set up below.
    appearance.decorated = false;
    if (appearance.chrome == ContainerAppearance::card) {
        yat_xaml_container_set_card(el, appearance.corner_radius);
    } else if (appearance.chrome == ContainerAppearance::page_background) {
        // The default goes on first, so that a solid background in the appearance, sent at the
        // end, wins over it.
        yat_xaml_default_background(el);
        if (appearance.corner_radius > 0) yat_xaml_container_set_corner(el, appearance.corner_radius);
    } else {
        const bool gradient = appearance.background && !std::holds_alternative<spec::Color>(appearance.background->value);
        // A solid background with radius 8, no border, no shadow and no_material needs no surface
        // and gets just the corner call. Adding a border or a shadow, or using a gradient, brings
        // the surface in.
        const bool needs_surface = appearance.border_color || gradient || appearance.shadow_color ||
                                   (appearance.corner_radius > 0 &&
                                    appearance.surface_material != ContainerAppearance::no_material);
        if (needs_surface) {
            send_surface(element, appearance);
            appearance.decorated = true;
        } else if (appearance.corner_radius > 0) {
            // Material 15 rounds all four corners: the plain corner call does that.
            yat_xaml_container_set_corner(el, appearance.corner_radius);
        }
    }
    // Stored with the final flag, so that update_container_paint knows whether a surface exists
    // already.
    store_appearance(element, appearance);
    // Missing parts are kept, so that applying the appearance does not wipe what the card or
    // default background call has just drawn.
    apply_container_appearance(element, appearance, true);
}

// Does nothing on a card or page background, whose chrome would otherwise be replaced. On a plain
// container the surface is always sent, and missing parts are cleared, so nothing of the earlier
// appearance stays behind.
void apply_container_surface(NativeHandle element, ContainerAppearance appearance) {
    if (container_appearance(element).chrome != ContainerAppearance::plain) return;
    appearance.chrome = ContainerAppearance::plain;
    send_surface(element, appearance);
    appearance.decorated = true;
    store_appearance(element, appearance);
    apply_container_appearance(element, appearance, false);
}

// The callback holds its own copy of the appearance, so a later change reaches theme repaints only
// if it is registered again.
void apply_container_appearance(NativeHandle element, const ContainerAppearance& appearance, bool keep_absent) {
    appearance.apply(element, spec::Theme::current(), keep_absent);
    keep_theme_current(element, ThemeSlot::background, appearance.depends_on_theme(),
                       [appearance, keep_absent](NativeHandle el, const spec::Theme& theme) {
                           appearance.apply(el, theme, keep_absent);
                       });
}

// Replaces only the background and takes border, shadow and corners from the stored appearance. A
// gradient is applied at once, while a solid or absent paint is animated.
void update_container_paint(NativeHandle element, std::optional<spec::Paint> paint) {
    ContainerAppearance appearance = container_appearance(element);
    appearance.background = std::move(paint);
    const bool gradient = appearance.background && !std::holds_alternative<spec::Color>(appearance.background->value);
    if (gradient) {
        // The surface is sent only the first time a gradient needs it. The flag stays true
        // afterwards, even when a solid colour follows.
        if (!appearance.decorated) {
            send_surface(element, appearance);
            appearance.decorated = true;
        }
        apply_container_appearance(element, appearance, false);
        store_appearance(element, appearance);
        return;
    }
    const spec::Theme theme = spec::Theme::current();
    // The std::get cannot throw: a paint that is present and not a gradient holds a Color. No
    // paint animates to 0, fully transparent.
    const std::uint32_t argb =
        appearance.background ? to_argb(std::get<spec::Color>(appearance.background->value), theme) : 0u;
    yat_xaml_container_animate_background(shim_element(element), argb, nullptr);
    // Only the change made now is animated; a theme change repaints the whole appearance directly.
    keep_theme_current(element, ThemeSlot::background, appearance.depends_on_theme(),
                       [appearance](NativeHandle el, const spec::Theme& theme) { appearance.apply(el, theme, false); });
    store_appearance(element, appearance);
}

// Returns a copy that callers may edit freely; the edits count only once store_appearance is
// called. An element not yet stored gives a default appearance, not an error.
ContainerAppearance container_appearance(NativeHandle element) {
    auto appearances = style_state().container_appearances.read();
    auto found = appearances->find(element);
    return found == appearances->end() ? ContainerAppearance{} : found->second;
}

}  // namespace yat::winui
