// Backgrounds and chrome of containers.
//
// A container is plain until it is given a surface (`yat_xaml_container_set_surface`);
// only then can it show gradients, a border and a shadow, and it stays decorated.
// Each container's last appearance is kept and copied into its theme observer
// (slot background), so a theme change re-applies exactly what was applied last.
// `keep_absent` false clears what the appearance lacks (border, shadow,
// background); true leaves the element's earlier state alone. UI thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "yat/core/tree/tree_types.hpp"
#include "yat/spec/color.hpp"

namespace yat::winui {

using core::NativeHandle;

struct ContainerAppearance {
    static constexpr std::uint8_t no_material = 15;  // also the shim's "all four corners" mask
    static constexpr std::uint8_t card = 0;
    static constexpr std::uint8_t page_background = 1;
    static constexpr std::uint8_t plain = 255;

    std::optional<spec::Color> shadow_color;
    double shadow_x = 0.0;
    double shadow_y = 0.0;
    double shadow_blur = 0.0;
    std::optional<spec::Color> border_color;
    double border_width = 0.0;
    double corner_radius = 0.0;
    std::optional<spec::Paint> background;
    std::uint8_t surface_material = no_material;
    std::uint8_t chrome = plain;
    std::uint8_t surface_option = 0;
    bool decorated = false;

    // Whether a theme change alters what it shows.
    bool depends_on_theme() const;
    // Sends the appearance with `theme` (not decorated: a solid background only).
    void apply(NativeHandle element, const spec::Theme& theme, bool keep_absent) const;
};

// A solid background; `themed` (the colour is not a literal) keeps it current.
void apply_background_color(NativeHandle element, const spec::Color& color, bool themed);
// The system's page background, which follows the theme in the shim.
void apply_default_background(NativeHandle element);
// The chrome a new container gets from its spec (the `decorated` flag is decided here).
void apply_container_chrome(NativeHandle element, ContainerAppearance appearance);
// A new spec for a plain container: a surface, then the whole appearance.
void apply_container_surface(NativeHandle element, ContainerAppearance appearance);
void apply_container_appearance(NativeHandle element, const ContainerAppearance& appearance, bool keep_absent);
// A new background paint: gradients decorate the container first; solid colours
// and none go through the shim's background animation (set at once here).
void update_container_paint(NativeHandle element, std::optional<spec::Paint> paint);
// The stored appearance, or the default record when none.
ContainerAppearance container_appearance(NativeHandle element);

}  // namespace yat::winui
